// The image download window as users run it, against a bare client of the
// same protocol, in the same run, both fetching the same studies from the
// same server into the same receive folder.
//
// Server: Seridan's FileServer in a process of its own (this program started
// again to serve, headlessfileserver.h), on 127.0.0.1, over two studies of
// DICOM images: 500 of 512 KiB and 5,000 of 16 KiB (an MR header of about a
// hundred elements, then the pixels).
// "window": from the caller's show of FrmDcmdownload (through the window
// hand-off, on a demo database through ODBC, with its list query, its path
// rules, its files that get their names at their end, the DICOM end check,
// the progress bar and the status) to its ShowNextForm.
// "bare": one blocking socket, one connection, each request sent, each reply
// read to its marker and written to its file as it comes.
// Every round, of either, writes into a patient folder of its own that did
// not exist before (the study's folder in the store is renamed to match), so
// no round finds the traces of files deleted by another. Rounds go in pairs, window and bare, which one first alternating;
// the figure is the median of the pairs' ratios (the machine is shared, and
// single rounds stray), beside the ratio of the best rounds and of the CPU
// time taken. Target: the window within 1.15 times the bare client for both
// studies. Then the window fetches the small study again and again (at least
// ten times, and until the receive folder holds over 100,000 files; each
// round syncs the disk first, so that none pays for another's write-back),
// and both are measured once more: no worse with the folder full, and the
// window's resident memory steady.

#include "benchsupport.h"
#include "frmdcmdownload.h"
#include "headlessfileserver.h"
#include "maincommands.h"
#include "residentmemory.h"
#include "stealtime.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Study {
    const char *label;
    int files;
    int side;              // rows and columns of 16-bit pixels
    int pairs;             // alternating rounds of window and bare per measurement
    QString base;          // the study's folder in the store
    QString studyUid;
    qint64 patientUid;
    std::vector<qint64> sizes;
};

constexpr qint64 kGrowthFiles = 100000;
constexpr int kGrowthRounds = 10;   // at least, of the window alone

QString SopOf(const Study &s, int i) { return s.studyUid + QStringLiteral(".%1").arg(100000 + i); }
QString NameOf(const Study &s, int i) { return QStringLiteral("MR.") + SopOf(s, i) + QStringLiteral(".dcm"); }

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "bench_download: %s\n", what);
    std::exit(1);
}

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// An MR image's header as a scanner writes one (about a hundred elements,
// private ones and a sequence among them), then `side` x `side` pixels.
QByteArray TemplateImage(int side, const QString &path)
{
    DcmFileFormat file;
    DcmDataset *ds = file.getDataset();
    ds->putAndInsertString(DCM_SOPClassUID, UID_MRImageStorage);
    ds->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.9.7001.99.1");
    ds->putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.9.7001.99");
    ds->putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.9.7001.99.2");
    ds->putAndInsertString(DCM_Modality, "MR");
    ds->putAndInsertString(DCM_PatientName, "Bench^Patient");
    ds->putAndInsertString(DCM_PatientID, "BENCH");
    ds->putAndInsertString(DCM_StudyDate, "20240101");
    ds->putAndInsertString(DCM_StudyTime, "101010");
    ds->putAndInsertString(DCM_Manufacturer, "MAKER");
    ds->putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\M\\ND");
    ds->putAndInsertString(DCM_ImagePositionPatient, "-125.0\\-120.5\\33.7");
    ds->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    ds->putAndInsertString(DCM_PixelSpacing, "0.4883\\0.4883");
    ds->putAndInsertString(DCM_SliceThickness, "5");
    ds->putAndInsertString(DCM_RepetitionTime, "4000");
    ds->putAndInsertString(DCM_EchoTime, "98");
    ds->putAndInsertString(DCM_MagneticFieldStrength, "1.5");
    ds->putAndInsertString(DCM_WindowCenter, "600");
    ds->putAndInsertString(DCM_WindowWidth, "1200");
    DcmItem *item = nullptr;
    if (ds->findOrCreateSequenceItem(DCM_ReferencedImageSequence, item, -2).good()) {
        item->putAndInsertString(DCM_ReferencedSOPClassUID, UID_MRImageStorage);
        item->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.826.0.1.3680043.9.7001.99.0");
    }
    ds->putAndInsertString(DcmTag(0x0019, 0x0010, EVR_LO), "MAKER PRIVATE");
    for (int e = 0; e < 70; ++e)
        ds->putAndInsertString(DcmTag(0x0019, Uint16(0x1000 + e), EVR_LO), "private value of the maker");
    ds->putAndInsertUint16(DCM_Rows, Uint16(side));
    ds->putAndInsertUint16(DCM_Columns, Uint16(side));
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds->putAndInsertUint16(DCM_BitsAllocated, 16);
    ds->putAndInsertUint16(DCM_BitsStored, 12);
    ds->putAndInsertUint16(DCM_HighBit, 11);
    ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
    std::vector<Uint16> pixels(size_t(side) * side);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Uint16((i * 2654435761u) >> 20);
    ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), Uint32(pixels.size()));
    if (file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).bad())
        Die("cannot write the template image");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        Die("cannot read the template image");
    return f.readAll();
}

// The bare client: one connection, requests in turn, each reply written as it comes.
bool BareFetch(quint16 port, const Study &s, const QString &patient, const QString &folder)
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
    for (int i = 0; i < s.files && ok; ++i) {
        const QByteArray request = (patient + QLatin1Char('\\') + NameOf(s, i)).toLatin1();
        if (::send(fd, request.constData(), size_t(request.size()), 0) != request.size())
            return false;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + NameOf(s, i));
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

// Every file there with its size; the first and the last compared byte for byte.
bool AllFetched(const Study &s, const QString &store, const QString &folder)
{
    for (int i = 0; i < s.files; ++i)
        if (QFileInfo(folder + QLatin1Char('/') + NameOf(s, i)).size() != s.sizes[size_t(i)])
            return false;
    for (int i : {0, s.files - 1}) {
        QFile a(store + QLatin1Char('/') + s.base + QLatin1Char('/') + NameOf(s, i));
        QFile b(folder + QLatin1Char('/') + NameOf(s, i));
        if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll())
            return false;
    }
    return true;
}

struct Figures {
    std::vector<double> window, bare, windowCpu, bareCpu;
};

// The offscreen platform says at every modal window that it cannot raise it.
QtMessageHandler g_nextHandler = nullptr;
void QuietRaise(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.contains(QLatin1String("does not support raise()")) && g_nextHandler)
        g_nextHandler(type, context, text);
}

} // namespace

int main(int argc, char **argv)
{
    if (IsServeHeadless(argc, argv))
        return ServeHeadless(argc, argv);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    g_nextHandler = qInstallMessageHandler(QuietRaise);
    QApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        Die("no temporary folder");
    const QString folder = root.filePath(QStringLiteral("radmira"));
    if (!OpenBenchDatabase(folder, false))
        Die("no database connection");

    Study studies[] = {
        {"500 x 512 KiB", 500, 512, 7, QStringLiteral("LARGE"), QStringLiteral("1.2.826.0.1.3680043.9.7001.71"), 71001, {}},
        {"5,000 x 16 KiB", 5000, 80, 9, QStringLiteral("SMALL"), QStringLiteral("1.2.826.0.1.3680043.9.7001.72"), 72001, {}},
    };
    const QString store = root.filePath(QStringLiteral("store"));
    for (Study &s : studies) {
        ExecuteSql(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID) values (?, ?, ?)"),
                   {s.studyUid, QVariant(s.patientUid), s.base});
        ExecuteSql(QStringLiteral("begin transaction"));
        for (int i = 0; i < s.files; ++i)
            ExecuteSql(QStringLiteral("insert into dcmImage (SOPInstanceUID, SeriesInstanceUID, StudyInstanceUID,"
                                      " Modality) values (?, ?, ?, 'MR')"),
                       {SopOf(s, i), s.studyUid + QStringLiteral(".1"), s.studyUid});
        ExecuteSql(QStringLiteral("commit"));
        // Each file of the study differs from the others in its pixels.
        const QString dir = store + QLatin1Char('/') + s.base;
        QDir().mkpath(dir);
        QByteArray bytes = TemplateImage(s.side, root.filePath(QStringLiteral("template.dcm")));
        for (int i = 0; i < s.files; ++i) {
            std::memcpy(bytes.data() + bytes.size() - 64, &i, sizeof i);
            QFile f(dir + QLatin1Char('/') + NameOf(s, i));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                Die("cannot write the store");
            s.sizes.push_back(bytes.size());
        }
    }

    auto server = std::make_unique<HeadlessFileServer>(store);
    const quint16 port = server->port();

    const QString options = ProgramFile(QStringLiteral("options.ini"));
    const QString receive = folder + QStringLiteral("/dcm");
    QDir().mkpath(receive);
    WriteIniString(QStringLiteral("input"), QStringLiteral("dir"), receive, options);
    WriteIniString(QStringLiteral("input"), QStringLiteral("sevrip"), QStringLiteral("127.0.0.1"), options);
    WriteIniString(QStringLiteral("input"), QStringLiteral("sevrport"), QString::number(port), options);
    InstallImageDownloadCommands();
    QElapsedTimer clock;
    qint64 shownNext = -1;
    SetWindowOpener(QStringLiteral("DataRecord"), [&](QWidget *, const WindowArgs &) { shownNext = clock.nsecsElapsed(); });

    qint64 filesInReceive = 0;
    int serial = 0;
    // A folder name never used before, served by the store as the study.
    const auto freshFolder = [&](Study &s, const char *who) {
        const QString name = s.base.section(QLatin1Char('_'), 0, 0) + QLatin1String(who) + QString::number(++serial);
        // Seridan follows no link in its store: the study's folder is renamed.
        if (!QDir(store).rename(s.base, name))
            Die("cannot rename the study's folder in the store");
        s.base = name;
        return name;
    };
    // Each round starts with what the rounds before wrote on the disk.
    const auto settle = [&] {
        const int fd = ::open(QFile::encodeName(receive).constData(), O_RDONLY | O_DIRECTORY);
        ::syncfs(fd);
        ::close(fd);
    };
    // One round each, seconds and CPU seconds taken.
    const auto windowRound = [&](Study &s, double *cpu) {
        const QString name = freshFolder(s, "_w");
        settle();
        ExecuteSql(QStringLiteral("update Study set PatientID = ? where PatientUID = ?"), {name, QVariant(s.patientUid)});
        shownNext = -1;
        const double cpuStart = CpuSeconds();
        clock.start();
        OpenWindowByName(QStringLiteral("FrmDcmdownload"), nullptr,
                         {{QStringLiteral("studyID"), QString::number(s.patientUid)},
                          {QStringLiteral("nextForm"), QStringLiteral("DataRecord")}});
        *cpu = CpuSeconds() - cpuStart;
        if (shownNext < 0 || !AllFetched(s, store, receive + QLatin1Char('/') + name))
            Die("the window did not fetch the study");
        filesInReceive += s.files;
        return shownNext / 1e9;
    };
    const auto bareRound = [&](Study &s, double *cpu) {
        const QString name = freshFolder(s, "_b");
        const QString local = receive + QLatin1Char('/') + name;
        settle();
        const double cpuStart = CpuSeconds();
        clock.start();
        if (!QDir().mkdir(local) || !BareFetch(port, s, name, local))
            Die("the bare client did not fetch the study");
        const double seconds = clock.nsecsElapsed() / 1e9;
        *cpu = CpuSeconds() - cpuStart;
        if (!AllFetched(s, store, local))
            Die("the bare client fetched wrong files");
        filesInReceive += s.files;
        return seconds;
    };
    const auto measure = [&](Study &s) {
        Figures f;
        for (int pair = 0; pair < s.pairs; ++pair) {
            double cpu = 0;
            // Which goes first alternates, so that a drift of the machine
            // falls on both alike.
            for (int k = 0; k < 2; ++k) {
                if ((pair + k) % 2 == 0) {
                    f.window.push_back(windowRound(s, &cpu));
                    f.windowCpu.push_back(cpu);
                } else {
                    f.bare.push_back(bareRound(s, &cpu));
                    f.bareCpu.push_back(cpu);
                }
            }
        }
        return f;
    };
    const auto best = [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); };
    const auto pairRatio = [](const std::vector<double> &a, const std::vector<double> &b) {
        std::vector<double> r;
        for (size_t i = 0; i < a.size(); ++i)
            r.push_back(a[i] / b[i]);
        return Median(r);
    };
    bool allMet = true;
    const auto report = [&](const Study &s, const Figures &f, double steal) {
        const double mb = double(s.files) * double(s.sizes.front()) / (1024.0 * 1024.0);
        const double median = pairRatio(f.window, f.bare);
        const bool met = median <= 1.15;
        allMet = allMet && met;
        std::printf("  %s (%.1f KiB each), %zu pairs: bare %.0f files/s, %.0f MB/s; window %.0f files/s, %.0f MB/s\n"
                    "    window / bare time: median of pairs %.2f (target 1.15: %s), best rounds %.2f;"
                    " CPU %.2f; steal time %.1f %%\n",
                    s.label, s.sizes.front() / 1024.0, f.window.size(), s.files / best(f.bare), mb / best(f.bare),
                    s.files / best(f.window), mb / best(f.window), median, met ? "met" : "NOT MET",
                    best(f.window) / best(f.bare), pairRatio(f.windowCpu, f.bareCpu), steal);
        return median;
    };

    std::printf("Studies from FileServer in another process on 127.0.0.1, each round into a new folder:\n");
    double first[2] = {};
    for (int i = 0; i < 2; ++i) {
        const StealTime steal;
        const Figures f = measure(studies[i]);
        first[i] = report(studies[i], f, steal.percent());
    }

    // The window fetches the small study again and again.
    const double residentAtStart = ResidentMb();
    std::vector<double> resident;
    int growthRounds = 0;
    while (filesInReceive < kGrowthFiles || growthRounds < kGrowthRounds) {
        double cpu = 0;
        windowRound(studies[1], &cpu);
        ++growthRounds;
        resident.push_back(ResidentMb());
    }
    std::printf("after %d more window rounds, %lld files in the receive folder:\n", growthRounds,
                static_cast<long long>(filesInReceive));
    for (int i = 0; i < 2; ++i) {
        const StealTime steal;
        const Figures f = measure(studies[i]);
        const double ratio = report(studies[i], f, steal.percent());
        std::printf("    against the first measurement: %+.1f %%\n", (ratio / first[i] - 1) * 100);
    }
    std::printf("  resident memory: %.1f MB before the window rounds between the measurements, after them:",
                residentAtStart);
    for (double value : resident)
        std::printf(" %.1f", value);
    std::printf("\n%s\n", allMet ? "all targets met" : "a target was NOT MET");
    server.reset();
    CloseDatabase();
    return 0;
}
