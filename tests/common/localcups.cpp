#include "localcups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>
#include <cups/cups.h>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
const char *const kCupsd = "/usr/sbin/cupsd";

// A PostScript driver with A4 (its default), A3, A5, Letter and a film of its
// own with a 5 mm (14.17 pt) unprintable border.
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
*PageSize A3/A3: "<</PageSize[842 1191]/ImagingBBox null>>setpagedevice"
*PageSize A5/A5: "<</PageSize[420 595]/ImagingBBox null>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*PageSize Film/Film 14x17in: "<</PageSize[1008 1224]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion A3/A3: "<</PageSize[842 1191]/ImagingBBox null>>setpagedevice"
*PageRegion A5/A5: "<</PageSize[420 595]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*PageRegion Film/Film 14x17in: "<</PageSize[1008 1224]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "12 18 583 830"
*ImageableArea A3/A3: "12 12 830 1179"
*ImageableArea A5/A5: "12 12 408 583"
*ImageableArea Letter/Letter: "12 12 600 780"
*ImageableArea Film/Film 14x17in: "14.17 14.17 993.83 1209.83"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension A3/A3: "842 1191"
*PaperDimension A5/A5: "420 595"
*PaperDimension Letter/Letter: "612 792"
*PaperDimension Film/Film 14x17in: "1008 1224"
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)ppd";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool passableByOthers(const QString &folder)
{
    for (QDir d(folder);;) {
        if (!(QFileInfo(d.absolutePath()).permissions() & QFile::ExeOther))
            return false;
        if (d.isRoot() || !d.cdUp())
            return true;
    }
}
} // namespace

LocalCups::LocalCups()
{
    if (!QFileInfo(QString::fromLatin1(kCupsd)).isExecutable()) {
        skip_ = QStringLiteral("cupsd is not installed (package cups)");
        return;
    }
    if (geteuid() != 0) {
        skip_ = QStringLiteral("a private CUPS scheduler needs root (it runs its filters as user lp)");
        return;
    }
    // The socket path must stay short; filters run as lp, so every folder
    // above ours must let others through (a private TMPDIR of mode 0700 does not).
    QString base = QDir::tempPath();
    if (base.size() > 60 || !passableByOthers(base))
        base = QStringLiteral("/tmp");
    dir_ = std::make_unique<QTemporaryDir>(base + QStringLiteral("/cups-XXXXXX"));
    if (!dir_->isValid()) {
        skip_ = QStringLiteral("no folder for the scheduler: ") + dir_->errorString();
        return;
    }
    root_ = dir_->path();
    QFile::setPermissions(root_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const char *sub : {"spool/tmp", "cache", "state", "out"})
        QDir(root_).mkpath(QString::fromLatin1(sub));
    socket_ = root_ + QStringLiteral("/s");
    const QByteArray r = root_.toUtf8();
    // Job files are kept: a test reads back the document a job handed over.
    const bool written =
        writeFile(root_ + QStringLiteral("/cupsd.conf"),
                  "Listen " + socket_.toUtf8() + "\n"
                  "LogLevel info\nWebInterface No\nBrowsing No\nBrowseLocalProtocols none\n"
                  "DefaultAuthType None\nPreserveJobFiles Yes\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  // Every job attribute readable: a test reads back what a job asked for.
                  "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
                  "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
        && writeFile(root_ + QStringLiteral("/cups-files.conf"),
                     "FileDevice Yes\nServerRoot " + r + "\nRequestRoot " + r + "/spool\nTempDir " + r
                         + "/spool/tmp\nCacheDir " + r + "/cache\nStateDir " + r + "/state\nErrorLog " + r
                         + "/error_log\nAccessLog " + r + "/access_log\nPageLog " + r + "/page_log\nPrintcap "
                         + r + "/printcap\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n")
        && writeFile(root_ + QStringLiteral("/ward.ppd"), kPpd);
    if (!written) {
        skip_ = QStringLiteral("the scheduler's configuration cannot be written");
        return;
    }

    cupsd_.setProcessChannelMode(QProcess::ForwardedChannels);
    // Ended with this process, even when the test dies.
    cupsd_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    cupsd_.start(QString::fromLatin1(kCupsd),
                 {QStringLiteral("-f"), QStringLiteral("-c"), root_ + QStringLiteral("/cupsd.conf"),
                  QStringLiteral("-s"), root_ + QStringLiteral("/cups-files.conf")});
    if (!cupsd_.waitForStarted(30000)) {
        skip_ = QStringLiteral("cupsd cannot start here: ") + cupsd_.errorString();
        return;
    }
    oldServer_ = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", socket_.toUtf8());
    cupsSetServer(socket_.toUtf8().constData());
    serverSet_ = true;
    // Ready once it answers on its socket.
    QDeadlineTimer ready(60000);
    while (!ready.hasExpired() && cupsd_.state() == QProcess::Running) {
        if (http_t *http = httpConnect2(socket_.toUtf8().constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER,
                                        1, 1000, nullptr)) {
            httpClose(http);
            return;
        }
        QThread::msleep(50);
    }
    skip_ = QStringLiteral("cupsd does not run in this environment:\n") + Log();
}

LocalCups::~LocalCups()
{
    Stop();
    if (serverSet_) {
        cupsSetServer(nullptr);
        if (oldServer_.isNull())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", oldServer_);
    }
}

void LocalCups::Stop()
{
    if (cupsd_.state() == QProcess::NotRunning)
        return;
    cupsd_.terminate();
    if (!cupsd_.waitForFinished(30000)) {
        cupsd_.kill();
        cupsd_.waitForFinished(30000);
    }
}

QString LocalCups::Log() const
{
    QFile f(root_ + QStringLiteral("/error_log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

::testing::AssertionResult LocalCups::Admin(const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socket_);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return ::testing::AssertionFailure() << program.toStdString() << " did not finish";
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return ::testing::AssertionFailure() << program.toStdString() << " " << args.join(' ').toStdString()
                                             << ": " << p.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

QString LocalCups::DeviceFile(const QString &queue) const
{
    return root_ + QStringLiteral("/out/") + queue + QStringLiteral(".prn");
}

::testing::AssertionResult LocalCups::AddDriverQueue(const QString &name)
{
    return Admin(QStringLiteral("/usr/sbin/lpadmin"),
                 {QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("file://") + DeviceFile(name),
                  QStringLiteral("-P"), root_ + QStringLiteral("/ward.ppd"), QStringLiteral("-E")});
}

::testing::AssertionResult LocalCups::AddRawQueue(const QString &name)
{
    return Admin(QStringLiteral("/usr/sbin/lpadmin"),
                 {QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("file://") + DeviceFile(name),
                  QStringLiteral("-E")});
}

::testing::AssertionResult LocalCups::SetDefault(const QString &name)
{
    return Admin(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), name});
}

::testing::AssertionResult LocalCups::Reject(const QString &name, const QString &reason)
{
    return Admin(QStringLiteral("/usr/sbin/cupsreject"), {QStringLiteral("-r"), reason, name});
}

::testing::AssertionResult LocalCups::Disable(const QString &name, const QString &reason)
{
    return Admin(QStringLiteral("/usr/sbin/cupsdisable"), {QStringLiteral("-r"), reason, name});
}

::testing::AssertionResult LocalCups::HoldJobs(const QString &name)
{
    return Admin(QStringLiteral("/usr/sbin/lpadmin"),
                 {QStringLiteral("-p"), name, QStringLiteral("-o"), QStringLiteral("job-hold-until-default=indefinite")});
}

QByteArray LocalCups::Submitted(int jobId) const
{
    QFile f(root_ + QStringLiteral("/spool/d%1-001").arg(jobId, 5, 10, QLatin1Char('0')));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<int> LocalCups::Jobs(const QString &queue) const
{
    QList<int> ids;
    cups_job_t *jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < n; ++i)
        ids.append(jobs[i].id);
    cupsFreeJobs(n, jobs);
    std::sort(ids.begin(), ids.end());
    return ids;
}

QMap<QString, QString> LocalCups::JobAttributes(int jobId) const
{
    QMap<QString, QString> out;
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", jobId);
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response)
        return out;
    for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        if (!ippGetName(a) || ippGetGroupTag(a) != IPP_TAG_JOB)
            continue;
        char text[2048];
        ippAttributeString(a, text, sizeof text);
        out.insert(QString::fromUtf8(ippGetName(a)), QString::fromUtf8(text));
    }
    ippDelete(response);
    return out;
}

QByteArray LocalCups::Output(const QString &queue, int jobId)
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
            EXPECT_EQ(state, IPP_JSTATE_COMPLETED) << Log().toStdString();
            QFile f(DeviceFile(queue));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
        QThread::msleep(100);
    }
    ADD_FAILURE() << "job " << jobId << " did not finish:\n" << Log().toStdString();
    return QByteArray();
}
