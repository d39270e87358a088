// Real jobs through a CUPS scheduler that this test starts for itself: its
// own configuration, spool and socket in a private folder, queues whose
// device is a file, ended with the test. The machine's own CUPS is not used.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cups/cups.h>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

#include "printsettings.h"
#include "reportprinter.h"

namespace {
const char *const kCupsd = "/usr/sbin/cupsd";

// A PostScript driver with A4 (its default), A5 and a paper of its own.
const char kPpd[] = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "WARDTEST.PPD"
*Manufacturer: "Test"
*Product: "(Ward Test)"
*ModelName: "Ward Test"
*ShortNickName: "Ward Test"
*NickName: "Ward Test"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize A5/A5: "<</PageSize[420 595]/ImagingBBox null>>setpagedevice"
*PageSize Film/Film 14x17in: "<</PageSize[1008 1224]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion A5/A5: "<</PageSize[420 595]/ImagingBBox null>>setpagedevice"
*PageRegion Film/Film 14x17in: "<</PageSize[1008 1224]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "12 18 583 830"
*ImageableArea A5/A5: "12 12 408 583"
*ImageableArea Film/Film 14x17in: "0 0 1008 1224"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension A5/A5: "420 595"
*PaperDimension Film/Film 14x17in: "1008 1224"
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)ppd";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool PassableByOthers(const QString &folder)
{
    for (QDir d(folder);; ) {
        if (!(QFileInfo(d.absolutePath()).permissions() & QFile::ExeOther))
            return false;
        if (d.isRoot() || !d.cdUp())
            return true;
    }
}

class LocalCups : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(QString::fromLatin1(kCupsd)).isExecutable())
            GTEST_SKIP() << "cupsd is not installed (package cups)";
        if (geteuid() != 0)
            GTEST_SKIP() << "a private CUPS scheduler needs root (it runs its filters as user lp)";
        // The socket path must stay short; the folder is this test's alone.
        // Filters run as lp: every folder above ours must let others through (a private
        // TMPDIR of mode 0700 does not).
        QString base = QDir::tempPath();
        if (base.size() > 60 || !PassableByOthers(base))
            base = QStringLiteral("/tmp");
        dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/cups-XXXXXX"));
        ASSERT_TRUE(dir->isValid());
        root = dir->path();
        // Filters run as lp and read the spooled files through this folder.
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        for (const char *sub : {"spool/tmp", "cache", "state", "out"})
            ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(sub)));
        socket = root + QStringLiteral("/s");
        ASSERT_TRUE(writeFile(root + QStringLiteral("/cupsd.conf"),
                              "Listen " + socket.toUtf8() + "\n"
                              "LogLevel info\nWebInterface No\nBrowsing No\nBrowseLocalProtocols none\n"
                              "DefaultAuthType None\n"
                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"));
        const QByteArray r = root.toUtf8();
        ASSERT_TRUE(writeFile(root + QStringLiteral("/cups-files.conf"),
                              "FileDevice Yes\nServerRoot " + r + "\nRequestRoot " + r + "/spool\nTempDir " + r
                                  + "/spool/tmp\nCacheDir " + r + "/cache\nStateDir " + r + "/state\nErrorLog " + r
                                  + "/error_log\nAccessLog " + r + "/access_log\nPageLog " + r
                                  + "/page_log\nPrintcap " + r + "/printcap\nServerBin /usr/lib/cups\n"
                                    "DataDir /usr/share/cups\n"));
        ASSERT_TRUE(writeFile(root + QStringLiteral("/ward.ppd"), kPpd));

        cupsd.setProcessChannelMode(QProcess::ForwardedChannels);
        // Ended with this process, even when the test dies.
        cupsd.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        cupsd.start(QString::fromLatin1(kCupsd),
                    {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                     QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
        if (!cupsd.waitForStarted(30000))
            GTEST_SKIP() << "cupsd cannot start here: " << cupsd.errorString().toStdString();
        oldServer = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", socket.toUtf8());
        cupsSetServer(socket.toUtf8().constData());
        // Ready once it answers on its socket.
        QDeadlineTimer ready(60000);
        bool answered = false;
        while (!ready.hasExpired() && cupsd.state() == QProcess::Running) {
            if (http_t *http = httpConnect2(socket.toUtf8().constData(), 0, nullptr, AF_UNSPEC,
                                            HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr)) {
                httpClose(http);
                answered = true;
                break;
            }
            QThread::msleep(50);
        }
        if (!answered)
            GTEST_SKIP() << "cupsd does not run in this environment:\n" << log().toStdString();
        ClearTestPrinters();
    }

    void TearDown() override
    {
        ClearTestPrinters();
        if (cupsd.state() != QProcess::NotRunning) {
            cupsd.terminate();
            if (!cupsd.waitForFinished(30000)) {
                cupsd.kill();
                cupsd.waitForFinished(30000);
            }
        }
        cupsSetServer(nullptr);
        if (oldServer.isNull())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", oldServer);
    }

    QString log() const
    {
        QFile f(root + QStringLiteral("/error_log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Runs a CUPS admin command against this scheduler.
    void admin(const QString &program, const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), socket);
        p.setProcessEnvironment(env);
        p.start(program, args);
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    }

    void addQueue(const QString &name)
    {
        admin(QStringLiteral("/usr/sbin/lpadmin"),
              {QStringLiteral("-p"), name, QStringLiteral("-v"),
               QStringLiteral("file://") + root + QStringLiteral("/out/") + name + QStringLiteral(".prn"),
               QStringLiteral("-P"), root + QStringLiteral("/ward.ppd"), QStringLiteral("-E")});
    }

    // The queue's output once its job has finished (the scheduler writes it
    // while the filters run).
    QByteArray output(const QString &queue, int jobId)
    {
        QDeadlineTimer done(120000);
        while (!done.hasExpired()) {
            cups_job_t *jobs = nullptr;
            const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
            ipp_jstate_t state = IPP_JSTATE_PENDING;
            for (int i = 0; i < n; ++i)
                if (jobs[i].id == jobId)
                    state = jobs[i].state;
            cupsFreeJobs(n, jobs);
            if (state >= IPP_JSTATE_STOPPED) {
                EXPECT_EQ(state, IPP_JSTATE_COMPLETED) << log().toStdString();
                QFile f(root + QStringLiteral("/out/") + queue + QStringLiteral(".prn"));
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            }
            QThread::msleep(100);
        }
        ADD_FAILURE() << "job " << jobId << " did not finish:\n" << log().toStdString();
        return QByteArray();
    }

    static bool draw(PrintJob &job)
    {
        QPainter p;
        if (!p.begin(job.printer()))
            return false;
        p.drawText(200, 200, QStringLiteral("MR 检查报告"));
        return p.end();
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString root, socket;
    QProcess cupsd;
    QByteArray oldServer;
};
} // namespace

TEST_F(LocalCups, PrintersPapersAndRealJobs)
{
    addQueue(QStringLiteral("Ward"));
    addQueue(QStringLiteral("Stopped"));
    admin(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), QStringLiteral("Ward")});
    admin(QStringLiteral("/usr/sbin/cupsreject"), {QStringLiteral("-r"), QStringLiteral("toner empty"),
                                                   QStringLiteral("Stopped")});

    EXPECT_EQ(InstalledPrinters(), (QStringList{QStringLiteral("Stopped"), QStringLiteral("Ward")}));
    EXPECT_EQ(DefaultPrinterName(), QStringLiteral("Ward"));
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Ward"));
    // CUPS ignores letter case in queue names; the service does not.
    EXPECT_FALSE(SetCurrentPrinterName(QStringLiteral("ward")));

    QList<PrinterPaper> papers;
    QString error;
    ASSERT_TRUE(PrinterPapers(QStringLiteral("Ward"), &papers, &error)) << error.toStdString();
    ASSERT_EQ(papers.size(), 3);
    EXPECT_EQ(papers[0].name, QStringLiteral("A4"));
    EXPECT_EQ(papers[0].code, 9);
    EXPECT_EQ(papers[1].code, 11);
    EXPECT_EQ(papers[2].name, QStringLiteral("Film 14x17in"));
    EXPECT_EQ(papers[2].code, kFirstOwnPaperCode);
    EXPECT_NEAR(papers[0].margins.left(), 12 * 25.4 / 72, 0.01);
    EXPECT_NEAR(papers[0].margins.bottom(), 18 * 25.4 / 72, 0.01);
    EXPECT_NEAR(papers[0].margins.top(), 12 * 25.4 / 72, 0.01);
    EXPECT_EQ(PrinterDefaultPaperCode(QStringLiteral("Ward")), 9);
    // A raw queue has no driver and so no papers; an unknown name cannot be asked.
    admin(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-p"), QStringLiteral("Raw"), QStringLiteral("-v"),
                                                QStringLiteral("file:///dev/null"), QStringLiteral("-E")});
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
        const QByteArray ps = output(QStringLiteral("Ward"), job.jobId());
        EXPECT_TRUE(ps.contains("%%BeginFeature: *PageSize A5")) << ps.left(400).toStdString();
    }
    // A paper of the driver's own, by its code.
    ASSERT_TRUE(SetCurrentPaperCode(kFirstOwnPaperCode));
    SetCurrentOrientation(QPageLayout::Portrait);
    {
        PrintJob job;
        ASSERT_TRUE(draw(job));
        ASSERT_TRUE(job.submit()) << job.errorString().toStdString();
        EXPECT_TRUE(output(QStringLiteral("Ward"), job.jobId()).contains("%%BeginFeature: *PageSize Film"));
    }

    // A queue that rejects jobs: refused, with the scheduler's reason.
    ASSERT_TRUE(SetCurrentPrinterName(QStringLiteral("Stopped")));
    {
        PrintJob job;
        ASSERT_TRUE(draw(job));
        EXPECT_FALSE(job.submit());
        EXPECT_FALSE(job.errorString().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/out/Stopped.prn")));
    }
    // A printer deleted after the job began: reported, never sent elsewhere.
    {
        PrintJob job;
        ASSERT_TRUE(draw(job));
        admin(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-x"), QStringLiteral("Stopped")});
        EXPECT_FALSE(job.submit());
        EXPECT_EQ(job.errorString(), QStringLiteral("打印机“Stopped”未安装"));
    }
}
