/*
 * Drives the image download window from the call that opens it to the window that follows, and
 * checks the files on disk, the message boxes, the requests the server saw and the next window
 * opened. The fixture supplies a database, an ini file naming the receiving folder and port, and a
 * separate store folder for the server. Replies come either from a scripted server, which controls
 * how the bytes are cut up and timed, or from the real file server core. Client and server share
 * one thread, so the servers answer only while the download runs its event loop.
 */
#include "db.h"
#include "demofixture.h"
#include "dicomfiles.h"
#include "fileserver.h"
#include "frmdcmdownload.h"
#include "imagefetch.h"
#include "ini.h"
#include "maincommands.h"
#include "makedir.h"
#include "msgbox.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dctag.h>

#include <sys/resource.h>
#include <csignal>

#include <algorithm>
#include <functional>
#include <ostream>
#include <memory>

// Stays outside the unnamed namespace below: googletest finds PrintTo through the namespace of its
// argument's type, and QString is global. The quotes make empty or blank strings visible in a
// failure.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

const QString kStudy = QStringLiteral("1.2.826.0.1.3680043.9.7001.1001");
const QByteArray kMarker("ENDTRANS");

// Deterministic filler: the same size and seed give the same bytes, so a test can call it again
// for the expected content instead of keeping a copy. Different seeds give different sequences,
// which exposes files that were swapped or shifted. A size of 0 gives an empty array.
QByteArray Bytes(int size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of a generator that wraps at 32 bits repeat
        // after very short periods.
        out[i] = char(x >> 24);
    }
    return out;
}

// Relative names of study 1001's six images in fetch order.
QString ImageName(int i)
{
    // The index must be 0 to 5, as nothing checks it. ImageName(3), for example, takes ".2.1", the
    // first image of the second series, and gives "MR." + kStudy + ".2.1.dcm".
    static const char *suffix[] = {".1.1", ".1.2", ".1.3", ".2.1", ".2.2", ".2.3"};
    return QStringLiteral("MR.") + kStudy + QString::fromLatin1(suffix[i]) + QStringLiteral(".dcm");
}

// Every file and folder below `root` (links not followed), for "nothing made".
QStringList Listing(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    // Only the root itself is stripped, so each name keeps its leading slash, as in "/MR1001". The
    // sort further down is needed because the iterator promises no order, and callers compare
    // whole lists.
    while (it.hasNext())
        out << it.next().mid(root.size());
    out.sort();
    return out;
}

// A server that answers each request with a scripted list of sends, pauses
// and a close.
class ScriptedServer : public QObject {
public:
    // The fields take effect in the order they are declared: wait, send, check, close. A closing
    // step ends the script, so steps listed after it do not run.
    struct Step {
        int pauseMs = 0;      // before this step
        QByteArray bytes;     // sent as one write
        bool close = false;   // then the connection is closed
        std::function<void()> check = {};   // run after the send
    };
    using Script = std::function<QList<Step>(int request)>;

    // The script is called once per request with a zero-based number that counts over all
    // connections of this server, not per connection. It returns the whole reply as a list of
    // steps.
    explicit ScriptedServer(Script script) : script_(std::move(script))
    {
        // Port 0 lets the system pick a free port, which port() then reports, so tests do not
        // collide on a fixed number.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                ++connections;
                // Without this option the system may hold back small writes and join them, and a
                // step meant to arrive by itself, such as the 5-byte one, could reach the client
                // merged with its neighbour.
                s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    buffer_ += s->readAll();
                    // A request carries no length or terminator here; it counts as complete once
                    // the bytes gathered end in ".dcm". A request that arrives in two reads
                    // therefore stays in the buffer until its tail is there.
                    if (!buffer_.endsWith(".dcm"))
                        return;
                    requests << QString::fromLatin1(buffer_);
                    buffer_.clear();
                    // The name is appended to the list first, so size minus 1 is this request's
                    // own number: 0 for the first.
                    run(s, script_(int(requests.size()) - 1), 0);
                });
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }

    QStringList requests;
    int connections = 0;

private:
    // Plays step i and then calls itself for i + 1. The steps are copied into each timer's lambda,
    // so they outlive the script call that made them. Running past the last step leaves the
    // connection open, which is how a script plays silence or waits for the next request.
    void run(QPointer<QTcpSocket> s, QList<Step> steps, int i)
    {
        if (!s || i >= steps.size())
            return;
        // Even a pause of 0 goes through the event loop, so the client can run between two steps.
        // With this object as context, steps still pending are dropped when the server is
        // destroyed at the end of a row.
        QTimer::singleShot(steps[i].pauseMs, this, [this, s, steps, i] {
            // The socket can go away during the pause, for instance when the user cancels, so the
            // guarded pointer is tested again after the wait.
            if (!s)
                return;
            if (!steps[i].bytes.isEmpty()) {
                s->write(steps[i].bytes);
                s->flush();
            }
            if (steps[i].check)
                steps[i].check();
            if (steps[i].close) {
                // Qt closes only after the pending bytes are written, so data sent by this same
                // step still goes out before the close.
                s->disconnectFromHost();
                return;
            }
            run(s, steps, i + 1);
        });
    }

    QTcpServer server_;
    Script script_;
    // Holds the part of a request received so far. It is shared by all connections, which suits
    // tests where one client talks at a time.
    QByteArray buffer_;
};

// Common ground for the download tests. Window openers, command handlers, timeouts and file ways
// are process-wide settings that outlive a test, so SetUp puts them into a known state and
// TearDown undoes them.
class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ImageFetcher::SetFileWays(true, true);
        ASSERT_TRUE(db.connected());
        options = db.file(QStringLiteral("options.ini"));
        dcm = ReadIniString(QStringLiteral("input"), QStringLiteral("dir"), QString(), options);
        ASSERT_FALSE(dcm.isEmpty());
        ASSERT_TRUE(store.isValid());
        // putServer writes straight into this folder and does not create it, so it has to exist
        // before a test stores its first image.
        ASSERT_TRUE(QDir().mkpath(store.filePath(QStringLiteral("MR1001"))));
        InstallImageDownloadCommands();
        for (const char *name : {"DataRecord", "FrmDcmview"}) {
            const QString n = QString::fromLatin1(name);
            // Stands in for the real next window and records its name. If a download window still
            // exists at that moment, a remark is added to the name, so the plain comparison of
            // `opened` also checks that the window was gone before the next one opened.
            SetWindowOpener(n, [this, n](QWidget *, const WindowArgs &) {
                bool windowLeft = false;
                for (QWidget *w : QApplication::topLevelWidgets())
                    windowLeft = windowLeft || w->objectName() == QLatin1String("FrmDcmdownload");
                opened << n + (windowLeft ? QStringLiteral(" (download window still there)") : QString());
            });
        }
        SetDownloadStallTimeout(0);
    }
    void TearDown() override
    {
        // The recorders capture this fixture, so leaving them installed would let a later test
        // call into a destroyed object. FrmDcmdownload and the settings command are removed as
        // well, since InstallImageDownloadCommands put them in.
        for (const char *name : {"DataRecord", "FrmDcmview", "FrmDcmdownload"})
            SetWindowOpener(QString::fromLatin1(name), {});
        SetMainCommandHandler(MainCommand::ImageServerSettings, {});
        SetDownloadStallTimeout(0);
        SetDownloadQuietTime(0);
        ImageFetcher::SetFileWays(true, true);
    }

    // A failed ASSERT in a helper returns from the helper only. The test is marked failed but goes
    // on with its next line; this holds for putLocal, setPortText and download too.
    void exec(const QString &sql, const DbParams &params = {})
    {
        ASSERT_EQ(ExecuteSql(sql, params).errorNumber, 0) << qPrintable(sql);
    }
    void setPort(quint16 port) { setPortText(QString::number(port)); }
    // Takes text rather than a number so that a test can store ports that are malformed, out of
    // range or empty.
    void setPortText(const QString &text)
    {
        ASSERT_TRUE(WriteIniString(QStringLiteral("input"), QStringLiteral("sevrport"), text, options));
    }
    QString local(int i) const { return dcm + QStringLiteral("/MR1001/") + ImageName(i); }
    // The seven bytes "present" differ from what the servers send, so an image that is fetched
    // although it was already there shows up as changed content.
    void putLocal(int i)
    {
        ASSERT_TRUE(QDir().mkpath(dcm + QStringLiteral("/MR1001")));
        QFile f(local(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("present");
    }
    // Stores an image on the server side only and returns its bytes for the later comparison. The
    // seed is i + 1, so each image has its own content. It uses EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    QByteArray putServer(int i, int size)
    {
        const QByteArray bytes = Bytes(size, quint32(i + 1));
        QFile f(store.filePath(QStringLiteral("MR1001/") + ImageName(i)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return bytes;
    }
    // The caller's show through the window hand-off; returns when the next
    // window (a recorder) has "closed".
    void download(const QString &nextForm = QStringLiteral("DataRecord"), const QString &study = QStringLiteral("1001"))
    {
        ASSERT_TRUE(OpenWindowByName(QStringLiteral("FrmDcmdownload"), nullptr,
                                     {{QStringLiteral("studyID"), study}, {QStringLiteral("nextForm"), nextForm}}));
    }
    // The same show called directly; returns the members it hands back.
    FrmDcmdownloadState downloadDirect(const QString &nextForm, const QString &study)
    {
        return ShowFrmDcmdownload(nullptr, DownloadStateOfArgs({{QStringLiteral("studyID"), study},
                                                                {QStringLiteral("nextForm"), nextForm}}));
    }
    // Joins text and title as "text|title", so one expected string checks both, and the list as a
    // whole checks how many boxes appeared and in which order.
    QStringList messages() const
    {
        QStringList out;
        for (const MsgBoxRequest &r : answers.requests())
            out << r.text + QLatin1Char('|') + r.title;
        return out;
    }
    // Seridan's file server core over the store, on 127.0.0.1; its log lines
    // in `serverLog`.
    std::unique_ptr<FileServer> startServer()
    {
        // The caller must keep the returned pointer alive through the download, because destroying
        // it ends the server. The log lines go to the fixture's list and stay readable afterwards.
        auto server = std::make_unique<FileServer>();
        server->setStoreDir(store.path());
        QObject::connect(server.get(), &FileServer::logLine, server.get(), [this](const QString &l) { serverLog << l; });
        EXPECT_TRUE(server->start(0));
        // The system chose the port, so it has to reach the ini file before the download window is
        // opened.
        setPort(server->port());
        return server;
    }
    // The file names the server was asked for, in order.
    QStringList served() const
    {
        // Takes what follows the last backslash of each "发送文件：" line. Such a line appears for each
        // name asked for, even one the store lacks, so this shows requests rather than successful
        // transfers.
        QStringList asked;
        for (const QString &l : serverLog)
            if (l.contains(QStringLiteral("发送文件：")))
                asked << l.section(QLatin1Char('\\'), -1);
        return asked;
    }
    // Presses a key in the download window, or closes it.
    static void InDownloadWindow(const std::function<void(QWidget *)> &act)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FrmDcmdownload") && w->isVisible())
                act(w);
    }
    static void PressEscape()
    {
        InDownloadWindow([](QWidget *w) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent delivers the key directly and at once, so the result does not depend on
            // which window has the keyboard focus.
            QApplication::sendEvent(w, &press);
        });
    }
    // Looks through the whole receiving folder, not just the patient's. The tests expect an empty
    // list after success and failure alike, whichever way files are written.
    QStringList partFiles() const
    {
        QStringList out;
        for (const QString &f : Listing(dcm))
            if (f.endsWith(QLatin1String(".part")))
                out << f;
        return out;
    }

    DemoDatabase db;
    // The path of the ini file that the window reads its settings from, and the receiving folder
    // that SetUp read out of it.
    QString options, dcm;
    // The server's folder, kept apart from the receiving folder, so a file found locally must have
    // come through the connection or been put there by the test.
    QTemporaryDir store;
    ScopedMsgBoxAnswers answers;
    QStringList opened;
    QStringList serverLog;
};

// The tests that write files, in each way: nameless files linked by their
// descriptor at the end, or through /proc (older kernels), and the ".part"
// files of file systems without nameless files.
enum class FileWay { ByDescriptor, ThroughProc, PartFile };

// These names become part of the test names, so they must be distinct and hold only letters,
// digits or underscores, as googletest demands.
std::string WayName(FileWay way)
{
    switch (way) {
    case FileWay::ByDescriptor: return "NamelessLinkedByDescriptor";
    case FileWay::ThroughProc: return "NamelessLinkedThroughProc";
    case FileWay::PartFile: return "PartFiles";
    }
    return {};
}

// Lives in the unnamed namespace beside FileWay, where googletest's lookup by argument type finds
// it.
void PrintTo(FileWay way, std::ostream *os) { *os << WayName(way); }

class DownloadWriteTest : public DownloadTest, public ::testing::WithParamInterface<FileWay> {
protected:
    void SetUp() override
    {
        // The base must run first because it sets both file ways to true, which would overwrite
        // the choice made on the next line.
        DownloadTest::SetUp();
        // ByDescriptor gives (true, true), ThroughProc gives (true, false) and PartFile gives
        // (false, false). The second flag chooses between the two ways of linking a nameless file.
        ImageFetcher::SetFileWays(GetParam() != FileWay::PartFile, GetParam() == FileWay::ByDescriptor);
    }
};

INSTANTIATE_TEST_SUITE_P(, DownloadWriteTest,
                         ::testing::Values(FileWay::ByDescriptor, FileWay::ThroughProc, FileWay::PartFile),
                         [](const ::testing::TestParamInfo<FileWay> &info) { return WayName(info.param); });

TEST_P(DownloadWriteTest, ThreeMissingFilesTheSecondMissingOnTheServer)
{
    // Local: images 0, 2, 4; missing: 1, 3, 5, of which the server lacks 3.
    for (int i : {0, 2, 4})
        putLocal(i);
    // 65535 * 2 + 17 is 131087 bytes, far more than one small read, while image 5 below is a
    // single byte. Between them they cover a reply in many pieces and one barely longer than its
    // marker.
    const QByteArray one = putServer(1, 65535 * 2 + 17);
    const QByteArray five = putServer(5, 1);
    FileServer server;
    server.setStoreDir(store.path());
    QStringList log;
    QObject::connect(&server, &FileServer::logLine, &server, [&log](const QString &l) { log << l; });
    ASSERT_TRUE(server.start(0));
    setPort(server.port());

    download();

    EXPECT_EQ(ReadFileBytes(local(1)), one);
    // An image the server lacks leaves no file and raises no message, and image 5 after it still
    // arrives.
    EXPECT_FALSE(QFileInfo::exists(local(3)));
    EXPECT_EQ(ReadFileBytes(local(5)), five);
    EXPECT_EQ(ReadFileBytes(local(0)), QByteArray("present"));
    EXPECT_EQ(partFiles(), QStringList());
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(opened, QStringList{QStringLiteral("DataRecord")});
    QStringList asked;
    for (const QString &l : log)
        if (l.contains(QStringLiteral("发送文件：")))
            asked << l.section(QLatin1Char('\\'), -1);
    EXPECT_EQ(asked, (QStringList{ImageName(1), ImageName(3), ImageName(5)}));
    // Counts afresh on each call, since the log is captured by reference. The totals below are
    // therefore running totals over all downloads in this test: 1, 2, 3 and again 3.
    const auto connections = [&log] {
        return std::count_if(log.begin(), log.end(), [](const QString &l) { return l.endsWith(QStringLiteral("连接请求")); });
    };
    EXPECT_EQ(connections(), 1) << log.join(QLatin1Char('\n')).toStdString();

    // The file not fetched is asked for again next time.
    const QByteArray three = putServer(3, 70000);
    opened.clear();
    download(QStringLiteral("FrmDcmview"));
    EXPECT_EQ(ReadFileBytes(local(3)), three);
    EXPECT_EQ(opened, QStringList{QStringLiteral("FrmDcmview")});
    EXPECT_EQ(connections(), 2);
    // The server named by its host name: looked up first.
    QFile::remove(local(5));
    ASSERT_TRUE(WriteIniString(QStringLiteral("input"), QStringLiteral("sevrip"), QStringLiteral("localhost"), options));
    opened.clear();
    download(QStringLiteral("FrmDcmview"));
    EXPECT_EQ(ReadFileBytes(local(5)), five);
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(connections(), 3);
    // Everything is there now: no connection, the next window at once.
    opened.clear();
    download(QStringLiteral("FrmDcmview"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("FrmDcmview")});
    EXPECT_EQ(connections(), 3);
}

// Each row plays one awkward reply and states which of images 3, 4 and 5 must be on disk
// afterwards. A file is there whole or not at all. When the connection closes or falls silent, the
// files after the broken one stay missing, and earlier ones are kept.
TEST_P(DownloadWriteTest, FaultsOfTheServerLeaveNoCutFile)
{
    using Step = ScriptedServer::Step;
    // Images 0..2 are local; 3, 4, 5 are fetched.
    const int sizes[] = {0, 0, 0, 150000, 70000, 3000};
    QByteArray file[6];
    for (int i = 3; i < 6; ++i)
        file[i] = Bytes(sizes[i], quint32(i * 7));
    // The normal reply: the image, then the marker as a separate write. Request r belongs to image
    // 3 + r, because images 0 to 2 are local and are not asked for.
    const auto whole = [&](int i) { return QList<Step>{{0, file[i]}, {0, kMarker}}; };
    struct Row {
        const char *name;
        std::function<QList<Step>(int)> script;   // by request 0..2
        // Indexed by i - 3, so {true, false, false} means that image 3 is kept and images 4 and 5
        // are absent.
        QList<bool> written;                       // files 3, 4, 5 on disk, whole
        QString message;
        int stallMs = 0;
    };
    const QString closed = QStringLiteral("连接被服务器断开,部分文件下载失败|错误");
    // The eight-byte marker is the only sign that an image has ended, so the rows vary how it
    // meets the data: split as "END" and "TRANS", joined to the last 100 bytes, sent with no data
    // before it, or preceded by data that ends in "ENDTRA". In that last case the six bytes belong
    // to the image and only the full marker after them ends it.
    const QList<Row> rows = {
        {"close in the middle of the second file",
         [&](int r) {
             if (r == 1)
                 return QList<Step>{{0, file[4].left(30000)}, {200, QByteArray(), true}};
             return whole(3 + r);
         },
         {true, false, false}, closed},
        {"marker split 3 + 5 with a pause",
         [&](int r) {
             return QList<Step>{{0, file[3 + r]}, {150, "END"}, {300, "TRANS"}};
         },
         {true, true, true}, QString()},
        {"the last 100 bytes with the marker",
         [&](int r) {
             const QByteArray &f = file[3 + r];
             return QList<Step>{{0, f.left(f.size() - 100)}, {200, f.right(100) + kMarker}};
         },
         {true, true, true}, QString()},
        {"a 5-byte arrival mid-file",
         [&](int r) {
             const QByteArray &f = file[3 + r];
             return QList<Step>{{0, f.left(1000)}, {150, f.mid(1000, 5)}, {150, f.mid(1005)}, {0, kMarker}};
         },
         {true, true, true}, QString()},
        {"silence after part of the second file",
         [&](int r) {
             if (r == 1)
                 return QList<Step>{{0, file[4].left(20000)}};
             return whole(3 + r);
         },
         {true, false, false}, QStringLiteral("连接失败，连接超时|错误"), 1500},
        {"the marker alone for the first file",
         [&](int r) {
             if (r == 0)
                 return QList<Step>{{0, kMarker}};
             return whole(3 + r);
         },
         {false, true, true}, QString()},
        {"a file ending in a part of the marker",
         [&](int r) {
             return QList<Step>{{0, file[3 + r] + "ENDTRA"}, {150, kMarker}};
         },
         {true, true, true}, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (int i = 0; i < 3; ++i)
            putLocal(i);
        for (int i = 3; i < 6; ++i)
            QFile::remove(local(i));
        answers.clear();
        opened.clear();
        // Set in each row, so that the 1500 ms of the silent row does not carry over into the next
        // one.
        SetDownloadStallTimeout(row.stallMs);
        ScriptedServer server(row.script);
        setPort(server.port());
        download();
        for (int i = 3; i < 6; ++i) {
            QByteArray expected = file[i];
            // This row sends six bytes more than file[i] holds, and they must reach the disk as
            // data. The row is recognised by its name, so renaming it means changing this test as
            // well.
            if (QByteArray(row.name).contains("ending in a part"))
                expected += "ENDTRA";
            if (row.written[i - 3])
                EXPECT_EQ(ReadFileBytes(local(i)), expected) << i;
            else
                EXPECT_FALSE(QFileInfo::exists(local(i))) << i;
        }
        EXPECT_EQ(partFiles(), QStringList());
        EXPECT_EQ(messages(), row.message.isEmpty() ? QStringList() : QStringList{row.message});
        EXPECT_EQ(opened, QStringList{QStringLiteral("DataRecord")});
        // One connection serves all three images, and a broken one is not followed by a second
        // attempt.
        EXPECT_EQ(server.connections, 1);
    }
}

// A server that keeps a reply alive with a trickle cannot hold the window: a
// reply that moves less than a piece in the stall time fails its file as a
// time-out does; a reply that moves more goes on however long it takes.
TEST_F(DownloadTest, AReplyMovingLessThanAPieceInTheStallTimeFailsItsFile)
{
    using Step = ScriptedServer::Step;
    for (int i = 0; i < 3; ++i)
        putLocal(i);
    // Image 3 is served whole at once, image 5 too; image 4 as the row says.
    const QByteArray three = Bytes(150000, 31), four = Bytes(700000, 41), five = Bytes(3000, 51);
    struct Row {
        const char *name;
        QList<Step> reply;    // of image 4
        bool fetched;         // images 4 and 5 on disk, whole
        QString message;
    };
    // A byte every 50 ms for 3 s after the first 1000 bytes, then the rest:
    // each byte alone would restart a time-out on silence.
    QList<Step> drip{{0, four.left(1000)}};
    // Sixty single bytes at 50 ms take 3000 ms. In a stall time of 800 ms only about sixteen bytes
    // arrive, so the reply counts as stalled although the line is not silent for more than 50 ms.
    for (int i = 0; i < 60; ++i)
        drip.append({50, four.mid(1000 + i, 1)});
    drip.append({0, four.mid(1060) + kMarker});
    // Pieces of 70,000 bytes every 250 ms: the reply outlasts the stall time
    // three times over, yet moves more than a piece in every span of it.
    QList<Step> steady;
    // Ten pieces of 70,000 bytes make up the 700,000. At 250 ms apart, at least three of them,
    // 210,000 bytes, fall into each span of 800 ms while the reply runs.
    for (int at = 0; at < four.size(); at += 70000)
        steady.append({at == 0 ? 0 : 250, four.mid(at, 70000)});
    steady.append({0, kMarker});
    const QList<Row> rows = {
        {"a byte every 50 ms", drip, false, QStringLiteral("连接失败，连接超时|错误")},
        {"a piece every 250 ms", steady, true, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (int i = 3; i < 6; ++i)
            QFile::remove(local(i));
        answers.clear();
        opened.clear();
        SetDownloadStallTimeout(800);
        ScriptedServer server([&](int r) {
            // Request 1 is image 4, the one under test. The replies before and after it are
            // ordinary, so the result depends on this reply alone.
            if (r == 1)
                return row.reply;
            return QList<Step>{{0, r == 0 ? three : five}, {0, kMarker}};
        });
        setPort(server.port());
        download();
        EXPECT_EQ(ReadFileBytes(local(3)), three);
        if (row.fetched) {
            EXPECT_EQ(ReadFileBytes(local(4)), four);
            EXPECT_EQ(ReadFileBytes(local(5)), five);
        } else {
            EXPECT_FALSE(QFileInfo::exists(local(4)));
            EXPECT_FALSE(QFileInfo::exists(local(5)));
        }
        EXPECT_EQ(partFiles(), QStringList());
        EXPECT_EQ(messages(), row.message.isEmpty() ? QStringList() : QStringList{row.message});
        EXPECT_EQ(opened, QStringList{QStringLiteral("DataRecord")});
        // After a stall image 5 is not asked for at all: the server sees requests for images 3 and
        // 4 only.
        EXPECT_EQ(server.requests.size(), row.fetched ? 3 : 2);
    }
}

// A reply that never ends but passes the stall rule (a piece in every span)
// is left by Escape or by closing the window: the file on its way goes, the
// files fetched stay, and the window ends as after a failed download.
TEST_P(DownloadWriteTest, ANeverEndingReplyIsLeftByEscapeOrClose)
{
    using Step = ScriptedServer::Step;
    for (int i = 0; i < 3; ++i)
        putLocal(i);
    const QByteArray three = Bytes(150000, 31);
    const auto close = [] { InDownloadWindow([](QWidget *w) { w->close(); }); };
    struct Row {
        const char *name;
        // When false, the steps still run on time but send nothing, so the user gives up while the
        // window is waiting for the first byte.
        bool replies;                     // image 4's reply begins
        std::function<void()> giveUp;
    };
    const QList<Row> rows = {
        {"Escape in the middle of a reply", true, PressEscape},
        {"the window closed in the middle of a reply", true, close},
        {"Escape before the reply begins", false, PressEscape},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (int i = 3; i < 6; ++i)
            QFile::remove(local(i));
        answers.clear();
        opened.clear();
        bool gaveUp = false;
        ScriptedServer server([&](int r) {
            if (r == 0)
                return QList<Step>{{0, three}, {0, kMarker}};
            // 70,000 bytes every 200 ms for ever; the user gives up after a few.
            QList<Step> endless;
            // 400 steps at 200 ms last about 80 seconds. That is endless for the test, yet
            // bounded, so a download that ignores the user does not feed the reply for ever.
            for (int i = 0; i < 400; ++i) {
                std::function<void()> check;
                if (i == 3)
                    check = [&] {
                        // Step 3 comes about 600 ms into the reply, and the extra 100 ms puts the
                        // key press or close between two pieces. It then runs from its own timer
                        // and not inside the server's send step.
                        QTimer::singleShot(100, [&] {
                            gaveUp = true;
                            row.giveUp();
                        });
                    };
                endless.append({i == 0 ? 0 : 200, row.replies ? Bytes(70000, quint32(i)) : QByteArray(), false, check});
            }
            return endless;
        });
        setPort(server.port());
        download();
        // Shows that the download really ended because of the user; without it, an early failure
        // of another kind could be taken for a cancel.
        EXPECT_TRUE(gaveUp);
        EXPECT_EQ(ReadFileBytes(local(3)), three);
        // The exact listing covers three things at once: image 3 is kept, nothing of image 4
        // remains under any name, and image 5 was not begun.
        EXPECT_EQ(Listing(dcm + QStringLiteral("/MR1001")),
                  (QStringList{QLatin1Char('/') + ImageName(0), QLatin1Char('/') + ImageName(1),
                               QLatin1Char('/') + ImageName(2), QLatin1Char('/') + ImageName(3)}));
        EXPECT_EQ(messages(), QStringList{QStringLiteral("下载已取消,部分文件未下载|错误")});
        EXPECT_EQ(opened, QStringList{QStringLiteral("DataRecord")});
        EXPECT_EQ(server.requests.size(), 2);
    }
}

TEST_F(DownloadTest, TheWindowAndItsProgressBar)
{
    for (int i = 0; i < 5; ++i)
        putLocal(i);
    QStringList seen;
    // Samples the visible download window as "value maximum status". It runs from the server's
    // steps, so it sees the window in the middle of a transfer.
    const auto look = [&seen] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("FrmDcmdownload") || !w->isVisible())
                continue;
            auto *bar = w->findChild<QProgressBar *>(QStringLiteral("ProgressBar"));
            auto *status = w->findChild<QLabel *>(QStringLiteral("lblStatus"));
            seen << QStringLiteral("%1 %2 %3").arg(bar->value()).arg(bar->maximum()).arg(status->text());
        }
    };
    using Step = ScriptedServer::Step;
    // Arrivals of 50,000 bytes five times, 60,000 and 5, each on its own.
    QByteArray all;
    QList<Step> steps;
    int n = 0;
    for (int size : {50000, 50000, 50000, 50000, 50000, 60000, 5}) {
        const QByteArray piece = Bytes(size, quint32(++n));
        all += piece;
        steps.append({0, piece});
        // An empty step after each piece gives the window time to take that piece in. From the
        // fifth piece on the wait is 300 ms and ends in a sample, so three samples are taken,
        // after pieces 5, 6 and 7.
        steps.append({n >= 5 ? 300 : 100, {}, false, n >= 5 ? std::function<void()>(look) : nullptr});
    }
    steps.append({0, kMarker});
    ScriptedServer server([&](int) { return steps; });
    setPort(server.port());
    download();
    // Up to its maximum, then from 0 again with the next arrival.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("250000 300000 Connected"), QStringLiteral("300000 300000 Connected"),
                                 QStringLiteral("5 300000 Connected")}));
    // The file holds all 310,005 bytes; the bar starting over has no effect on what is written.
    EXPECT_EQ(ReadFileBytes(local(5)), all);

    // A window built directly, without a download, shows its initial state: the status text is
    // still "No Connection" and the size is 321 by 52 pixels.
    FrmDcmdownload window;
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.size(), QSize(4815 / 15, 780 / 15));
    EXPECT_EQ(window.Label4->text(), QStringLiteral("状态："));
    EXPECT_EQ(window.lblStatus->text(), QStringLiteral("No Connection"));
    EXPECT_EQ(window.Label4->palette().color(QPalette::WindowText), QColor(0, 0x40, 0));
    EXPECT_EQ(window.lblStatus->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
}

// Image 4 with 3000 bytes fits under the limit set below, and image 5 with 5000 does not. The
// download must keep the first, leave nothing of the second and name its full path in the message.
TEST_P(DownloadWriteTest, AFailedWriteEndsTheDownloadAndKeepsFinishedFiles)
{
    for (int i : {0, 1, 2, 3})
        putLocal(i);
    const QByteArray four = putServer(4, 3000);
    putServer(5, 5000);
    auto server = startServer();
    // The file system takes no file beyond 4096 bytes from this process (as a
    // full disk would): image 5 cannot be written.
    struct sigaction ignore {}, before {};
    // Writing past the size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write fails with an error that the download can report. It is ignored
    // before the limit is lowered, so the default action cannot strike in between.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &before), 0);
    rlimit limit{}, saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    limit = saved;
    // Only the soft limit is lowered. The hard limit keeps its value, so the old soft limit can be
    // set again without special rights.
    limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    download();
    // The limit applies to the whole process, so it is lifted directly after the download, before
    // anything else writes a file. The signal's old handling comes back only after that.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_EQ(ReadFileBytes(local(4)), four);
    EXPECT_FALSE(QFileInfo::exists(local(5)));
    EXPECT_EQ(partFiles(), QStringList());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("文件写入失败：") + local(5) + QStringLiteral("|错误")});
    EXPECT_EQ(opened, QStringList{QStringLiteral("DataRecord")});
}

TEST_F(DownloadTest, AStalePartFileIsReplacedWhereFilesHaveNames)
{
    // Only this way gives an unfinished file a name in the folder, so only here can a leftover
    // ".part" file get in the way.
    ImageFetcher::SetFileWays(false, false);
    for (int i : {0, 1, 2, 3, 4})
        putLocal(i);
    const QByteArray five = putServer(5, 1000);
    // The leftover is longer than the new image, 90,000 bytes against 1,000. If it were merely
    // written over from the start, its tail would remain and the comparison would fail.
    WriteFileBytes(local(5) + QStringLiteral(".part"), Bytes(90000, 3));
    auto server = startServer();
    download();
    EXPECT_EQ(ReadFileBytes(local(5)), five);
    EXPECT_EQ(partFiles(), QStringList());
}

TEST_F(DownloadTest, NoServerOrNoPortWritesNothing)
{
    quint16 unused = 0;
    {
        // The probe takes a free port and gives it up at the end of this block, so connecting to
        // that number afterwards is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        unused = probe.serverPort();
    }
    // The bad ports are text that is not a number, 0, 65536, which is one past the largest 16-bit
    // port, and an empty setting. All four give the port message and not the one for a refused
    // connection.
    const struct {
        QString port;
        QString message;
    } rows[] = {
        {QString::number(unused), QStringLiteral("连接失败，连接被拒绝|错误")},
        {QStringLiteral("abc"), QStringLiteral("连接失败，端口号不正确|错误")},
        {QStringLiteral("0"), QStringLiteral("连接失败，端口号不正确|错误")},
        {QStringLiteral("65536"), QStringLiteral("连接失败，端口号不正确|错误")},
        {QString(), QStringLiteral("连接失败，端口号不正确|错误")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(qPrintable(row.port));
        answers.clear();
        opened.clear();
        setPortText(row.port);
        download();
        EXPECT_EQ(messages(), QStringList{row.message});
        // The patient folder is the only thing there after each row; no image file, empty or
        // partial, is left by a failed connection.
        EXPECT_EQ(Listing(dcm), QStringList{QStringLiteral("/MR1001")});
        EXPECT_EQ(opened, QStringList{QStringLiteral("DataRecord")});
    }
}

TEST_F(DownloadTest, StudiesThatNeverConnect)
{
    // A live listener on the configured port: a row that connected by mistake would leave a
    // pending connection here instead of failing unseen.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    setPort(listener.serverPort());
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // Two extra patients: 50000 has one study with one image, whose names the rows spoil, and
    // 50001 has a study without image rows. The window's study argument is matched against
    // PatientUID.
    exec(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID) values ('h', 50000, 'P5')"));
    exec(QStringLiteral("insert into dcmImage (SOPInstanceUID, SeriesInstanceUID, StudyInstanceUID, Modality)"
                        " values ('h.1.1', 'h.1', 'h', 'MR')"));
    exec(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID) values ('e', 50001, 'P6')"));
    const QString folderError = QStringLiteral("接收目录设置不正确，取消操作|错误");
    // Builds the message for a patient number that cannot be a folder name. The rows pass the form
    // in which it is shown: a control character appears as "?", and a blank number as nothing.
    const auto refused = [](const QString &shownId) {
        return QStringLiteral("病人编号“%1”不能用作接收目录中的文件夹名，取消下载|错误").arg(shownId);
    };
    const auto skipped = [](const QString &name) { return SkippedImagesMessage({name}) + QStringLiteral("|错误"); };
    struct Row {
        QString name;
        std::function<void()> prepare;
        QString study;
        QStringList messages;
        // Folders that the download is expected to create although it does not connect. They are
        // relative to the database folder, hence the "/dcm" in front.
        QStringList made{};   // below the program folder
    };
    const auto patientId = [this](const QString &id) {
        return [this, id] { exec(QStringLiteral("update Study set PatientID = ? where PatientUID = 50000"), {id}); };
    };
    const auto modality = [this](const QString &m) {
        return [this, m] {
            // Earlier rows leave a bad PatientID in the table. It is set back to P5 here, so that
            // the modality is the only thing wrong with the image's name.
            exec(QStringLiteral("update Study set PatientID = 'P5' where PatientUID = 50000"));
            exec(QStringLiteral("update dcmImage set Modality = ? where StudyInstanceUID = 'h'"), {m});
        };
    };
    // The rows share one database and build on each other, so their order matters. A modality
    // becomes the start of the file name: ".." with image h.1.1 gives "...h.1.1.dcm". A bad
    // patient number stops the download before a folder is made, while a bad modality only skips
    // that image, with folder P5 made already. The literal "a\x01" "b" is split because "b" would
    // otherwise be read as part of the hex escape.
    const QList<Row> rows = {
        {QStringLiteral("all files present"), [this] { for (int i = 0; i < 6; ++i) putLocal(i); },
         QStringLiteral("1001"), {}},
        {QStringLiteral("no image rows"), [] {}, QStringLiteral("50001"), {}, {QStringLiteral("/dcm/P6")}},
        {QStringLiteral("no study row"), [] {}, QStringLiteral("77"), {}},
        {QStringLiteral("empty dir"),
         [this] { WriteIniString(QStringLiteral("input"), QStringLiteral("dir"), QString(), options); },
         QStringLiteral("1001"), {folderError}},
        {QStringLiteral("PatientID .."), patientId(QStringLiteral("..")), QStringLiteral("50000"), {refused(QStringLiteral(".."))}},
        {QStringLiteral("PatientID ../x"), patientId(QStringLiteral("../x")), QStringLiteral("50000"), {refused(QStringLiteral("../x"))}},
        {QStringLiteral("PatientID a\\b"), patientId(QStringLiteral("a\\b")), QStringLiteral("50000"), {refused(QStringLiteral("a\\b"))}},
        {QStringLiteral("PatientID C:x"), patientId(QStringLiteral("C:x")), QStringLiteral("50000"), {refused(QStringLiteral("C:x"))}},
        {QStringLiteral("PatientID control"), patientId(QStringLiteral("a\x01" "b")), QStringLiteral("50000"), {refused(QStringLiteral("a?b"))}},
        {QStringLiteral("PatientID blank"), patientId(QStringLiteral("   ")), QStringLiteral("50000"), {refused(QString())}},
        {QStringLiteral("Modality .."), modality(QStringLiteral("..")), QStringLiteral("50000"),
         {skipped(QStringLiteral("P5\\...h.1.1.dcm"))}, {QStringLiteral("/dcm/P5")}},
        {QStringLiteral("Modality a/b"), modality(QStringLiteral("a/b")), QStringLiteral("50000"),
         {skipped(QStringLiteral("P5\\a/b.h.1.1.dcm"))}, {QStringLiteral("/dcm/P5")}},
        {QStringLiteral("Modality C:x"), modality(QStringLiteral("C:x")), QStringLiteral("50000"),
         {skipped(QStringLiteral("P5\\C:x.h.1.1.dcm"))}, {QStringLiteral("/dcm/P5")}},
        {QStringLiteral("Modality control"), modality(QStringLiteral("M\x1f" "R")), QStringLiteral("50000"),
         {skipped(QStringLiteral("P5\\M?R.h.1.1.dcm"))}, {QStringLiteral("/dcm/P5")}},
        {QStringLiteral("patient folder linked out"),
         [&] {
             // Relies on PatientID still being P5 from the modality rows and repairs the modality,
             // so that only the linked folder can stop the download.
             exec(QStringLiteral("update dcmImage set Modality = 'MR' where StudyInstanceUID = 'h'"));
             ASSERT_TRUE(QFile::link(outside.path(), dcm + QStringLiteral("/P5")));
         },
         QStringLiteral("50000"), {QStringLiteral("病人文件夹不在接收目录内，取消下载：") + dcm + QStringLiteral("/P5|错误")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(qPrintable(row.name));
        answers.clear();
        opened.clear();
        // Must come before the recursive removal: if P5 is a link, this removes the link itself,
        // whereas emptying the folder through it would reach the target outside. On a real folder
        // it does nothing.
        QFile::remove(dcm + QStringLiteral("/P5"));
        for (const char *p : {"/P5", "/P6"})
            QDir(dcm + QString::fromLatin1(p)).removeRecursively();
        row.prepare();
        // Taken after prepare and before the download, so the row's own changes count as given and
        // only what the download makes can differ. It is sorted again because Listing returns
        // sorted names.
        QStringList expected = Listing(db.folder()) + row.made;
        expected.sort();
        download(QStringLiteral("DataRecord"), row.study);
        EXPECT_EQ(Listing(db.folder()), expected);
        EXPECT_EQ(Listing(outside.path()), QStringList());
        EXPECT_EQ(messages(), row.messages);
        EXPECT_EQ(opened, QStringList{QStringLiteral("DataRecord")});
        // Each of these studies has to be settled without the server: there is nothing to fetch,
        // or it is refused before a connection is tried.
        EXPECT_FALSE(listener.hasPendingConnections());
        // The setting and the folder as they were for the next row.
        WriteIniString(QStringLiteral("input"), QStringLiteral("dir"), dcm, options);
    }
}

// One image's local name in each state it can be found in: the study's other
// files are fetched whatever it is, and a name that cannot be written safely
// is left as it is and named after the download.
TEST_F(DownloadTest, EveryLocalStateOfAnImageFile)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString outsideFile = outside.filePath(QStringLiteral("other.dcm"));
    WriteFileBytes(outsideFile, "outside");
    const QString insideFile = dcm + QStringLiteral("/elsewhere/other.dcm");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(insideFile).path()));
    WriteFileBytes(insideFile, "inside");
    QByteArray bytes[6];
    for (int i = 0; i < 6; ++i)
        bytes[i] = putServer(i, 20000 + i);
    auto server = startServer();
    struct Row {
        const char *name;
        std::function<void(const QString &)> put;   // at image 2's local path
        // When both flags are false, the image counts as already there: a plain file, or a link to
        // a file inside the receiving folder. A folder, a link leading outside, a link to a folder
        // and a dangling link are not fetched either, but are named in the message.
        bool fetched;                               // image 2 fetched
        bool named;                                 // and named in a message as not written
    };
    const QList<Row> rows = {
        {"absent", [](const QString &) {}, true, false},
        {"present", [](const QString &p) { WriteFileBytes(p, "present"); }, false, false},
        {"a folder", [](const QString &p) { ASSERT_TRUE(QDir().mkpath(p + QStringLiteral("/inner"))); }, false, true},
        {"a link to a file inside", [&](const QString &p) { ASSERT_TRUE(QFile::link(insideFile, p)); }, false, false},
        {"a link to a file outside", [&](const QString &p) { ASSERT_TRUE(QFile::link(outsideFile, p)); }, false, true},
        {"a link to a folder inside", [&](const QString &p) { ASSERT_TRUE(QFile::link(dcm + QStringLiteral("/elsewhere"), p)); },
         false, true},
        {"a dangling link", [&](const QString &p) { ASSERT_TRUE(QFile::link(dcm + QStringLiteral("/gone.dcm"), p)); },
         false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Clears all six images, so each row fetches the other five again. The folder is made anew
        // at once because `put` creates its entry directly inside it.
        QDir(dcm + QStringLiteral("/MR1001")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dcm + QStringLiteral("/MR1001")));
        row.put(local(2));
        const QFileInfo before(local(2));
        answers.clear();
        opened.clear();
        serverLog.clear();
        download();
        QStringList expectedServed;
        for (int i = 0; i < 6; ++i) {
            if (i == 2 && !row.fetched)
                continue;
            EXPECT_EQ(ReadFileBytes(local(i)), bytes[i]) << i;
            expectedServed << ImageName(i);
        }
        // Image 2 must not even be asked for when its name cannot take a file. The other five are
        // asked for in their usual order.
        EXPECT_EQ(served(), expectedServed);
        if (!row.fetched) {   // left as it was
            const QFileInfo after(local(2));
            EXPECT_EQ(after.isSymLink(), before.isSymLink());
            EXPECT_EQ(after.symLinkTarget(), before.symLinkTarget());
            EXPECT_EQ(after.isDir(), before.isDir());
        }
        // Both link targets keep their content, which shows that nothing was written through a
        // link.
        EXPECT_EQ(ReadFileBytes(outsideFile), QByteArray("outside"));
        EXPECT_EQ(ReadFileBytes(insideFile), QByteArray("inside"));
        EXPECT_EQ(messages(), row.named ? QStringList{SkippedImagesMessage({local(2)}) + QStringLiteral("|错误")}
                                        : QStringList());
        EXPECT_EQ(opened, QStringList{QStringLiteral("DataRecord")});
        EXPECT_EQ(partFiles(), QStringList());
    }
}

// Something other than a file takes an image's name while the image comes:
// the image is not written through it and is named; a file that came under
// the name meanwhile is replaced.
TEST_P(DownloadWriteTest, ANameTakenWhileItsImageComes)
{
    using Step = ScriptedServer::Step;
    for (int i = 0; i < 3; ++i)
        putLocal(i);
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString outsideFile = outside.filePath(QStringLiteral("other.dcm"));
    // Indexed by request number: 0, 1 and 2 stand for images 3, 4 and 5.
    const QByteArray file[3] = {Bytes(90000, 3), Bytes(5000, 4), Bytes(7000, 5)};
    struct Row {
        const char *name;
        std::function<void(const QString &)> take;   // image 4's name, before its marker
        bool written;
    };
    const QList<Row> rows = {
        {"a link leading out", [&](const QString &p) { ASSERT_TRUE(QFile::link(outsideFile, p)); }, false},
        {"a folder", [](const QString &p) { ASSERT_TRUE(QDir().mkpath(p)); }, false},
        {"a file", [](const QString &p) { WriteFileBytes(p, "meanwhile"); }, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // An earlier row may have left a link, a folder or a file under these names. The first
        // call removes links and files without touching a link's target, the second removes
        // folders.
        for (int i = 3; i < 6; ++i) {
            QFile::remove(local(i));
            QDir(local(i)).removeRecursively();
        }
        answers.clear();
        opened.clear();
        ScriptedServer server([&](int r) {
            if (r != 1)
                return QList<Step>{{0, file[r] + kMarker}};
            // The name is taken after 3000 of the 5000 bytes are sent, so it was still free when
            // the image was asked for. The other 2000 bytes and the marker follow 100 ms later,
            // which puts the conflict at the moment the finished file gets its name.
            return QList<Step>{{0, file[1].left(3000), false, [&] { row.take(local(4)); }},
                               {100, file[1].mid(3000) + kMarker}};
        });
        setPort(server.port());
        download();
        EXPECT_EQ(ReadFileBytes(local(3)), file[0]);
        EXPECT_EQ(ReadFileBytes(local(5)), file[2]);
        // The link points to a file that does not exist, so writing through it would have created
        // the file there.
        EXPECT_FALSE(QFileInfo::exists(outsideFile));
        if (row.written) {
            EXPECT_EQ(ReadFileBytes(local(4)), file[1]);
            EXPECT_EQ(messages(), QStringList());
        } else {
            EXPECT_EQ(messages(), QStringList{SkippedImagesMessage({local(4)}) + QStringLiteral("|错误")});
        }
        EXPECT_EQ(partFiles(), QStringList());
        EXPECT_EQ(opened, QStringList{QStringLiteral("DataRecord")});
    }
}

// PatientUIDs past 2^31 (and past 2^53, where a double is no longer exact)
// reach their study.
TEST_F(DownloadTest, StudyIdsAre64Bit)
{
    auto server = startServer();
    // The largest 32-bit signed value, the next one above it, a larger one, and 2^53 + 1. As a
    // double the last would round to 9007199254740992 and miss its row in the table.
    const char *ids[] = {"2147483647", "2147483648", "3000000000", "9007199254740993"};
    int n = 0;
    for (const char *id : ids) {
        SCOPED_TRACE(id);
        const QString patient = QStringLiteral("L%1").arg(++n);
        const QString study = QStringLiteral("s%1").arg(n);
        exec(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID) values (?, ?, ?)"),
             {study, QVariant(QByteArray(id).toLongLong()), patient});
        exec(QStringLiteral("insert into dcmImage (SOPInstanceUID, SeriesInstanceUID, StudyInstanceUID, Modality)"
                            " values (?, ?, ?, 'MR')"),
             {study + QStringLiteral(".1.1"), study + QStringLiteral(".1"), study});
        const QString name = patient + QStringLiteral("/MR.") + study + QStringLiteral(".1.1.dcm");
        ASSERT_TRUE(QDir().mkpath(store.filePath(patient)));
        // Each patient's image is seeded with its own number, so ending up at another patient's
        // study gives the wrong bytes and not a false match.
        WriteFileBytes(store.filePath(name), Bytes(1000, quint32(n)));
        answers.clear();
        opened.clear();
        const FrmDcmdownloadState handed = downloadDirect(QStringLiteral("DataRecord"), QString::fromLatin1(id));
        EXPECT_EQ(handed.studyID, QByteArray(id).toLongLong());
        EXPECT_EQ(ReadFileBytes(dcm + QLatin1Char('/') + name), Bytes(1000, quint32(n)));
        EXPECT_EQ(messages(), QStringList());
        EXPECT_EQ(opened, QStringList{QStringLiteral("DataRecord")});
    }
}

// Stored DICOM files whose bytes hold the end marker, fetched from Seridan's
// file server core: none is kept cut at a marker inside it and none of the
// following files is shifted. The marker fills a stretch of each file at
// every eighth byte, so wherever a read ends in the stretch it ends in a
// marker.
TEST_P(DownloadWriteTest, DicomFilesHoldingTheMarker)
{
    // Values are separate bits, since `marked` tests each with &. The rows below pass one at a
    // time.
    enum Where { Start = 1, Middle = 2, End = 4, CutShort = 8 };
    // Builds image i in the store and returns the exact bytes the client must end up with. The
    // file is first written as real DICOM, lengthened by two private values, and then patched byte
    // by byte, so its length no longer changes except through CutShort.
    const auto marked = [this](int i, int where) {
        const QString path = store.filePath(QStringLiteral("MR1001/") + ImageName(i));
        EXPECT_TRUE(WriteDicom(path, Ramp16(256, 256)));
        DcmFileFormat file;
        EXPECT_TRUE(file.loadFile(QFile::encodeName(path).constData()).good());
        // A private value near the start, the stretch for Start.
        QByteArray early(70000, 'Z');
        file.getDataset()->putAndInsertUint8Array(DcmTag(0x0009, 0x1010, EVR_OB),
                                                  reinterpret_cast<const Uint8 *>(early.constData()), Uint32(early.size()));
        EXPECT_TRUE(file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good());
        QByteArray bytes = ReadFileBytes(path);
        // A file ends in a whole marker only at a length divisible by 8: a
        // private padding value makes it so.
        const int pad = int((8 - (bytes.size() + 12) % 8) % 8);
        QByteArray padding(pad, 'p');
        file.getDataset()->putAndInsertUint8Array(DcmTag(0x0009, 0x1020, EVR_OB),
                                                  reinterpret_cast<const Uint8 *>(padding.constData()), Uint32(pad));
        EXPECT_TRUE(file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good());
        bytes = ReadFileBytes(path);
        EXPECT_EQ(bytes.size() % 8, 0);
        const qsizetype z = bytes.indexOf(early);
        EXPECT_GT(z, 0);
        // The letter depends on the absolute offset, so the markers start at multiples of 8 in
        // each stretch, however the stretch begins. Because the length is divisible by 8, a
        // stretch that runs to the end of the file finishes with a complete marker.
        const auto fill = [&bytes](qsizetype from, qsizetype to) {
            for (qsizetype p = from; p < to; ++p)
                bytes[p] = kMarker[int(p % 8)];
        };
        if (where & Start) {
            // The first 128 bytes are the DICOM preamble, which may hold anything. The filling
            // stops before the "DICM" prefix that follows it.
            fill(0, 128);
            fill(z, z + early.size());
        }
        const qsizetype size = bytes.size();
        if (where & Middle)
            fill(size / 2 - 40000, size / 2 + 40000);
        if (where & End)
            fill(size - 70000, size);
        // Runs after the fills, so where another stretch overlaps this value, the value's own
        // pattern wins. Adding i makes the pattern differ from image to image.
        for (qsizetype p = z; p < z + early.size(); ++p)   // a value of its own, not the marker
            if (!(where & Start))
                bytes[p] = char(p * 7 + i);
        // Comes last, as the fills rely on the full length. Taking off 1001 bytes leaves a length
        // with remainder 7 when divided by 8, so the file ends in the middle of an eight-byte
        // group.
        if (where & CutShort)
            bytes.chop(1001);
        WriteFileBytes(path, bytes);
        return bytes;
    };
    struct Row {
        const char *name;
        int where;
    };
    const Row rows[] = {
        {"the marker in the first bytes", Start},
        {"the marker in the middle", Middle},
        {"the marker at the end", End},
        {"a file cut short in the store", CutShort},
    };
    // Applies to all rows of this test; TearDown puts it back to 0.
    SetDownloadQuietTime(300);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray expected[6];
        for (int i = 0; i < 6; ++i) {
            // The cut file is the third; the others hold the marker too.
            const int where = row.where == CutShort ? (i == 2 ? CutShort : Middle) : row.where;
            expected[i] = marked(i, where);
            QFile::remove(local(i));
        }
        answers.clear();
        opened.clear();
        serverLog.clear();
        auto server = startServer();
        download();
        // Compared inside EXPECT_TRUE, so a mismatch reports only the image number and does not
        // print two files of this size.
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(ReadFileBytes(local(i)) == expected[i]) << i;
        QStringList all;
        for (int i = 0; i < 6; ++i)
            all << ImageName(i);
        // Each image is asked for exactly once and in order. A marker inside a file, taken for its
        // end, must not lead to a repeated or skipped request.
        EXPECT_EQ(served(), all);
        EXPECT_EQ(messages(), QStringList());
        EXPECT_EQ(partFiles(), QStringList());
        EXPECT_EQ(opened, QStringList{QStringLiteral("DataRecord")});
    }
}

TEST_F(DownloadTest, AMissingPatientFolderIsMadeFirst)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    setPort(listener.serverPort());
    // Removes the receiving folder itself and not just the patient's, so two levels have to be
    // made before the connection is tried.
    QDir(dcm).removeRecursively();
    // Nothing listens behind the listener's back: the server never answers,
    // so the short stall time ends it.
    SetDownloadStallTimeout(300);
    download();
    EXPECT_TRUE(QFileInfo(dcm + QStringLiteral("/MR1001")).isDir());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("连接失败，连接超时|错误")});
    EXPECT_EQ(opened, QStringList{QStringLiteral("DataRecord")});
}

TEST_F(DownloadTest, NextFormByExactName)
{
    for (int i = 0; i < 6; ++i)
        putLocal(i);
    const struct {
        QString nextForm;
        // What the recorders must see. The name is matched with its case, so "datarecord" opens
        // nothing, and neither does an empty name. Neither case is an error.
        QStringList opened;
    } rows[] = {
        {QStringLiteral("DataRecord"), {QStringLiteral("DataRecord")}},
        {QStringLiteral("FrmDcmview"), {QStringLiteral("FrmDcmview")}},
        {QStringLiteral("datarecord"), {}},
        {QString(), {}},
    };
    for (const auto &row : rows) {
        opened.clear();
        download(row.nextForm);
        EXPECT_EQ(opened, row.opened) << qPrintable(row.nextForm);
        opened.clear();
        // The same row through the direct call, which returns the window's members by value, so
        // they can be read after the window has closed.
        const FrmDcmdownloadState handed = downloadDirect(row.nextForm, QStringLiteral("1001"));
        EXPECT_EQ(opened, row.opened) << qPrintable(row.nextForm);
        EXPECT_EQ(handed.nextForm, row.nextForm);   // outlives the window
        EXPECT_EQ(handed.studyID, 1001);
    }
}

TEST(MakeDirTest, MakesEveryLevelAndFailsBelowAFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString deep = root.filePath(QStringLiteral("a/b/c"));
    EXPECT_TRUE(MakeDir(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    // A path that exists already counts as success, and a trailing slash makes no difference.
    EXPECT_TRUE(MakeDir(deep + QLatin1Char('/')));   // all there already
    WriteFileBytes(root.filePath(QStringLiteral("file")), "x");
    // "file" is a regular file, so no folder can be made below it. The call must fail without
    // leaving part of the path behind or replacing the file.
    EXPECT_FALSE(MakeDir(root.filePath(QStringLiteral("file/d/e"))));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("file/d"))));
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("file"))).isFile());
}

TEST(ImageDownloadCommandsTest, InstallsTheWindowAndTheSettingsCommand)
{
    InstallImageDownloadCommands();
    EXPECT_TRUE(HasWindowOpener(QStringLiteral("FrmDcmdownload")));
    EXPECT_TRUE(HasMainCommandHandler(MainCommand::ImageServerSettings));
    // This test does not use the fixture, so it has to take out of the process-wide tables itself
    // what it put in.
    SetWindowOpener(QStringLiteral("FrmDcmdownload"), {});
    SetMainCommandHandler(MainCommand::ImageServerSettings, {});
}

} // namespace
