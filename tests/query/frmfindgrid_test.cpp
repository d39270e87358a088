// The grid print settings dialog on test printers: how it fills from
// [gridprint], the printer list's choice, the save check and the save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <memory>

#include "combobox.h"
#include "frmfindgrid.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "ini.h"
#include "msgbox.h"
#include "outsidecodepage.h"
#include "picturebox.h"
#include "reportprinter.h"
#include "tempfolder.h"
#include "testprinters.h"
#include "theme.h"

namespace {
// Row order matters here, since the lists are compared entry by entry. Letter's text is asked of
// Qt instead of being typed in, so the expectation follows whatever name Qt gives that size.
QStringList officePapers()
{
    return {QStringLiteral("A4"), QPageSize(QPageSize::Letter).name(), QStringLiteral("A5")};
}

// Reads the texts from row 0 upwards, so comparing the result checks the order and the number of
// rows as well as the texts.
QStringList entries(const ComboBox *list)
{
    QStringList out;
    for (int i = 0; i < list->ListCount(); ++i)
        out << list->List(i);
    return out;
}

// Office: A4, Letter, A5 (its current paper). Ward: A3 (current), a film of
// its driver's own (257), A4. Raw: no papers.
class FrmfindGridTest : public ::testing::Test {
protected:
    // The last argument of each printer is the number of its current paper: 11 is Office's A5 and
    // 8 is Ward's A3. Office is made current so that a test which stores no printer starts from a
    // known one.
    void SetUp() override
    {
        // The order fixes the rows that the tests choose by number: 0 is Office, 1 is Ward, 2 is
        // Raw.
        SetTestPrinters({MakeTestPrinter(QStringLiteral("Office"),
                                 {StandardPaper(QPageSize::A4, 5), StandardPaper(QPageSize::Letter, 5),
                                  StandardPaper(QPageSize::A5, 5)},
                                 11),
                         MakeTestPrinter(QStringLiteral("Ward"),
                                 {StandardPaper(QPageSize::A3, 5), OwnPaper(QStringLiteral("Film 14x17in"), 355.6, 431.8), StandardPaper(QPageSize::A4, 5)}, 8),
                         MakeTestPrinter(QStringLiteral("Raw"), {}, 0)});
        ASSERT_TRUE(SetCurrentPrinterName(QStringLiteral("Office")));
    }
    void TearDown() override
    {
        // The dialog goes first, so that it never outlives the printers its lists were filled
        // from.
        dialog.reset();
        ClearTestPrinters();
    }
    QString ini() const { return folder.file(QStringLiteral("options.ini")); }
    // Read when open() builds the dialog, so a test has to set it before that call.
    int skinId = 0;   // the skin the dialog is opened in (0: none)
    // Takes a flat list of key, value, key, value. The loop stops before a last key that has no
    // value. A failed ASSERT here ends only this helper, and the test goes on with the failure
    // recorded.
    void store(const QStringList &pairs)
    {
        QList<IniEntry> keys;
        for (int i = 0; i + 1 < pairs.size(); i += 2)
            keys.append({QStringLiteral("gridprint"), pairs[i], pairs[i + 1]});
        ASSERT_TRUE(WriteIniStrings(ini(), keys));
    }
    // A full set of valid settings, so that a test can vary one thing at a time. The numbers are
    // not rows: mColor 1 is row 0, mDirection 2 is row 1 and mQuality -4 is row 3.
    void storeDefaults(const QString &printerName, const QString &paper)
    {
        store({QStringLiteral("mPrinter"), printerName, QStringLiteral("mPaper"), paper, QStringLiteral("mColor"),
               QStringLiteral("1"), QStringLiteral("mDirection"), QStringLiteral("2"), QStringLiteral("mQuality"),
               QStringLiteral("-4"), QStringLiteral("bTop"), QStringLiteral("10"), QStringLiteral("bBotton"),
               QStringLiteral("10"), QStringLiteral("bLeft"), QStringLiteral("10"), QStringLiteral("bRight"),
               QStringLiteral("10")});
    }
    // Builds the new dialog and then deletes the previous one, so a pointer from an earlier call
    // dangles after the next. The fixture keeps ownership; tests only borrow the result.
    FrmfindGrid *open(GridPrintStyle style = GridPrintStyle::Radmira)
    {
        dialog.reset(new FrmfindGrid(nullptr, style, ColorsOfSkin(skinId)));
        // Closing must hide the dialog without deleting it: the unique_ptr would otherwise delete
        // it a second time, and the tests still ask isVisible() after a save or a quit.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->show();
        return dialog.get();
    }
    QString stored(const char *key) const
    {
        return ReadIniString(QStringLiteral("gridprint"), QString::fromLatin1(key), QString(), ini());
    }

    // Googletest builds a new fixture for each test, so each one starts with its own folder and no
    // options.ini until it stores something.
    TempProgramFolder folder;
    std::unique_ptr<FrmfindGrid> dialog;
};
} // namespace

TEST_F(FrmfindGridTest, StoredPrinterInstalledIsChosenWithItsSettings)
{
    // Set up before the dialog opens, so that a message shown while the lists are being filled is
    // counted too.
    ScopedMsgBoxAnswers boxes;
    // Traced to the lists: paper 257 is Ward's film in row 1, colour 2 is row 1, direction 1 is
    // row 0 and quality -3 is row 2.
    store({QStringLiteral("mPrinter"), QStringLiteral("Ward"), QStringLiteral("mPaper"), QStringLiteral("257"),
           QStringLiteral("mColor"), QStringLiteral("2"), QStringLiteral("mDirection"), QStringLiteral("1"),
           QStringLiteral("mQuality"), QStringLiteral("-3"), QStringLiteral("bTop"), QStringLiteral("7.5"),
           QStringLiteral("bBotton"), QStringLiteral("-5"), QStringLiteral("bLeft"), QStringLiteral("abc"),
           QStringLiteral("bRight"), QStringLiteral("1e1")});
    FrmfindGrid *d = open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("打印设置"));
    EXPECT_EQ(entries(d->cboPrinter), (QStringList{QStringLiteral("Office"), QStringLiteral("Ward"), QStringLiteral("Raw")}));
    EXPECT_EQ(d->cboPrinter->Text(), QStringLiteral("Ward"));
    // SetUp left Office current, so this shows that opening the dialog itself switches to the
    // stored printer.
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Ward"));
    EXPECT_EQ(entries(d->ComboPaper), (QStringList{QStringLiteral("A3"), QStringLiteral("Film 14x17in"), QStringLiteral("A4")}));
    EXPECT_EQ(d->ComboPaper->Text(), QStringLiteral("Film 14x17in"));
    // Each paper row carries the paper's number as its data. That number, not the row or the name,
    // is what mPaper holds.
    EXPECT_EQ(d->ComboPaper->ItemData(d->ComboPaper->ListIndex()), 257);
    EXPECT_EQ(entries(d->ComboColor), (QStringList{QStringLiteral("单色输出"), QStringLiteral("彩色输出")}));
    EXPECT_EQ(d->ComboColor->ListIndex(), 1);
    EXPECT_EQ(entries(d->ComboDirection), (QStringList{QStringLiteral("纵向打印"), QStringLiteral("横向打印")}));
    EXPECT_EQ(d->ComboDirection->ListIndex(), 0);
    EXPECT_EQ(entries(d->ComboQuality), (QStringList{QStringLiteral("草稿打印质量"), QStringLiteral("低级打印质量"),
                                                     QStringLiteral("中等打印质量"), QStringLiteral("高级打印质量")}));
    EXPECT_EQ(d->ComboQuality->ListIndex(), 2);
    // Margins exactly as stored, numbers or not.
    EXPECT_EQ(d->Ttop->Text(), QStringLiteral("7.5"));
    EXPECT_EQ(d->Tbotton->Text(), QStringLiteral("-5"));
    EXPECT_EQ(d->Tleft->Text(), QStringLiteral("abc"));
    EXPECT_EQ(d->Tright->Text(), QStringLiteral("1e1"));
    EXPECT_TRUE(boxes.requests().isEmpty());
    // An override cursor belongs to the whole application, so one left behind would outlast the
    // filling of the lists.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FrmfindGridTest, StoredPrinterNotInstalledLeavesTheCurrentOne)
{
    ScopedMsgBoxAnswers boxes;
    struct Case {
        QString printer, paper, chosenPaper;
    };
    // The stored paper number is still looked up among the papers of the printer that stays: 9
    // finds A4 and 1 finds Letter, while 8 is not among them and gives way to Office's current
    // paper, 11. The name "ward" shows that printer names are matched with their case.
    const Case cases[] = {
        {QStringLiteral("Radiology"), QStringLiteral("9"), QStringLiteral("A4")},   // Office offers A4
        {QStringLiteral("ward"), QStringLiteral("8"), QStringLiteral("A5")},        // no A3: Office's current paper
        {QString(), QStringLiteral("1"), QPageSize(QPageSize::Letter).name()},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(SetCurrentPrinterName(QStringLiteral("Office")));
        storeDefaults(c.printer, c.paper);
        FrmfindGrid *d = open();
        EXPECT_EQ(d->cboPrinter->Text(), QStringLiteral("Office")) << c.printer.toStdString();
        EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Office"));
        EXPECT_EQ(entries(d->ComboPaper), officePapers());
        EXPECT_EQ(d->ComboPaper->Text(), c.chosenPaper) << c.printer.toStdString();
    }
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(FrmfindGridTest, UnreadableStoredValuesLeaveListsWithoutAChoice)
{
    ScopedMsgBoxAnswers boxes;
    // The paper is stored by name here. Office does offer A4, but mPaper is matched by number, so
    // the name finds nothing.
    storeDefaults(QStringLiteral("Office"), QStringLiteral("A4"));
    // Three ways to miss a list: text that is no number, a number beyond the two directions, and
    // an empty value. None of them falls back to a first row, so the user has to choose before a
    // save can pass.
    store({QStringLiteral("mColor"), QStringLiteral("x"), QStringLiteral("mDirection"), QStringLiteral("3"),
           QStringLiteral("mQuality"), QString()});
    FrmfindGrid *d = open();
    EXPECT_EQ(d->ComboPaper->Text(), QStringLiteral("A5"));   // the printer's own current paper
    EXPECT_EQ(d->ComboColor->ListIndex(), -1);
    EXPECT_EQ(d->ComboDirection->ListIndex(), -1);
    EXPECT_EQ(d->ComboQuality->ListIndex(), -1);
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(FrmfindGridTest, DriversOwnPaperIsSavedAndFoundAgain)
{
    ScopedMsgBoxAnswers boxes;
    storeDefaults(QStringLiteral("Office"), QStringLiteral("9"));
    FrmfindGrid *d = open();
    // Choosing a row does the work of a user's choice: it makes the printer current and refills
    // the paper list, which the next two checks rely on.
    ASSERT_TRUE(d->cboPrinter->SetListIndex(1));
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Ward"));
    EXPECT_EQ(d->ComboPaper->Text(), QStringLiteral("A3"));   // Ward's current paper
    ASSERT_TRUE(d->ComboPaper->SetListIndex(1));
    d->buttonSave->click();
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(stored("mPrinter"), QStringLiteral("Ward"));
    EXPECT_EQ(stored("mPaper"), QStringLiteral("257"));

    // Saving left Ward current. Going back to Office means that the reopened dialog can get Ward
    // only from the settings file.
    ASSERT_TRUE(SetCurrentPrinterName(QStringLiteral("Office")));
    d = open();
    EXPECT_EQ(d->cboPrinter->Text(), QStringLiteral("Ward"));
    EXPECT_EQ(d->ComboPaper->Text(), QStringLiteral("Film 14x17in"));
}

TEST_F(FrmfindGridTest, PrinterWithoutPapersKeepsThePreviousList)
{
    storeDefaults(QStringLiteral("Office"), QStringLiteral("9"));
    FrmfindGrid *d = open();
    // Recording starts after the dialog has opened, so the single box counted below comes from
    // choosing Raw.
    ScopedMsgBoxAnswers boxes;
    ASSERT_TRUE(d->cboPrinter->SetListIndex(2));
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("该打印机无有效的打印纸张大小"));
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("打印"));
    EXPECT_EQ(boxes.requests()[0].icon(), Msg::Information);
    EXPECT_EQ(entries(d->ComboPaper), officePapers());
    EXPECT_EQ(d->ComboPaper->Text(), QStringLiteral("A4"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The printer switches even though its papers could not be listed, so the paper list still
    // shows Office's entries while Raw is current.
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Raw"));
}

TEST_F(FrmfindGridTest, SaveCheckReportsTheFirstFailureInOrder)
{
    struct Case {
        QString message, title;
    };
    // Listed in the order of the check, so that cases[k] belongs to field k: 0 to 4 are the lists
    // and 5 to 8 the margins.
    const Case cases[] = {
        {QStringLiteral("请选择正确的打印机"), QStringLiteral("设置错误")},
        {QStringLiteral("请选择正确的打印纸张"), QStringLiteral("设置错误")},
        {QStringLiteral("请选择正确的打印颜色模式设置"), QStringLiteral("设置错误")},
        {QStringLiteral("请选择正确的打印方向设置"), QStringLiteral("设置错误")},
        {QStringLiteral("请选择正确的打印质量设置"), QStringLiteral("设置错误")},
        {QStringLiteral("上边距应该为数字"), QStringLiteral("错误")},
        {QStringLiteral("下边距应该为数字"), QStringLiteral("错误")},
        {QStringLiteral("左边距应该为数字"), QStringLiteral("错误")},
        {QStringLiteral("右边距应该为数字"), QStringLiteral("错误")},
    };
    storeDefaults(QStringLiteral("Office"), QStringLiteral("9"));
    const QByteArray before = ReadFileBytes(ini());
    // One bad text for each margin, reported when k reaches it: k = 5 tests "abc", 6 "nan", 7 the
    // empty text and 8 "1,5". The "nan" matters because a plain text to floating-point conversion
    // can accept it.
    const QStringList badNumbers = {QStringLiteral("abc"), QStringLiteral("nan"), QString(), QStringLiteral("1,5")};
    for (int k = 0; k < 9; ++k) {
        // A new dialog each round brings the stored valid values back, so the fields before k
        // pass. With k = 6 the top margin is good, the other three are bad, and only the bottom
        // margin may be named.
        FrmfindGrid *d = open();
        ComboBox *lists[] = {d->cboPrinter, d->ComboPaper, d->ComboColor, d->ComboDirection, d->ComboQuality};
        HvTextBox *boxes_[] = {d->Ttop, d->Tbotton, d->Tleft, d->Tright};
        // Field k and every later one fail: only field k is reported.
        for (int j = k; j < 9; ++j) {
            if (j < 5)
                lists[j]->SetListIndex(-1);
            else
                boxes_[j - 5]->SetText(badNumbers[j - 5]);
        }
        // Starts after the fields are spoiled, so boxes raised by those changes are not counted.
        ScopedMsgBoxAnswers boxes;
        EXPECT_FALSE(d->ValidateGridPrintDialog());
        d->buttonSave->click();
        // One box from the direct call and one from the click, which shows that the button runs
        // the same check and stops there.
        ASSERT_EQ(boxes.requests().size(), 2) << k;
        EXPECT_EQ(boxes.requests()[0].text, cases[k].message);
        EXPECT_EQ(boxes.requests()[0].title, cases[k].title);
        EXPECT_EQ(boxes.requests()[0].icon(), Msg::Critical);
        // The cast gives both branches a common type; the two control classes would not convert to
        // each other.
        QWidget *control = k < 5 ? static_cast<QWidget *>(lists[k]) : boxes_[k - 5];
        // Asks the dialog for its own focus child, which does not depend on the window being
        // active on the test machine.
        EXPECT_EQ(d->focusWidget(), control) << k;
        if (k >= 5) {
            EXPECT_EQ(boxes_[k - 5]->selectedText(), badNumbers[k - 5]);
        }
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(ReadFileBytes(ini()), before);
    }
}

TEST_F(FrmfindGridTest, MarginsAreSavedAsTypedInTheKeysOrder)
{
    ScopedMsgBoxAnswers boxes;
    // With no file there is nothing to preselect in the colour, direction and quality lists, so
    // the test chooses those rows itself. Printer and paper come from the current printer.
    FrmfindGrid *d = open();   // no settings file yet
    EXPECT_EQ(d->cboPrinter->Text(), QStringLiteral("Office"));
    EXPECT_EQ(d->ComboPaper->Text(), QStringLiteral("A5"));
    d->ComboColor->SetListIndex(0);
    d->ComboDirection->SetListIndex(1);
    d->ComboQuality->SetListIndex(0);
    // All four texts pass as numbers but must reach the file untouched, including the spaces
    // around 10 and the sign and capital E of +1E1.
    d->Ttop->SetText(QStringLiteral("7.5"));
    d->Tbotton->SetText(QStringLiteral("-5"));
    d->Tleft->SetText(QStringLiteral(" 10 "));
    d->Tright->SetText(QStringLiteral("+1E1"));
    d->buttonSave->click();
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_FALSE(d->isVisible());
    // Compared as bytes, so key order and CRLF line ends count. The chosen rows become numbers: A5
    // is 11, colour row 0 is 1, direction row 1 is 2 and quality row 0 is -1.
    const QByteArray expected = "[gridprint]\r\nbTop=7.5\r\nbBotton=-5\r\nbLeft= 10 \r\nbRight=+1E1\r\n"
                                "mPrinter=Office\r\nmPaper=11\r\nmColor=1\r\nmDirection=2\r\nmQuality=-1\r\n";
    EXPECT_EQ(ReadFileBytes(ini()), expected);
}

TEST_F(FrmfindGridTest, QuitWritesNothingAndTheChosenPrinterStaysCurrent)
{
    storeDefaults(QStringLiteral("Office"), QStringLiteral("9"));
    const QByteArray before = ReadFileBytes(ini());
    ScopedMsgBoxAnswers boxes;
    FrmfindGrid *d = open();
    // The printer and a margin are both changed, so a write on quitting would show up in the file
    // comparison.
    ASSERT_TRUE(d->cboPrinter->SetListIndex(1));
    d->Ttop->SetText(QStringLiteral("20"));
    d->buttonBack->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(ReadFileBytes(ini()), before);
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Ward"));
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(FrmfindGridTest, UnwritableSettingsAreReportedAndTheDialogStays)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("options.ini")));   // a folder cannot be written as a file
    FrmfindGrid *d = open();
    // Nothing can be read from a folder, so each of these fields needs a valid value; otherwise
    // the save check would stop the click before it tried to write.
    d->ComboColor->SetListIndex(0);
    d->ComboDirection->SetListIndex(0);
    d->ComboQuality->SetListIndex(3);
    for (HvTextBox *b : {d->Ttop, d->Tbotton, d->Tleft, d->Tright})
        b->SetText(QStringLiteral("10"));
    ScopedMsgBoxAnswers boxes;
    d->buttonSave->click();
    ASSERT_EQ(boxes.requests().size(), 1);
    // Only the fixed beginning is compared; the reason that follows it is left open.
    EXPECT_TRUE(boxes.requests()[0].text.startsWith(QStringLiteral("设置保存失败："))) << boxes.requests()[0].text.toStdString();
    EXPECT_TRUE(d->isVisible());
}

// A printer name that the settings file cannot hold would be stored as
// another name; Radmira's dialog and Tavolo's refuse it and write nothing.
TEST_F(FrmfindGridTest, APrinterNameOutsideTheCodePageIsRefusedAndNothingIsWritten)
{
    for (const OutsideCodePage936 &c : OutsideCodePage936Values()) {
        const QString name = QString::fromUtf8(c.value);
        // Replaces the fixture's printers. Both offer A4 as their current paper, so changing the
        // printer still leaves a valid paper and the name is the only thing left to refuse.
        SetTestPrinters({MakeTestPrinter(QStringLiteral("Office"), {StandardPaper(QPageSize::A4, 5)}, 9),
                         MakeTestPrinter(name, {StandardPaper(QPageSize::A4, 5)}, 9)});
        for (GridPrintStyle style : {GridPrintStyle::Radmira, GridPrintStyle::Tavolo}) {
            SCOPED_TRACE(std::string(c.value) + (style == GridPrintStyle::Tavolo ? " in Tavolo" : " in Radmira"));
            storeDefaults(QStringLiteral("Office"), QStringLiteral("9"));
            const QByteArray before = ReadFileBytes(ini());
            FrmfindGrid *d = open(style);
            d->cboPrinter->SetListIndex(1);
            ASSERT_EQ(d->cboPrinter->Text(), name);
            // Makes sure that the refusal below cannot come from a missing paper.
            ASSERT_EQ(d->ComboPaper->ListIndex(), 0);
            ScopedMsgBoxAnswers boxes;
            d->buttonSave->click();
            ASSERT_EQ(boxes.requests().size(), 1);
            EXPECT_EQ(boxes.requests()[0].text, CodePage936Refusal(c));
            EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("错误"));
            EXPECT_EQ(boxes.requests()[0].icon(), Msg::Critical);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(ReadFileBytes(ini()), before);
        }
    }
}

TEST_F(FrmfindGridTest, RadmiraTakesTheThemeTavoloKeepsTheDesign)
{
    // Stays set for both dialogs, so Tavolo's colours further down are checked with the same skin
    // on offer.
    skinId = 2;
    storeDefaults(QStringLiteral("Office"), QStringLiteral("9"));
    FrmfindGrid *d = open(GridPrintStyle::Radmira);
    for (HvButton *b : {d->buttonSave, d->buttonBack}) {
        EXPECT_EQ(b->bordercolor(), ColorsOfSkin(2).LineColor);
        EXPECT_EQ(b->colorfmove(), ColorsOfSkin(2).ButtonHotTextColor);
    }
    EXPECT_EQ(d->Picdata->BackColor(), 0xFFFFFFu);
    // The theme's number has blue in its high byte and red in its low byte, so FDF1E7 becomes red
    // E7, green F1, blue FD.
    EXPECT_EQ(d->palette().color(QPalette::Window), QColor(0xE7, 0xF1, 0xFD));   // PanelBackColor &HFDF1E7

    d = open(GridPrintStyle::Tavolo);
    for (HvButton *b : {d->buttonSave, d->buttonBack}) {
        EXPECT_EQ(b->bordercolor(), 0x404040);
        EXPECT_EQ(b->colorpnormal(), 0xD0D0D0);
        EXPECT_EQ(b->colorpmove(), 0xFFFFFF);
        EXPECT_EQ(b->colortmove(), 0xD0D0D0);
        EXPECT_EQ(b->colorfdown(), 0x80);
    }
    EXPECT_EQ(d->Picdata->BackColor(), 0xFFFFFFu);
    EXPECT_EQ(d->buttonSave->Caption(), QStringLiteral("保 存"));
    EXPECT_EQ(d->buttonSave->TipText(), QStringLiteral("保存(S)"));
    EXPECT_EQ(d->buttonBack->Caption(), QStringLiteral("退 出"));
    EXPECT_EQ(d->buttonBack->TipText(), QStringLiteral("退 出(Q)"));
}

// The lists and the margin boxes are &HE0E0E0, in Tavolo's dialog (which
// keeps its design colours) as in Radmira's.
TEST_F(FrmfindGridTest, ListsAndBoxesShowTheirBackColour)
{
    storeDefaults(QStringLiteral("Office"), QStringLiteral("9"));
    for (GridPrintStyle style : {GridPrintStyle::Tavolo, GridPrintStyle::Radmira}) {
        SCOPED_TRACE(style == GridPrintStyle::Tavolo ? "Tavolo" : "Radmira");
        FrmfindGrid *d = open(style);
        // Lets the pending show and layout events run, so that the controls have their final size
        // and look before they are grabbed.
        QApplication::processEvents();
        // The element type is spelled out because the list mixes combo boxes and a text box, from
        // which the compiler could not deduce one type.
        for (QWidget *w : std::initializer_list<QWidget *>{d->cboPrinter, d->ComboPaper, d->ComboColor,
                                                           d->ComboDirection, d->ComboQuality, d->Ttop}) {
            // The sample point is worked out from the image's own width: an image 120 pixels wide
            // is read at x = 80, y = 4.
            const QImage image = w->grab().toImage();
            // Beside the text, clear of the frame and the drop-down arrow.
            const QColor at = image.pixelColor(image.width() * 3 / 4 - 10, 4);
            EXPECT_EQ(at.name().toStdString(), "#e0e0e0") << w->objectName().toStdString();
        }
    }
}
