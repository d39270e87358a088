// The report preview window on the demo database and test printers: loading,
// image working files, paging, zoom, scroll bars and wheel, the settings
// dialog's return, and printing to a PDF printer or a refusing one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QTemporaryDir>
#include <QWheelEvent>

#include "clock.h"
#include "combobox.h"
#include "db.h"
#include "demofixture.h"
#include "frmprintset.h"
#include "frmreport.h"
#include "hvbutton.h"
#include "hvscrollbar.h"
#include "ini.h"
#include "msgbox.h"
#include "pdfprobe.h"
#include "picturebox.h"
#include "previewfixture.h"
#include "renderfixture.h"
#include "reportprinter.h"
#include "reportrecord.h"
#include "testimages.h"
#include "theme.h"
#include "vbcolor.h"

namespace {
// The tests hand these bytes to the report's image columns and later compare the working files
// with them byte for byte.
QByteArray jpeg(int side, Qt::GlobalColor color)
{
    return SolidJpeg(side, side, color);
}

// A body text of `lines` numbered lines ("行01" ...), one per line.
QString numberedLines(int lines)
{
    // Numbers are padded to two digits so that they fit the pattern in firstNumberedLine: 7 gives
    // "行07". From 100 on they have three digits and no longer match, so a test that looks lines up
    // must stay below 100. The last line has no line break after it.
    QStringList out;
    for (int i = 1; i <= lines; ++i)
        out << QStringLiteral("行%1").arg(i, 2, 10, QLatin1Char('0'));
    return out.join(QStringLiteral("\r\n"));
}

// The first text in list order that is a numbered line and nothing else. A page without one gives
// a null string, which the printing test counts as a page without body text.
QString firstNumberedLine(const QStringList &texts)
{
    static const QRegularExpression re(QStringLiteral("^行\\d\\d$"));
    for (const QString &t : texts)
        if (re.match(t).hasMatch())
            return t;
    return QString();
}

// Gives each test its own demo database, output folder and temporary folder, and three test
// printers. Tests change the database or the ini file first and open the window afterwards.
class Preview : public ReportPreviewTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.connected());
        ASSERT_TRUE(out.isValid() && tmp.isValid());
        // Kept for TearDown: the variable belongs to the whole process and would otherwise point
        // later tests at a deleted folder.
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        TestPrinter office;
        office.name = QStringLiteral("Office");
        office.papers = {StandardPaper(QPageSize::A4, 5), StandardPaper(QPageSize::A5, 5)};
        office.outputFolder = out.path();
        // Ward and Stopped are copies of Office with the same papers and the same output folder,
        // so a printed file is told apart by the printer name it starts with. Stopped differs by
        // its refusal text, which has to reappear in the error message.
        TestPrinter ward = office;
        ward.name = QStringLiteral("Ward");
        TestPrinter stopped = office;
        stopped.name = QStringLiteral("Stopped");
        stopped.refusal = QStringLiteral("队列已停止接收作业");
        SetTestPrinters({office, ward, stopped});
        // A global that one test changes, so it is set anew before each test.
        skinId = 1;
        ini = db.file(QStringLiteral("options.ini"));
    }
    void TearDown() override
    {
        // The window goes first, while the printers, the database and the temporary folder it was
        // opened with still exist.
        preview.reset();
        // The runner is a lambda holding references to locals of the finished test, so it must not
        // stay installed.
        SetFrmprintsetRunner(nullptr);
        Frmprintset::ResetBset();
        ClearTestPrinters();
        qputenv("TMPDIR", oldTmp);
    }

    // Looks at the folder shared by the test printers, so the list also shows a file that came out
    // on the wrong one.
    QStringList pdfFiles() const { return QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files); }

    DemoDatabase db;
    QTemporaryDir out, tmp;
    QByteArray oldTmp;
    QString ini;
};
} // namespace

TEST_F(Preview, OnePageReportWithImagesInSlotsOneAndThree)
{
    // The images differ in size as well as in colour, so swapped slots or bytes left over from the
    // larger image would break the comparisons below.
    const QByteArray first = jpeg(64, Qt::red), third = jpeg(16, Qt::blue);
    ASSERT_GT(first.size(), third.size());
    ASSERT_EQ(ExecuteSql(QStringLiteral("update MR_reports set rptimage1=?, rptimage3=? where ctid=1"),
                         {first, third})
                  .errorNumber,
              0);
    // A file of an earlier report in a slot this report leaves empty. Opening has to delete it, or
    // the old picture could pass for one of this report.
    WriteFileBytes(ImageWorkingFile(2), "left over");
    ScopedMsgBoxAnswers boxes;
    Frmreport &f = open(QStringLiteral("1"));
    EXPECT_TRUE(boxes.requests().isEmpty());
    ASSERT_TRUE(f.Loaded());

    EXPECT_EQ(ReadFileBytes(ImageWorkingFile(1)), first);
    EXPECT_EQ(ReadFileBytes(ImageWorkingFile(3)), third);
    EXPECT_FALSE(QFile::exists(ImageWorkingFile(2)));
    EXPECT_FALSE(QFile::exists(ImageWorkingFile(4)));
    EXPECT_EQ(f.Renderer().ImagePath[1], ImageWorkingFile(1));
    // Slots are not closed up: with images 1 and 3 the second path stays empty, and the third
    // image keeps its own working file.
    EXPECT_TRUE(f.Renderer().ImagePath[2].isEmpty());
    // The blank before the number is part of the expected value.
    EXPECT_EQ(f.Renderer().ReportValues[3], QStringLiteral(" 52岁"));
    EXPECT_EQ(f.Renderer().ReportValues[9], CurrentDate().toString(QStringLiteral("yyyy-MM-dd")));

    EXPECT_EQ(f.windowTitle(), QStringLiteral("打印预览"));
    EXPECT_EQ(f.Renderer().PageCount, 1);
    EXPECT_EQ(f.Labelpagedq->text(), QStringLiteral("第 1 页"));
    EXPECT_EQ(f.Labelpagecount->text(), QStringLiteral("共 1 页"));
    EXPECT_FALSE(f.Cpageup->isEnabled());
    EXPECT_FALSE(f.Cpagedown->isEnabled());
    // The paper shows the drawn page: its picture is the page image.
    EXPECT_EQ(f.Picpaper->size(), f.Paper().image().size());
    EXPECT_GT(f.Picpaper->width(), 700);
}

TEST_F(Preview, PagingThroughThreePages)
{
    // Three pages are the fewest that show the three button states: only "down" on page 1, both on
    // page 2, only "up" on page 3.
    setSymptom(1, numberedLines(80));
    Frmreport &f = open(QStringLiteral("1"));
    ASSERT_EQ(f.Renderer().PageCount, 3);
    EXPECT_EQ(f.Renderer().PreviewPage, 1);
    EXPECT_EQ(f.Labelpagedq->text(), QStringLiteral("第 1 页"));
    EXPECT_EQ(f.Labelpagecount->text(), QStringLiteral("共 3 页"));
    EXPECT_FALSE(f.Cpageup->isEnabled());
    EXPECT_TRUE(f.Cpagedown->isEnabled());

    // Paging acts on the left button's release; another button does nothing.
    auto release = [](QWidget *w, Qt::MouseButton b) {
        // A press lists its button among those held down, while a release no longer does, as Qt
        // reports real clicks. sendEvent delivers at once, so the page can be checked right after
        // the call.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), b, b, {});
        QApplication::sendEvent(w, &press);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), b, {}, {});
        QApplication::sendEvent(w, &up);
    };
    release(f.Cpagedown, Qt::RightButton);
    EXPECT_EQ(f.Renderer().PreviewPage, 1);
    release(f.Cpagedown, Qt::LeftButton);
    EXPECT_EQ(f.Renderer().PreviewPage, 2);
    EXPECT_TRUE(f.Cpageup->isEnabled());
    release(f.Cpagedown, Qt::LeftButton);
    EXPECT_EQ(f.Renderer().PreviewPage, 3);
    EXPECT_EQ(f.Labelpagedq->text(), QStringLiteral("第 3 页"));
    EXPECT_FALSE(f.Cpagedown->isEnabled());
    release(f.Cpageup, Qt::LeftButton);
    EXPECT_EQ(f.Renderer().PreviewPage, 2);
    EXPECT_TRUE(f.Cpageup->isEnabled());
    EXPECT_TRUE(f.Cpagedown->isEnabled());
    EXPECT_EQ(f.Renderer().PageCount, 3);

    // Without a page count (a failed pass) paging is unbounded above, never below 1.
    f.Renderer().PageCount = 0;
    // Called directly, since a disabled button would swallow the click. From page 2 the first call
    // leads to page 1 and the second has to stay there.
    f.PageUp();
    f.PageUp();
    EXPECT_EQ(f.Renderer().PreviewPage, 1);
    EXPECT_FALSE(f.Cpageup->isEnabled());
}

TEST_F(Preview, ZoomListAndButtons)
{
    Frmreport &f = open(QStringLiteral("1"));
    QStringList entries;
    for (int i = 0; i < f.Combosf->ListCount(); ++i)
        entries << f.Combosf->List(i);
    EXPECT_EQ(entries, QStringList({"150%", "120%", "100%", "80%", "65%", "55%"}));
    EXPECT_EQ(f.Combosf->Text(), QStringLiteral("100%"));
    // Measured at 100 % for the check at the end: the last zoom accepted in the table is 0.85, so
    // the paper must then be between 0.75 and 0.9 times this width.
    const int width100 = f.PicpaperFrame->width();

    // One action on the window and the state expected after it. Typed text is applied first, then
    // the list choice, then the button.
    struct Step {
        const char *typed;   // text put in the box first; nullptr keeps it
        int listIndex;       // entry chosen; -1 none
        char button;         // 'u' Cmdup, 'd' Cmddown, 0 none
        const char *text;    // the box afterwards
        float zoom;
        bool upEnabled, downEnabled;
    };
    // The rows run in order on one window, so each starts from the state the one before left. A
    // button works from the text in the box, not from the zoom in use: it adds or takes 5 and
    // drops to a multiple of 5. So 73 goes up to 78 and then 75, and down to 68 and then 65. A
    // step that succeeds turns both buttons on again; rejected text stays in the box while zoom
    // and buttons keep their state.
    const Step steps[] = {
        {nullptr, -1, 'u', "105%", 1.05f, true, true},
        {nullptr, 0, 0, "150%", 1.5f, true, true},
        {nullptr, -1, 'u', "150%", 1.5f, false, true},     // beyond 150: the button turns off
        {nullptr, 2, 0, "100%", 1.0f, false, true},        // a list choice leaves it off
        {nullptr, -1, 'd', "95%", 0.95f, true, true},
        {"60%", -1, 'd', "55%", 0.55f, true, true},
        {nullptr, -1, 'd', "55%", 0.55f, true, false},     // below 55: off, zoom kept
        {"73%", -1, 'u', "75%", 0.75f, true, true},
        {"73%", -1, 'd', "65%", 0.65f, true, true},
        {" 80 ", -1, 'u', "85%", 0.85f, true, true},       // typed without the sign: still 80
        {"abc", -1, 'u', "abc", 0.85f, true, true},        // not a number: nothing
        {"800%", -1, 'd', "800%", 0.85f, true, true},      // outside 0-500 %: nothing
        {"-20%", -1, 'u', "-20%", 0.85f, true, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.text);
        if (s.typed)
            f.Combosf->SetText(QString::fromUtf8(s.typed));
        if (s.listIndex >= 0)
            f.Combosf->SetListIndex(s.listIndex);
        if (s.button == 'u')
            f.Cmdup_Click();
        if (s.button == 'd')
            f.Cmddown_Click();
        EXPECT_EQ(f.Combosf->Text(), QString::fromUtf8(s.text));
        // Compared with a small tolerance, as a percentage turned into a fraction need not give
        // exactly the same float as the literal.
        EXPECT_FLOAT_EQ(f.Renderer().settings.Zoom, s.zoom);
        EXPECT_EQ(f.Cmdup->isEnabled(), s.upEnabled);
        EXPECT_EQ(f.Cmddown->isEnabled(), s.downEnabled);
    }
    // The paper follows the zoom.
    EXPECT_LT(f.PicpaperFrame->width(), width100 * 0.9);
    EXPECT_GT(f.PicpaperFrame->width(), width100 * 0.75);
    EXPECT_EQ(f.Renderer().PreviewPage, 1);
}

TEST_F(Preview, WheelAndScrollBars)
{
    Frmreport &f = open(QStringLiteral("1"));
    ASSERT_TRUE(f.VScroll1->isVisible());
    // The bar has to reach 3 further down; with a shorter range the value would stop early and the
    // step counts could not be checked.
    ASSERT_GT(f.VScroll1->Max(), 2);
    EXPECT_EQ(f.VScroll1->Value(), 0);
    EXPECT_EQ(f.PicpaperFrame->y(), 0);

    // Qt counts 120 to a notch, negative toward the user. The event is sent to a chosen widget, to
    // show that the window reacts wherever the pointer is.
    auto wheel = [](QWidget *w, int delta) {
        QWheelEvent e(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    // One unit of the scroll bar moves the paper by 10 mm, so value 1 puts its top edge at minus
    // this many pixels.
    const int step = qRound(Frmreport::MmToPx(10));
    wheel(f.Picpaper, -120);   // a notch toward the user: paper up by 10 mm
    EXPECT_EQ(f.VScroll1->Value(), 1);
    EXPECT_EQ(f.PicpaperFrame->y(), -step);
    wheel(f.Picpaper, 60);     // under one notch: nothing
    EXPECT_EQ(f.VScroll1->Value(), 1);
    // A combo box normally changes its entry on the wheel, which would change the zoom by
    // accident. The two notches must go to the bar instead, from 1 to 3.
    const int index = f.Combosf->ListIndex();
    wheel(f.Combosf, -240);    // anywhere in the window; the zoom box takes none
    EXPECT_EQ(f.VScroll1->Value(), 3);
    EXPECT_EQ(f.Combosf->ListIndex(), index);
    EXPECT_EQ(f.Combosf->Text(), QStringLiteral("100%"));
    wheel(f.Picpaper, 120 * 10);
    EXPECT_EQ(f.VScroll1->Value(), 0);   // never below 0
    wheel(f.Pictool, -120 * 1000);
    EXPECT_EQ(f.VScroll1->Value(), f.VScroll1->Max());

    // Closing the window unhooks the wheel: neither its own paper nor
    // another window scrolls it any more.
    f.close();
    // The closed window still exists in the fixture, so its bar can be read. If it still listened,
    // three notches away from the user would take the bar three steps back from its end.
    wheel(f.Picpaper, 120 * 3);
    EXPECT_EQ(f.VScroll1->Value(), f.VScroll1->Max());
    QWidget other;
    other.show();
    wheel(&other, -120);
    EXPECT_EQ(f.VScroll1->Value(), f.VScroll1->Max());
}

TEST_F(Preview, SmallZoomIsCentredWithoutBars)
{
    // The ini file holds the zoom as a factor, so 0.3 is 30 %. That is below the list's smallest
    // entry and the buttons' lower limit, yet it is accepted from the file.
    ASSERT_TRUE(WriteIniString(QStringLiteral("parameter"), QStringLiteral("Zoom"), QStringLiteral("0.3"), ini));
    Frmreport &f = open(QStringLiteral("1"));
    EXPECT_EQ(f.Combosf->Text(), QStringLiteral("30%"));
    EXPECT_FALSE(f.HScroll1->isVisible());
    EXPECT_FALSE(f.VScroll1->isVisible());
    EXPECT_FALSE(f.ShapeJ->isVisible());
    const QWidget *view = f.Picprview, *paper = f.PicpaperFrame;
    // Positions are whole pixels, so an odd remainder cannot be halved exactly; one pixel of
    // difference is allowed.
    EXPECT_NEAR(paper->x(), (view->width() - paper->width()) / 2.0, 1);
    EXPECT_NEAR(paper->y(), (view->height() - paper->height()) / 2.0, 1);
    // A stray wheel leaves a centred paper where it is when the bar has no room.
    const int y = paper->y();
    // Called directly, so that the scrolling code itself is tried while the bar is hidden.
    f.ScrollPreviewByWheel(120);
    EXPECT_EQ(paper->y(), y);

    // A stored zoom out of bounds reads as 100 %.
    preview.reset();
    // As a factor this would be 8000 %. It must not be taken for 80 %, but fall back to the
    // default.
    ASSERT_TRUE(WriteIniString(QStringLiteral("parameter"), QStringLiteral("Zoom"), QStringLiteral("80"), ini));
    // The reset destroyed the first window, so f, view and paper must not be used from here on.
    EXPECT_EQ(open(QStringLiteral("1")).Combosf->Text(), QStringLiteral("100%"));
}

TEST_F(Preview, DeletedReportLoadsNothing)
{
    // Contrast with the leftover file in the image test: working files may be replaced or deleted
    // only once the report has been found.
    WriteFileBytes(ImageWorkingFile(1), "kept");
    ASSERT_EQ(ExecuteSql(QStringLiteral("delete from MR_reports where ctid=3"), {}).errorNumber, 0);
    // Both kinds of status have to end in the same message and the same disabled window.
    for (const QString &status : {QStringLiteral("datarecord"), QStringLiteral("other")}) {
        SCOPED_TRACE(status.toStdString());
        ScopedMsgBoxAnswers boxes;
        Frmreport &f = open(QStringLiteral(" 3 "), status);
        ASSERT_EQ(boxes.requests().size(), 1);
        EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("没有符合条件的数据返回"));
        EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("错误"));
        EXPECT_EQ(boxes.requests()[0].icon(), Msg::Critical);
        EXPECT_FALSE(f.Loaded());
        // Blanks stand where the page number would be, so no number is shown for a report that was
        // not loaded.
        EXPECT_EQ(f.Labelpagedq->text(), QStringLiteral("第   页"));
        EXPECT_EQ(f.Labelpagecount->text(), QStringLiteral("共   页"));
        for (QWidget *w : std::initializer_list<QWidget *>{f.CmdPrintSet, f.CmdPrint, f.Cpageup, f.Cpagedown,
                                                           f.Combosf, f.Cmdup, f.Cmddown})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // Quitting is the one button checked to stay usable, and the click below proves that it
        // really closes the window.
        EXPECT_TRUE(f.ButtnQuit->isEnabled());
        EXPECT_EQ(ReadFileBytes(ImageWorkingFile(1)), QByteArray("kept"));
        f.ButtnQuit->click();
        EXPECT_FALSE(f.isVisible());
    }
}

TEST_F(Preview, ImageThatCannotBeWrittenIsReportedAndLeftOut)
{
    ASSERT_EQ(ExecuteSql(QStringLiteral("update MR_reports set rptimage1=?, rptimage2=? where ctid=1"),
                         {jpeg(32, Qt::red), jpeg(32, Qt::green)})
                  .errorNumber,
              0);
    // A folder in the working file's place: the file cannot be written.
    ASSERT_TRUE(QDir().mkpath(ImageWorkingFile(1)));
    ScopedMsgBoxAnswers boxes;
    Frmreport &f = open(QStringLiteral("1"));
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests()[0].text.contains(QDir::toNativeSeparators(ImageWorkingFile(1))));
    // The second line of the message must give a reason. value(1) returns an empty string when
    // there is no second line, so the check fails cleanly instead of reading past the list.
    EXPECT_GT(boxes.requests()[0].text.split(QLatin1Char('\n')).value(1).size(), 0);
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(boxes.requests()[0].icon(), Msg::Critical);
    EXPECT_TRUE(f.Loaded());
    // The path is emptied because a picture that cannot be read ends a drawing pass with an error.
    // The page count of 1 below shows that the pass went through with image 2 alone.
    EXPECT_TRUE(f.Renderer().ImagePath[1].isEmpty());
    EXPECT_EQ(f.Renderer().ImagePath[2], ImageWorkingFile(2));
    EXPECT_EQ(f.Renderer().PageCount, 1);
}

TEST_F(Preview, SavedSettingsRedrawFromPageOneQuitChangesNothing)
{
    // Four pages, so that page 3 is neither the first nor the last: staying there and going back
    // to page 1 can be told apart.
    setSymptom(1, numberedLines(115));
    Frmreport &f = open(QStringLiteral("1"));
    ASSERT_EQ(f.Renderer().PageCount, 4);
    f.PageDown();
    f.PageDown();
    ASSERT_EQ(f.Renderer().PreviewPage, 3);

    int shown = 0;
    // Stands in for the user: it is called with the dialog in place of waiting for input, and its
    // click decides how the dialog ends.
    SetFrmprintsetRunner([&](Frmprintset *d) {
        ++shown;
        EXPECT_FALSE(f.isEnabled());   // the preview waits while the dialog is open
        d->ButtnQuit_Click();
    });
    f.CmdPrintSet_Click();
    // Without this count the check inside the runner would pass unnoticed if the dialog had never
    // been opened.
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(f.isEnabled());
    EXPECT_EQ(f.Renderer().PreviewPage, 3);
    EXPECT_EQ(f.Labelpagedq->text(), QStringLiteral("第 3 页"));

    // Leaves the window at a zoom that was not saved, so the 80 % expected below can only come
    // from the dialog.
    f.Cmdup_Click();   // 105 %
    SetFrmprintsetRunner([&](Frmprintset *d) {
        d->Tzoom->setText(QStringLiteral("0.8"));
        d->ButtnSave_Click();
    });
    f.CmdPrintSet_Click();
    EXPECT_EQ(f.Renderer().PreviewPage, 1);
    EXPECT_FALSE(f.Cpageup->isEnabled());
    EXPECT_EQ(f.Cpagedown->isEnabled(), f.Renderer().PageCount != 1);
    EXPECT_EQ(f.Labelpagedq->text(), QStringLiteral("第 1 页"));
    EXPECT_EQ(f.Labelpagecount->text(), QStringLiteral("共 %1 页").arg(f.Renderer().PageCount));
    EXPECT_GE(f.Renderer().PageCount, 4);
    EXPECT_EQ(f.Combosf->Text(), QStringLiteral("80%"));
    // The list still has its six entries; filling it a second time without emptying it would give
    // twelve.
    EXPECT_EQ(f.Combosf->ListCount(), 6);
}

TEST_F(Preview, PrintsOnePdfOnTheCurrentPrinterLikeThePreview)
{
    setSymptom(1, numberedLines(30));
    ASSERT_TRUE(WriteIniStrings(ini, {{"printer", "mPrinter", "Office"},
                                      {"printer", "mPaper", "11"},
                                      {"printer", "mDirection", "2"}}));
    Frmreport &f = open(QStringLiteral("1"));
    ASSERT_TRUE(f.Loaded());
    // Opening the window makes the printer named in the ini file the current one.
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Office"));
    const int pages = f.Renderer().PageCount;
    ASSERT_GT(pages, 1);

    // The preview's first numbered body line of every page, with its own metrics.
    PreviewSurface paper(96);
    // Draws on the preview surface and records the texts page by page. The pass with page number 0
    // goes through the whole report, as the size check below confirms.
    TeeSurface tee(paper);
    f.Renderer().previewSurface = &tee;
    f.Renderer().RenderReport(RenderTarget::Preview, 0);
    ASSERT_EQ(tee.pages.size(), pages);
    QStringList previewFirst;
    for (const QStringList &page : tee.pages)
        previewFirst << firstNumberedLine(page);
    // The body runs over several pages.
    EXPECT_TRUE(previewFirst.contains(QStringLiteral("行01")));
    // Pages without a numbered line are subtracted. With three pages, one of them without body
    // text, 3 - 1 = 2 remain, the fewest that contain a page break within the body.
    EXPECT_GE(pages - previewFirst.count(QString()), 2);

    // A printer chosen since (the settings dialog's list) is the one that prints.
    ASSERT_TRUE(SetCurrentPrinterName(QStringLiteral("Ward")));
    {
        NoMessageBoxes none;
        f.CmdPrint_Click();
    }
    // A report of several pages has to come out as one document, not as one file for each page.
    const QStringList files = pdfFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("Ward-")));
    const QString pdf = out.filePath(files[0]);
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    // The line end in the pattern keeps a count of 3 from matching 30.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages)))) << info.toStdString();
    // A5 lying on its side: 210 mm / 25.4 * 72 = 595.3 points wide and 148 mm gives 419.5 high.
    // The paper and direction from the ini file thus still apply after the change of printer. The
    // tool may print decimals or rounded numbers.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595\\.\\d* x 419\\.\\d*|Page size:\\s+595 x 420"))))
        << info.toStdString();
    const QList<PdfWord> words = PdfWords(pdf, tmp.filePath(QStringLiteral("words.html")));
    QStringList printedFirst;
    for (int page = 1; page <= pages; ++page) {
        QStringList texts;
        QList<PdfWord> onPage;
        for (const PdfWord &w : words)
            if (w.page == page)
                onPage << w;
        // firstNumberedLine takes the first match in the list, so the words must run from top to
        // bottom; the order in which the tool returns them is not relied on.
        std::sort(onPage.begin(), onPage.end(), [](const PdfWord &a, const PdfWord &b) { return a.y < b.y; });
        for (const PdfWord &w : onPage)
            texts << w.text;
        printedFirst << firstNumberedLine(texts);
    }
    // Compares where each page begins: one line moved over a page break by different font metrics
    // would change an entry. Pages without body lines are null strings in both lists.
    EXPECT_EQ(printedFirst, previewFirst);
    // Printing leaves the preview as it was.
    EXPECT_EQ(f.Renderer().PreviewPage, 1);
    EXPECT_EQ(f.Combosf->Text(), QStringLiteral("100%"));
}

TEST_F(Preview, RefusedPrintShowsThePrinterErrorAndItsReason)
{
    Frmreport &f = open(QStringLiteral("2"));
    // Chosen after the window was opened, since printing goes to the printer that is current at
    // the click.
    ASSERT_TRUE(SetCurrentPrinterName(QStringLiteral("Stopped")));
    ScopedMsgBoxAnswers boxes;
    f.CmdPrint_Click();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("482:打印机错误\n队列已停止接收作业"));
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(boxes.requests()[0].icon(), Msg::Critical);
    EXPECT_TRUE(pdfFiles().isEmpty());
    // TMPDIR points here, so a temporary file left behind by the refused job would show up.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(Preview, ThemeColours)
{
    // Set before the window is opened, so that it is built with this theme.
    skinId = 3;
    const SkinColors &theme = ColorsOfSkin(3);
    Frmreport &f = open(QStringLiteral("1"));
    EXPECT_EQ(f.Pictool->BackColor(), std::uint32_t(theme.ToolbarBackColor));
    EXPECT_EQ(f.HScroll1->BackColor(), std::uint32_t(theme.ToolbarBackColor));
    EXPECT_EQ(f.VScroll1->BackColor(), std::uint32_t(theme.ToolbarBackColor));
    for (HvButton *b : {f.CmdPrintSet, f.CmdPrint, f.ButtnQuit}) {
        EXPECT_EQ(b->colorpnormal(), theme.ButtonBackColor) << b->objectName().toStdString();
        EXPECT_EQ(b->colortnormal(), theme.ButtonBackColor2);
        EXPECT_EQ(b->colorpmove(), theme.ButtonHotColor);
        EXPECT_EQ(b->bordercolor(), theme.LineColor);
    }
    // The small buttons start with the pair of hot colours and swap the two under the pointer, so
    // the change shows without a third colour.
    for (HvButton *b : {f.Cpageup, f.Cpagedown, f.Cmdup, f.Cmddown}) {
        EXPECT_EQ(b->colorpnormal(), theme.ButtonHotColor) << b->objectName().toStdString();
        EXPECT_EQ(b->colortnormal(), theme.ButtonHotColor2);
        EXPECT_EQ(b->colorpmove(), theme.ButtonHotColor2);
        EXPECT_EQ(b->colortmove(), theme.ButtonHotColor);
    }
    // The quit button keeps 16 pixels from the tool bar's right edge.
    EXPECT_EQ(f.ButtnQuit->x() + f.ButtnQuit->width(), f.Pictool->width() - 16);
    // The tool bar's bottom line in the theme's line colour.
    const QImage &bar = f.Pictool->Image();
    // Samples the middle of the lowest pixel row, away from the corners.
    EXPECT_EQ(bar.pixelColor(bar.width() / 2, bar.height() - 1), VbColor(std::uint32_t(theme.LineColor)));
}

TEST_F(Preview, OpensMaximisedOverTheWholeScreen)
{
    // As every other window that maximises itself, also without a window manager.
    QRect shown, screen;
    // These stay false if no modal window is ever seen, so the test then fails instead of passing
    // on two equal empty rectangles.
    bool maximised = false, modal = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Null until the window is up, so early ticks do nothing. The call below blocks while the
        // window is open; this timer runs inside its event loop, takes the measurements and closes
        // it, which lets the call return.
        if (QWidget *w = QApplication::activeModalWidget()) {
            shown = w->geometry();
            // Taken from the screen the window is on, so the comparison also holds with several
            // monitors.
            screen = w->screen()->availableGeometry();
            maximised = w->isMaximized();
            modal = w->isModal();
            w->close();
        }
    });
    poll.start(20);
    ShowFrmreport(nullptr, QStringLiteral("frmmain"), [] { return QStringLiteral("1"); }, QString(),
                  ColorsOfSkin(skinId));
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(modal);
    EXPECT_EQ(shown, screen);
}
