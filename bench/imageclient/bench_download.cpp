// The image download window as users run it, against a bare client, in the
// same run, both fetching the same study from the same server.
//
// Server: Seridan's FileServer in a process of its own (this program started
// again to serve, headlessfileserver.h), on 127.0.0.1, over a store of 300
// files of 512 KB.
// "window": from the caller's show of FrmDcmdownload (through the window
// hand-off, on a demo database through ODBC, with its list queries, .part
// files, progress bar and status) to its ShowNextForm.
// "bare": one blocking socket, one connection, each request sent, each reply
// read to its marker and written to its file as it comes.
// Figures: MB/s of each (best of several rounds, alternating), their ratio,
// and the window's first and last round. Target: the window's time within
// 1.25 times the bare client's. Then the window fetches the study again and
// again, about 100,000 files in all: the ratio once more at the end, and the
// resident memory on the way.

#include "db.h"
#include "demodb.h"
#include "frmdcmdownload.h"
#include "headlessfileserver.h"
#include "ini.h"
#include "maincommands.h"
#include "odbcconfig.h"
#include "residentmemory.h"
#include "stealtime.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kFiles = 300;
constexpr int kFileSize = 512 * 1024;
constexpr int kRounds = 5;
// Window rounds between the first and the last timed ones: with those, about
// 100,000 files.
constexpr int kGrowthRounds = 324;
const QString kPatient = QStringLiteral("BENCH");

QString SopOf(int i) { return QStringLiteral("1.2.3.4.%1").arg(100000 + i); }
QString NameOf(int i) { return QStringLiteral("MR.") + SopOf(i) + QStringLiteral(".dcm"); }

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "bench_download: %s\n", what);
    std::exit(1);
}

// The bare client: one connection, requests in turn, each reply written as it comes.
bool BareFetch(quint16 port, const QString &folder)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        return false;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The last 8 bytes received are held back (they might be the marker) at
    // the start of the buffer; each arrival lands after them.
    std::vector<char> buf(8 + (1 << 16));
    bool ok = true;
    for (int i = 0; i < kFiles && ok; ++i) {
        const QByteArray request = (kPatient + QLatin1Char('\\') + NameOf(i)).toLatin1();
        if (::send(fd, request.constData(), size_t(request.size()), 0) != request.size())
            return false;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + NameOf(i));
        const int out = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        size_t held = 0;
        for (;;) {
            const ssize_t n = ::recv(fd, buf.data() + held, buf.size() - held, 0);
            if (n <= 0) {
                ok = false;
                break;
            }
            const size_t all = held + size_t(n);
            if (all >= 8 && std::memcmp(buf.data() + all - 8, "ENDTRANS", 8) == 0) {
                if (all > 8 && ::write(out, buf.data(), all - 8) < 0)
                    ok = false;
                break;
            }
            const size_t keep = std::min<size_t>(8, all);
            if (all > keep && ::write(out, buf.data(), all - keep) < 0)
                ok = false;
            std::memmove(buf.data(), buf.data() + all - keep, keep);
            held = keep;
        }
        ::close(out);
    }
    ::close(fd);
    return ok;
}

bool AllFetched(const QString &folder)
{
    for (int i = 0; i < kFiles; ++i)
        if (QFileInfo(folder + QLatin1Char('/') + NameOf(i)).size() != kFileSize)
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (IsServeHeadless(argc, argv))
        return ServeHeadless(argc, argv);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        Die("no temporary folder");
    const QString folder = root.filePath(QStringLiteral("radmira"));
    QString error;
    if (!CreateDemoDatabase(folder, &error, false))
        Die(qPrintable(error));
    SetProgramFolder(folder);
    UsePrivateOdbcConfig(folder);
    if (!ConnectDatabase())
        Die("no database connection");
    ExecuteSql(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID) values ('b', 60000, ?)"),
               {kPatient});
    ExecuteSql(QStringLiteral("begin transaction"));
    for (int i = 0; i < kFiles; ++i)
        ExecuteSql(QStringLiteral("insert into dcmImage (SOPInstanceUID, SeriesInstanceUID, StudyInstanceUID, Modality)"
                                  " values (?, 'b.1', 'b', 'MR')"),
                   {SopOf(i)});
    ExecuteSql(QStringLiteral("commit"));

    // The server's store.
    const QString store = root.filePath(QStringLiteral("store"));
    QDir().mkpath(store + QLatin1Char('/') + kPatient);
    QByteArray bytes(kFileSize, Qt::Uninitialized);
    for (int i = 0; i < kFiles; ++i) {
        quint32 x = quint32(i) * 2654435761u + 7;
        for (char &c : bytes) {
            x = x * 1664525u + 1013904223u;
            c = char(x >> 24);
        }
        QFile f(store + QLatin1Char('/') + kPatient + QLatin1Char('/') + NameOf(i));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            Die("cannot write the store");
    }

    auto server = std::make_unique<HeadlessFileServer>(store);
    const quint16 port = server->port();

    const QString options = ProgramFile(QStringLiteral("options.ini"));
    const QString dcm = folder + QStringLiteral("/dcm");
    WriteIniString(QStringLiteral("input"), QStringLiteral("dir"), dcm, options);
    WriteIniString(QStringLiteral("input"), QStringLiteral("sevrip"), QStringLiteral("127.0.0.1"), options);
    WriteIniString(QStringLiteral("input"), QStringLiteral("sevrport"), QString::number(port), options);
    InstallImageDownloadCommands();
    QElapsedTimer clock;
    qint64 shownNext = -1;
    SetWindowOpener(QStringLiteral("DataRecord"), [&](QWidget *, const WindowArgs &) { shownNext = clock.nsecsElapsed(); });
    const QString local = dcm + QLatin1Char('/') + kPatient;
    const QString bareFolder = root.filePath(QStringLiteral("bare"));

    // One round each: the window from the caller's show to the next window,
    // and the bare client, each into an empty folder. Seconds taken.
    const auto windowRound = [&] {
        QDir(local).removeRecursively();
        shownNext = -1;
        clock.start();
        OpenWindowByName(QStringLiteral("FrmDcmdownload"), nullptr,
                         {{QStringLiteral("studyID"), QStringLiteral("60000")},
                          {QStringLiteral("nextForm"), QStringLiteral("DataRecord")}});
        if (shownNext < 0 || !AllFetched(local))
            Die("the window did not fetch the study");
        return shownNext / 1e9;
    };
    const auto bareRound = [&] {
        QDir(bareFolder).removeRecursively();
        QDir().mkpath(bareFolder);
        clock.start();
        if (!BareFetch(port, bareFolder) || !AllFetched(bareFolder))
            Die("the bare client did not fetch the study");
        return clock.nsecsElapsed() / 1e9;
    };
    const auto alternating = [&](std::vector<double> *window, std::vector<double> *bare) {
        for (int round = 0; round < kRounds; ++round) {
            window->push_back(windowRound());
            bare->push_back(bareRound());
        }
    };

    std::vector<double> windowSeconds, bareSeconds;
    const StealTime steal;
    alternating(&windowSeconds, &bareSeconds);
    const double stealPercent = steal.percent();

    // Growth: the window opened again and again, about 100,000 files in all,
    // then the alternating rounds once more.
    const double residentAtStart = ResidentMb();
    std::vector<double> resident;
    for (int round = 0; round < kGrowthRounds; ++round) {
        windowRound();
        if ((round + 1) % (kGrowthRounds / 10) == 0)
            resident.push_back(ResidentMb());
    }
    std::vector<double> endWindowSeconds, endBareSeconds;
    StealTime endSteal;
    alternating(&endWindowSeconds, &endBareSeconds);
    const double endStealPercent = endSteal.percent();
    server.reset();
    CloseDatabase();

    const auto best = [](const std::vector<double> &seconds) { return *std::min_element(seconds.begin(), seconds.end()); };
    const double mb = double(kFiles) * kFileSize / (1024.0 * 1024.0);
    const double window = best(windowSeconds);
    const double bare = best(bareSeconds);
    std::printf("Study of %d files of %d KB (%.0f MB) from FileServer in another process, best of %d rounds\n",
                kFiles, kFileSize / 1024, mb, kRounds);
    std::printf("  bare blocking client      %8.1f MB/s   (slowest round %.1f; steal time %.1f %%)\n", mb / bare,
                mb / *std::max_element(bareSeconds.begin(), bareSeconds.end()), stealPercent);
    std::printf("  download window           %8.1f MB/s   (first round %.1f, last %.1f)\n", mb / window,
                mb / windowSeconds.front(), mb / windowSeconds.back());
    const double ratio = window / bare;
    std::printf("  window time / bare time   %8.2f   (target at most 1.25): %s", ratio,
                ratio <= 1.25 ? "met\n" : "NOT MET\n");
    const int windowFiles = (2 * kRounds + kGrowthRounds) * kFiles;
    const double endRatio = best(endWindowSeconds) / best(endBareSeconds);
    std::printf("after %d files through the window:\n"
                "  window time / bare time   %8.2f   (window %.1f MB/s, bare %.1f MB/s; steal time %.1f %%)\n"
                "  against the start         %+7.1f %%\n"
                "  resident memory: %.1f MB before the growth rounds; after every tenth of them:",
                windowFiles, endRatio, mb / best(endWindowSeconds), mb / best(endBareSeconds), endStealPercent,
                (endRatio / ratio - 1) * 100, residentAtStart);
    for (double value : resident)
        std::printf(" %.1f", value);
    std::printf("\n");
    return 0;
}
