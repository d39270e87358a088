#include "db.h"
#include "demofixture.h"
#include "fileserver.h"
#include "frmdcmdownload.h"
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

#include <algorithm>
#include <functional>
#include <ostream>
#include <memory>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

const QString kStudy = QStringLiteral("1.2.826.0.1.3680043.9.7001.1001");
const QByteArray kMarker("ENDTRANS");

QByteArray Bytes(int size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        out[i] = char(x >> 24);
    }
    return out;
}

// Relative names of study 1001's six images in fetch order.
QString ImageName(int i)
{
    static const char *suffix[] = {".1.1", ".1.2", ".1.3", ".2.1", ".2.2", ".2.3"};
    return QStringLiteral("MR.") + kStudy + QString::fromLatin1(suffix[i]) + QStringLiteral(".dcm");
}

// Every file and folder below `root` (links not followed), for "nothing made".
QStringList Listing(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(root.size());
    out.sort();
    return out;
}

// A server that answers each request with a scripted list of sends, pauses
// and a close.
class ScriptedServer : public QObject {
public:
    struct Step {
        int pauseMs = 0;      // before this step
        QByteArray bytes;     // sent as one write
        bool close = false;   // then the connection is closed
        std::function<void()> check = {};   // run after the send
    };
    using Script = std::function<QList<Step>(int request)>;

    explicit ScriptedServer(Script script) : script_(std::move(script))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                ++connections;
                s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    buffer_ += s->readAll();
                    if (!buffer_.endsWith(".dcm"))
                        return;
                    requests << QString::fromLatin1(buffer_);
                    buffer_.clear();
                    run(s, script_(int(requests.size()) - 1), 0);
                });
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }

    QStringList requests;
    int connections = 0;

private:
    void run(QPointer<QTcpSocket> s, QList<Step> steps, int i)
    {
        if (!s || i >= steps.size())
            return;
        QTimer::singleShot(steps[i].pauseMs, this, [this, s, steps, i] {
            if (!s)
                return;
            if (!steps[i].bytes.isEmpty()) {
                s->write(steps[i].bytes);
                s->flush();
            }
            if (steps[i].check)
                steps[i].check();
            if (steps[i].close) {
                s->disconnectFromHost();
                return;
            }
            run(s, steps, i + 1);
        });
    }

    QTcpServer server_;
    Script script_;
    QByteArray buffer_;
};

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.connected());
        options = db.file(QStringLiteral("options.ini"));
        dcm = ReadIniString(QStringLiteral("input"), QStringLiteral("dir"), QString(), options);
        ASSERT_FALSE(dcm.isEmpty());
        ASSERT_TRUE(store.isValid());
        ASSERT_TRUE(QDir().mkpath(store.filePath(QStringLiteral("MR1001"))));
        InstallImageDownloadCommands();
        for (const char *name : {"DataRecord", "FrmDcmview"}) {
            const QString n = QString::fromLatin1(name);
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
        for (const char *name : {"DataRecord", "FrmDcmview", "FrmDcmdownload"})
            SetWindowOpener(QString::fromLatin1(name), {});
        SetMainCommandHandler(MainCommand::ImageServerSettings, {});
        SetDownloadStallTimeout(0);
    }

    void exec(const QString &sql, const DbParams &params = {})
    {
        ASSERT_EQ(ExecuteSql(sql, params).errorNumber, 0) << qPrintable(sql);
    }
    void setPort(quint16 port) { setPortText(QString::number(port)); }
    void setPortText(const QString &text)
    {
        ASSERT_TRUE(WriteIniString(QStringLiteral("input"), QStringLiteral("sevrport"), text, options));
    }
    QString local(int i) const { return dcm + QStringLiteral("/MR1001/") + ImageName(i); }
    void putLocal(int i)
    {
        ASSERT_TRUE(QDir().mkpath(dcm + QStringLiteral("/MR1001")));
        QFile f(local(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("present");
    }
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
    QStringList messages() const
    {
        QStringList out;
        for (const MsgBoxRequest &r : answers.requests())
            out << r.text + QLatin1Char('|') + r.title;
        return out;
    }
    QStringList partFiles() const
    {
        QStringList out;
        for (const QString &f : Listing(dcm))
            if (f.endsWith(QLatin1String(".part")))
                out << f;
        return out;
    }

    DemoDatabase db;
    QString options, dcm;
    QTemporaryDir store;
    ScopedMsgBoxAnswers answers;
    QStringList opened;
};

TEST_F(DownloadTest, ThreeMissingFilesTheSecondMissingOnTheServer)
{
    // Local: images 0, 2, 4; missing: 1, 3, 5, of which the server lacks 3.
    for (int i : {0, 2, 4})
        putLocal(i);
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
    // Everything is there now: no connection, the next window at once.
    opened.clear();
    download(QStringLiteral("FrmDcmview"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("FrmDcmview")});
    EXPECT_EQ(connections(), 2);
}

TEST_F(DownloadTest, FaultsOfTheServerLeaveNoCutFile)
{
    using Step = ScriptedServer::Step;
    // Images 0..2 are local; 3, 4, 5 are fetched.
    const int sizes[] = {0, 0, 0, 150000, 70000, 3000};
    QByteArray file[6];
    for (int i = 3; i < 6; ++i)
        file[i] = Bytes(sizes[i], quint32(i * 7));
    const auto whole = [&](int i) { return QList<Step>{{0, file[i]}, {0, kMarker}}; };
    struct Row {
        const char *name;
        std::function<QList<Step>(int)> script;   // by request 0..2
        QList<bool> written;                       // files 3, 4, 5 on disk, whole
        QString message;
        int stallMs = 0;
    };
    const QString closed = QStringLiteral("连接被服务器断开,部分文件下载失败|错误");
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
        SetDownloadStallTimeout(row.stallMs);
        ScriptedServer server(row.script);
        setPort(server.port());
        download();
        for (int i = 3; i < 6; ++i) {
            QByteArray expected = file[i];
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
        EXPECT_EQ(server.connections, 1);
    }
}

// A server that keeps a reply alive with a trickle cannot hold the window: a
// reply that moves less than a piece in the stall time fails its file as a
// time-out does, and Escape meanwhile closes nothing; a reply that moves more
// goes on however long it takes.
TEST_F(DownloadTest, AReplyMovingLessThanAPieceInTheStallTimeFailsItsFile)
{
    using Step = ScriptedServer::Step;
    for (int i = 0; i < 3; ++i)
        putLocal(i);
    // Image 3 is served whole at once, image 5 too; image 4 as the row says.
    const QByteArray three = Bytes(150000, 31), four = Bytes(700000, 41), five = Bytes(3000, 51);
    const auto pressEscape = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FrmDcmdownload") && w->isVisible()) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(w, &press);
            }
    };
    struct Row {
        const char *name;
        QList<Step> reply;    // of image 4
        bool fetched;         // images 4 and 5 on disk, whole
        QString message;
    };
    // A byte every 50 ms for 3 s after the first 1000 bytes, then the rest:
    // each byte alone would restart a time-out on silence.
    QList<Step> drip{{0, four.left(1000)}};
    for (int i = 0; i < 60; ++i)
        drip.append({50, four.mid(1000 + i, 1), false, i == 5 ? std::function<void()>(pressEscape) : nullptr});
    drip.append({0, four.mid(1060) + kMarker});
    // Pieces of 70,000 bytes every 250 ms: the reply outlasts the stall time
    // three times over, yet moves more than a piece in every span of it.
    QList<Step> steady;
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
        EXPECT_EQ(server.requests.size(), row.fetched ? 3 : 2);
    }
}

TEST_F(DownloadTest, TheWindowAndItsProgressBar)
{
    for (int i = 0; i < 5; ++i)
        putLocal(i);
    QStringList seen;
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
    const QByteArray a = Bytes(250000, 1), b = Bytes(100000, 2), c = Bytes(5, 3);
    ScriptedServer server([&](int) {
        return QList<Step>{{0, a}, {300, {}, false, look}, {0, b}, {300, {}, false, look},
                           {0, c}, {300, {}, false, look}, {0, kMarker}};
    });
    setPort(server.port());
    download();
    // Up to its maximum, then from 0 again with the next arrival.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("250000 300000 Connected"), QStringLiteral("300000 300000 Connected"),
                                 QStringLiteral("5 300000 Connected")}));
    EXPECT_EQ(ReadFileBytes(local(5)), a + b + c);

    FrmDcmdownload window;
    // A progress bar repaints itself at once when its value moves: a burst of
    // arrivals moves it once, after the event loop has turned.
    int changes = 0;
    QObject::connect(window.ProgressBar, &QProgressBar::valueChanged, [&changes] { ++changes; });
    for (int i = 0; i < 40; ++i)
        emit window.tcpClient->arrival(7000);
    EXPECT_EQ(changes, 0);
    QElapsedTimer clock;
    clock.start();
    while (window.ProgressBar->value() != 280000 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    EXPECT_EQ(window.ProgressBar->value(), 280000);
    EXPECT_EQ(changes, 1);

    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.size(), QSize(4815 / 15, 780 / 15));
    EXPECT_EQ(window.Label4->text(), QStringLiteral("状态："));
    EXPECT_EQ(window.lblStatus->text(), QStringLiteral("No Connection"));
    EXPECT_EQ(window.Label4->palette().color(QPalette::WindowText), QColor(0, 0x40, 0));
    EXPECT_EQ(window.lblStatus->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
}

TEST_F(DownloadTest, AFailedWriteEndsTheDownloadAndKeepsFinishedFiles)
{
    for (int i : {0, 1, 2, 3})
        putLocal(i);
    const QByteArray four = putServer(4, 5000);
    putServer(5, 5000);
    // Something that cannot be replaced stands where image 5's ".part" goes.
    ASSERT_TRUE(QDir().mkpath(local(5) + QStringLiteral(".part/inside")));
    FileServer server;
    server.setStoreDir(store.path());
    ASSERT_TRUE(server.start(0));
    setPort(server.port());
    download();
    EXPECT_EQ(ReadFileBytes(local(4)), four);
    EXPECT_FALSE(QFileInfo::exists(local(5)));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("文件写入失败：") + local(5) + QStringLiteral("|错误")});
    EXPECT_EQ(opened, QStringList{QStringLiteral("DataRecord")});
}

TEST_F(DownloadTest, AStalePartFileIsReplaced)
{
    for (int i : {0, 1, 2, 3, 4})
        putLocal(i);
    const QByteArray five = putServer(5, 1000);
    WriteFileBytes(local(5) + QStringLiteral(".part"), Bytes(90000, 3));
    FileServer server;
    server.setStoreDir(store.path());
    ASSERT_TRUE(server.start(0));
    setPort(server.port());
    download();
    EXPECT_EQ(ReadFileBytes(local(5)), five);
    EXPECT_EQ(partFiles(), QStringList());
}

TEST_F(DownloadTest, NoServerOrNoPortWritesNothing)
{
    quint16 unused = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        unused = probe.serverPort();
    }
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
        EXPECT_EQ(Listing(dcm), QStringList{QStringLiteral("/MR1001")});
        EXPECT_EQ(opened, QStringList{QStringLiteral("DataRecord")});
    }
}

TEST_F(DownloadTest, StudiesThatNeverConnect)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    setPort(listener.serverPort());
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    exec(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID) values ('h', 50000, 'P5')"));
    exec(QStringLiteral("insert into dcmImage (SOPInstanceUID, SeriesInstanceUID, StudyInstanceUID, Modality)"
                        " values ('h.1.1', 'h.1', 'h', 'MR')"));
    exec(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID) values ('e', 50001, 'P6')"));
    const QString folderError = QStringLiteral("接收目录设置不正确，取消操作|错误");
    struct Row {
        QString name;
        std::function<void()> prepare;
        QString study;
        QString message;
        QStringList made{};   // below the program folder
    };
    const auto patientId = [this](const QString &id) {
        return [this, id] { exec(QStringLiteral("update Study set PatientID = ? where PatientUID = 50000"), {id}); };
    };
    const auto modality = [this](const QString &m) {
        return [this, m] {
            exec(QStringLiteral("update Study set PatientID = 'P5' where PatientUID = 50000"));
            exec(QStringLiteral("update dcmImage set Modality = ? where StudyInstanceUID = 'h'"), {m});
        };
    };
    const QList<Row> rows = {
        {QStringLiteral("all files present"), [this] { for (int i = 0; i < 6; ++i) putLocal(i); },
         QStringLiteral("1001"), QString()},
        {QStringLiteral("no image rows"), [] {}, QStringLiteral("50001"), QString(), {QStringLiteral("/dcm/P6")}},
        {QStringLiteral("no study row"), [] {}, QStringLiteral("77"), QString()},
        {QStringLiteral("empty dir"),
         [this] { WriteIniString(QStringLiteral("input"), QStringLiteral("dir"), QString(), options); },
         QStringLiteral("1001"), folderError},
        {QStringLiteral("PatientID .."), patientId(QStringLiteral("..")), QStringLiteral("50000"), QString()},
        {QStringLiteral("PatientID a/b"), patientId(QStringLiteral("a/b")), QStringLiteral("50000"), QString()},
        {QStringLiteral("PatientID a\\b"), patientId(QStringLiteral("a\\b")), QStringLiteral("50000"), QString()},
        {QStringLiteral("PatientID C:x"), patientId(QStringLiteral("C:x")), QStringLiteral("50000"), QString()},
        {QStringLiteral("PatientID control"), patientId(QStringLiteral("a\x01" "b")), QStringLiteral("50000"), QString()},
        {QStringLiteral("Modality .."), modality(QStringLiteral("..")), QStringLiteral("50000"), QString(), {QStringLiteral("/dcm/P5")}},
        {QStringLiteral("Modality a/b"), modality(QStringLiteral("a/b")), QStringLiteral("50000"), QString(), {QStringLiteral("/dcm/P5")}},
        {QStringLiteral("Modality a\\b"), modality(QStringLiteral("a\\b")), QStringLiteral("50000"), QString(), {QStringLiteral("/dcm/P5")}},
        {QStringLiteral("Modality C:x"), modality(QStringLiteral("C:x")), QStringLiteral("50000"), QString(), {QStringLiteral("/dcm/P5")}},
        {QStringLiteral("Modality control"), modality(QStringLiteral("M\x1f" "R")), QStringLiteral("50000"), QString(), {QStringLiteral("/dcm/P5")}},
        {QStringLiteral("patient folder linked out"),
         [&] {
             exec(QStringLiteral("update dcmImage set Modality = 'MR' where StudyInstanceUID = 'h'"));
             ASSERT_TRUE(QFile::link(outside.path(), dcm + QStringLiteral("/P5")));
         },
         QStringLiteral("50000"), QString()},
        {QStringLiteral("image file linked out"),
         [&] {
             ASSERT_TRUE(QDir().mkpath(dcm + QStringLiteral("/P5")));
             ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("gone.dcm")),
                                     dcm + QStringLiteral("/P5/MR.h.1.1.dcm")));
         },
         QStringLiteral("50000"), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(qPrintable(row.name));
        answers.clear();
        opened.clear();
        QFile::remove(dcm + QStringLiteral("/P5"));
        for (const char *p : {"/P5", "/P6"})
            QDir(dcm + QString::fromLatin1(p)).removeRecursively();
        row.prepare();
        QStringList expected = Listing(db.folder()) + row.made;
        expected.sort();
        download(QStringLiteral("DataRecord"), row.study);
        EXPECT_EQ(Listing(db.folder()), expected);
        EXPECT_EQ(Listing(outside.path()), QStringList());
        EXPECT_EQ(messages(), row.message.isEmpty() ? QStringList() : QStringList{row.message});
        EXPECT_EQ(opened, QStringList{QStringLiteral("DataRecord")});
        EXPECT_FALSE(listener.hasPendingConnections());
        // The setting and the folder as they were for the next row.
        WriteIniString(QStringLiteral("input"), QStringLiteral("dir"), dcm, options);
    }
}

TEST_F(DownloadTest, AMissingPatientFolderIsMadeFirst)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    setPort(listener.serverPort());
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
        EXPECT_EQ(FrmDcmdownloadState::nextForm, row.nextForm);   // outlives the window
        EXPECT_EQ(FrmDcmdownloadState::studyID, 1001);
    }
}

TEST(MakeDirTest, MakesEveryLevelAndFailsBelowAFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString deep = root.filePath(QStringLiteral("a/b/c"));
    EXPECT_TRUE(MakeDir(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(MakeDir(deep + QLatin1Char('/')));   // all there already
    WriteFileBytes(root.filePath(QStringLiteral("file")), "x");
    EXPECT_FALSE(MakeDir(root.filePath(QStringLiteral("file/d/e"))));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("file/d"))));
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("file"))).isFile());
}

TEST(ImageDownloadCommandsTest, InstallsTheWindowAndTheSettingsCommand)
{
    InstallImageDownloadCommands();
    EXPECT_TRUE(HasWindowOpener(QStringLiteral("FrmDcmdownload")));
    EXPECT_TRUE(HasMainCommandHandler(MainCommand::ImageServerSettings));
    SetWindowOpener(QStringLiteral("FrmDcmdownload"), {});
    SetMainCommandHandler(MainCommand::ImageServerSettings, {});
}

} // namespace
