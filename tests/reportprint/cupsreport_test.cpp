// The report preview and 打印报告 on the queues of a private CUPS scheduler:
// a raw queue without papers, a driver's papers and orientations, a queue
// that refuses jobs, a stopped queue and a stopped scheduler. What a job
// handed over is read back from the scheduler's spool.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "db.h"
#include "demofixture.h"
#include "frmreport.h"
#include "ini.h"
#include "localcups.h"
#include "msgbox.h"
#include "pdfprobe.h"
#include "previewfixture.h"
#include "renderfixture.h"
#include "reportprinter.h"
#include "testimages.h"
#include "theme.h"

namespace {
// Findings of `lines` lines, "病灶001" ..., one per line.
QString findings(int lines)
{
    QStringList out;
    for (int i = 1; i <= lines; ++i)
        out << QStringLiteral("病灶%1").arg(i, 3, 10, QLatin1Char('0'));
    return out.join(QStringLiteral("\r\n"));
}

const QRegularExpression kFindingsLine(QStringLiteral("病灶\\d\\d\\d"));

// The first findings line of each page's texts ("" for a page without one).
QStringList firstFindingsLines(const QList<QStringList> &pages)
{
    QStringList out;
    for (const QStringList &texts : pages) {
        QString first;
        for (const QString &t : texts) {
            const auto m = kFindingsLine.match(t);
            if (m.hasMatch()) {
                first = m.captured(0);
                break;
            }
        }
        out << first;
    }
    return out;
}

class CupsReport : public ReportPreviewTest {
protected:
    void SetUp() override
    {
        if (!cups.skipReason().isEmpty())
            GTEST_SKIP() << cups.skipReason().toStdString();
        ASSERT_TRUE(db.connected());
        ASSERT_TRUE(tmp.isValid());
        ClearTestPrinters();
        skinId = 1;
        ini = db.file(QStringLiteral("options.ini"));
    }
    void TearDown() override
    {
        preview.reset();
        ClearTestPrinters();
    }

    void store(const QList<IniEntry> &keys) { ASSERT_TRUE(WriteIniStrings(ini, keys)); }
    // The document the queue's only job handed over, as a file.
    QString submitted(const QString &queue)
    {
        const QList<int> jobs = cups.Jobs(queue);
        EXPECT_EQ(jobs.size(), 1) << queue.toStdString();
        if (jobs.isEmpty())
            return QString();
        const QString file = tmp.filePath(QStringLiteral("%1-%2.pdf").arg(queue).arg(jobs.last()));
        WriteFileBytes(file, cups.Submitted(jobs.last()));
        return file;
    }
    // Dark pixels on the preview paper.
    int inkOnPaper() const
    {
        const QImage &img = preview->Paper().image();
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                dark += qGray(img.pixel(x, y)) < 128;
        return dark;
    }

    LocalCups cups;
    DemoDatabase db;
    QTemporaryDir tmp;
    QString ini;
};
} // namespace

TEST_F(CupsReport, RawQueuePrintsOnTheStoredPaper)
{
    ASSERT_TRUE(cups.AddDriverQueue(QStringLiteral("Ward")));
    ASSERT_TRUE(cups.AddRawQueue(QStringLiteral("Raw")));
    setSymptom(1, findings(120));
    store({{"printer", "mPrinter", "Raw"}, {"printer", "mPaper", "9"}, {"printer", "mDirection", "1"}});

    ScopedMsgBoxAnswers boxes;
    Frmreport &f = open(QStringLiteral("1"));
    ASSERT_TRUE(f.Loaded());
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Raw"));
    const int pages = f.Renderer().PageCount;
    EXPECT_GE(pages, 3);
    EXPECT_LE(pages, 6);
    EXPECT_EQ(f.Labelpagecount->text(), QStringLiteral("共 %1 页").arg(pages));
    // The page is A4 as the stored paper code says, and it shows the report.
    EXPECT_NEAR(Frmreport::PxToMm(f.PicpaperFrame->width()), 210, 1);
    EXPECT_NEAR(Frmreport::PxToMm(f.PicpaperFrame->height()), 297, 1);
    EXPECT_GT(inkOnPaper(), 2000);

    f.CmdPrint_Click();
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.requests().value(0).text.toStdString();
    const PdfInfo printed = ReadPdfInfo(submitted(QStringLiteral("Raw")));
    EXPECT_EQ(printed.pages, pages);
    EXPECT_EQ(printed.size, QStringLiteral("595 x 842"));

    // The command prints the same folder on the same pages.
    QProcess tool;
    tool.start(QStringLiteral(MRI_REPORT_PDF),
               {QStringLiteral("--folder"), db.folder(), QStringLiteral("1"), tmp.filePath(QStringLiteral("tool.pdf"))});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(ReadPdfInfo(tmp.filePath(QStringLiteral("tool.pdf"))).pages, pages);
}

TEST_F(CupsReport, RawQueueWithoutAStoredSizeRefusesAndPrintsNothing)
{
    ASSERT_TRUE(cups.AddRawQueue(QStringLiteral("Raw")));
    // A driver's own paper code names no size a raw queue could take.
    store({{"printer", "mPrinter", "Raw"}, {"printer", "mPaper", "257"}});
    const QString refusal = QStringLiteral("482:打印机错误\n该打印机无有效的打印纸张大小");

    ScopedMsgBoxAnswers boxes;
    Frmreport &f = open(QStringLiteral("1"));
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].text, refusal);
    EXPECT_EQ(boxes.requests()[0].icon(), Msg::Critical);
    EXPECT_EQ(f.Renderer().PageCount, 0);
    EXPECT_EQ(f.Labelpagecount->text(), QStringLiteral("共 0 页"));

    f.CmdPrint_Click();
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_EQ(boxes.requests()[1].text, refusal);
    EXPECT_TRUE(cups.Jobs(QStringLiteral("Raw")).isEmpty());
}

TEST_F(CupsReport, PreviewIsThePrintout)
{
    ASSERT_TRUE(cups.AddDriverQueue(QStringLiteral("Ward")));
    ASSERT_TRUE(cups.HoldJobs(QStringLiteral("Ward")));   // jobs wait in the spool: no filter runs
    setSymptom(1, findings(120));
    const QByteArray image = SolidJpeg(64, 64, Qt::darkGray);

    struct Case {
        const char *paper;       // mPaper: A4, Letter, the driver's film
        const char *direction;   // 1 portrait, 2 landscape
        const char *top;         // bTop; nullptr keeps the folder's 10 mm
        bool images;
    };
    QList<Case> cases;
    for (const char *paper : {"9", "1", "257"})
        for (const char *direction : {"1", "2"})
            for (const char *top : {"30", "12", static_cast<const char *>(nullptr)})
                for (bool images : {true, false})
                    cases.append({paper, direction, top, images});

    for (const Case &c : cases) {
        const std::string trace = std::string("paper ") + c.paper + " direction " + c.direction + " top "
                                  + (c.top ? c.top : "default") + (c.images ? " with images" : " without images");
        SCOPED_TRACE(trace);
        const QByteArray stored = c.images ? image : QByteArray();
        ASSERT_EQ(ExecuteSql(QStringLiteral("update MR_reports set rptimage1=?, rptimage2=?, rptimage3=?, "
                                            "rptimage4=? where ctid=1"),
                             {stored, stored, stored, stored})
                      .errorNumber,
                  0);
        store({{"printer", "mPrinter", "Ward"},
               {"printer", "mPaper", QString::fromLatin1(c.paper)},
               {"printer", "mDirection", QString::fromLatin1(c.direction)},
               {"parameter", "bTop", c.top ? QString::fromLatin1(c.top) : QStringLiteral("10")}});

        ScopedMsgBoxAnswers boxes;
        Frmreport &f = open(QStringLiteral("1"));
        ASSERT_TRUE(f.Loaded());
        const int pages = f.Renderer().PageCount;
        ASSERT_GT(pages, 1);
        // What the preview draws on its paper, page by page.
        PreviewSurface paper;
        TeeSurface tee(paper);
        f.Renderer().previewSurface = &tee;
        f.Renderer().RenderReport(RenderTarget::Preview, 0);
        ASSERT_EQ(tee.pages.size(), pages);
        const QStringList shown = firstFindingsLines(tee.pages);
        // The findings begin on page 1, or on page 2 when the images fill page 1.
        EXPECT_EQ(shown.join(QLatin1Char(' ')).trimmed().left(5).toStdString(), "病灶001");

        f.CmdPrint_Click();
        ASSERT_TRUE(boxes.requests().isEmpty()) << boxes.requests().first().text.toStdString();
        const QList<int> jobs = cups.Jobs(QStringLiteral("Ward"));
        ASSERT_FALSE(jobs.isEmpty());
        const QString pdf = tmp.filePath(QStringLiteral("job%1.pdf").arg(jobs.last()));
        WriteFileBytes(pdf, cups.Submitted(jobs.last()));
        const int printedPages = ReadPdfInfo(pdf).pages;
        EXPECT_EQ(printedPages, pages);
        // pdftotext ends every page with a form feed.
        QList<QStringList> printed;
        QStringList pageTexts = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(QLatin1Char('\f'));
        pageTexts.removeLast();
        for (const QString &page : pageTexts)
            printed << page.split(QLatin1Char('\n'));
        EXPECT_EQ(printed.size(), printedPages);
        EXPECT_EQ(firstFindingsLines(printed).join(QLatin1Char(' ')).toStdString(),
                  shown.join(QLatin1Char(' ')).toStdString());
        preview.reset();
    }
}

TEST_F(CupsReport, RefusedPausedAndUnreachableSayWhy)
{
    ASSERT_TRUE(cups.AddDriverQueue(QStringLiteral("Rej")));
    ASSERT_TRUE(cups.Reject(QStringLiteral("Rej"), QStringLiteral("toner empty")));
    ASSERT_TRUE(cups.AddDriverQueue(QStringLiteral("Dis")));
    ASSERT_TRUE(cups.Disable(QStringLiteral("Dis"), QStringLiteral("paper jam")));
    ScopedMsgBoxAnswers boxes;

    // The scheduler's refusal and the queue's own reason, as lpstat shows it.
    store({{"printer", "mPrinter", "Rej"}});
    open(QStringLiteral("2")).CmdPrint_Click();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].text,
              QStringLiteral("482:打印机错误\nDestination \"Rej\" is not accepting jobs.\n打印机状态：toner empty"));
    EXPECT_TRUE(cups.Jobs(QStringLiteral("Rej")).isEmpty());

    // A stopped queue holds the job: the user is told it waits there.
    boxes.clear();
    store({{"printer", "mPrinter", "Dis"}});
    open(QStringLiteral("2")).CmdPrint_Click();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("打印机已暂停，作业在队列中等待\n打印机状态：paper jam"));
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(boxes.requests()[0].icon(), Msg::Information);
    EXPECT_EQ(cups.Jobs(QStringLiteral("Dis")).size(), 1);

    // The scheduler stopped while the preview is open: the service cannot be reached.
    boxes.clear();
    Frmreport &f = open(QStringLiteral("2"));
    cups.Stop();
    f.CmdPrint_Click();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("482:打印机错误\n无法连接打印服务"));
}

TEST_F(CupsReport, MarginsBeyondThePaperPrintNothing)
{
    ASSERT_TRUE(cups.AddDriverQueue(QStringLiteral("Ward")));
    setSymptom(1, findings(120));
    store({{"printer", "mPrinter", "Ward"}, {"printer", "mPaper", "9"}, {"parameter", "bTop", "200"},
           {"parameter", "bBotton", "150"}});
    ScopedMsgBoxAnswers boxes;
    Frmreport &f = open(QStringLiteral("1"));
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("380：页边距超出纸张范围"));
    EXPECT_EQ(f.Labelpagecount->text(), QStringLiteral("共 0 页"));
    EXPECT_EQ(inkOnPaper(), 0);
    f.CmdPrint_Click();
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_EQ(boxes.requests()[1].text, QStringLiteral("380：页边距超出纸张范围"));
    EXPECT_TRUE(cups.Jobs(QStringLiteral("Ward")).isEmpty());
}

// What each kind of queue is asked for: the driver's own paper name, the
// stored paper's standard name where the queue has no driver, never an
// empty value; the job is titled after 打印报告 and its document names the
// program that printed it.
TEST_F(CupsReport, JobAttributesPerQueueKind)
{
    ASSERT_TRUE(cups.AddDriverQueue(QStringLiteral("Ward")));
    ASSERT_TRUE(cups.AddRawQueue(QStringLiteral("Raw")));
    ASSERT_TRUE(cups.AddDriverQueue(QStringLiteral("Dis")));
    ASSERT_TRUE(cups.Disable(QStringLiteral("Dis"), QStringLiteral("paper jam")));
    const QString program = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Radmira"));
    struct Case {
        const char *queue, *paper, *direction, *colour;
        const char *media, *orientation, *colourMode;
    };
    const Case cases[] = {
        {"Ward", "9", "1", "1", "A4", "portrait", "monochrome"},
        {"Ward", "11", "2", "2", "A5", "landscape", "color"},
        {"Raw", "9", "1", "1", "iso_a4_210x297mm", "portrait", "monochrome"},
        {"Raw", "1", "2", "2", "na_letter_8.5x11in", "landscape", "color"},
        {"Dis", "9", "1", "2", "A4", "portrait", "color"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 paper %2").arg(QString::fromLatin1(c.queue), QString::fromLatin1(c.paper))
                         .toStdString());
        store({{"printer", "mPrinter", c.queue}, {"printer", "mPaper", c.paper}, {"printer", "mDirection", c.direction},
               {"printer", "mColor", c.colour}});
        ScopedMsgBoxAnswers boxes;
        const QList<int> before = cups.Jobs(QString::fromLatin1(c.queue));
        open(QStringLiteral("2")).CmdPrint_Click();
        const QList<int> jobs = cups.Jobs(QString::fromLatin1(c.queue));
        ASSERT_EQ(jobs.size(), before.size() + 1);
        const QMap<QString, QString> a = cups.JobAttributes(jobs.last());
        EXPECT_EQ(a.value(QStringLiteral("job-name")).toStdString(), "打印报告");
        EXPECT_EQ(a.value(QStringLiteral("media")).toStdString(), c.media);
        EXPECT_EQ(a.value(QStringLiteral("orientation-requested")).toStdString(), c.orientation);
        EXPECT_EQ(a.value(QStringLiteral("print-color-mode")).toStdString(), c.colourMode);
        // Nothing the program asked for is empty (the scheduler's own state message may be).
        for (const char *asked : {"job-name", "media", "orientation-requested", "print-color-mode"})
            EXPECT_FALSE(a.value(QString::fromLatin1(asked)).isEmpty()) << asked;
        const QString pdf = tmp.filePath(QStringLiteral("job%1.pdf").arg(jobs.last()));
        WriteFileBytes(pdf, cups.Submitted(jobs.last()));
        const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("^Creator:\\s+Radmira$"),
                                                     QRegularExpression::MultilineOption)))
            << info.toStdString();
        preview.reset();
    }
    QCoreApplication::setApplicationName(program);
}
