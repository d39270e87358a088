// Real jobs through a CUPS scheduler that this test starts for itself.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

#include "localcups.h"
#include "printsettings.h"
#include "reportprinter.h"

namespace {
class LocalCupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!cups.skipReason().isEmpty())
            GTEST_SKIP() << cups.skipReason().toStdString();
        ClearTestPrinters();
    }
    void TearDown() override { ClearTestPrinters(); }

    static bool draw(PrintJob &job)
    {
        QPainter p;
        if (!p.begin(job.printer()))
            return false;
        p.drawText(200, 200, QStringLiteral("MR 检查报告"));
        return p.end();
    }

    LocalCups cups;
};
} // namespace

TEST_F(LocalCupsTest, PrintersPapersAndRealJobs)
{
    ASSERT_TRUE(cups.AddDriverQueue(QStringLiteral("Ward")));
    ASSERT_TRUE(cups.AddDriverQueue(QStringLiteral("Stopped")));
    ASSERT_TRUE(cups.SetDefault(QStringLiteral("Ward")));
    ASSERT_TRUE(cups.Reject(QStringLiteral("Stopped"), QStringLiteral("toner empty")));

    EXPECT_EQ(InstalledPrinters(), (QStringList{QStringLiteral("Stopped"), QStringLiteral("Ward")}));
    EXPECT_EQ(DefaultPrinterName(), QStringLiteral("Ward"));
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Ward"));
    // CUPS ignores letter case in queue names; the service does not.
    EXPECT_FALSE(SetCurrentPrinterName(QStringLiteral("ward")));

    QList<PrinterPaper> papers;
    QString error;
    ASSERT_TRUE(PrinterPapers(QStringLiteral("Ward"), &papers, &error)) << error.toStdString();
    ASSERT_EQ(papers.size(), 5);
    EXPECT_EQ(papers[0].name, QStringLiteral("A4"));
    QList<int> codes;
    for (const PrinterPaper &p : papers)
        codes << p.code;
    EXPECT_EQ(codes, (QList<int>{9, 8, 11, 1, kFirstOwnPaperCode}));
    EXPECT_EQ(papers[4].name, QStringLiteral("Film 14x17in"));
    EXPECT_NEAR(papers[4].margins.right(), 5, 0.01);
    EXPECT_NEAR(papers[0].margins.left(), 12 * 25.4 / 72, 0.01);
    EXPECT_NEAR(papers[0].margins.bottom(), 18 * 25.4 / 72, 0.01);
    EXPECT_NEAR(papers[0].margins.top(), 12 * 25.4 / 72, 0.01);
    EXPECT_EQ(PrinterDefaultPaperCode(QStringLiteral("Ward")), 9);
    // A raw queue has no driver and so no papers; an unknown name cannot be asked.
    ASSERT_TRUE(cups.AddRawQueue(QStringLiteral("Raw")));
    EXPECT_TRUE(PrinterPapers(QStringLiteral("Raw"), &papers, &error)) << error.toStdString();
    EXPECT_TRUE(papers.isEmpty());
    EXPECT_FALSE(PrinterPapers(QStringLiteral("Nowhere"), &papers, &error));
    EXPECT_FALSE(error.isEmpty());

    // The settings choose A5 landscape: the paper reaches the printer's file.
    PrintSettings s;
    s.mPrinter = QStringLiteral("Ward");
    s.mPaper = 11;
    s.mDirection = QStringLiteral("2");
    ApplyPrintSettingsToCurrentPrinter(s);
    EXPECT_NEAR(s.PrintableWidth, 210 - 24 * 25.4 / 72, 0.01);   // A5 turned, less its border
    {
        PrintJob job(QStringLiteral("报告"));
        ASSERT_TRUE(draw(job));
        ASSERT_TRUE(job.submit()) << job.errorString().toStdString();
        const QByteArray ps = cups.Output(QStringLiteral("Ward"), job.jobId());
        EXPECT_TRUE(ps.contains("%%BeginFeature: *PageSize A5")) << ps.left(400).toStdString();
    }
    // A paper of the driver's own, by its code.
    ASSERT_TRUE(SetCurrentPaperCode(kFirstOwnPaperCode));
    SetCurrentOrientation(QPageLayout::Portrait);
    {
        PrintJob job;
        ASSERT_TRUE(draw(job));
        ASSERT_TRUE(job.submit()) << job.errorString().toStdString();
        EXPECT_TRUE(cups.Output(QStringLiteral("Ward"), job.jobId()).contains("%%BeginFeature: *PageSize Film"));
    }

    // A queue that rejects jobs: refused, with the scheduler's reason.
    ASSERT_TRUE(SetCurrentPrinterName(QStringLiteral("Stopped")));
    {
        PrintJob job;
        ASSERT_TRUE(draw(job));
        EXPECT_FALSE(job.submit());
        EXPECT_FALSE(job.errorString().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(cups.DeviceFile(QStringLiteral("Stopped"))));
    }
    // A printer deleted after the job began: reported, never sent elsewhere.
    {
        PrintJob job;
        ASSERT_TRUE(draw(job));
        ASSERT_TRUE(cups.Admin(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-x"), QStringLiteral("Stopped")}));
        EXPECT_FALSE(job.submit());
        EXPECT_EQ(job.errorString(), QStringLiteral("打印机“Stopped”未安装"));
    }
}
