// Seridan as users run it, against a bare server of the same protocol, in the
// same run.
//
// "program": the built seridan executable, copied into a program folder of its
// own with an options.ini naming the store and a free port, started in its own
// process with its window (offscreen), a private TMPDIR and XDG_RUNTIME_DIR.
// "bare": a single-threaded epoll server in a process of its own (as the
// program is), speaking the same protocol with sendfile, non-blocking, one
// reply per connection at a time, the file in one call (the pieces of 65535
// bytes are one stream on the wire) and the marker, no log and no checks.
// "FileServer": the headless server core in a process of its own.
//
// Clients: one thread per connection, each asking for the files of the study
// in turn on one open connection and reading each reply to its marker; a
// round serves as many files at 1 connection as at 16 (the study 16 times
// over on the one connection, once on each of the 16).
// Figures: MB/s and files/s at 1 and 16 connections (best of several rounds,
// the servers taking turns in each; also the median of the ratios round by
// round, as load from elsewhere comes and goes),
// then 100,000 files served by the program: its throughput at the start and at
// the end, each beside the bare server's at that moment, and its resident memory.
// Beside the figures: the bare server's own spread and the host's steal time,
// which tell a run the machine slowed from a slow program.

#include "headlessfileserver.h"
#include "median.h"
#include "residentmemory.h"
#include "stealtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kFiles = 300;
constexpr qint64 kFileSize = 512 * 1024;
// Enough rounds that each server meets a quiet spell of the machine: a best
// of few rounds is the luck of the draw.
constexpr int kRounds = 15;
// Files served in one round, at 1 connection as at 16: a round of the study
// alone on one connection lasts some 40 ms, and a moment's load from
// elsewhere then decides it.
constexpr int kRoundFiles = 16 * kFiles;
constexpr int kGrowthFiles = 100000;
constexpr int kWindow = 1000;
constexpr int kPairedBlocks = 16; // of kWindow files, at the start and at the end of the growth run

int ConnectLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool SendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

QByteArray FileRequest(int i)
{
    return QStringLiteral("STUDY\\MR.%1.dcm").arg(i % kFiles).toLatin1();
}

// One client on one open connection: `count` files in turn, starting at file
// `first`. Calls `done` after each file. False when a reply came back wrong.
bool Download(quint16 port, int first, int count, const std::function<void()> &done = {})
{
    const int fd = ConnectLoopback(port);
    if (fd < 0)
        return false;
    std::vector<char> buffer(256 * 1024);
    bool ok = true;
    for (int i = first; i < first + count && ok; ++i) {
        const QByteArray request = FileRequest(i);
        ok = SendAll(fd, request.constData(), size_t(request.size()));
        qint64 received = 0;
        char tail[8] = {};
        while (ok) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                ok = false;
                break;
            }
            received += n;
            // Keep the last 8 bytes received to find the marker.
            if (n >= 8) {
                std::memcpy(tail, buffer.data() + n - 8, 8);
            } else {
                std::memmove(tail, tail + n, size_t(8 - n));
                std::memcpy(tail + 8 - n, buffer.data(), size_t(n));
            }
            if (received >= 8 && std::memcmp(tail, "ENDTRANS", 8) == 0)
                break;
        }
        ok = ok && received == kFileSize + 8;
        if (ok && done)
            done();
    }
    ::close(fd);
    return ok;
}

struct Figures {
    double mbPerSecond = 0;
    double filesPerSecond = 0;
};

// kRoundFiles files downloaded by `clients` connections at once, each going
// through the study in turn.
Figures Served(quint16 port, int clients)
{
    std::atomic<bool> ok{true};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            if (!Download(port, c * 7, kRoundFiles / clients))
                ok = false;
        });
    for (auto &t : threads)
        t.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!ok) {
        std::fprintf(stderr, "a download came back wrong (port %u)\n", port);
        std::exit(1);
    }
    const double files = double(clients) * (kRoundFiles / clients);
    return {files * kFileSize / seconds / 1e6, files / seconds};
}

// Microseconds per request and reply for an empty file (the marker alone).
double RoundTripMicros(quint16 port, int requests)
{
    const int fd = ConnectLoopback(port);
    char buffer[64];
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < requests; ++i) {
        SendAll(fd, "STUDY\\empty.dcm", 15);
        int got = 0;
        while (got < 8) {
            const ssize_t n = ::recv(fd, buffer + got, sizeof buffer - size_t(got), 0);
            if (n <= 0) {
                std::fprintf(stderr, "an empty-file request failed\n");
                std::exit(1);
            }
            got += int(n);
        }
    }
    const double micros = timer.nsecsElapsed() / 1e3 / requests;
    ::close(fd);
    return micros;
}

// The bare server: one process with one thread, epoll, non-blocking sockets,
// sendfile. Forked before this process starts any thread.
class BareServer {
public:
    explicit BareServer(const QString &store) : store_(QFile::encodeName(store).toStdString())
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(listener_, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(listener_, 64);
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        stop_ = ::eventfd(0, EFD_NONBLOCK);
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            run();
            ::_exit(0);
        }
    }
    ~BareServer()
    {
        const uint64_t one = 1;
        (void)!::write(stop_, &one, sizeof one);
        ::waitpid(pid_, nullptr, 0);
        ::close(stop_);
        ::close(listener_);
    }
    quint16 port() const { return port_; }

private:
    struct Conn {
        int fd = -1;
        std::string request;
        int file = -1;
        off_t offset = 0;
        off_t size = 0;
        int markerSent = -1; // -1: no reply in progress
    };

    void run()
    {
        const int ep = ::epoll_create1(0);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = listener_;
        ::epoll_ctl(ep, EPOLL_CTL_ADD, listener_, &ev);
        ev.data.fd = stop_;
        ::epoll_ctl(ep, EPOLL_CTL_ADD, stop_, &ev);
        std::map<int, Conn> conns;
        epoll_event events[64];
        for (;;) {
            const int n = ::epoll_wait(ep, events, 64, -1);
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == stop_) {
                    for (auto &c : conns)
                        drop(c.second);
                    ::close(ep);
                    return;
                }
                if (fd == listener_) {
                    for (;;) {
                        const int s = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK);
                        if (s < 0)
                            break;
                        const int one = 1;
                        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                        epoll_event cev{};
                        cev.events = EPOLLIN | EPOLLOUT | EPOLLET;
                        cev.data.fd = s;
                        ::epoll_ctl(ep, EPOLL_CTL_ADD, s, &cev);
                        conns[s].fd = s;
                    }
                    continue;
                }
                Conn &c = conns[fd];
                if (!step(c)) {
                    drop(c);
                    conns.erase(fd);
                }
            }
        }
    }

    static void drop(Conn &c)
    {
        if (c.file >= 0)
            ::close(c.file);
        ::close(c.fd);
    }

    // Reads what arrived and sends while the socket takes it. False when the
    // connection is over.
    bool step(Conn &c)
    {
        for (;;) {
            if (c.markerSent < 0) {
                char buffer[4096];
                const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
                if (n == 0)
                    return false;
                if (n < 0)
                    return errno == EAGAIN || errno == EWOULDBLOCK;
                c.request.append(buffer, size_t(n));
                if (c.request.size() < 4 || c.request.compare(c.request.size() - 4, 4, ".dcm") != 0)
                    continue;
                std::string path = store_ + '/' + c.request;
                std::replace(path.begin(), path.end(), '\\', '/');
                c.request.clear();
                c.file = ::open(path.c_str(), O_RDONLY);
                struct stat st{};
                c.size = c.file >= 0 && ::fstat(c.file, &st) == 0 ? st.st_size : 0;
                c.offset = 0;
                c.markerSent = 0;
            }
            while (c.offset < c.size) {
                const ssize_t n = ::sendfile(c.fd, c.file, &c.offset, size_t(c.size - c.offset));
                if (n < 0)
                    return errno == EAGAIN || errno == EWOULDBLOCK;
                if (n == 0)
                    return false;
            }
            if (c.file >= 0) {
                ::close(c.file);
                c.file = -1;
            }
            while (c.markerSent < 8) {
                const ssize_t n = ::send(c.fd, "ENDTRANS" + c.markerSent, size_t(8 - c.markerSent), MSG_NOSIGNAL);
                if (n < 0)
                    return errno == EAGAIN || errno == EWOULDBLOCK;
                c.markerSent += int(n);
            }
            c.markerSent = -1;
        }
    }

    std::string store_;
    int listener_ = -1;
    int stop_ = -1;
    quint16 port_ = 0;
    pid_t pid_ = -1;
};

quint16 FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// The program as users run it, in its own process and program folder.
class Program {
public:
    Program(const QString &executable, const QString &store, const QString &root)
    {
        const QString folder = root + QStringLiteral("/program");
        const QString runtime = root + QStringLiteral("/runtime");
        const QString tmp = root + QStringLiteral("/tmp");
        QDir().mkpath(folder);
        QDir().mkpath(runtime);
        QDir().mkpath(tmp);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The program folder is the folder of the program file: options.ini lives there.
        const QString copy = folder + QStringLiteral("/seridan");
        if (!QFile::copy(executable, copy)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(executable));
            std::exit(1);
        }
        for (int attempt = 0; attempt < 5 && !running(); ++attempt) {
            port_ = FreePort();
            QFile options(folder + QStringLiteral("/options.ini"));
            options.open(QIODevice::WriteOnly | QIODevice::Truncate);
            options.write(QStringLiteral("[input]\r\ndir=%1\r\nport=%2\r\n").arg(store).arg(port_).toLocal8Bit());
            options.close();

            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("TMPDIR"), tmp);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            process_.setProcessEnvironment(env);
            process_.setStandardOutputFile(QProcess::nullDevice());
            process_.setStandardErrorFile(QProcess::nullDevice());
            process_.start(copy, {});
            if (!process_.waitForStarted(10000))
                continue;
            // Listening once a connection is taken (the program logs and closes nothing for it).
            QElapsedTimer wait;
            wait.start();
            while (wait.elapsed() < 15000 && process_.state() == QProcess::Running) {
                const int fd = ConnectLoopback(port_);
                if (fd >= 0) {
                    ::close(fd);
                    listening_ = true;
                    break;
                }
                QThread::msleep(50);
            }
            if (!listening_)
                stopProcess();
        }
        if (!running()) {
            std::fprintf(stderr, "the program did not start listening\n");
            std::exit(1);
        }
    }
    ~Program() { stopProcess(); }

    bool running() const { return listening_ && process_.state() == QProcess::Running; }
    quint16 port() const { return port_; }

    // Resident memory of the program, in MB.
    double residentMb() const { return ResidentMb(process_.processId()); }

private:
    void stopProcess()
    {
        listening_ = false;
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    QProcess process_;
    quint16 port_ = 0;
    bool listening_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (IsServeHeadless(argc, argv))
        return ServeHeadless(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures show as they come, also into a file
    const QString executable = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SERIDAN_PROGRAM);
    if (executable.isEmpty() || !QFile::exists(executable)) {
        std::fprintf(stderr, "usage: bench_seridan [path of the seridan program]\n");
        return 1;
    }
    QTemporaryDir root;
    const QString store = root.path() + QStringLiteral("/store");
    QDir().mkpath(store + QStringLiteral("/STUDY"));
    {
        QByteArray bytes(kFileSize, Qt::Uninitialized);
        for (int i = 0; i < kFiles; ++i) {
            QRandomGenerator(quint32(i)).fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                                   bytes.size() / 4);
            QFile f(QStringLiteral("%1/STUDY/MR.%2.dcm").arg(store).arg(i));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "cannot write the study\n");
                return 1;
            }
        }
    }
    QFile(QStringLiteral("%1/STUDY/empty.dcm").arg(store)).open(QIODevice::WriteOnly);

    BareServer bare(store);
    HeadlessFileServer core(store);
    bool allMet = true;

    std::printf("study: %d files of %lld KB (%.1f MB); rounds of %d files, best of %d; 127.0.0.1\n", kFiles,
                kFileSize / 1024, kFiles * kFileSize / 1e6, kRoundFiles, kRounds);
    {
        Program program(executable, store, root.path() + QStringLiteral("/speed"));
        std::printf("program: %s (window offscreen, own process, port %u)\n", qPrintable(executable),
                    program.port());
        // The three servers take turns within every round, each round starting
        // with the next one, so a spell of load from elsewhere falls on all of
        // them alike; each keeps its best round.
        const quint16 ports[3] = {program.port(), bare.port(), core.port()};
        double fastest[3] = {1e9, 1e9, 1e9};
        for (quint16 port : ports)
            RoundTripMicros(port, 500);
        for (int round = 0; round < kRounds; ++round)
            for (int i = 0; i < 3; ++i) {
                const int s = (round + i) % 3;
                fastest[s] = std::min(fastest[s], RoundTripMicros(ports[s], 1000));
            }
        std::printf("request and reply of an empty file: program %.1f us   bare %.1f us   FileServer %.1f us\n",
                    fastest[0], fastest[1], fastest[2]);
        for (int clients : {1, 16}) {
            Figures best[3];
            std::vector<double> roundRatios[2]; // program/bare and FileServer/bare of each round
            double bareSlowest = 1e18;
            for (quint16 port : ports)
                Served(port, clients); // warm the page cache, the loopback and the program
            const StealTime steal;
            for (int round = 0; round < kRounds; ++round) {
                double mb[3];
                for (int i = 0; i < 3; ++i) {
                    const int s = (round + i) % 3;
                    const Figures f = Served(ports[s], clients);
                    mb[s] = f.mbPerSecond;
                    if (f.mbPerSecond > best[s].mbPerSecond)
                        best[s] = f;
                }
                bareSlowest = std::min(bareSlowest, mb[1]);
                roundRatios[0].push_back(mb[0] / mb[1]);
                roundRatios[1].push_back(mb[2] / mb[1]);
            }
            const double ratio = best[0].mbPerSecond / best[1].mbPerSecond;
            const bool met = ratio >= 0.9;
            allMet = allMet && met;
            std::printf("%2d connection%s: program %7.1f MB/s %6.0f files/s   bare %7.1f MB/s %6.0f files/s   "
                        "FileServer %7.1f MB/s %6.0f files/s\n"
                        "               program/bare %.2f (target >= 0.90: %s)   FileServer/bare %.2f\n"
                        "               round by round, median: program/bare %.2f   FileServer/bare %.2f\n"
                        "               the bare server's slowest round %.0f%% of its best; steal time %.1f %%\n",
                        clients, clients == 1 ? " " : "s", best[0].mbPerSecond, best[0].filesPerSecond,
                        best[1].mbPerSecond, best[1].filesPerSecond, best[2].mbPerSecond,
                        best[2].filesPerSecond, ratio, met ? "met" : "NOT MET",
                        best[2].mbPerSecond / best[1].mbPerSecond, Median(roundRatios[0]), Median(roundRatios[1]),
                        100 * bareSlowest / best[1].mbPerSecond, steal.percent());
        }
    }

    // Growth: a fresh program serves 100,000 files. Its first and its last
    // 16,000 go 1,000 at a time, each block beside 1,000 from the bare server
    // (taking turns at going first), so the comparison holds however the load
    // of the machine changes in between; the 68,000 between go on one
    // connection. Start and end are each the median of their blocks' ratios:
    // a single block of 1,000 files is at the mercy of a moment's load.
    {
        Program program(executable, store, root.path() + QStringLiteral("/growth"));
        const double startMb = program.residentMb();
        std::vector<double> rss; // MB after every 10,000 files
        std::vector<double> speed; // MB/s of each 1,000 files between
        int served = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 windowStart = 0;
        const auto counted = [&] {
            if (++served % 10000 == 0)
                rss.push_back(program.residentMb());
        };
        const auto timed = [&](quint16 port, bool isProgram) {
            QElapsedTimer t;
            t.start();
            if (!Download(port, 0, kWindow, isProgram ? std::function<void()>(counted) : std::function<void()>())) {
                std::fprintf(stderr, "a growth block failed after %d files\n", served);
                std::exit(1);
            }
            return kWindow * kFileSize / (t.nsecsElapsed() / 1e9) / 1e6;
        };
        struct Paired {
            std::vector<double> program, bare, ratio;
        };
        const auto paired = [&] {
            Paired p;
            for (int i = 0; i < kPairedBlocks; ++i) {
                double programSpeed = 0, bareSpeed = 0;
                if (i % 2 == 0)
                    bareSpeed = timed(bare.port(), false);
                programSpeed = timed(program.port(), true);
                if (i % 2 == 1)
                    bareSpeed = timed(bare.port(), false);
                p.program.push_back(programSpeed);
                p.bare.push_back(bareSpeed);
                p.ratio.push_back(programSpeed / bareSpeed);
            }
            return p;
        };
        StealTime steal;
        const Paired first = paired();
        const double firstSteal = steal.percent();
        const int between = kGrowthFiles - 2 * kPairedBlocks * kWindow;
        windowStart = clock.nsecsElapsed();
        const bool ok = Download(program.port(), kPairedBlocks * kWindow, between, [&] {
            counted();
            if (served % kWindow == 0) {
                const qint64 now = clock.nsecsElapsed();
                speed.push_back(kWindow * kFileSize / ((now - windowStart) / 1e9) / 1e6);
                windowStart = now;
            }
        });
        if (!ok) {
            std::fprintf(stderr, "the growth run failed after %d files\n", served);
            return 1;
        }
        steal.restart();
        const Paired last = paired();
        const double lastSteal = steal.percent();
        std::sort(speed.begin(), speed.end());
        const double firstRatio = Median(first.ratio);
        const double lastRatio = Median(last.ratio);
        const double change = lastRatio / firstRatio - 1;
        const bool flat = change >= -0.10;
        const double endMb = rss.back();
        const bool bounded = endMb - startMb <= 20;
        allMet = allMet && flat && bounded && served == kGrowthFiles;
        std::printf("program, %d files of %lld KB (%.1f GB) in %.1f s:\n"
                    "  files 1-%d: %.1f MB/s, bare beside it %.1f MB/s (%.2f), steal time %.1f %%\n"
                    "  files %d-%d: %.1f MB/s, bare beside it %.1f MB/s (%.2f), steal time %.1f %%\n"
                    "  (medians of the blocks of 1,000 and of their ratios)\n"
                    "  program/bare at the end against the start: %+.1f %% (target: no slower than 10 %%: %s)\n"
                    "  files %d-%d on one connection, blocks of 1,000: slowest %.1f   median %.1f   fastest %.1f MB/s\n"
                    "  resident memory: %.1f MB at start; after every 10,000 files:",
                    served, kFileSize / 1024, served * double(kFileSize) / 1e9, clock.nsecsElapsed() / 1e9,
                    kPairedBlocks * kWindow, Median(first.program), Median(first.bare), firstRatio, firstSteal,
                    kGrowthFiles - kPairedBlocks * kWindow + 1, kGrowthFiles, Median(last.program),
                    Median(last.bare), lastRatio, lastSteal, change * 100, flat ? "met" : "NOT MET",
                    kPairedBlocks * kWindow + 1, kGrowthFiles - kPairedBlocks * kWindow, speed.front(),
                    speed[speed.size() / 2], speed.back(), startMb);
        for (double mb : rss)
            std::printf(" %.1f", mb);
        std::printf("\n  growth %.1f MB (target <= 20 MB: %s)\n", endMb - startMb, bounded ? "met" : "NOT MET");
    }
    return allMet ? 0 : 2;
}
