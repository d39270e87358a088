#pragma once
#include "pathrules.h"
#include "serversettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class QSocketNotifier;
class QTimer;
class ListenSocket;

// The server side of the image file exchange: a listener, up to 16 connections
// in a slot table, one request and reply at a time per connection. Replies go
// out piece by piece as each socket drains, so connections interleave and a
// slow or silent client holds up nobody; a reply holds one piece in memory.
// Everything runs on the thread that owns the object; no widgets.
class FileServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxSlots = 16;
    static constexpr qint64 kPieceSize = 65535;
    // A connection that asks for nothing this long (no request begun, no
    // reply in progress or still being taken by the client) is closed. Our
    // workstations ask at once on connecting and close after their last file.
    static constexpr int kIdleTimeoutMs = 30 * 1000;
    // A connection sent no file this long (only markers alone, for names that
    // are no file) is closed, so requests for missing files keep no slot.
    static constexpr int kNoFileTimeoutMs = 30 * 1000;
    static constexpr int kRequestQuietMs = 200;
    // A reply the client takes nothing of for this long is given up and its
    // connection reset, so readers that stop reading cannot hold the slots.
    // What the client has taken is what it has acknowledged, not what was
    // handed to the socket: the socket's buffers may hold megabytes.
    static constexpr int kReplyStallMs = 60 * 1000;
    // A request must be whole this long after its first byte, so a client
    // dripping bytes cannot hold a slot either.
    static constexpr int kRequestDeadlineMs = 30 * 1000;
    // Longest request kept; a peer sending more without pause is cut off.
    static constexpr int kMaxRequestBytes = 8192;
    // Most pieces handed to one socket in one turn, as long as it takes them
    // without waiting; then the other connections get their turn.
    static constexpr int kPiecesPerTurn = 16;
    // A last piece up to this size that would go out on its own goes with
    // the marker in one send.
    static constexpr qint64 kJoinedTail = 4096;
    static const QByteArray kEndMarker; // "ENDTRANS"

    explicit FileServer(QObject *parent = nullptr);
    ~FileServer() override;

    void setStoreDir(const QString &dir) { storeDir_ = dir; }
    QString storeDir() const { return storeDir_; }
    void setAllowList(const AllowList &allow) { allow_ = allow; }
    void setIdleTimeout(int ms) { idleTimeoutMs_ = ms; }
    void setNoFileTimeout(int ms) { noFileTimeoutMs_ = ms; }
    // Bytes that do not end in ".dcm" count as a whole request after this quiet time.
    void setRequestQuietTime(int ms) { requestQuietMs_ = ms; }
    void setReplyStallTime(int ms) { replyStallMs_ = ms; }
    void setRequestDeadline(int ms) { requestDeadlineMs_ = ms; }
    // Off, files are read piece by piece as where the file system cannot do
    // sendfile (tests take that path this way).
    void setSendfile(bool on) { sendfile_ = on; }

    // Starts listening on every address; port 0 lets the system choose. A
    // failure is logged and shown in the status line. Returns true when listening.
    bool start(quint16 port);
    // Closes every connection (stopping their replies) and the listener.
    void stop();

    bool isListening() const;
    quint16 port() const;           // the port listened on (or asked for, after a failure)
    QString statusText() const { return status_; }

    // The slot table: its size only grows (up to 16); busy slots hold a connection.
    int slotCount() const { return int(slots_.size()); }
    int busyCount() const;

    // Called with every piece cut for a socket and with the end marker, as
    // each is handed on. A piece the system takes only in part is still one
    // piece; the pieces of one turn may go to the system in one call.
    using WriteObserver = std::function<void(int slot, qint64 bytes)>;
    void setWriteObserver(WriteObserver observer) { writeObserver_ = std::move(observer); }

signals:
    void logLine(const QString &line);
    void statusChanged(const QString &text);

private:
    struct Connection;
    enum class Close {
        ClientGone, // logged
        GiveUp,     // a limit or an error: logged, and reset
        Quietly,    // Seridan stops
    };

    void onConnectionRequest(qintptr descriptor);
    int FindFreeSocket();
    void onSocketEvents();
    void onReadable(Connection *c);
    void watch(Connection *c, int op);
    void watchRoom(Connection *c, bool on);
    void armTimer(Connection *c);
    int lookInterval() const;
    void lookAtTaken(Connection *c, qint64 now);
    void replyTaken(Connection *c, qint64 now);
    void onTimer(Connection *c);
    void takeRequest(Connection *c);
    void serveRequest(Connection *c, const QByteArray &request);
    void startReply(Connection *c, int fd, qint64 size, const QString &doneLine);
    void pump(Connection *c);
    void waitForRoom(Connection *c);
    bool readPiece(Connection *c);
    void failCutFile(Connection *c, int error);
    void finishReply(Connection *c);
    void closeConnection(Connection *c, Close how);
    void closeGoneConnections();
    void log(const QString &line) { emit logLine(line); }
    void setStatus(const QString &text);

    QString storeDir_;
    // The store folder, held through one batch of socket events (or one timer's
    // request) and released after it.
    HeldFolder storeFolder_;
    AllowList allow_;
    int idleTimeoutMs_ = kIdleTimeoutMs;
    int noFileTimeoutMs_ = kNoFileTimeoutMs;
    int requestQuietMs_ = kRequestQuietMs;
    int replyStallMs_ = kReplyStallMs;
    int requestDeadlineMs_ = kRequestDeadlineMs;
    bool sendfile_ = true;
    quint16 requestedPort_ = 0;
    ListenSocket *listener_ = nullptr;
    // The connections' sockets, watched as one set: one descriptor for the
    // event loop however many connections there are.
    int events_ = -1;
    int burstEnd_ = -1; // a timer in the set: the end of a burst of socket events
    QSocketNotifier *eventsReady_ = nullptr;
    QVector<Connection *> slots_; // null = free
    QString status_;
    WriteObserver writeObserver_;
};
