#include "fileserver.h"
#include "codepage.h"
#include "storepath.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QSocketNotifier>
#include <QTimer>

#include <linux/sockios.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/timerfd.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>

#include <unistd.h>

const QByteArray FileServer::kEndMarker = QByteArrayLiteral("ENDTRANS");

// A listener that hands each connection request over before it is accepted
// into a slot, so the request can be logged and refused.
class ListenSocket : public QTcpServer {
public:
    std::function<void(qintptr)> onRequest;
protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (onRequest)
            onRequest(descriptor);
        else
            ::close(int(descriptor));
    }
};

struct FileServer::Connection {
    int slot = -1;
    int sock = -1;
    bool watchingRoom = false; // the event set also reports room in the socket (a reply waits)
    // One timer for all the connection's time limits, armed for the nearest.
    // Events only note their times; the timer checks each limit against its
    // own time when it fires, so firing early costs nothing and a busy
    // connection restarts no timer per request.
    QTimer *timer = nullptr;
    qint64 timerDueMs = -1;              // when the timer fires; -1: not armed
    qint64 requestStartMs = 0;           // when the first byte of the pending request came
    qint64 lastByteMs = 0;               // when the pending request's last bytes came
    qint64 lastProgressMs = 0;           // when the reply last moved: handed on, or taken by the client
    qint64 lastLookMs = 0;               // when what the client has taken was last looked at
    qint64 idleSinceMs = 0;              // when the connection was accepted or the client took its last reply
    qint64 lastFileMs = 0;               // when it was accepted or the client last took a file whole
    qint64 handed = 0;                   // bytes handed to the socket in the connection's life
    qint64 taken = 0;                    // of them, acknowledged by the client when last looked at
    QByteArray pending;                  // request bytes received and not yet served
    // The reply in progress.
    bool replying = false;
    // The reply is wholly in the socket, but the client has not taken all of
    // it yet: on a fast network the socket's buffers hold megabytes.
    bool delivering = false;
    bool fileReply = false;  // the reply carries file bytes, not the marker alone
    int fd = -1;             // the file being sent
    qint64 remaining = 0;    // file bytes not yet cut into pieces
    qint64 offset = 0;       // of the next file byte to hand over
    qint64 pieceLeft = 0;    // bytes of the current piece not yet in the socket
    bool useSendfile = true; // false where the file system cannot do it
    bool markerHanded = false;
    QByteArray block;        // the marker (or a piece read) being handed to the socket
    qint64 blockSent = 0;
    bool corked = false;
    QString doneLine;        // logged once the whole reply is in the socket
};

namespace {

QString localAddressText()
{
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    return QStringLiteral("127.0.0.1");
}

QString statusLine(quint16 port, const QString &storeDir)
{
    return QStringLiteral("服务器名:") + QHostInfo::localHostName() + QStringLiteral("    服务器IP:")
           + localAddressText() + QStringLiteral("    端口:") + QString::number(port)
           + QStringLiteral("    DICOM目录: [") + storeDir + QStringLiteral("]");
}

QString errLine(int number, const QString &description)
{
    return QStringLiteral("Err ") + QString::number(number) + QStringLiteral(" : ") + description;
}

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Longest time the sockets are served without a turn of the event loop.
constexpr qint64 kEventBurstUs = 2000;
// The burst's timer in the set of sockets, told from them by this tag.
constexpr quint32 kBurstEndTag = 0xFFFFFFFFu;

// Bytes in the socket the client has not acknowledged yet.
qint64 unsentBytes(int sock)
{
    int n = 0;
    return ::ioctl(sock, SIOCOUTQ, &n) == 0 ? n : 0;
}

QString secondsText(int ms)
{
    return QString::number(ms / 1000.0);
}

// A request's text as the log shows it: control characters and line or
// paragraph separators written as <hex>, so no request can break a log line
// or pass for another event's line; '<' itself likewise, so the form is never
// ambiguous.
QString logSafe(const QString &text)
{
    auto needsEscape = [](QChar ch) {
        const char16_t u = ch.unicode();
        if (u < 0x80) // the common case, without a look-up
            return u < 0x20 || u == 0x7f || u == '<';
        return ch.category() == QChar::Other_Control || ch == QChar::LineSeparator
               || ch == QChar::ParagraphSeparator;
    };
    if (std::none_of(text.begin(), text.end(), needsEscape))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (QChar ch : text) {
        if (needsEscape(ch))
            out += QLatin1Char('<')
                   + QString::number(ch.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'))
                   + QLatin1Char('>');
        else
            out += ch;
    }
    return out;
}

} // namespace

FileServer::FileServer(QObject *parent) : QObject(parent)
{
    // sendfile has no MSG_NOSIGNAL: a client gone mid-reply must end that reply
    // with EPIPE, not end the program.
    ::signal(SIGPIPE, SIG_IGN);
    // One free slot exists from the start.
    slots_.append(nullptr);
}

FileServer::~FileServer()
{
    stop();
}

bool FileServer::start(quint16 port)
{
    stop();
    requestedPort_ = port;
    events_ = ::epoll_create1(EPOLL_CLOEXEC);
    burstEnd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    epoll_event burstEnd{};
    burstEnd.events = EPOLLIN;
    burstEnd.data.u32 = kBurstEndTag;
    if (events_ < 0 || burstEnd_ < 0 || ::epoll_ctl(events_, EPOLL_CTL_ADD, burstEnd_, &burstEnd) != 0) {
        const int error = errno;
        stop();
        log(errLine(error, QString::fromLocal8Bit(std::strerror(error))));
        setStatus(statusLine(port, storeDir_) + QStringLiteral("    监听失败：")
                  + QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    eventsReady_ = new QSocketNotifier(events_, QSocketNotifier::Read, this);
    connect(eventsReady_, &QSocketNotifier::activated, this, &FileServer::onSocketEvents);
    listener_ = new ListenSocket;
    listener_->setParent(this);
    listener_->onRequest = [this](qintptr d) { onConnectionRequest(d); };
    if (listener_->listen(QHostAddress::Any, port)) {
        setStatus(statusLine(listener_->serverPort(), storeDir_));
        return true;
    }
    const QString why = listener_->errorString();
    log(errLine(int(listener_->serverError()),
                QStringLiteral("端口%1监听失败：%2").arg(port).arg(why)));
    setStatus(statusLine(port, storeDir_) + QStringLiteral("    监听失败：") + why);
    return false;
}

void FileServer::stop()
{
    for (Connection *c : slots_)
        if (c)
            closeConnection(c, Close::Quietly);
    if (listener_) {
        listener_->close();
        delete listener_;
        listener_ = nullptr;
    }
    storeFolder_.release();
    delete eventsReady_;
    eventsReady_ = nullptr;
    if (events_ >= 0)
        ::close(events_);
    events_ = -1;
    if (burstEnd_ >= 0)
        ::close(burstEnd_);
    burstEnd_ = -1;
}

bool FileServer::isListening() const
{
    return listener_ && listener_->isListening();
}

quint16 FileServer::port() const
{
    return isListening() ? listener_->serverPort() : requestedPort_;
}

int FileServer::busyCount() const
{
    int n = 0;
    for (Connection *c : slots_)
        n += c ? 1 : 0;
    return n;
}

void FileServer::setStatus(const QString &text)
{
    status_ = text;
    emit statusChanged(text);
}

int FileServer::FindFreeSocket()
{
    for (int i = 0; i < slots_.size(); ++i)
        if (!slots_[i])
            return i;
    if (slots_.size() < kMaxSlots) {
        slots_.append(nullptr);
        return int(slots_.size()) - 1;
    }
    return -1;
}

void FileServer::onConnectionRequest(qintptr descriptor)
{
    log(QString::number(descriptor) + QStringLiteral("连接请求"));

    const int sock = int(descriptor);
    sockaddr_storage peer{};
    socklen_t peerSize = sizeof peer;
    int slot = -1;
    if (::getpeername(sock, reinterpret_cast<sockaddr *>(&peer), &peerSize) == 0
        && allow_.allows(QHostAddress(reinterpret_cast<const sockaddr *>(&peer)))) {
        slot = FindFreeSocket();
        if (slot < 0) {
            // A client that has just gone may not have been noticed yet: its
            // close waits among the socket events of this turn.
            closeGoneConnections();
            slot = FindFreeSocket();
        }
    }
    if (slot < 0) {
        log(QStringLiteral("连接请求被拒绝"));
        ::close(sock);
        return;
    }

    // Non-blocking: the event loop must never wait on one client.
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
    // The marker after the last piece must not wait for a delayed acknowledgement.
    const int one = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    auto *c = new Connection;
    c->slot = slot;
    c->sock = sock;
    c->timer = new QTimer(this);
    c->timer->setSingleShot(true);
    slots_[slot] = c;

    watch(c, EPOLL_CTL_ADD);

    connect(c->timer, &QTimer::timeout, this, [this, c] { onTimer(c); });

    log(QString::number(slot) + QStringLiteral("接受请求"));
    c->idleSinceMs = c->lastFileMs = c->lastLookMs = nowMs();
    armTimer(c);
}

// What the sockets report: bytes or an end to read, room to write. Events are
// told apart by slot; a connection closed by an earlier event of the same
// batch has left its slot empty (no connection is accepted here).
// After a batch the sockets are waited on a while longer: a client asking
// for its next file is then served without a turn of the event loop, which
// costs a single connection a few per cent of its throughput. New
// connections, timers and calls from the window wait at most kEventBurstUs
// for it. The end of that time is a timer in the set, armed once for the
// whole burst: a wait with a time limit of its own arms and clears a system
// timer every time, which on a virtual machine costs a third to a half of
// what serving a small file does. The store folder is looked up once for all
// the requests of the burst.
void FileServer::onSocketEvents()
{
    itimerspec burst{};
    burst.it_value.tv_nsec = long(kEventBurstUs) * 1000;
    ::timerfd_settime(burstEnd_, 0, &burst, nullptr); // also clears an expiry not yet read
    epoll_event ready[kMaxSlots + 1];
    bool ended = false;
    int n = ::epoll_wait(events_, ready, kMaxSlots + 1, 0);
    while (n > 0) {
        for (int i = 0; i < n; ++i) {
            if (ready[i].data.u32 == kBurstEndTag) {
                quint64 expiries = 0;
                (void)!::read(burstEnd_, &expiries, sizeof expiries);
                ended = true;
                continue;
            }
            const int slot = int(ready[i].data.u32);
            Connection *c = slots_.value(slot);
            if (c && (ready[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
                onReadable(c);
            c = slots_.value(slot);
            if (c && (ready[i].events & EPOLLOUT) && c->watchingRoom)
                pump(c);
        }
        if (ended)
            break;
        n = ::epoll_wait(events_, ready, kMaxSlots + 1, -1);
    }
    if (!ended) {
        const itimerspec off{};
        ::timerfd_settime(burstEnd_, 0, &off, nullptr);
    }
    storeFolder_.release();
}

// Adds the connection's socket to the set or changes what it is watched for:
// always bytes to read, room to write only while a reply waits for it.
void FileServer::watch(Connection *c, int op)
{
    epoll_event ev{};
    ev.events = c->watchingRoom ? EPOLLIN | EPOLLOUT : EPOLLIN;
    ev.data.u32 = quint32(c->slot);
    ::epoll_ctl(events_, op, c->sock, &ev);
}

void FileServer::watchRoom(Connection *c, bool on)
{
    if (c->watchingRoom == on)
        return;
    c->watchingRoom = on;
    watch(c, EPOLL_CTL_MOD);
}

void FileServer::onReadable(Connection *c)
{
    char buffer[kMaxRequestBytes + 1];
    const ssize_t n = ::recv(c->sock, buffer, sizeof buffer, 0);
    if (n < 0) {
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
            return;
        // A reset is how a client going away looks; anything else is worth a line.
        if (error != ECONNRESET && c->replying)
            log(errLine(error, QString::fromLocal8Bit(std::strerror(error))));
        closeConnection(c, Close::GiveUp);
        return;
    }
    if (n == 0) {
        closeConnection(c, Close::ClientGone);
        return;
    }
    const bool newRequest = c->pending.isEmpty();
    c->pending.append(buffer, n);
    if (c->pending.size() > kMaxRequestBytes) {
        // No file name is this long: a peer that keeps sending is cut off
        // before it fills the memory.
        log(errLine(EMSGSIZE, QStringLiteral("请求过长，连接已关闭")));
        closeConnection(c, Close::GiveUp);
        return;
    }
    if (c->replying)
        return; // served when the reply in progress has ended
    if (RequestLooksComplete(c->pending)) {
        takeRequest(c);
        return;
    }
    // A request must be whole some time after its first byte, and one without
    // the ending counts as whole once its bytes stop coming.
    const qint64 now = nowMs();
    c->lastByteMs = now;
    if (newRequest)
        c->requestStartMs = now;
    armTimer(c);
}

// Arms the timer for the nearest limit the connection is under: while a
// reply is on its way (in progress, or in the socket and not yet all taken),
// the stall time, and the next look at what the client has taken; the time
// without a file, except while a file is on its way; with no reply in
// progress, the idle time (once the last reply is taken) or, with a request
// pending, its deadline and its quiet time. A timer already due sooner is
// left as it is.
void FileServer::armTimer(Connection *c)
{
    qint64 due = LLONG_MAX;
    if (c->replying || c->delivering)
        due = qMin(c->lastProgressMs + replyStallMs_, c->lastLookMs + lookInterval());
    if (!((c->replying || c->delivering) && c->fileReply))
        due = qMin(due, c->lastFileMs + noFileTimeoutMs_);
    if (!c->replying) {
        if (!c->pending.isEmpty())
            due = qMin(due, qMin(c->requestStartMs + requestDeadlineMs_, c->lastByteMs + requestQuietMs_));
        else if (!c->delivering)
            due = qMin(due, c->idleSinceMs + idleTimeoutMs_);
    }
    if (c->timerDueMs >= 0 && c->timerDueMs <= due)
        return;
    c->timerDueMs = due;
    c->timer->start(int(qBound(qint64(0), due - nowMs(), qint64(INT_MAX))));
}

// What the client has taken of a reply is looked at this often within the
// stall time, so a connection is given up between the stall time and a tenth
// more after the client last took a byte, never sooner.
int FileServer::lookInterval() const
{
    return qMax(1, replyStallMs_ / 10);
}

// What the client has taken (acknowledged) of the bytes handed to the socket:
// taking any is progress, and a reply all taken has ended for the client.
void FileServer::lookAtTaken(Connection *c, qint64 now)
{
    c->lastLookMs = now;
    const qint64 taken = c->handed - unsentBytes(c->sock);
    if (taken > c->taken) {
        c->taken = taken;
        c->lastProgressMs = now;
    }
    if (c->delivering && taken >= c->handed)
        replyTaken(c, now);
}

// The client has all of the reply: the connection is idle from now, and a
// file taken whole restarts the time without one.
void FileServer::replyTaken(Connection *c, qint64 now)
{
    c->delivering = false;
    c->idleSinceMs = now;
    if (c->fileReply)
        c->lastFileMs = now;
}

// A reply the client has taken nothing of for the stall time, a request still
// not whole at its deadline, a connection that has asked for nothing for the
// idle time, and one sent no file for the no-file time (unless one is on its
// way) are given up, each with its reason logged; a request without the
// ending is served once its bytes have stopped for the quiet time. Else the
// timer waits for the next limit.
void FileServer::onTimer(Connection *c)
{
    c->timerDueMs = -1;
    const qint64 now = nowMs();
    if (c->replying || c->delivering)
        lookAtTaken(c, now);
    const bool onItsWay = c->replying || c->delivering;
    QString why;
    if (onItsWay && now - c->lastProgressMs >= replyStallMs_)
        why = QStringLiteral("Socket%1, 回复%2秒没有进展，连接已关闭").arg(c->slot).arg(secondsText(replyStallMs_));
    else if (!c->replying && !c->pending.isEmpty() && now - c->requestStartMs >= requestDeadlineMs_)
        why = QStringLiteral("Socket%1, 请求%2秒内未完成，连接已关闭").arg(c->slot).arg(secondsText(requestDeadlineMs_));
    else if (!onItsWay && c->pending.isEmpty() && now - c->idleSinceMs >= idleTimeoutMs_)
        why = QStringLiteral("Socket%1, %2秒没有请求，连接已关闭").arg(c->slot).arg(secondsText(idleTimeoutMs_));
    else if (!(onItsWay && c->fileReply) && now - c->lastFileMs >= noFileTimeoutMs_)
        why = QStringLiteral("Socket%1, %2秒没有发送文件，连接已关闭").arg(c->slot).arg(secondsText(noFileTimeoutMs_));
    if (!why.isEmpty()) {
        log(errLine(ETIMEDOUT, why));
        closeConnection(c, Close::GiveUp);
        return;
    }
    if (!c->replying && !c->pending.isEmpty() && now - c->lastByteMs >= requestQuietMs_) {
        takeRequest(c);
        storeFolder_.release();
        return;
    }
    armTimer(c);
}

void FileServer::takeRequest(Connection *c)
{
    const QByteArray request = c->pending;
    c->pending.clear();
    serveRequest(c, request);
}

void FileServer::serveRequest(Connection *c, const QByteArray &request)
{
    const QString text = FromCodePage936(request);
    const QString shown = logSafe(ServerPathText(storeDir_, text));
    log(QStringLiteral("Socket") + QString::number(c->slot) + QStringLiteral(", 发送文件：") + shown);

    qint64 size = 0;
    int error = 0;
    const int fd = request.contains('\0') ? -1 : OpenStoreFile(storeDir_, text, &size, &error, &storeFolder_);
    if (fd < 0) {
        // A file that cannot be opened is logged with its error; nothing of it
        // went out, so the marker alone lets the client move on.
        log(error ? errLine(error, QString::fromLocal8Bit(std::strerror(error)))
                  : QStringLiteral("该文件不存在：") + shown);
        startReply(c, -1, 0, QString());
        return;
    }
    startReply(c, fd, size, QStringLiteral("发送完毕：") + shown);
}

// A reply of the file's pieces and the marker, or of the marker alone (no file).
void FileServer::startReply(Connection *c, int fd, qint64 size, const QString &doneLine)
{
    c->replying = true;
    c->delivering = false; // a new request: the client has taken the last reply
    c->fileReply = fd >= 0 && size > 0;
    c->fd = fd;
    c->remaining = size;
    c->offset = 0;
    c->pieceLeft = 0;
    c->useSendfile = sendfile_;
    c->markerHanded = false;
    c->doneLine = doneLine;
    c->block.clear();
    c->blockSent = 0;
    c->lastProgressMs = c->lastLookMs = nowMs();
    pump(c);
}

// Hands the socket up to kPiecesPerTurn pieces (and the marker) while it takes
// them, then lets the event loop run (other connections' events, this socket's
// next turn), so replies interleave at piece boundaries. A turn of the event
// loop per piece would cost more than the piece itself on a fast network.
// Pieces go from the file to the socket by sendfile where the file system
// allows it, so no piece is copied through this program at all; the pieces of
// a turn go in one call, since a call per piece ends each in a short segment
// of its own, about twice the segments the file needs.
void FileServer::pump(Connection *c)
{
    if (!c->replying) {
        watchRoom(c, false);
        return;
    }
    const int sock = c->sock;
    int handed = 0;
    bool moved = false;
    for (;;) {
        ssize_t n = 0;
        if (c->blockSent < c->block.size()) {
            // A block in memory: the marker, or a piece read where sendfile cannot be used.
            n = ::send(sock, c->block.constData() + c->blockSent, size_t(c->block.size() - c->blockSent),
                       MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                c->blockSent += n;
                c->handed += n;
                moved = true;
                continue;
            }
        } else if (c->pieceLeft > 0 && c->useSendfile) {
            off_t offset = c->offset;
            n = ::sendfile(sock, c->fd, &offset, size_t(c->pieceLeft));
            if (n > 0) {
                c->offset += n;
                c->pieceLeft -= n;
                c->handed += n;
                moved = true;
                continue;
            }
            if (n < 0 && (errno == EINVAL || errno == ENOSYS)) {
                c->useSendfile = false;
                continue;
            }
            if (n == 0) {
                failCutFile(c, 0);
                return;
            }
        } else if (c->pieceLeft > 0) {
            if (!readPiece(c))
                return;
            continue;
        } else if (c->fd >= 0 && c->remaining > 0) {
            if (handed >= kPiecesPerTurn)
                break;
            // The next pieces of the file: one where they are read, else as
            // many as the turn allows.
            int cut = 0;
            do {
                const qint64 piece = qMin(kPieceSize, c->remaining);
                c->pieceLeft += piece;
                c->remaining -= piece;
                handed += 1;
                cut += 1;
                if (writeObserver_)
                    writeObserver_(c->slot, piece);
            } while (c->useSendfile && handed < kPiecesPerTurn && c->remaining > 0);
            if (c->remaining == 0 && cut == 1) {
                // A last piece that would go out on its own leaves with the
                // marker, where they fit in one segment, so the client wakes
                // once for both; the bytes are the same. A small one is read
                // and goes out with the marker in one send; a larger one is
                // corked with it. At the end of a longer call the file ends
                // in a short segment anyway, and the marker follows it.
                if (c->pieceLeft <= kJoinedTail) {
                    if (!readPiece(c))
                        return;
                    ::close(c->fd);
                    c->fd = -1;
                    c->block += kEndMarker;
                    c->markerHanded = true;
                    handed += 1;
                    if (writeObserver_)
                        writeObserver_(c->slot, kEndMarker.size());
                } else {
                    int on = 1;
                    ::setsockopt(sock, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
                    c->corked = true;
                }
            }
            continue;
        } else if (!c->markerHanded) {
            if (handed >= kPiecesPerTurn)
                break;
            if (c->fd >= 0) {
                ::close(c->fd);
                c->fd = -1;
            }
            c->block = kEndMarker;
            c->blockSent = 0;
            c->markerHanded = true;
            handed += 1;
            if (writeObserver_)
                writeObserver_(c->slot, c->block.size());
            continue;
        } else {
            if (c->corked) {
                int off = 0;
                ::setsockopt(sock, IPPROTO_TCP, TCP_CORK, &off, sizeof off);
                c->corked = false;
            }
            finishReply(c);
            return;
        }

        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (moved)
                c->lastProgressMs = nowMs();
            waitForRoom(c); // the system's buffer is full
            return;
        }
        const int error = errno;
        log(errLine(error, QString::fromLocal8Bit(std::strerror(error))));
        closeConnection(c, Close::GiveUp);
        return;
    }
    if (moved)
        c->lastProgressMs = nowMs();
    waitForRoom(c); // more to send: continue on the next turn
}

// The reply goes on on a later turn of the event loop; from now on the stall
// time watches it.
void FileServer::waitForRoom(Connection *c)
{
    watchRoom(c, true);
    armTimer(c);
}

// Reads the next piece of what is left to hand into the block to be sent,
// where sendfile cannot hand it. False when the file was cut short (the
// connection is closed then).
bool FileServer::readPiece(Connection *c)
{
    const qint64 want = qMin(c->pieceLeft, kPieceSize);
    c->block.resize(want);
    const ssize_t got = ::pread(c->fd, c->block.data(), size_t(want), c->offset);
    if (got != want) {
        failCutFile(c, got < 0 ? errno : 0);
        return false;
    }
    c->offset += got;
    c->pieceLeft -= got;
    c->blockSent = 0;
    return true;
}

// The file ended before its length or could not be read. Part of it went out
// already: a marker now would pass a cut file as whole, so the connection is
// closed and the client discards what it has.
void FileServer::failCutFile(Connection *c, int error)
{
    log(errLine(error, error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("文件读取不完整")));
    closeConnection(c, Close::GiveUp);
}

void FileServer::finishReply(Connection *c)
{
    watchRoom(c, false);
    c->replying = false;
    c->block = QByteArray();
    if (!c->doneLine.isEmpty())
        log(c->doneLine);
    // The reply is on its way until the client has taken all of it.
    const qint64 now = nowMs();
    c->delivering = true;
    lookAtTaken(c, now);
    if (RequestLooksComplete(c->pending)) {
        takeRequest(c);
        return;
    }
    // Bytes that came during the reply count as a request begun now.
    c->requestStartMs = now;
    c->lastByteMs = now;
    armTimer(c);
}

// Closes the connection and frees its slot. A connection given up, or one
// whose client has not taken all that was sent, is reset (no lingering): what
// it could not send must not stay queued in the system for a client that
// does not read.
void FileServer::closeConnection(Connection *c, Close how)
{
    if (slots_.value(c->slot) != c)
        return; // already closed
    slots_[c->slot] = nullptr;
    if (c->fd >= 0)
        ::close(c->fd); // stops the reply at once
    c->fd = -1;
    c->replying = false;
    c->timer->stop();
    c->timer->disconnect(this);
    c->timer->deleteLater();
    if (events_ >= 0)
        ::epoll_ctl(events_, EPOLL_CTL_DEL, c->sock, nullptr);
    if (how == Close::GiveUp || unsentBytes(c->sock) > 0) {
        const linger reset{1, 0};
        ::setsockopt(c->sock, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    ::close(c->sock);
    if (how != Close::Quietly)
        log(QString::number(c->slot) + QStringLiteral("关闭连接"));
    delete c;
}

// Connections whose client has gone (its end closed or reset) are closed now,
// before their turn among the socket events.
void FileServer::closeGoneConnections()
{
    for (int i = 0; i < slots_.size(); ++i) {
        Connection *c = slots_[i];
        if (!c)
            continue;
        char byte;
        const ssize_t n = ::recv(c->sock, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            onReadable(c); // reads the end as its event would
    }
}
