#pragma once
#include <QByteArray>
#include <QList>
#include <functional>

// A plain blocking client of the image file exchange, used from a worker
// thread while the test's main thread runs the server's event loop.
class TestClient {
public:
    // Connects to 127.0.0.1:port. A receive buffer size other than 0 is set
    // before connecting (a small one keeps the server's reply from fitting in).
    explicit TestClient(quint16 port, int receiveBuffer = 0);
    ~TestClient();
    TestClient(const TestClient &) = delete;
    TestClient &operator=(const TestClient &) = delete;

    bool isConnected() const { return fd_ >= 0; }
    bool send(const QByteArray &bytes);
    // Reads until the bytes received end in "ENDTRANS" (kept in `reply`).
    // False when the connection ends first or nothing comes for a long time.
    bool readReply(QByteArray *reply);
    // Reads at most `max` bytes of whatever comes (blocking for the first).
    QByteArray readSome(int max);
    // True when the server closes the connection (bytes still arriving are dropped).
    bool waitClosedByServer();
    // Reads and drops bytes until the connection ends: 0 when it ends in
    // order, else the error it ends with (ECONNRESET for a reset), or -1 when
    // nothing comes for a long time.
    int readToEnd();
    // The port of this end of the connection.
    quint16 localPort() const;
    void close();

private:
    int fd_ = -1;
};

// Runs `work` on a worker thread while the calling thread runs events, until
// the work is done.
void RunWhileServing(const std::function<void()> &work);

// Runs events until `done` holds or `limitMs` have passed. The limit only
// bounds a failing wait, so it is generous against a loaded machine.
bool ServeUntil(const std::function<bool()> &done, int limitMs = 60000);

// A TCP socket of this machine as /proc/net/tcp and tcp6 list it.
struct TcpSocketRow {
    quint16 localPort = 0;
    quint16 remotePort = 0;
    int state = 0;        // 1 established, 4 FIN-WAIT-1, 10 listening, ...
    qint64 sendQueue = 0; // bytes sent and not acknowledged (or not sent)
    qint64 receiveQueue = 0; // bytes received and not read by the program
};
QList<TcpSocketRow> TcpSockets();

// Waits until the server's end of the client's connection holds no unread
// bytes: the server has read what the client sent so far. False after a long time.
bool WaitServerHasRead(const TestClient &client, quint16 serverPort);

// A TCP port no program listens on at the moment.
quint16 FreePort();

// Deterministic file contents of the given size.
QByteArray TestBytes(qint64 size, quint32 seed);
