#include "imagefetch.h"

#include "codepage.h"
#include "dicomend.h"

#include <QDir>
#include <QHostInfo>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

const QByteArray ImageFetcher::kEndMarker("ENDTRANS");

namespace {

constexpr int kMarkerSize = 8;
constexpr int kHeldBack = kMarkerSize - 1;
// One read: a wake-up of the fetching thread per 256 KiB at most, not per
// 64 KiB; on large images that is what keeps it at the pace of a bare client.
constexpr size_t kStep = 256 * 1024;
std::atomic<bool> g_nameless{true};
std::atomic<bool> g_linkByDescriptor{true};

using Clock = std::chrono::steady_clock;

qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

QString ErrnoText(int error)
{
    switch (error) {
    case ECONNREFUSED: return ImageFetcher::DescribeSocketError(QAbstractSocket::ConnectionRefusedError, {});
    case ENETUNREACH:
    case EHOSTUNREACH: return ImageFetcher::DescribeSocketError(QAbstractSocket::NetworkError, {});
    case ETIMEDOUT: return ImageFetcher::DescribeSocketError(QAbstractSocket::SocketTimeoutError, {});
    default: return qt_error_string(error);
    }
}

QString TimeOutText() { return ImageFetcher::DescribeSocketError(QAbstractSocket::SocketTimeoutError, {}); }

} // namespace

// What the worker takes with it; nothing of it is shared.
struct ImageFetcher::Run {
    QList<QHostAddress> addresses;
    quint16 port = 0;
    QByteArray folder;
    QList<QByteArray> requests;
    QList<QByteArray> names;
    QString shownFolder;
    QStringList nameTexts;
    // The local file of request `i` as messages name it.
    QString shown(int i) const { return QDir::toNativeSeparators(shownFolder + QLatin1Char('/') + nameTexts.value(i)); }
    qint64 startedMs = 0;
    int stallMs = 0;
    int quietMs = 0;
    bool nameless = true;
};

// One reply's local file: nameless in the folder until its reply ends, then
// linked under its name; or, where the file system has no nameless files,
// written as the name plus ".part" and renamed. What stands under the name by
// then is replaced only when it is a file: a folder or a link is left alone.
class ImageFetcher::LocalFile {
public:
    enum class Placed { Done, Taken, Failed };

    LocalFile(int folder, bool nameless) : folder_(folder), nameless_(nameless) {}
    ~LocalFile() { drop(); }
    LocalFile(const LocalFile &) = delete;
    LocalFile &operator=(const LocalFile &) = delete;

    bool isOpen() const { return fd_ >= 0; }
    qint64 size() const { return size_; }
    bool nameless() const { return nameless_; }

    // Ready for the reply of `name` before its bytes come: a nameless file is
    // made ahead (or the unused one of a reply that brought no bytes is kept);
    // a named one waits for the first bytes, so that a reply of the marker
    // alone leaves nothing behind.
    bool prepare(const QByteArray &name)
    {
        if (fd_ >= 0 && size_ == 0) {
            name_ = name;
            return true;
        }
        if (!nameless_)
            return true;
        if (open(name) || !nameless_) {
            if (!nameless_ && fd_ >= 0)   // fell back to the named way: not yet
                drop();
            return true;
        }
        return false;
    }

    bool open(const QByteArray &name)
    {
        name_ = name;
        size_ = 0;
        if (nameless_) {
            fd_ = ::openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
            if (fd_ >= 0)
                return true;
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return false;
            nameless_ = false;   // this file system has none: the named way from now on
        }
        const QByteArray part = name + ".part";
        const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        fd_ = ::openat(folder_, part.constData(), flags, 0644);
        // A stale ".part" (or a link put in its place) is removed and made anew.
        if (fd_ < 0 && errno == EEXIST && ::unlinkat(folder_, part.constData(), 0) == 0)
            fd_ = ::openat(folder_, part.constData(), flags, 0644);
        return fd_ >= 0;
    }

    bool write(const char *data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
            size_ += n;
        }
        return true;
    }

    bool truncate(qint64 size)
    {
        if (::ftruncate(fd_, off_t(size)) != 0 || ::lseek(fd_, off_t(size), SEEK_SET) < 0)
            return false;
        size_ = size;
        return true;
    }

    // A name DCMTK can open the file by.
    QByteArray readPath(const QByteArray &folderPath) const
    {
        if (nameless_)
            return "/proc/self/fd/" + QByteArray::number(fd_);
        return folderPath + '/' + name_ + ".part";
    }

    Placed place()
    {
        const Placed placed = nameless_ ? link() : rename();
        if (placed != Placed::Done) {
            drop();
            return placed;
        }
        ::close(fd_);
        fd_ = -1;
        return placed;
    }

    // Removes what has come.
    void drop()
    {
        if (fd_ < 0)
            return;
        if (!nameless_)
            ::unlinkat(folder_, (name_ + ".part").constData(), 0);
        ::close(fd_);
        fd_ = -1;
    }

private:
    bool takenByOther() const
    {
        struct stat st;
        return ::fstatat(folder_, name_.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode);
    }

    // Links the file by its descriptor where the system allows that (newer
    // kernels, or a privileged user), else through /proc.
    bool linkAs(const QByteArray &name)
    {
        if (g_linkByDescriptor.load(std::memory_order_relaxed)) {
            if (::linkat(fd_, "", folder_, name.constData(), AT_EMPTY_PATH) == 0)
                return true;
            if (errno != ENOENT && errno != EPERM)
                return false;
            g_linkByDescriptor = false;
        }
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        return ::linkat(AT_FDCWD, self.constData(), folder_, name.constData(), AT_SYMLINK_FOLLOW) == 0;
    }

    Placed link()
    {
        if (linkAs(name_))
            return Placed::Done;
        if (errno != EEXIST)
            return Placed::Failed;
        if (takenByOther())
            return Placed::Taken;
        // A file came under the name meanwhile: replaced, as a rename would.
        const QByteArray part = name_ + ".part";
        ::unlinkat(folder_, part.constData(), 0);
        if (!linkAs(part))
            return Placed::Failed;
        if (::renameat(folder_, part.constData(), folder_, name_.constData()) != 0) {
            ::unlinkat(folder_, part.constData(), 0);
            return Placed::Failed;
        }
        return Placed::Done;
    }

    Placed rename()
    {
        if (takenByOther())
            return Placed::Taken;
        const QByteArray part = name_ + ".part";
        if (::renameat(folder_, part.constData(), folder_, name_.constData()) != 0)
            return Placed::Failed;
        return Placed::Done;
    }

    int folder_;
    bool nameless_;
    int fd_ = -1;
    qint64 size_ = 0;
    QByteArray name_;
};

ImageFetcher::ImageFetcher(QObject *parent) : QObject(parent)
{
    lookupStall_ = new QTimer(this);
    lookupStall_->setSingleShot(true);
    // A host name not looked up in the stall time ends the download as a time-out.
    connect(lookupStall_, &QTimer::timeout, this, [this] {
        if (!running_)
            return;
        stop();
        emit finished(Outcome::SocketError, TimeOutText());
    });
}

ImageFetcher::~ImageFetcher() { abort(); }

void ImageFetcher::SetFileWays(bool nameless, bool linkByDescriptor)
{
    g_nameless = nameless;
    g_linkByDescriptor = linkByDescriptor;
}

QString ImageFetcher::DescribeSocketError(QAbstractSocket::SocketError error, const QString &systemText)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError: return QStringLiteral("找不到主机");
    case QAbstractSocket::ConnectionRefusedError: return QStringLiteral("连接被拒绝");
    case QAbstractSocket::NetworkError: return QStringLiteral("网络不可达");
    case QAbstractSocket::SocketTimeoutError: return QStringLiteral("连接超时");
    default: return systemText;
    }
}

QString ImageFetcher::cutFile() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return cutFile_;
}

QStringList ImageFetcher::skipped() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return skipped_;
}

void ImageFetcher::start(const Job &job)
{
    abort();
    job_ = job;
    ++generation_;
    running_ = true;
    cancel_ = false;
    connected_ = false;
    index_ = 0;
    progress_ = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cutFile_.clear();
        skipped_.clear();
    }
    startedMs_ = NowMs();
    emit statusChanged(QStringLiteral("正在搜索主机..."));
    QHostAddress literal;
    if (literal.setAddress(job.host)) {
        launch({literal});
        return;
    }
    const int generation = generation_;
    lookupStall_->start(stallMs_);
    lookupId_ = QHostInfo::lookupHost(job.host, this, [this, generation](const QHostInfo &info) {
        lookupId_ = -1;
        onLookedUp(generation, info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
    });
}

void ImageFetcher::onLookedUp(int generation, const QList<QHostAddress> &addresses)
{
    if (generation != generation_ || !running_)
        return;
    lookupStall_->stop();
    if (addresses.isEmpty()) {
        stop();
        emit finished(Outcome::SocketError, DescribeSocketError(QAbstractSocket::HostNotFoundError, {}));
        return;
    }
    launch(addresses);
}

void ImageFetcher::launch(const QList<QHostAddress> &addresses)
{
    Run run;
    run.addresses = addresses;
    run.port = job_.port;
    run.folder = QFile::encodeName(job_.folder);
    for (const QString &r : job_.requests)
        run.requests << ToCodePage936(r);
    for (const QString &n : job_.names)
        run.names << QFile::encodeName(n);
    run.shownFolder = job_.shownFolder;
    run.nameTexts = job_.names;
    run.startedMs = startedMs_;
    run.stallMs = stallMs_;
    run.quietMs = quietMs_;
    run.nameless = g_nameless.load() && ::access("/proc/self/fd", X_OK) == 0;
    worker_ = std::thread(&ImageFetcher::work, this, run, generation_);
}

void ImageFetcher::stop()
{
    ++generation_;
    running_ = false;
    lookupStall_->stop();
    if (lookupId_ >= 0) {
        QHostInfo::abortHostLookup(lookupId_);
        lookupId_ = -1;
    }
    cancel_ = true;
    {
        // Wakes a blocked read; the worker closes the socket itself.
        std::lock_guard<std::mutex> lock(mutex_);
        if (socket_ >= 0)
            ::shutdown(socket_, SHUT_RDWR);
    }
    if (worker_.joinable())
        worker_.join();
    connected_ = false;
}

void ImageFetcher::abort() { stop(); }

void ImageFetcher::cancel()
{
    if (!running_)
        return;
    stop();
    emit finished(Outcome::Cancelled, QString());
}

void ImageFetcher::onWorkerDone(int generation, Outcome outcome, const QString &text)
{
    if (generation != generation_ || !running_)
        return;
    stop();
    emit finished(outcome, text);
}

void ImageFetcher::postStatus(int generation, const QString &status)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation, status] {
            if (generation == generation_ && running_)
                emit statusChanged(status);
        },
        Qt::QueuedConnection);
}

void ImageFetcher::work(const Run &run, int generation)
{
    QString text;
    const Outcome outcome = fetch(run, generation, &text);
    connected_ = false;
    QMetaObject::invokeMethod(
        this, [this, generation, outcome, text] { onWorkerDone(generation, outcome, text); }, Qt::QueuedConnection);
}

ImageFetcher::Outcome ImageFetcher::fetch(const Run &run, int generation, QString *text)
{
    const int folder = ::open(run.folder.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        *text = run.shown(0);
        return Outcome::WriteFailed;
    }
    // Silence is looked at this often: the stall time, the quiet time and a
    // cancel are all noticed within it.
    const int tickMs = std::clamp(std::min(run.stallMs, run.quietMs) / 4, 10, 250);
    int sock = -1;
    // The file of the reply coming, and the whole file of the reply before,
    // which gets its name once the next request is on its way: the server's
    // work on that request hides the cost.
    LocalFile first(folder, run.nameless), second(folder, run.nameless);
    LocalFile *file = &first, *finished = &second;
    int index = 0, finishedIndex = -1, failedIndex = -1;
    const auto placeFinished = [&] {
        if (finishedIndex < 0)
            return true;
        const int i = finishedIndex;
        finishedIndex = -1;
        switch (finished->place()) {
        case LocalFile::Placed::Done:
            return true;
        case LocalFile::Placed::Taken: {
            std::lock_guard<std::mutex> lock(mutex_);
            skipped_ << run.shown(i);
            return true;
        }
        case LocalFile::Placed::Failed:
            failedIndex = i;
            return false;
        }
        return false;
    };
    const auto cleanUp = [&] {
        placeFinished();
        if (file->isOpen() && file->size() > 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            cutFile_ = run.shown(index);
        }
        file->drop();
        std::lock_guard<std::mutex> lock(mutex_);
        if (socket_ >= 0)
            ::close(socket_);
        socket_ = -1;
        ::close(folder);
    };
    const auto end = [&](Outcome outcome, const QString &why) {
        cleanUp();
        *text = why;
        return outcome;
    };

    // Connecting: each address in turn, within the stall time from the start.
    postStatus(generation, QStringLiteral("正在连接..."));
    int lastError = ETIMEDOUT;
    for (const QHostAddress &address : run.addresses) {
        sockaddr_storage storage{};
        socklen_t length = 0;
        if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            auto *a6 = reinterpret_cast<sockaddr_in6 *>(&storage);
            a6->sin6_family = AF_INET6;
            a6->sin6_port = htons(run.port);
            const Q_IPV6ADDR ip = address.toIPv6Address();
            std::memcpy(&a6->sin6_addr, &ip, sizeof ip);
            a6->sin6_scope_id = address.scopeId().toUInt();
            length = sizeof *a6;
        } else {
            auto *a4 = reinterpret_cast<sockaddr_in *>(&storage);
            a4->sin_family = AF_INET;
            a4->sin_port = htons(run.port);
            a4->sin_addr.s_addr = htonl(address.toIPv4Address());
            length = sizeof *a4;
        }
        sock = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (sock < 0) {
            lastError = errno;
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            socket_ = sock;
        }
        if (cancel_)
            return end(Outcome::Cancelled, {});
        int error = 0;
        if (::connect(sock, reinterpret_cast<sockaddr *>(&storage), length) != 0) {
            error = errno;
            while (error == EINPROGRESS && !cancel_) {
                const qint64 left = run.startedMs + run.stallMs - NowMs();
                if (left <= 0) {
                    error = ETIMEDOUT;
                    break;
                }
                pollfd p{sock, POLLOUT, 0};
                const int ready = ::poll(&p, 1, int(std::min<qint64>(left, tickMs)));
                if (ready > 0) {
                    socklen_t size = sizeof error;
                    if (::getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                        error = errno;
                } else if (ready < 0 && errno != EINTR) {
                    error = errno;
                }
            }
        }
        if (cancel_)
            return end(Outcome::Cancelled, {});
        if (error == 0)
            break;
        lastError = error;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            socket_ = -1;
        }
        ::close(sock);
        sock = -1;
        if (error == ETIMEDOUT)
            break;
    }
    if (sock < 0)
        return end(Outcome::SocketError, ErrnoText(lastError));
    // From here on reads block, up to a tick at a time.
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) & ~O_NONBLOCK);
    const int one = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval tick{tickMs / 1000, (tickMs % 1000) * 1000};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
    connected_ = true;
    postStatus(generation, QStringLiteral("Connected"));

    // The last bytes received are held back (they might begin the marker) at
    // the start of the buffer; each read lands after them.
    std::vector<char> buffer(kHeldBack + 1 + kStep);
    DicomEndTracker tracker;
    const auto progress = [this](qint64 arrival) {
        qint64 value = progress_.load(std::memory_order_relaxed);
        if (value >= kProgressMax)
            value = 0;
        progress_.store(int(std::min<qint64>(value + arrival, kProgressMax)), std::memory_order_relaxed);
    };
    for (index = 0; index < run.requests.size(); ++index) {
        index_ = index;
        const QByteArray &request = run.requests[index];
        for (qsizetype sent = 0; sent < request.size();) {
            const ssize_t n = ::send(sock, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (cancel_)
                return end(Outcome::Cancelled, {});
            if (n < 0)
                return errno == EPIPE || errno == ECONNRESET ? end(Outcome::ClosedByServer, {})
                                                             : end(Outcome::SocketError, ErrnoText(errno));
            sent += n;
        }
        if (!placeFinished())
            return end(Outcome::WriteFailed, run.shown(failedIndex));
        if (!file->prepare(run.names[index]))
            return end(Outcome::WriteFailed, run.shown(index));
        tracker.reset();
        size_t held = 0;
        qint64 moved = 0;   // bytes in the current span of the stall time
        qint64 spanEnd = NowMs() + run.stallMs;
        bool pending = false;   // a marker taken for file data, nothing after it yet
        qint64 markerAt = 0;    // the file's length before that marker
        qint64 quietEnd = 0;
        const auto writeBytes = [&](const char *data, size_t size) {
            if (size == 0)
                return true;
            if (!file->isOpen() && !file->open(run.names[index]))
                return false;
            if (!file->write(data, size))
                return false;
            tracker.feed(data, qint64(size));
            return true;
        };
        const auto writeFailed = [&] {
            return end(Outcome::WriteFailed, run.shown(index));
        };
        // The bytes before a marker end the reply: none at all, or no DICOM
        // file (the marker is taken as it comes), or a whole one.
        const auto endsHere = [&] {
            if (file->size() == 0)
                return true;
            switch (tracker.verdict()) {
            case DicomEndTracker::Verdict::NoDicom:
            case DicomEndTracker::Verdict::Whole: return true;
            case DicomEndTracker::Verdict::Cut: return false;
            case DicomEndTracker::Verdict::Unknown: break;
            }
            return DicomFileIsWhole(file->readPath(run.folder));
        };
        // What one wake-up finds is one arrival for the progress bar, read in
        // steps of kStep: a full step may have more behind it.
        qint64 arrival = 0;
        bool more = false;
        bool ended = false;
        while (!ended) {
            const ssize_t n = ::recv(sock, buffer.data() + held, kStep, more ? MSG_DONTWAIT : 0);
            const int error = errno;
            if (cancel_)
                return end(Outcome::Cancelled, {});
            if (n < 0 && more && (error == EAGAIN || error == EWOULDBLOCK)) {
                progress(arrival);
                arrival = 0;
                more = false;
                continue;
            }
            const qint64 now = NowMs();
            if (now >= spanEnd) {
                if (moved < kStallBytes)
                    return end(Outcome::SocketError, TimeOutText());
                moved = 0;
                spanEnd = now + run.stallMs;
            }
            if (n == 0)
                return end(Outcome::ClosedByServer, {});
            if (n < 0) {
                if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) {
                    if (pending && now >= quietEnd) {
                        // Nothing came after the marker: it was the end.
                        if (!file->truncate(markerAt))
                            return writeFailed();
                        ended = true;
                    }
                    continue;
                }
                if (error == ECONNRESET)
                    return end(Outcome::ClosedByServer, {});
                return end(Outcome::SocketError, ErrnoText(error));
            }
            moved += n;
            arrival += n;
            const size_t total = held + size_t(n);
            char *data = buffer.data();
            if (total >= size_t(kMarkerSize) && std::memcmp(data + total - kMarkerSize, kEndMarker.constData(), kMarkerSize) == 0) {
                if (!writeBytes(data, total - kMarkerSize))
                    return writeFailed();
                if (endsHere()) {
                    ended = true;
                    if (arrival > kMarkerSize)   // the marker alone moves nothing
                        progress(arrival);
                    break;
                }
                // File data after all: its first byte is written, the rest
                // held, as any other bytes at the end of an arrival.
                markerAt = file->size();
                if (!writeBytes(data + total - kMarkerSize, 1))
                    return writeFailed();
                std::memmove(data, data + total - kHeldBack, kHeldBack);
                held = kHeldBack;
                pending = true;
                quietEnd = now + run.quietMs;
            } else {
                const size_t keep = std::min<size_t>(kHeldBack, total);
                if (!writeBytes(data, total - keep))
                    return writeFailed();
                std::memmove(data, data + total - keep, keep);
                held = keep;
                pending = false;
            }
            more = size_t(n) == kStep;
            if (!more) {
                progress(arrival);
                arrival = 0;
            }
        }
        if (file->isOpen() && file->size() > 0) {
            std::swap(file, finished);
            finishedIndex = index;
        }
    }
    if (!placeFinished())
        return end(Outcome::WriteFailed, run.shown(failedIndex));
    return end(Outcome::Done, {});
}
