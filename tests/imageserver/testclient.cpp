/*
 * Gives tests a plain blocking TCP client for a server on the loopback address, and the means to
 * run that server's Qt event loop in the same process. Because the client's calls block, they can
 * be passed to RunWhileServing, which runs them on a second thread while the calling thread keeps
 * handling events. WaitServerHasRead finds both ends of a connection in the kernel's socket tables
 * by their ports, so client and server must be on the same machine.
 */
#include "testclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

TestClient::TestClient(quint16 port, int receiveBuffer)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0)
        return;
    // Set before connect, because the window scaling offered in the handshake depends on the
    // buffer size.
    if (receiveBuffer > 0)
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // After 20 seconds without data recv fails with EAGAIN, so the reading methods below end
    // instead of hanging.
    timeval tv{20, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        close();
}

TestClient::~TestClient()
{
    close();
}

void TestClient::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Marks the socket as gone, so a second close, or the destructor, cannot close a descriptor
    // number that has since been reused.
    fd_ = -1;
}

bool TestClient::send(const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        // May take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection closed
        // by the peer into an error return instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(fd_, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool TestClient::readReply(QByteArray *reply)
{
    reply->clear();
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer.data(), size_t(buffer.size()), 0);
        if (n <= 0)
            return false;
        reply->append(buffer.constData(), n);
        // Tested on everything gathered so far, so a marker split between two receives is still
        // found. It stays in the reply; on failure the reply holds what had arrived.
        if (reply->endsWith("ENDTRANS"))
            return true;
    }
}

QByteArray TestClient::readSome(int max)
{
    QByteArray buffer(max, Qt::Uninitialized);
    const ssize_t n = ::recv(fd_, buffer.data(), size_t(max), 0);
    // Closing, an error and a timeout all give an empty array.
    buffer.resize(n > 0 ? int(n) : 0);
    return buffer;
}

bool TestClient::waitClosedByServer()
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // Data still on its way is thrown away first; an orderly end and a reset both count as
        // closed.
        if (n == 0 || (n < 0 && errno == ECONNRESET))
            return true;
        if (n < 0)
            return false; // timed out
    }
}

int TestClient::readToEnd()
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n == 0)
            return 0;
        // Unlike waitClosedByServer this keeps the endings apart: 0 for an orderly end, -1 for a
        // timeout, otherwise the error number, such as ECONNRESET.
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : errno;
    }
}

quint16 TestClient::localPort() const
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return 0;
    return ntohs(addr.sin_port);
}

QList<TcpSocketRow> TcpSockets()
{
    QList<TcpSocketRow> rows;
    // An IPv4 connection accepted by a socket listening on IPv6 as well is listed in tcp6, so both
    // tables are needed.
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        f.readLine(); // the heading
        for (;;) {
            const QByteArray line = f.readLine();
            if (line.isEmpty())
                break;
            // sl local_address rem_address st tx_queue:rx_queue ...
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 5)
                continue;
            const auto port = [](const QByteArray &address) {
                // Ports are hexadecimal after the last colon: "0100007F:1F90" gives 8080.
                return quint16(address.mid(address.lastIndexOf(':') + 1).toUInt(nullptr, 16));
            };
            const QList<QByteArray> queues = fields[4].split(':');
            TcpSocketRow row;
            row.localPort = port(fields[1]);
            row.remotePort = port(fields[2]);
            row.state = fields[3].toInt(nullptr, 16);
            row.sendQueue = queues.value(0).toLongLong(nullptr, 16);
            row.receiveQueue = queues.value(1).toLongLong(nullptr, 16);
            rows.append(row);
        }
    }
    return rows;
}

bool WaitServerHasRead(const TestClient &client, quint16 serverPort)
{
    const quint16 clientPort = client.localPort();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        // Arrived (acknowledged to the client) and read by the server.
        bool arrived = false, read = false;
        for (const TcpSocketRow &row : TcpSockets()) {
            if (row.localPort == clientPort && row.remotePort == serverPort)
                arrived = row.sendQueue == 0;
            else if (row.localPort == serverPort && row.remotePort == clientPort)
                read = row.receiveQueue == 0;
        }
        if (arrived && read)
            return true;
        // Only sleeps and handles no Qt events, so a server living on the calling thread would
        // make no progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void RunWhileServing(const std::function<void()> &work)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        // Set last, after which the waiting loop may end. An exception leaving work() would
        // terminate the program.
        done = true;
    });
    QTimer tick; // wakes the wait below to look at `done`
    tick.start(2);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
    QCoreApplication::processEvents();
}

bool ServeUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.start(2);
    // Asked before the time limit, so a condition that already holds succeeds without handling any
    // event.
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

quint16 FreePort()
{
    QTcpServer probe;
    // The probe stops listening on return, which frees the port for the caller; 0 means none was
    // found.
    return probe.listen(QHostAddress::Any, 0) ? probe.serverPort() : 0;
}

QByteArray TestBytes(qint64 size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The same seed gives the same bytes, and a shorter size gives the beginning of a longer one.
    QRandomGenerator gen(seed);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(gen.generate() & 0xff);
    return bytes;
}
