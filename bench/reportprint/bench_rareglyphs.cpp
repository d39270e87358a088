// What characters above the basic plane cost a print, from a process's first
// print on: the real mri-report-pdf program, and the first print of a fresh
// process through the printer service (as Radmira's first 打印报告 of a
// session), each run on a demo report with such characters and on the same
// report without them, alternately. Prints the medians of time and peak
// memory and their ratios (rare / plain); the target is a time ratio of 2 at
// most.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPageSize>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "../common/benchsupport.h"
#include "loginstate.h"
#include "reportjob.h"
#include "reportprinter.h"
#include "reportrenderer.h"
#include "reportsurface.h"

extern char **environ;

namespace {
constexpr int kRuns = 15;

// A plain findings text, and the same with three ideographs of Extension B
// in place of three of its characters.
QString findings(bool rare)
{
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("%1. 脑实质内未见异常信号影，灰白质分界清楚，脑室系统大小、形态正常。").arg(i);
    QString text = lines.join(QStringLiteral("\r\n"));
    if (rare) {
        text.replace(text.indexOf(QStringLiteral("脑")), 1, QStringLiteral("𠮷"));
        text.replace(text.indexOf(QStringLiteral("灰")), 1, QStringLiteral("𪚥"));
        text.replace(text.indexOf(QStringLiteral("形")), 1, QStringLiteral("𠀀"));
    }
    return text;
}

struct Run {
    double ms = 0;        // wall time of the whole process, or of the print it timed
    double peakMb = 0;    // the process's peak resident memory
    bool ok = false;
    QByteArray out;
};

// Starts `args` (argv[0] the program) and waits for it; its own peak memory
// comes from wait4. With `timedByChild`, the time is the one it printed.
Run runProcess(const QStringList &args, bool timedByChild)
{
    std::vector<QByteArray> bytes;
    for (const QString &a : args)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFd[1]);
    Run run;
    if (rc != 0) {
        close(pipeFd[0]);
        return run;
    }
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFd[0], buffer, sizeof buffer)) > 0;)
        run.out.append(buffer, n);
    close(pipeFd[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.ms = t.nsecsElapsed() / 1e6;
    run.peakMb = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (timedByChild)
        run.ms = run.out.trimmed().toDouble();
    return run;
}

// The child: connects to the folder's database and prints report 2 once
// through the printer service on a printer that writes PDF files; prints
// the milliseconds that first print took.
int firstPrint(const QString &folder)
{
    SetProgramFolder(folder);
    UsePrivateOdbcConfig(folder);
    if (!ConnectDatabase())
        return 1;
    Mmain::Session session;
    LoadHospitalName(session);
    QTemporaryDir out;
    TestPrinter pdf;
    pdf.name = QStringLiteral("PDF");
    pdf.papers = {StandardPaper(QPageSize::A4, 5)};
    pdf.outputFolder = out.path();
    SetTestPrinters({pdf});

    QElapsedTimer t;
    t.start();
    ReportRenderer r;
    r.HospitalName = session.HospitalName;
    QString error;
    if (!PrepareReportForPreview(r, QStringLiteral("2"), &error, nullptr))
        return 1;
    {
        PrintJob job(QStringLiteral("打印报告"));
        PrinterSurface surface(&job);
        r.printerSurface = &surface;
        r.RenderReport(RenderTarget::Print, 1);
        r.printerSurface = nullptr;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    CloseDatabase();
    if (r.lastPassFailed() || QDir(out.path()).entryList(QDir::Files).size() != 1)
        return 1;
    std::printf("%.3f\n", ms);
    return 0;
}

bool setFindings(bool rare)
{
    const QueryResult u =
        ExecuteSql(QStringLiteral("update MR_reports set checksymptom=? where ctid=2"), {findings(rare)});
    if (!u.ok())
        std::fprintf(stderr, "%s\n", qPrintable(u.errorText));
    return u.ok();
}

void report(const char *name, const QList<double> &plainMs, const QList<double> &rareMs,
            const QList<double> &plainMb, const QList<double> &rareMb)
{
    const double pt = Median(plainMs), rt = Median(rareMs), pm = Median(plainMb), rm = Median(rareMb);
    std::printf("%-34s plain %8.1f ms %7.1f MB   rare %8.1f ms %7.1f MB   rare/plain time %.2f memory %.2f %s\n",
                name, pt, pm, rt, rm, rt / pt, rm / pm, rt / pt <= 2.0 ? "(within 2x)" : "(OVER 2x)");
}
} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--first-print"))
        return firstPrint(args[2]);

    const QString tool = QStringLiteral(MRI_REPORT_PDF);
    QTemporaryDir dir;
    if (!OpenBenchDatabase(dir.path(), true))
        return 1;
    QList<double> toolMs[2], toolMb[2], firstMs[2], firstMb[2];
    for (int i = 0; i < kRuns; ++i) {
        for (int rare = 0; rare <= 1; ++rare) {
            if (!setFindings(rare))
                return 1;
            const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
            const Run t = runProcess({tool, QStringLiteral("--folder"), dir.path(), QStringLiteral("2"), pdf}, false);
            const Run f = runProcess({QCoreApplication::applicationFilePath(), QStringLiteral("--first-print"),
                                      dir.path()},
                                     true);
            if (!t.ok || !f.ok) {
                std::fprintf(stderr, "run failed: %s%s\n", t.out.constData(), f.out.constData());
                return 1;
            }
            toolMs[rare] << t.ms;
            toolMb[rare] << t.peakMb;
            firstMs[rare] << f.ms;
            firstMb[rare] << f.peakMb;
        }
    }
    CloseDatabase();
    std::printf("median of %d runs each, a report with three ideographs above the basic plane against the same "
                "report without them\n",
                kRuns);
    report("mri-report-pdf (whole process)", toolMs[0], toolMs[1], toolMb[0], toolMb[1]);
    report("first print of a process", firstMs[0], firstMs[1], firstMb[0], firstMb[1]);
    return 0;
}
