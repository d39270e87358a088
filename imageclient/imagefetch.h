#pragma once
// The client side of the image file exchange: one connection, one request at
// a time, on a thread of its own with blocking reads, so that the window's
// thread only shows the progress and the outcome. Each reply is written as it
// comes into a file without a name in the patient folder, which gets its name
// at the reply's end marker (or, where the file system cannot make nameless
// files, into the name plus ".part", renamed at the marker): no file that
// looks whole is ever incomplete. No widgets.
#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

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
    // A marker after bytes that are no whole DICOM file is file data, and the
    // reply goes on; when nothing follows it this long, it was the end after
    // all (a stored file cut short is fetched as it is).
    static constexpr int kQuietTimeMs = 5000;
    // The progress bar's range: it fills with the bytes of each arrival and
    // starts again from 0 on the arrival after it is full.
    static constexpr int kProgressMax = 300000;

    enum class Outcome {
        Done,            // every reply ended at its marker
        ClosedByServer,  // the server closed the connection first
        SocketError,     // a socket error or the time-out
        WriteFailed,     // a local file could not be written
        Cancelled,       // given up by cancel()
    };

    struct Job {
        QString host;
        quint16 port = 0;
        QString folder;          // the patient folder, canonical (the files' home)
        QStringList requests;    // backslash-separated relative paths, sent in code page 936
        QStringList names;       // the local file names in `folder`, in the same order
        QString shownFolder;     // `folder` as messages name it
    };

    explicit ImageFetcher(QObject *parent = nullptr);
    ~ImageFetcher() override;

    void setStallTimeout(int ms) { stallMs_ = ms; }
    void setQuietTime(int ms) { quietMs_ = ms; }
    // Tests take the ways of systems that cannot link a nameless file by its
    // descriptor (through /proc then), or that have no nameless files at all
    // (name plus ".part").
    static void SetFileWays(bool nameless, bool linkByDescriptor);

    // Looks the host up, connects and fetches the job's files in order on
    // one connection; finished follows once.
    void start(const Job &job);
    // Gives the download up: the connection closes, the file on its way is
    // removed, the files already fetched stay; finished(Cancelled) follows.
    void cancel();
    // The same without finished.
    void abort();

    bool isConnected() const { return connected_.load(); }
    bool isRunning() const { return running_; }
    // 0-based index of the file being fetched.
    int currentIndex() const { return index_.load(); }
    // The local path of the file whose reply was cut, when the download ended
    // in the middle of one (what had come was removed); else empty.
    QString cutFile() const;
    // The files left alone because something other than a file took their
    // name while they came (shown paths).
    QStringList skipped() const;
    // The progress bar's value now.
    int progress() const { return progress_.load(std::memory_order_relaxed); }

    // A socket error in the words shown to users.
    static QString DescribeSocketError(QAbstractSocket::SocketError error, const QString &systemText);

signals:
    void statusChanged(const QString &text);
    // Once per start, unless aborted. `text`: the socket error's description
    // (SocketError) or the local path (WriteFailed).
    void finished(ImageFetcher::Outcome outcome, const QString &text);

private:
    struct Run;
    class LocalFile;
    void onLookedUp(int generation, const QList<QHostAddress> &addresses);
    void launch(const QList<QHostAddress> &addresses);
    void onWorkerDone(int generation, Outcome outcome, const QString &text);
    void stop();
    // The worker's part.
    void work(const Run &run, int generation);
    Outcome fetch(const Run &run, int generation, QString *text);
    void postStatus(int generation, const QString &status);

    std::thread worker_;
    Job job_;
    qint64 startedMs_ = 0;
    QTimer *lookupStall_ = nullptr;
    int lookupId_ = -1;
    int generation_ = 0;
    int stallMs_ = kStallTimeoutMs;
    int quietMs_ = kQuietTimeMs;
    bool running_ = false;

    // Shared with the worker.
    std::atomic<bool> cancel_{false};
    std::atomic<bool> connected_{false};
    std::atomic<int> index_{0};
    std::atomic<int> progress_{0};
    mutable std::mutex mutex_;   // guards what follows
    int socket_ = -1;            // for a cancel to wake a blocked read
    QString cutFile_;
    QStringList skipped_;
};
