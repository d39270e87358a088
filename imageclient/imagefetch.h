#pragma once
// The client side of the image file exchange: one connection, one request at
// a time, each reply's bytes written as they arrive to the local file's name
// plus ".part" and renamed at the reply's end marker, so that no file that
// looks whole is ever incomplete. No widgets.
#include <QAbstractSocket>
#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpSocket;
class QTimer;

class ImageFetcher : public QObject {
    Q_OBJECT
public:
    static const QByteArray kEndMarker;   // "ENDTRANS"
    // A connection not made in this time, or a reply that moves fewer than
    // kStallBytes in any such span from its request on, ends the download as
    // a time-out: a server dripping bytes cannot hold the window.
    static constexpr int kStallTimeoutMs = 30000;
    static constexpr qint64 kStallBytes = 64 * 1024;

    enum class Outcome {
        Done,            // every reply ended at its marker
        ClosedByServer,  // the server closed the connection first
        SocketError,     // a socket error or the time-out
        WriteFailed,     // a local file could not be written
    };

    explicit ImageFetcher(QObject *parent = nullptr);
    ~ImageFetcher() override;

    void setStallTimeout(int ms) { stallMs_ = ms; }

    // Connects and fetches requests[i] (backslash-separated relative path, sent
    // in code page 936) into localPaths[i], in order, on one connection.
    void start(const QString &host, quint16 port, const QStringList &requests, const QStringList &localPaths);
    // Stops at once: closes the connection and deletes the current ".part";
    // finished emits nothing more.
    void abort();

    bool isConnected() const;
    bool isRunning() const { return running_; }
    // 0-based index of the file being fetched.
    int currentIndex() const { return index_; }
    // The local path of the file whose reply was cut, when the download ended
    // in the middle of one (its ".part" was deleted); else empty.
    QString cutFile() const { return cutFile_; }

    // A socket error in the words shown to users.
    static QString DescribeSocketError(QAbstractSocket::SocketError error, const QString &systemText);

signals:
    void statusChanged(const QString &text);
    // An arrival that carried file bytes, with its whole size.
    void arrival(qint64 bytes);
    // Once per start, unless aborted. `text`: the socket error's description
    // (SocketError) or the local path (WriteFailed).
    void finished(ImageFetcher::Outcome outcome, const QString &text);

private:
    void onConnected();
    void onReadyRead();
    void onError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void onStallTime();
    // Consumes one arrival; false when the download has ended meanwhile.
    bool takeArrival(const QByteArray &data);
    bool writeFileBytes(const char *data, qint64 size);
    bool endReply();
    void sendRequest();
    void finish(Outcome outcome, const QString &text);
    void dropSocket();
    void dropPart();

    QTcpSocket *socket_ = nullptr;
    QTimer *stall_ = nullptr;
    int stallMs_ = kStallTimeoutMs;
    qint64 moved_ = 0;  // bytes received in the current span of the stall time
    QStringList requests_, localPaths_;
    int index_ = 0;
    QByteArray held_;   // the last bytes of a reply, held back until more come: they may begin the marker
    QFile part_;
    QString cutFile_;
    bool running_ = false;
};
