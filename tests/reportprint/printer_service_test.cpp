// The printer service on test printers: papers with their codes and
// printable areas, the current printer by exact name, and jobs that write one
// PDF each, are cancelled without a trace or refused with their reason.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "printsettings.h"
#include "renderfixture.h"
#include "reportprinter.h"
#include "reportsurface.h"
#include "testprinters.h"

namespace {
// Page size of page 1 in points, as pdfinfo reports it ("595 x 842").
QString pageSize(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(60000))
        return QString();
    static const QRegularExpression re(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
    const auto m = re.match(QString::fromUtf8(p.readAllStandardOutput()));
    if (!m.hasMatch())
        return QString();
    return QStringLiteral("%1 x %2").arg(qRound(m.captured(1).toDouble())).arg(qRound(m.captured(2).toDouble()));
}

// Two printers: Office (A4, Letter, A5; A5 its own current paper) and Ward
// (A3, two papers of its driver's own, a second A4 under another name, A4).
class PrinterService : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(out.isValid() && tmp.isValid());
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());   // job files land here

        TestPrinter office;
        office.name = QStringLiteral("Office");
        office.papers = {StandardPaper(QPageSize::A4, 4.2), StandardPaper(QPageSize::Letter, 6.35),
                         StandardPaper(QPageSize::A5, 3)};
        office.currentPaperCode = 11;
        office.outputFolder = out.path();
        TestPrinter ward;
        ward.name = QStringLiteral("Ward");
        ward.papers = {StandardPaper(QPageSize::A3, 5), OwnPaper(QStringLiteral("Film 14x17in"), 355.6, 431.8, 0),
                       StandardPaper(QPageSize::A4, 0, QStringLiteral("A4 borderless")),
                       OwnPaper(QStringLiteral("Label"), 100, 50, 2), StandardPaper(QPageSize::A4, 5)};
        ward.outputFolder = out.path();
        SetTestPrinters({office, ward});
    }
    void TearDown() override
    {
        ClearTestPrinters();
        qputenv("TMPDIR", oldTmp);
    }
    QStringList printed() const { return QDir(out.path()).entryList(QDir::Files, QDir::Name); }
    QStringList leftInTemp() const
    {
        return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir out, tmp;
    QByteArray oldTmp;
};
} // namespace

TEST_F(PrinterService, PapersCodesAndPrintableAreas)
{
    EXPECT_EQ(InstalledPrinters(), (QStringList{QStringLiteral("Office"), QStringLiteral("Ward")}));
    QList<PrinterPaper> papers;
    ASSERT_TRUE(PrinterPapers(QStringLiteral("Ward"), &papers));
    QList<int> codes;
    QStringList names;
    for (const PrinterPaper &p : papers) {
        codes << p.code;
        names << p.name;
    }
    // Classic codes for standard sizes; the driver's own from 257 in its order.
    EXPECT_EQ(codes, (QList<int>{8, 257, 9, 258, 9}));
    EXPECT_EQ(names.at(1), QStringLiteral("Film 14x17in"));
    // A second reading numbers them the same.
    QList<PrinterPaper> again;
    ASSERT_TRUE(PrinterPapers(QStringLiteral("Ward"), &again));
    EXPECT_EQ(again.at(3).code, 258);
    EXPECT_EQ(PrinterDefaultPaperCode(QStringLiteral("Ward")), 8);     // its first
    EXPECT_EQ(PrinterDefaultPaperCode(QStringLiteral("Office")), 11);  // its own choice

    QString error;
    EXPECT_FALSE(PrinterPapers(QStringLiteral("office"), &papers, &error));
    EXPECT_TRUE(papers.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(PrinterService, CurrentPrinterByExactName)
{
    // Nothing chosen yet: the default, by its real name.
    EXPECT_EQ(DefaultPrinterName(), QStringLiteral("Office"));
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Office"));
    EXPECT_EQ(CurrentPaperCode(), 11);

    EXPECT_TRUE(SetCurrentPrinterName(QStringLiteral("Ward")));
    EXPECT_EQ(CurrentPaperCode(), 8);
    // Letter case matters; an unknown name changes nothing.
    for (const char *name : {"ward", "WARD", "Ward ", "Clinic"}) {
        EXPECT_FALSE(SetCurrentPrinterName(QString::fromLatin1(name))) << name;
        EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Ward")) << name;
    }

    // Papers: a code the printer lacks leaves the paper; duplicates take the first.
    EXPECT_TRUE(SetCurrentPaperCode(258));
    EXPECT_FALSE(SetCurrentPaperCode(11));
    EXPECT_EQ(CurrentPaperCode(), 258);
    QPageLayout page = CurrentPageLayout();
    EXPECT_NEAR(page.fullRect(QPageLayout::Millimeter).width(), 100, 0.01);
    EXPECT_NEAR(page.paintRect(QPageLayout::Millimeter).height(), 46, 0.01);
    EXPECT_TRUE(SetCurrentPaperCode(9));
    EXPECT_NEAR(CurrentPageLayout().paintRect(QPageLayout::Millimeter).width(), 210, 0.01);   // borderless
    SetCurrentOrientation(QPageLayout::Landscape);
    SetCurrentPaperCode(8);
    page = CurrentPageLayout();
    EXPECT_NEAR(page.fullRect(QPageLayout::Millimeter).width(), 420, 0.01);
    EXPECT_NEAR(page.paintRect(QPageLayout::Millimeter).height(), 287, 0.01);

    // Choosing a printer gives it its own paper, portrait, colour.
    SetCurrentColour(false);
    EXPECT_TRUE(SetCurrentPrinterName(QStringLiteral("Office")));
    EXPECT_EQ(CurrentPaperCode(), 11);
    EXPECT_EQ(CurrentOrientation(), QPageLayout::Portrait);
    EXPECT_TRUE(CurrentColour());

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    ASSERT_TRUE(ReadyPrinter(printer));
    EXPECT_EQ(PaperCodeOf(printer), 11);
    EXPECT_NEAR(printer.pageLayout().paintRect(QPageLayout::Millimeter).width(), 148 - 6, 0.01);

    SetTestPrinters(QStringList());
    EXPECT_TRUE(CurrentPrinterName().isEmpty());
    EXPECT_FALSE(CurrentPageLayout().isValid());
    EXPECT_FALSE(ReadyPrinter(printer));
}

TEST_F(PrinterService, JobPrintsOnePdfOnTheChosenPrinterAndPaper)
{
    ASSERT_TRUE(SetCurrentPrinterName(QStringLiteral("Ward")));
    ASSERT_TRUE(SetCurrentPaperCode(257));
    SetCurrentOrientation(QPageLayout::Landscape);
    PrintJob job(QStringLiteral("报告 1"));
    ASSERT_TRUE(job.isValid()) << job.errorString().toStdString();
    EXPECT_EQ(job.printerName(), QStringLiteral("Ward"));
    {
        QPainter p(job.printer());
        p.drawText(100, 100, QStringLiteral("胶片"));
        p.end();
    }
    ASSERT_TRUE(job.submit()) << job.errorString().toStdString();
    const QString name = QStringLiteral("Ward-%1.pdf").arg(job.jobId());
    EXPECT_EQ(printed(), QStringList{name});
    EXPECT_EQ(pageSize(QDir(out.path()).filePath(name)), QStringLiteral("1224 x 1008"));   // 14x17in turned
    EXPECT_TRUE(leftInTemp().isEmpty()) << leftInTemp().join(' ').toStdString();
    EXPECT_FALSE(job.submit());   // once only
}

TEST_F(PrinterService, CancelledJobsLeaveNothing)
{
    {
        PrintJob job;
        QPainter p(job.printer());
        p.drawText(100, 100, QStringLiteral("作废"));
        p.end();
        job.cancel();
        EXPECT_TRUE(job.cancelled());
        EXPECT_FALSE(job.submit());
    }
    {
        PrintJob dropped;   // never submitted
        QPainter p(dropped.printer());
        p.drawLine(0, 0, 100, 100);
    }
    {
        // A report pass that fails midway: the surface cancels its job.
        NoMessageBoxes none;
        RenderFixture f;
        f.r.settings.bpic = true;
        QTemporaryDir images;
        const QString bad = images.filePath(QStringLiteral("image2.jpg"));
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        f.r.ImagePath[2] = bad;
        PrintJob job;
        {
            PrinterSurface paper(&job);
            f.r.printerSurface = &paper;
            SetMsgBoxResponder([](const MsgBoxRequest &r) {
                EXPECT_EQ(r.text, QStringLiteral("481:无效图片"));
                return DefaultAnswer(r);
            });
            f.renderPrint();
            SetMsgBoxResponder(nullptr);
            EXPECT_TRUE(f.r.lastPassFailed());
        }
        EXPECT_TRUE(job.cancelled());
    }
    EXPECT_TRUE(printed().isEmpty()) << printed().join(' ').toStdString();
    EXPECT_TRUE(leftInTemp().isEmpty()) << leftInTemp().join(' ').toStdString();
}

TEST_F(PrinterService, RefusedJobsReportTheirReason)
{
    auto printOne = [](PrintJob &job) {
        QPainter p(job.printer());
        p.drawText(100, 100, QStringLiteral("x"));
        p.end();
        return job.submit();
    };
    // A queue that does not accept jobs.
    TestPrinter stopped;
    stopped.name = QStringLiteral("Stopped");
    stopped.papers = {StandardPaper(QPageSize::A4, 5)};
    stopped.outputFolder = out.path();
    stopped.refusal = QStringLiteral("维修中，暂停接收作业");
    SetTestPrinters({stopped});
    {
        PrintJob job;
        EXPECT_FALSE(printOne(job));
        EXPECT_EQ(job.errorString(), QStringLiteral("维修中，暂停接收作业"));
    }
    {
        // A report printed on it ends with the printer's error and the reason.
        RenderFixture f;
        PrintJob job;
        PrinterSurface paper(&job);
        f.r.printerSurface = &paper;
        ScopedMsgBoxAnswers answers;
        f.renderPrint();
        EXPECT_TRUE(f.r.lastPassFailed());
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_EQ(answers.requests().first().text, QStringLiteral("482:打印机错误\n维修中，暂停接收作业"));
    }
    // A printer removed after the job began.
    stopped.refusal.clear();
    SetTestPrinters({stopped});
    {
        PrintJob job;
        stopped.name = QStringLiteral("Other");
        SetTestPrinters({stopped});
        EXPECT_FALSE(printOne(job));
        EXPECT_EQ(job.errorString(), QStringLiteral("打印机“Stopped”未安装"));
    }
    // No printer at all: the job cannot begin.
    SetTestPrinters(QList<TestPrinter>());
    {
        PrintJob job;
        EXPECT_FALSE(job.isValid());
        EXPECT_FALSE(job.errorString().isEmpty());
        EXPECT_FALSE(job.submit());
    }
    EXPECT_TRUE(printed().isEmpty());
    EXPECT_TRUE(leftInTemp().isEmpty());
}

TEST_F(PrinterService, ReportPrintsThroughAJob)
{
    NoMessageBoxes none;
    ASSERT_TRUE(SetCurrentPrinterName(QStringLiteral("Office")));
    PrintSettings s;
    s.mPrinter = QStringLiteral("Ward");
    s.mPaper = 9;             // the first A4 of Ward: borderless
    s.mDirection = QStringLiteral("1");
    ApplyPrintSettingsToCurrentPrinter(s);
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Ward"));
    EXPECT_NEAR(s.PrintableWidth, 210, 0.01);
    EXPECT_NEAR(s.PrinterOffsetX, 0, 0.01);

    RenderFixture f;
    f.r.settings.PrintableWidth = s.PrintableWidth;
    f.r.settings.PrintableHeight = s.PrintableHeight;
    PrintJob job(QStringLiteral("MR 报告"));
    PrinterSurface paper(&job);
    f.r.printerSurface = &paper;
    f.renderPrint();
    ASSERT_FALSE(f.r.lastPassFailed()) << paper.errorString().toStdString();
    EXPECT_TRUE(job.submitted());
    ASSERT_EQ(printed().size(), 1);
    EXPECT_EQ(pageSize(QDir(out.path()).filePath(printed().first())), QStringLiteral("595 x 842"));
}
