// Tavolo's list print and its settings dialog: the list as shown, printed
// through a test printer that writes PDF files, with the [gridprint] settings
// laid out for Tavolo; failing settings and a missing printer print nothing.
#include "demodb.h"
#include "fonts.h"
#include "frmyyfixture.h"
#include "gridfaces.h"
#include "localcups.h"
#include "pdfprobe.h"
#include "reportprinter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Each test gets a new output folder and a single test printer writing into it, so the files found
// there are what that test printed.
class ListPrintTest : public FrmyyTest {
protected:
    void SetUp() override
    {
        // As the program does first: the windows' faces are the same everywhere.
        InstallFontSubstitutions();
        // Comes before the layout because the layout works on the demo database's folder and file,
        // which the base set-up makes ready.
        FrmyyTest::SetUp();
        QString error;
        ASSERT_TRUE(LayOutProgramFolder(db.folder(), db.databaseFile(), ProgramSettings::Tavolo, &error))
            << error.toStdString();
        // The base set-up already chose type 3, but before the folder was laid out. Writing it
        // again keeps file and session at 3 whatever the layout put into options.ini.
        setType(QStringLiteral("3"));
        ASSERT_TRUE(out.isValid());
        TestPrinter pdf;
        pdf.name = QStringLiteral("PDF");
        pdf.papers = {StandardPaper(QPageSize::A4, 5)};
        pdf.outputFolder = out.path();
        SetTestPrinters({pdf});
    }
    void TearDown() override
    {
        // The printers are set through a free function, not a member, so they would outlast this
        // fixture if they were not cleared here.
        ClearTestPrinters();
        FrmyyTest::TearDown();
    }
    QStringList printed() const { return QDir(out.path()).entryList(QDir::Files); }
    QString text(const QString &file) const
    {
        // The "-" makes pdftotext write to standard output, which RunTool hands back; file is a
        // bare name as printed() lists it.
        return RunTool(QStringLiteral("pdftotext"), {QDir(out.path()).filePath(file), QStringLiteral("-")});
    }
    QTemporaryDir out;
};

} // namespace

TEST_F(ListPrintTest, TheListAsShownOnOnePageWidth)
{
    // The application name is process-wide and ends up as the PDF's creator, so the old one is
    // kept and put back once the PDF has been read.
    const QString program = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Tavolo"));
    // Proves that the laid-out options.ini carries the [gridprint] settings; the default is empty,
    // so a missing key fails here and not later in the print.
    EXPECT_EQ(ReadIniString(QStringLiteral("gridprint"), QStringLiteral("mDirection"), QString(), options()),
              QStringLiteral("2"));
    Frmyy &w = open();
    w.Action(QStringLiteral("列表打印"))->trigger();
    EXPECT_TRUE(answers.requests().isEmpty());
    const QStringList files = printed();
    ASSERT_EQ(files.size(), 1);
    const QString t = text(files[0]);
    for (const char *shown : {"预约时间", "预约编号", "检查号", "病人姓名", "性别", "年龄", "科别", "床号", "住院号",
                              "门诊号", "收费金额", "登记人", "申请医师", "状态", "韩雪", "杨帆", "骨科", "完成"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(shown))) << shown;
    // Hidden columns: neither their captions nor their cells.
    for (const char *hidden : {"检查日期", "联系方式", "预约医师", "临床诊断", "腰痛伴右下肢麻木", "头晕待查"})
        EXPECT_FALSE(t.contains(QString::fromUtf8(hidden))) << hidden;
    const QString info = RunTool(QStringLiteral("pdfinfo"), {QDir(out.path()).filePath(files[0])});
    // The \b stops a longer number from passing: "Pages: 12" has no word boundary after its 1.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << info.toStdString();
    // Titled after the command; the document names the program that printed it.
    const PdfInfo read = ReadPdfInfo(QDir(out.path()).filePath(files[0]));
    QCoreApplication::setApplicationName(program);
    EXPECT_EQ(read.title.toStdString(), "列表打印");
    EXPECT_EQ(read.creator.toStdString(), "Tavolo");
    // The list and its selection are as they were.
    EXPECT_EQ(w.MSHFlexGrid1->RowSel(), 1);
}

// The captions and the rows print in the face the screen shows them in.
TEST_F(ListPrintTest, EveryRowPrintsInTheFaceOfTheScreen)
{
    Frmyy &w = open();
    w.PrintList();
    EXPECT_TRUE(answers.requests().isEmpty());
    const QStringList files = printed();
    ASSERT_EQ(files.size(), 1);
    const MSHFlexGrid &g = *w.MSHFlexGrid1;
    QList<int> rows;
    // Starts at row 0 because the captions are compared as well as the data rows.
    for (int r = 0; r < g.Rows(); ++r)
        rows << r;
    const QStringList faces = PrintedAndScreenFaces(g, QDir(out.path()).filePath(files[0]), rows);
    // Exactly one entry for this caption in row 0 shows that the faces were really read; an empty
    // list would have no mismatches and pass the next check.
    EXPECT_TRUE(faces.filter(QRegularExpression(QStringLiteral("^0,\\d+ 病人姓名: "))).size() == 1)
        << faces.join('\n').toStdString();
    EXPECT_EQ(FaceMismatches(faces), QStringList()) << faces.join('\n').toStdString();
}

// Every row of the list reads back from the PDF (pdftotext -layout) as one
// line holding its shown cells exactly, in their order.
TEST_F(ListPrintTest, EveryRowReadsBackAsShown)
{
    Frmyy &w = open();
    w.PrintList();
    const QStringList files = printed();
    ASSERT_EQ(files.size(), 1);
    const QStringList lines = PdfTextLines(QDir(out.path()).filePath(files[0]), true);
    const MSHFlexGrid &g = *w.MSHFlexGrid1;
    // Header plus at least two data rows, so that the loop below doesn't pass on captions alone.
    ASSERT_GT(g.Rows(), 2);
    for (int r = 0; r < g.Rows(); ++r) {
        QStringList cells;
        // A column of width 0 is hidden and must not be expected in the print; an empty cell
        // leaves no text to look for.
        for (int c = 0; c < g.Cols(); ++c)
            if (g.ColWidth(c) > 0 && !g.TextMatrix(r, c).isEmpty())
                cells << g.TextMatrix(r, c);
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
            // Each cell is searched for from the end of the one before, which enforces the order
            // and stops text from being used twice. For cells "12" and "2", the line "12 2"
            // matches, but "12" alone fails: after the first cell at is 2, and no "2" follows.
            qsizetype at = 0;
            for (const QString &cell : cells) {
                at = line.indexOf(cell, at);
                if (at < 0)
                    return false;
                at += cell.size();
            }
            return true;
        });
        EXPECT_TRUE(found) << cells.join(QLatin1Char('|')).toStdString() << "\nread back:\n"
                           << lines.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ListPrintTest, AnEmptyListPrintsItsHeader)
{
    // The rows must go before open(), which loads the list the print is taken from.
    clearAppointments();
    Frmyy &w = open();
    w.PrintList();
    const QStringList files = printed();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(text(files[0]).contains(QStringLiteral("病人姓名")));
}

TEST_F(ListPrintTest, FailingSettingsAndNoPrinterPrintNothing)
{
    Frmyy &w = open();
    // Written after the window has opened, so the error also shows that the settings are read at
    // each print and not kept from loading.
    WriteIniString(QStringLiteral("gridprint"), QStringLiteral("bTop"), QStringLiteral("abc"), options());
    w.PrintList();
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("13：类型不匹配"));
    EXPECT_TRUE(printed().isEmpty());

    // A valid margin again, so that the missing printer is the only thing left to stop the print.
    WriteIniString(QStringLiteral("gridprint"), QStringLiteral("bTop"), QStringLiteral("10"), options());
    // An empty list stands for a machine without printers, unlike ClearTestPrinters, after which
    // the CUPS tests below reach the real queues.
    SetTestPrinters(QList<TestPrinter>());
    answers.clear();
    w.PrintList();
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("没有安装打印机，请安装后再进行此操作"));
    EXPECT_TRUE(printed().isEmpty());
}

TEST_F(ListPrintTest, PrintSettingsOpensTheDialog)
{
    Frmyy &w = open();
    QString seen;
    // Queued before the trigger because the modal dialog holds trigger() until it closes: the
    // timer fires inside the dialog's own event loop, notes what is open and closes it. Without a
    // dialog, seen stays empty and the comparison fails.
    QTimer::singleShot(0, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            seen = m->objectName() + QLatin1Char('/') + m->windowTitle();
            m->close();
        }
    });
    w.Action(QStringLiteral("打印设置"))->trigger();
    EXPECT_EQ(seen, QStringLiteral("FrmfindGrid/打印设置"));
}

namespace {
// The list print on a private CUPS scheduler's queues.
class ListPrintCupsTest : public FrmyyTest {
protected:
    void SetUp() override
    {
        // Checked before anything is set up. A skip leaves out the test body, but googletest still
        // calls TearDown.
        if (!cups.skipReason().isEmpty())
            GTEST_SKIP() << cups.skipReason().toStdString();
        FrmyyTest::SetUp();
        QString error;
        ASSERT_TRUE(LayOutProgramFolder(db.folder(), db.databaseFile(), ProgramSettings::Tavolo, &error))
            << error.toStdString();
        setType(QStringLiteral("3"));
        ClearTestPrinters();
        ASSERT_TRUE(tmp.isValid());
    }
    void TearDown() override
    {
        ClearTestPrinters();
        FrmyyTest::TearDown();
    }
    LocalCups cups;
    QTemporaryDir tmp;
};
} // namespace

TEST_F(ListPrintCupsTest, RawDefaultQueuePrintsARefusingOneSaysWhy)
{
    ASSERT_TRUE(cups.AddRawQueue(QStringLiteral("Raw")));
    ASSERT_TRUE(cups.SetDefault(QStringLiteral("Raw")));
    // With no printer named in the settings, the print has to fall back on the default queue set
    // above.
    EXPECT_TRUE(ReadIniString(QStringLiteral("gridprint"), QStringLiteral("mPrinter"), QString(), options()).isEmpty());
    Frmyy &w = open();
    w.Action(QStringLiteral("列表打印"))->trigger();
    EXPECT_TRUE(answers.requests().isEmpty()) << answers.requests().value(0).text.toStdString();
    const QList<int> jobs = cups.Jobs(QStringLiteral("Raw"));
    ASSERT_EQ(jobs.size(), 1);
    const QString pdf = tmp.filePath(QStringLiteral("list.pdf"));
    // pdfinfo needs a file, so the bytes the scheduler received for the job are saved first.
    WriteFileBytes(pdf, cups.Submitted(jobs.first()));
    // The stored paper: A4 landscape.
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    // A4 landscape is about 841.89 by 595.28 points; both the fractional and the rounded form of
    // that size pass.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+841\\.\\d* x 595\\.\\d*|Page size:\\s+842 x 595"))))
        << info.toStdString();

    // The same default queue refusing jobs: the scheduler's refusal and the queue's reason.
    ASSERT_TRUE(cups.Reject(QStringLiteral("Raw"), QStringLiteral("维修中")));
    w.PrintList();
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].text,
              QStringLiteral("482：打印机错误\nDestination \"Raw\" is not accepting jobs.\n打印机状态：维修中"));
    // Still the one job from the first print: the refused one added none.
    EXPECT_EQ(cups.Jobs(QStringLiteral("Raw")).size(), 1);
}
