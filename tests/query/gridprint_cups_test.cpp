// Grid printing on the queues of a private CUPS scheduler: a raw queue
// without papers, a queue that refuses jobs, a stopped queue and a stopped
// scheduler. What a job handed over is read back from the scheduler's spool.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "flexgrid.h"
#include "gridprint.h"
#include "ini.h"
#include "localcups.h"
#include "msgbox.h"
#include "pdfprobe.h"
#include "reportprinter.h"
#include "tempfolder.h"

namespace {
class GridPrintCupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!cups.skipReason().isEmpty())
            GTEST_SKIP() << cups.skipReason().toStdString();
        ASSERT_TRUE(tmp.isValid());
        ClearTestPrinters();
        store("", "9", "2");
        grid.SetRows(3);
        grid.SetCols(2);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                grid.SetTextMatrix(r, c, QStringLiteral("格%1%2").arg(r).arg(c));
    }
    void TearDown() override { ClearTestPrinters(); }

    void store(const char *printer, const char *paper, const char *direction)
    {
        const QString section = QStringLiteral("gridprint");
        ASSERT_TRUE(WriteIniStrings(folder.file(QStringLiteral("options.ini")),
                                    {{section, QStringLiteral("mPrinter"), QString::fromUtf8(printer)},
                                     {section, QStringLiteral("mPaper"), QString::fromUtf8(paper)},
                                     {section, QStringLiteral("mColor"), QStringLiteral("1")},
                                     {section, QStringLiteral("mDirection"), QString::fromUtf8(direction)},
                                     {section, QStringLiteral("mQuality"), QStringLiteral("-4")},
                                     {section, QStringLiteral("bTop"), QStringLiteral("10")},
                                     {section, QStringLiteral("bBotton"), QStringLiteral("10")},
                                     {section, QStringLiteral("bLeft"), QStringLiteral("10")},
                                     {section, QStringLiteral("bRight"), QStringLiteral("10")}}));
    }
    // Loads the settings and prints the grid as a printing window does.
    bool print()
    {
        GridPrintSettings s;
        LoadGridPrintSettings(s);
        return PrintGrid(grid, s);
    }
    // pdfinfo's page count and size of the document the queue's last job handed over.
    QString submitted(const QString &queue)
    {
        const QList<int> jobs = cups.Jobs(queue);
        if (jobs.isEmpty())
            return QStringLiteral("no job");
        const QString file = tmp.filePath(QStringLiteral("job%1.pdf").arg(jobs.last()));
        WriteFileBytes(file, cups.Submitted(jobs.last()));
        const PdfInfo info = ReadPdfInfo(file);
        return QStringLiteral("%1 page(s), %2").arg(info.pages).arg(info.size);
    }

    LocalCups cups;
    TempProgramFolder folder;
    QTemporaryDir tmp;
    MSHFlexGrid grid;
};
} // namespace

TEST_F(GridPrintCupsTest, RawDefaultQueuePrintsOnTheStoredPaper)
{
    ASSERT_TRUE(cups.AddDriverQueue(QStringLiteral("Ward")));
    ASSERT_TRUE(cups.AddRawQueue(QStringLiteral("Raw")));
    ASSERT_TRUE(cups.SetDefault(QStringLiteral("Raw")));
    ScopedMsgBoxAnswers boxes;
    // No printer stored: the default queue, which names no paper, prints A4 landscape.
    EXPECT_TRUE(print());
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.requests().value(0).text.toStdString();
    EXPECT_EQ(submitted(QStringLiteral("Raw")), QStringLiteral("1 page(s), 842 x 595"));

    // A stored paper of no standard size gives the raw queue no page: refused.
    store("Raw", "257", "2");
    EXPECT_FALSE(print());
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("482：打印机错误\n该打印机无有效的打印纸张大小"));
    EXPECT_EQ(cups.Jobs(QStringLiteral("Raw")).size(), 1);
}

TEST_F(GridPrintCupsTest, RefusedPausedAndUnreachableSayWhy)
{
    ASSERT_TRUE(cups.AddDriverQueue(QStringLiteral("Rej")));
    ASSERT_TRUE(cups.Reject(QStringLiteral("Rej"), QStringLiteral("toner empty")));
    ASSERT_TRUE(cups.AddDriverQueue(QStringLiteral("Dis")));
    ASSERT_TRUE(cups.Disable(QStringLiteral("Dis"), QStringLiteral("paper jam")));
    ScopedMsgBoxAnswers boxes;

    // The scheduler's refusal and the queue's own reason, as lpstat shows it.
    store("Rej", "9", "1");
    EXPECT_FALSE(print());
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].text,
              QStringLiteral("482：打印机错误\nDestination \"Rej\" is not accepting jobs.\n打印机状态：toner empty"));
    EXPECT_EQ(boxes.requests()[0].icon(), Msg::Critical);
    EXPECT_TRUE(cups.Jobs(QStringLiteral("Rej")).isEmpty());

    // A stopped queue takes the job and holds it: the user is told it waits.
    boxes.clear();
    store("Dis", "9", "1");
    EXPECT_TRUE(print());
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("打印机已暂停，作业在队列中等待\n打印机状态：paper jam"));
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(boxes.requests()[0].icon(), Msg::Information);
    EXPECT_EQ(cups.Jobs(QStringLiteral("Dis")).size(), 1);

    // No scheduler: the printing service cannot be reached (not "no printer installed").
    boxes.clear();
    cups.Stop();
    EXPECT_FALSE(print());
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("482：打印机错误\n无法连接打印服务"));
}
