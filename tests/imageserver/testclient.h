#pragma once
#include <QByteArray>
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

// Deterministic file contents of the given size.
QByteArray TestBytes(qint64 size, quint32 seed);
