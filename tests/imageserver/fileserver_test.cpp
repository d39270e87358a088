#include "codepage.h"
#include "fileserver.h"
#include "storepath.h"
#include "testclient.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QByteArray kMarker("ENDTRANS");

class FileServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        store = root.filePath(QStringLiteral("store"));
        ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/P1")));
        server.setStoreDir(store);
        QObject::connect(&server, &FileServer::logLine, &server,
                         [this](const QString &line) { log.append(line); });
        server.setWriteObserver([this](int slot, qint64 n) { writes.append({slot, n}); });
    }

    quint16 start()
    {
        EXPECT_TRUE(server.start(0));
        return server.port();
    }

    // Writes a file below the store (slash-separated path) and returns its bytes.
    QByteArray put(const QString &relative, qint64 size, quint32 seed = 1)
    {
        const QByteArray bytes = TestBytes(size, seed);
        QFile f(store + QLatin1Char('/') + relative);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return bytes;
    }

    QString shown(const QString &request) const { return ServerPathText(store, request); }
    int count(const QString &line) const { return int(log.count(line)); }
    void waitAllClosed() { EXPECT_TRUE(ServeUntil([this] { return server.busyCount() == 0; })); }

    QTemporaryDir root;
    QString store;
    FileServer server;
    QStringList log;
    QList<QPair<int, qint64>> writes;
};

// One big file shared by the tests that need a reply longer than the socket buffers.
const QByteArray &BigBytes()
{
    static const QByteArray bytes = TestBytes(24 * 1024 * 1024, 77);
    return bytes;
}

TEST_F(FileServerTest, FilesArriveByteExactInPiecesOf65535ThenTheMarker)
{
    // Around the piece size, the pieces of one turn, and a last piece, small or
    // large, at the end of a turn's pieces or on its own in the next turn.
    const QList<qint64> sizes{0, 1, 65535, 65536, 131070, 131071, 16 * 65535 + 1, 16 * 65535 + 5000,
                              17 * 65535 + 5000};
    QList<QByteArray> contents;
    for (qint64 size : sizes)
        contents.append(put(QStringLiteral("P1/MR.%1.dcm").arg(size), size, quint32(size) + 3));

    for (bool sendfile : {true, false}) {
        SCOPED_TRACE(sendfile ? "sendfile" : "read piece by piece");
        server.setSendfile(sendfile);
        writes.clear();
        log.clear();
        const quint16 port = start();

        QList<QByteArray> replies;
        RunWhileServing([&] {
            TestClient client(port);
            for (qint64 size : sizes) {
                QByteArray reply;
                client.send(QStringLiteral("P1\\MR.%1.dcm").arg(size).toLatin1());
                client.readReply(&reply);
                replies.append(reply);
            }
        });
        waitAllClosed();

        QList<QPair<int, qint64>> expectedWrites;
        QStringList expectedLog{QStringLiteral("0接受请求")};
        for (int i = 0; i < sizes.size(); ++i) {
            EXPECT_TRUE(replies.value(i) == contents[i] + kMarker) << "size " << sizes[i];
            for (qint64 left = sizes[i]; left > 0; left -= 65535)
                expectedWrites.append({0, qMin<qint64>(left, 65535)});
            expectedWrites.append({0, 8});
            const QString path = shown(QStringLiteral("P1\\MR.%1.dcm").arg(sizes[i]));
            expectedLog << QStringLiteral("Socket0, 发送文件：") + path << QStringLiteral("发送完毕：") + path;
        }
        expectedLog << QStringLiteral("0关闭连接");
        EXPECT_EQ(writes, expectedWrites);

        ASSERT_FALSE(log.isEmpty());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+连接请求$")).match(log.first()).hasMatch())
            << log.first().toStdString();
        EXPECT_EQ(log.mid(1), expectedLog);
    }
}

TEST_F(FileServerTest, MissingFileGetsTheMarkerAloneAndTheNextRequestIsServed)
{
    const QByteArray content = put(QStringLiteral("P1/MR.2.dcm"), 1000);
    const quint16 port = start();
    QByteArray missingReply, nextReply;
    RunWhileServing([&] {
        TestClient client(port);
        client.send("P1\\MR.none.dcm");
        client.readReply(&missingReply);
        client.send("P1\\MR.2.dcm");
        client.readReply(&nextReply);
    });
    waitAllClosed();

    EXPECT_EQ(missingReply, kMarker);
    EXPECT_EQ(nextReply, content + kMarker);
    const QString missing = shown(QStringLiteral("P1\\MR.none.dcm"));
    const int at = int(log.indexOf(QStringLiteral("Socket0, 发送文件：") + missing));
    ASSERT_GE(at, 0);
    EXPECT_EQ(log.value(at + 1), QStringLiteral("该文件不存在：") + missing);
    EXPECT_EQ(writes.first(), (QPair<int, qint64>{0, 8}));
}

TEST_F(FileServerTest, RequestsOutsideTheStoreOrForNoRegularFileGetTheMarkerAlone)
{
    const QByteArray content = put(QStringLiteral("P1/MR.1.dcm"), 5000);
    const QString outside = root.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile secret(outside + QStringLiteral("/secret.dcm"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    ASSERT_TRUE(QFile::link(outside, store + QStringLiteral("/out")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.dcm"), store + QStringLiteral("/P1/leak.dcm")));
    ASSERT_TRUE(QFile::link(store + QStringLiteral("/P1/MR.1.dcm"), store + QStringLiteral("/P1/alias.dcm")));
    ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/P1/dir.dcm")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(store + QStringLiteral("/P1/fifo.dcm")).constData(), 0600), 0);

    const QList<QByteArray> refused{
        "..\\outside\\secret.dcm",
        "P1\\..\\..\\outside\\secret.dcm",
        "P1/../P1/MR.1.dcm",
        "\\P1\\MR.1.dcm",
        "/P1/MR.1.dcm",
        QFile::encodeName(outside + QStringLiteral("/secret.dcm")),
        "C:\\P1\\MR.1.dcm",
        "P1\\\\MR.1.dcm",
        ".\\P1\\MR.1.dcm",
        "P1\\.\\MR.1.dcm",
        "P1\\MR.*.dcm",
        "P1\\MR.?.dcm",
        "P1\\MR\x01.1.dcm",
        QByteArray("P1\\MR.1\0.dcm", 12),
        "out\\secret.dcm",
        "P1\\leak.dcm",
        "P1\\dir.dcm",
        "P1\\fifo.dcm",
        "P1", // a folder; complete after the quiet time
        "P1\\alias.dcm", // a link, even one that stays inside
    };
    const QList<QByteArray> served{"P1\\MR.1.dcm", "P1/MR.1.dcm"};
    const quint16 port = start();

    QList<QByteArray> refusedReplies, servedReplies;
    RunWhileServing([&] {
        TestClient client(port);
        QByteArray reply;
        for (const QByteArray &request : refused) {
            client.send(request);
            refusedReplies.append(client.readReply(&reply) ? reply : QByteArray("(closed)"));
        }
        for (const QByteArray &request : served) {
            client.send(request);
            servedReplies.append(client.readReply(&reply) ? reply : QByteArray("(closed)"));
        }
    });
    waitAllClosed();

    for (int i = 0; i < refused.size(); ++i)
        EXPECT_EQ(refusedReplies.value(i), kMarker) << "request " << refused[i].toStdString();
    for (int i = 0; i < served.size(); ++i)
        EXPECT_TRUE(servedReplies.value(i) == content + kMarker) << "request " << served[i].toStdString();
    const int missingLines = int(std::count_if(log.begin(), log.end(), [](const QString &l) {
        return l.startsWith(QStringLiteral("该文件不存在："));
    }));
    EXPECT_EQ(missingLines, refused.size());
    EXPECT_EQ(count(QStringLiteral("该文件不存在：") + shown(QStringLiteral("out\\secret.dcm"))), 1);
    EXPECT_EQ(count(QStringLiteral("该文件不存在：") + shown(QStringLiteral("P1\\alias.dcm"))), 1);
}

TEST_F(FileServerTest, RequestDeliveredInTwoPiecesIsOneRequest)
{
    const QByteArray dcm = put(QStringLiteral("P1/MR.7.dcm"), 70000, 7);
    const QByteArray plain = put(QStringLiteral("P1/plain"), 300, 8);
    // Far longer than the gaps below, so a loaded machine cannot cut a request.
    server.setRequestQuietTime(3000);
    const quint16 port = start();
    QByteArray dcmReply, plainReply;
    RunWhileServing([&] {
        // Each second piece goes once the server has read the first on its own.
        TestClient client(port);
        client.send("P1\\MR.7");
        ASSERT_TRUE(WaitServerHasRead(client, port));
        client.send(".dcm");
        client.readReply(&dcmReply);
        // Without the ".dcm" ending the request ends when no byte follows for a while.
        client.send("P1\\pl");
        ASSERT_TRUE(WaitServerHasRead(client, port));
        client.send("ain");
        client.readReply(&plainReply);
    });
    waitAllClosed();

    EXPECT_TRUE(dcmReply == dcm + kMarker);
    EXPECT_TRUE(plainReply == plain + kMarker);
    const int requestLines = int(std::count_if(log.begin(), log.end(), [](const QString &l) {
        return l.startsWith(QStringLiteral("Socket0, "));
    }));
    EXPECT_EQ(requestLines, 2);
    EXPECT_EQ(count(QStringLiteral("发送完毕：") + shown(QStringLiteral("P1\\MR.7.dcm"))), 1);
    EXPECT_EQ(count(QStringLiteral("发送完毕：") + shown(QStringLiteral("P1\\plain"))), 1);
}

TEST_F(FileServerTest, UpperCaseEndingCompletesARequestAtOnce)
{
    const QByteArray content = put(QStringLiteral("P1/MR.8.DCM"), 10, 8);
    server.setRequestQuietTime(60 * 1000); // only the ending can complete it
    const quint16 port = start();
    QByteArray reply;
    RunWhileServing([&] {
        TestClient client(port);
        client.send("P1\\MR.8.DCM");
        client.readReply(&reply);
    });
    EXPECT_TRUE(reply == content + kMarker);
}

TEST_F(FileServerTest, SlotsAreReusedLowestFirstAndTheTableKeepsItsSize)
{
    put(QStringLiteral("P1/MR.1.dcm"), 10);
    const quint16 port = start();
    auto a = std::make_unique<TestClient>(port);
    auto b = std::make_unique<TestClient>(port);
    ASSERT_TRUE(ServeUntil([&] { return server.busyCount() == 2; }));
    EXPECT_EQ(count(QStringLiteral("0接受请求")), 1);
    EXPECT_EQ(count(QStringLiteral("1接受请求")), 1);
    a.reset();
    b.reset();
    waitAllClosed();
    EXPECT_EQ(count(QStringLiteral("0关闭连接")), 1);
    EXPECT_EQ(count(QStringLiteral("1关闭连接")), 1);

    TestClient c(port);
    ASSERT_TRUE(ServeUntil([&] { return server.busyCount() == 1; }));
    EXPECT_EQ(count(QStringLiteral("0接受请求")), 2);
    EXPECT_EQ(server.slotCount(), 2);
}

TEST_F(FileServerTest, SixteenAtOnceThenTheSeventeenthIsRefusedUntilOneCloses)
{
    const QByteArray content = put(QStringLiteral("P1/MR.1.dcm"), 100000, 5);
    const quint16 port = start();
    std::vector<std::unique_ptr<TestClient>> clients;
    int servedCount = 0;
    RunWhileServing([&] {
        for (int i = 0; i < FileServer::kMaxSlots; ++i)
            clients.push_back(std::make_unique<TestClient>(port));
        for (auto &client : clients) {
            QByteArray reply;
            client->send("P1\\MR.1.dcm");
            servedCount += client->readReply(&reply) && reply == content + kMarker;
        }
    });
    EXPECT_EQ(servedCount, 16);
    EXPECT_EQ(server.busyCount(), 16);
    EXPECT_EQ(server.slotCount(), 16);

    bool seventeenthServed = true;
    RunWhileServing([&] {
        TestClient seventeenth(port);
        QByteArray reply;
        seventeenth.send("P1\\MR.1.dcm");
        seventeenthServed = seventeenth.readReply(&reply);
    });
    EXPECT_FALSE(seventeenthServed);
    EXPECT_EQ(count(QStringLiteral("连接请求被拒绝")), 1);
    EXPECT_EQ(server.slotCount(), 16);

    clients[5]->close();
    ASSERT_TRUE(ServeUntil([&] { return server.busyCount() == 15; }));
    EXPECT_EQ(count(QStringLiteral("5关闭连接")), 1);

    QByteArray reply;
    RunWhileServing([&] {
        TestClient next(port);
        next.send("P1\\MR.1.dcm");
        next.readReply(&reply);
    });
    EXPECT_TRUE(reply == content + kMarker);
    EXPECT_EQ(count(QStringLiteral("5接受请求")), 2);
    EXPECT_EQ(count(QStringLiteral("连接请求被拒绝")), 1);
}

TEST_F(FileServerTest, ClientDroppingInMidReplyDisturbsNoOtherClient)
{
    const QByteArray &big = BigBytes();
    for (const char *name : {"P1/big.dcm", "P1/big2.dcm"}) {
        QFile f(store + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(big);
    }
    const QByteArray small = put(QStringLiteral("P1/MR.3.dcm"), 131071, 3);
    const quint16 port = start();

    // Both hold their slots before either asks, so the two replies overlap and
    // the writes counted for the dropped client's slot are its own. The steady
    // client's receive buffer is fixed (no autotuning), so its reply cannot fit
    // into the socket buffers whatever the system's limits.
    TestClient steady(port, 256 * 1024);
    TestClient dropper(port, 32 * 1024);
    ASSERT_TRUE(ServeUntil([&] { return server.busyCount() == 2; }));

    QByteArray bigReply, smallReply;
    qint64 droppedAfter = 0;
    RunWhileServing([&] {
        steady.send("P1\\big.dcm");
        // The steady reply is under way (and cannot be done: the file is far
        // larger than the socket buffers) when the other client drops.
        bigReply = steady.readSome(65536);
        dropper.send("P1\\big2.dcm");
        while (droppedAfter < 200000) {
            const QByteArray some = dropper.readSome(65536);
            if (some.isEmpty())
                break;
            droppedAfter += some.size();
        }
        dropper.close();
    });
    // The steady client reads on only once the drop has been handled, so its
    // reply is still going out then however the threads are scheduled.
    EXPECT_TRUE(ServeUntil([&] { return server.busyCount() == 1; }));
    RunWhileServing([&] {
        QByteArray rest;
        steady.readReply(&rest);
        bigReply += rest;
        steady.send("P1\\MR.3.dcm");
        steady.readReply(&smallReply);
        steady.close();
    });
    waitAllClosed();

    EXPECT_GE(droppedAfter, 200000);
    EXPECT_TRUE(bigReply == big + kMarker) << "got " << bigReply.size() << " bytes";
    EXPECT_TRUE(smallReply == small + kMarker);
    EXPECT_EQ(count(QStringLiteral("发送完毕：") + shown(QStringLiteral("P1\\big2.dcm"))), 0);

    const auto slotOf = [&](const QString &request) {
        const QString tail = QStringLiteral(", 发送文件：") + shown(request);
        for (const QString &line : log)
            if (line.startsWith(QStringLiteral("Socket")) && line.endsWith(tail))
                return line.mid(6, line.size() - 6 - tail.size()).toInt();
        return -1;
    };
    const int droppedSlot = slotOf(QStringLiteral("P1\\big2.dcm"));
    const int steadySlot = slotOf(QStringLiteral("P1\\big.dcm"));
    ASSERT_GE(droppedSlot, 0);
    ASSERT_GE(steadySlot, 0);
    ASSERT_NE(droppedSlot, steadySlot);
    // The drop was handled while the steady reply was still going out.
    const int droppedClosed = int(log.indexOf(QString::number(droppedSlot) + QStringLiteral("关闭连接")));
    const int steadyDone = int(log.indexOf(QStringLiteral("发送完毕：") + shown(QStringLiteral("P1\\big.dcm"))));
    ASSERT_GE(droppedClosed, 0);
    ASSERT_GE(steadyDone, 0);
    EXPECT_LT(droppedClosed, steadyDone) << log.join('\n').toStdString();
    EXPECT_EQ(count(QString::number(droppedSlot) + QStringLiteral("关闭连接")), 1);

    // The dropped reply stopped: far less than the file was handed to its socket.
    qint64 handed = 0;
    for (const auto &w : writes)
        if (w.first == droppedSlot)
            handed += w.second;
    EXPECT_LT(handed, big.size());
}

TEST_F(FileServerTest, FileCutShortMidReplyClosesTheConnectionWithoutTheMarker)
{
    const QString path = store + QStringLiteral("/P1/big.dcm");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BigBytes());
    }
    const quint16 port = start();
    QByteArray tail;
    qint64 received = 0;
    RunWhileServing([&] {
        TestClient client(port, 32 * 1024);
        client.send("P1\\big.dcm");
        received = client.readSome(65536).size();
        // Far less than the file can be in the socket buffers by now.
        ::truncate(QFile::encodeName(path).constData(), 100000);
        for (;;) {
            const QByteArray some = client.readSome(65536);
            if (some.isEmpty())
                break;
            received += some.size();
            tail = (tail + some).right(8);
        }
    });
    waitAllClosed();

    // A marker would pass the cut file as whole: the client sees the connection end instead.
    EXPECT_GT(received, 0);
    EXPECT_LT(received, BigBytes().size());
    EXPECT_NE(tail, kMarker);
    EXPECT_EQ(count(QStringLiteral("发送完毕：") + shown(QStringLiteral("P1\\big.dcm"))), 0);
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^Err \\d+ : "))).size(), 1) << log.join('\n').toStdString();
    EXPECT_EQ(log.last(), QStringLiteral("0关闭连接"));
}

TEST_F(FileServerTest, SilentClientDelaysNobodyAndIsClosedWhenIdle)
{
    const QByteArray content = put(QStringLiteral("P1/MR.4.dcm"), 131071, 4);
    {
        QFile f(store + QStringLiteral("/P1/big.dcm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BigBytes());
    }
    // Long against the moments between a client's connect and its request,
    // so only the silent clients can run into it even on a loaded machine.
    server.setIdleTimeout(2000);
    const quint16 port = start();

    QByteArray reply, slowReply;
    bool silentClosed = false;
    bool slowServed = false;
    RunWhileServing([&] {
        // Every client connects before any slot can be freed: slots 0 to 3.
        TestClient silent(port);
        TestClient partial(port);
        partial.send("P1\\MR"); // an unfinished request, then nothing
        // A reader slower than the idle time keeps its connection while its reply is in progress.
        TestClient slow(port, 32 * 1024);
        slow.send("P1\\big.dcm");
        {
            TestClient busy(port);
            busy.send("P1\\MR.4.dcm");
            busy.readReply(&reply);
        }
        // The slow reader reads only once the silent client has been closed.
        silentClosed = silent.waitClosedByServer();
        slowServed = slow.readReply(&slowReply);
    });
    waitAllClosed();

    EXPECT_TRUE(reply == content + kMarker);
    EXPECT_TRUE(slowServed);
    EXPECT_TRUE(slowReply == BigBytes() + kMarker);
    EXPECT_TRUE(silentClosed);
    EXPECT_EQ(count(QStringLiteral("0关闭连接")), 1);
    // The unfinished request was served as it stood once its bytes stopped coming.
    EXPECT_EQ(count(QStringLiteral("该文件不存在：") + shown(QStringLiteral("P1\\MR"))), 1);
}

TEST_F(FileServerTest, EmptyOrMissingStoreFolderServesNothing)
{
    for (const QString &dir : {QString(), root.filePath(QStringLiteral("nowhere"))}) {
        FileServer other;
        other.setStoreDir(dir);
        QStringList otherLog;
        QObject::connect(&other, &FileServer::logLine, &other,
                         [&](const QString &line) { otherLog.append(line); });
        ASSERT_TRUE(other.start(0));
        EXPECT_TRUE(other.statusText().endsWith(QStringLiteral("    DICOM目录: [") + dir + QStringLiteral("]")));
        const quint16 port = other.port();
        QList<QByteArray> replies;
        RunWhileServing([&] {
            TestClient client(port);
            QByteArray reply;
            for (const QByteArray &request : {QByteArray("etc\\hostname"), QByteArray("P1\\MR.1.dcm")}) {
                client.send(request);
                replies.append(client.readReply(&reply) ? reply : QByteArray());
            }
        });
        EXPECT_EQ(replies, (QList<QByteArray>{kMarker, kMarker})) << dir.toStdString();
        EXPECT_TRUE(otherLog.contains(QStringLiteral("该文件不存在：") + dir + QStringLiteral("\\etc\\hostname")));
    }
}

// How many descriptors of this process stand for the folder.
int DescriptorsOn(const QString &folder)
{
    const QString target = QFileInfo(folder).canonicalFilePath();
    int n = 0;
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        n += fd.symLinkTarget() == target ? 1 : 0;
    return n;
}

TEST_F(FileServerTest, AMovedStoreFolderLinkIsFollowedAndTheFolderIsNotKeptOpen)
{
    const QByteArray here = put(QStringLiteral("P1/MR.1.dcm"), 1000, 5);
    const QString other = root.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/P1")));
    const QByteArray there = TestBytes(2000, 6);
    QFile f(other + QStringLiteral("/P1/MR.1.dcm"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(there) == there.size());
    f.close();
    const QString link = root.filePath(QStringLiteral("current"));
    ASSERT_TRUE(QFile::link(store, link));
    server.setStoreDir(link);
    const quint16 port = start();

    QList<QByteArray> replies;
    QList<int> held;
    // The descriptors on either folder once the server's batch of events is
    // over (it holds the folder only through a batch), or after a long wait.
    const auto heldAfterBatch = [&] {
        QElapsedTimer clock;
        clock.start();
        int n = DescriptorsOn(store) + DescriptorsOn(other);
        while (n > 0 && clock.elapsed() < 30000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            n = DescriptorsOn(store) + DescriptorsOn(other);
        }
        return n;
    };
    RunWhileServing([&] {
        TestClient client(port);
        for (const QString &target : {store, other, store}) {
            held.append(heldAfterBatch());
            QFile::remove(link);
            QFile::link(target, link);
            QByteArray reply;
            client.send("P1\\MR.1.dcm");
            replies.append(client.readReply(&reply) ? reply : QByteArray());
        }
        held.append(heldAfterBatch());
    });
    waitAllClosed();

    EXPECT_TRUE(replies == (QList<QByteArray>{here + kMarker, there + kMarker, here + kMarker}));
    EXPECT_EQ(held, (QList<int>{0, 0, 0, 0}));
}

TEST_F(FileServerTest, PortTakenIsLoggedAndShown)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    EXPECT_FALSE(server.start(holder.serverPort()));
    EXPECT_FALSE(server.isListening());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().startsWith(QStringLiteral("Err "))) << log.first().toStdString();
    EXPECT_TRUE(log.first().contains(QStringLiteral("监听失败"))) << log.first().toStdString();
    EXPECT_TRUE(server.statusText().contains(QStringLiteral("    端口:") + QString::number(holder.serverPort())));
    EXPECT_TRUE(server.statusText().contains(QStringLiteral("监听失败")));
}

TEST_F(FileServerTest, AllowListRefusesOtherClients)
{
    const QByteArray content = put(QStringLiteral("P1/MR.1.dcm"), 10);
    server.setAllowList(AllowList::parse(QStringLiteral("10.9.9.9, 192.168.0.0/16")));
    const quint16 port = start();
    bool served = true;
    RunWhileServing([&] {
        TestClient client(port);
        QByteArray reply;
        client.send("P1\\MR.1.dcm");
        served = client.readReply(&reply);
    });
    EXPECT_FALSE(served);
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("连接请求")));
    EXPECT_EQ(log[1], QStringLiteral("连接请求被拒绝"));
    EXPECT_EQ(server.busyCount(), 0);

    // Entries in either form of an IPv4 address let the client in.
    for (const char *entries : {"10.1.0.0/16, 127.0.0.0/8", "::ffff:127.0.0.1"}) {
        server.setAllowList(AllowList::parse(QString::fromLatin1(entries)));
        QByteArray reply;
        RunWhileServing([&] {
            TestClient client(port);
            client.send("P1\\MR.1.dcm");
            client.readReply(&reply);
        });
        EXPECT_TRUE(reply == content + kMarker) << entries;
    }
}

} // namespace

namespace {

TEST_F(FileServerTest, EndlessRequestIsCutOff)
{
    server.setRequestQuietTime(60 * 1000); // a stalled sender must not end the request early
    const quint16 port = start();
    bool closed = false;
    RunWhileServing([&] {
        TestClient client(port);
        const QByteArray junk(4096, 'a');
        for (int i = 0; i < 64 && client.send(junk); ++i) {
        }
        closed = client.waitClosedByServer();
    });
    waitAllClosed();
    EXPECT_TRUE(closed);
    EXPECT_EQ(count(QStringLiteral("0关闭连接")), 1);
    EXPECT_FALSE(log.filter(QStringLiteral("请求过长")).isEmpty());
}

// The server serves a busy connection's next requests without waiting for the
// event loop, but only for a moment: its timers (the deadlines among them) and
// new connections still get their turn.
TEST_F(FileServerTest, TheEventLoopKeepsTurningWhileAClientKeepsTheServerBusy)
{
    const QByteArray content = put(QStringLiteral("P1/MR.1.dcm"), 64 * 1024, 5);
    const quint16 port = start();
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    QElapsedTimer clock;
    clock.start();
    std::atomic<int> served{0};
    RunWhileServing([&] {
        TestClient client(port);
        QByteArray reply;
        while (clock.elapsed() < 1500 && client.send("P1\\MR.1.dcm") && client.readReply(&reply)
               && reply == content + kMarker)
            ++served;
    });
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(elapsed, 1500); // every reply came back whole
    EXPECT_GT(served, 10);
    // About one tick per 10 ms; a loop held by the busy client would see none.
    EXPECT_GE(ticks, 30) << ticks << " ticks in " << elapsed << " ms, " << served << " files";
}

// The moment the server waits for a busy client's next request ends by a timer
// among the sockets; once the client falls quiet, nothing of that timer may
// keep waking the server.
TEST_F(FileServerTest, AServerWhoseClientFellQuietSleeps)
{
    const QByteArray content = put(QStringLiteral("P1/MR.1.dcm"), 64 * 1024, 6);
    const quint16 port = start();
    TestClient client(port);
    RunWhileServing([&] {
        QByteArray reply;
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(client.send("P1\\MR.1.dcm") && client.readReply(&reply));
            ASSERT_EQ(reply, content + kMarker);
        }
    });
    // Wake-ups of this thread, which runs the server's events.
    const auto wakeUps = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw;
    };
    const long before = wakeUps();
    QEventLoop quiet;
    QTimer::singleShot(500, &quiet, &QEventLoop::quit);
    quiet.exec();
    const long woken = wakeUps() - before;
    EXPECT_LT(woken, 50) << woken << " wake-ups in 500 ms with the client quiet";
    EXPECT_EQ(server.busyCount(), 1); // the client is still connected
}

} // namespace

namespace {

TEST_F(FileServerTest, StalledReadersAndADrippingClientAreClosedAndAFreshClientIsServed)
{
    {
        QFile f(store + QStringLiteral("/P1/big.dcm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BigBytes());
    }
    const QByteArray content = put(QStringLiteral("P1/MR.1.dcm"), 200000, 9);
    // Shortened deadlines, yet long against any pause of a working client on a
    // loaded machine; only the deadlines can end the dripping request.
    server.setReplyStallTime(3000);
    server.setRequestDeadline(3000);
    server.setRequestQuietTime(60 * 1000);
    const quint16 port = start();

    // Fifteen readers ask for a file far larger than the socket buffers and
    // read nothing; the sixteenth sends a byte now and then and never ends its
    // request. Together they hold every slot.
    std::vector<std::unique_ptr<TestClient>> stalled;
    for (int i = 0; i < FileServer::kMaxSlots - 1; ++i) {
        stalled.push_back(std::make_unique<TestClient>(port, 32 * 1024));
        ASSERT_TRUE(stalled.back()->send("P1\\big.dcm"));
    }
    TestClient dripping(port);
    ASSERT_TRUE(dripping.send("P1\\M"));
    ASSERT_TRUE(ServeUntil([&] { return server.busyCount() == FileServer::kMaxSlots; }));

    QByteArray reply;
    std::atomic<bool> stop{false};
    std::thread drip([&] {
        for (int i = 0; i < 600 && !stop && dripping.send("R"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
    });
    RunWhileServing([&] {
        // A fresh client keeps trying; it is refused while the slots are held
        // and served once a deadline has freed one.
        for (int attempts = 0; attempts < 600; ++attempts) {
            TestClient fresh(port);
            if (fresh.send("P1\\MR.1.dcm") && fresh.readReply(&reply))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // The stalled readers must go on reading nothing until the server has
    // given them up: reading now would move their replies on. The fresh client
    // may have got the dripping client's slot before any reply was given up.
    EXPECT_TRUE(ServeUntil([&] { return server.busyCount() == 0; }));
    stop = true;
    drip.join();
    int stalledClosed = 0;
    for (auto &client : stalled)
        stalledClosed += client->waitClosedByServer();

    EXPECT_TRUE(reply == content + kMarker);
    EXPECT_GE(count(QStringLiteral("连接请求被拒绝")), 1);
    EXPECT_EQ(stalledClosed, FileServer::kMaxSlots - 1);
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^Err 110 : Socket\\d+, 回复3秒没有进展，连接已关闭$"))).size(),
              FileServer::kMaxSlots - 1)
        << log.join('\n').toStdString();
    const QStringList dripped =
        log.filter(QRegularExpression(QStringLiteral("^Err 110 : Socket\\d+, 请求3秒内未完成，连接已关闭$")));
    ASSERT_EQ(dripped.size(), 1) << log.join('\n').toStdString();
    // Each reason is followed by the close of its own slot.
    for (const QString &line : log.filter(QStringLiteral("Err 110 : Socket"))) {
        const int at = int(log.indexOf(line));
        const QString slot = line.mid(16, line.indexOf(QLatin1Char(',')) - 16);
        EXPECT_EQ(log.value(at + 1), slot + QStringLiteral("关闭连接")) << line.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("发送完毕：") + shown(QStringLiteral("P1\\big.dcm"))), 0);
}

// Sixteen clients of one kind take every slot. The limit each kind runs into
// (shortened; the others are long against it) must close them all, with its
// reason logged, and a fresh client must then be served within that limit and
// a margin, where without it the slots would be held for good (or minutes).
TEST_F(FileServerTest, NoKindOfClientKeepsTheSlotsFromAFreshClient)
{
    {
        QFile f(store + QStringLiteral("/P1/big.dcm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BigBytes());
    }
    const QByteArray content = put(QStringLiteral("P1/MR.1.dcm"), 200000, 9);
    constexpr int kLimit = 400;  // the limit a row's clients run into
    constexpr int kLong = 4000;  // every other limit
    constexpr int kMargin = 2500;
    struct Row {
        const char *name;
        int idle, noFile, deadline, stall, quiet; // limits in ms
        QByteArray first;  // sent on connecting
        QByteArray drip;   // then sent every dripMs until the server closes
        int dripMs;
        int receiveBuffer; // 0: the system's
        const char *reason;
    };
    const Row rows[] = {
        {"silent", kLimit, kLong, kLong, kLong, 200, {}, {}, 0, 0, "0.4秒没有请求"},
        // Served as a request for a missing file once its bytes stop coming.
        {"partial request without ending", kLong, kLimit, kLong, kLong, 50, "P1\\M", {}, 0, 0, "0.4秒没有发送文件"},
        // Each byte is a whole request for a missing file, its marker a reply:
        // the connection is never idle.
        {"a missing-file byte every 100 ms", kLong, kLimit, kLong, kLong, 20, {}, "R", 100, 0, "0.4秒没有发送文件"},
        {"stalled reader", kLong, kLong, kLong, kLimit, 200, "P1\\big.dcm", {}, 0, 32 * 1024, "回复0.4秒没有进展"},
        // Faster than the quiet time: the request never counts as whole.
        {"fast drip", kLong, kLong, kLimit, kLong, kLong, "P1\\M", "R", 50, 0, "请求0.4秒内未完成"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FileServer server;
        server.setStoreDir(store);
        QStringList log;
        QObject::connect(&server, &FileServer::logLine, &server, [&log](const QString &line) { log.append(line); });
        server.setIdleTimeout(row.idle);
        server.setNoFileTimeout(row.noFile);
        server.setRequestDeadline(row.deadline);
        server.setReplyStallTime(row.stall);
        server.setRequestQuietTime(row.quiet);
        ASSERT_TRUE(server.start(0));
        const quint16 port = server.port();

        std::vector<std::unique_ptr<TestClient>> held;
        for (int i = 0; i < FileServer::kMaxSlots; ++i) {
            held.push_back(std::make_unique<TestClient>(port, row.receiveBuffer));
            if (!row.first.isEmpty()) {
                ASSERT_TRUE(held.back()->send(row.first));
            }
        }
        ASSERT_TRUE(ServeUntil([&] { return server.busyCount() == FileServer::kMaxSlots; }));
        QElapsedTimer clock;
        clock.start();

        std::atomic<bool> stop{false};
        std::thread drip([&] {
            if (row.drip.isEmpty())
                return;
            std::vector<bool> open(held.size(), true);
            while (!stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(row.dripMs));
                for (size_t i = 0; i < held.size(); ++i)
                    open[i] = open[i] && held[i]->send(row.drip);
            }
        });
        QByteArray reply;
        int refused = 0;
        qint64 servedAfter = -1;
        RunWhileServing([&] {
            while (clock.elapsed() < kLimit + kMargin) {
                TestClient fresh(port);
                if (fresh.send("P1\\MR.1.dcm") && fresh.readReply(&reply)) {
                    servedAfter = clock.elapsed();
                    break;
                }
                ++refused;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        // The stalled readers read nothing until the server has given them up.
        EXPECT_TRUE(ServeUntil([&] { return server.busyCount() == 0; }, kLong + kMargin));
        stop = true;
        drip.join();
        int closed = 0;
        for (auto &client : held)
            closed += client->waitClosedByServer();

        EXPECT_TRUE(reply == content + kMarker);
        EXPECT_GE(servedAfter, 0);
        EXPECT_GE(refused, 1); // the slots were held until then
        EXPECT_EQ(closed, FileServer::kMaxSlots);
        const QStringList reasons = log.filter(QRegularExpression(QStringLiteral("^Err ")));
        EXPECT_EQ(reasons.size(), FileServer::kMaxSlots) << log.join('\n').toStdString();
        for (const QString &line : reasons) {
            EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("^Err 110 : Socket\\d+, ")
                                                         + QString::fromUtf8(row.reason) + QStringLiteral("，连接已关闭$"))))
                << line.toStdString();
            // Each reason is followed by the close of its own slot.
            const QString slot = line.mid(16, line.indexOf(QLatin1Char(',')) - 16);
            EXPECT_EQ(log.value(int(log.indexOf(line)) + 1), slot + QStringLiteral("关闭连接")) << line.toStdString();
        }
        if (QByteArray(row.name).startsWith("partial")) {
            EXPECT_EQ(log.count(QStringLiteral("该文件不存在：") + shown(QStringLiteral("P1\\M"))), FileServer::kMaxSlots);
        }
    }
}

TEST_F(FileServerTest, ARequestWithLineBreaksIsLoggedOnOneLineWithThemEscaped)
{
    const quint16 port = start();
    const QString request = QStringLiteral("P1\\MR.1\r\n发送完毕：fake\r\n0关闭连接\t<x>.dcm");
    QByteArray reply;
    RunWhileServing([&] {
        TestClient client(port);
        client.send(ToCodePage936(request));
        client.readReply(&reply);
    });
    waitAllClosed();

    EXPECT_EQ(reply, kMarker);
    const QString escaped = store + QStringLiteral("\\P1\\MR.1<0D><0A>发送完毕：fake<0D><0A>0关闭连接<09><3C>x>.dcm");
    EXPECT_EQ(log.mid(1), (QStringList{QStringLiteral("0接受请求"), QStringLiteral("Socket0, 发送文件：") + escaped,
                                       QStringLiteral("该文件不存在：") + escaped, QStringLiteral("0关闭连接")}));
    for (const QString &line : log)
        EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')));
}

} // namespace

namespace {

// Clients that fetch a file and connect again at once: a new connection may
// come in the same turn of the event loop as the closes of old ones. With 15
// clients no more than 15 connections are ever open, so none is refused.
TEST_F(FileServerTest, FifteenReconnectingClientsAreNeverRefused)
{
    // Files of some hundred kilobytes: replies go out over several turns of
    // the event loop, and the closes of old connections meet new requests.
    const QByteArray content = put(QStringLiteral("P1/MR.1.dcm"), 300000, 4);
    const quint16 port = start();
    constexpr int kClients = 15;
    constexpr int kRounds = 100;
    std::atomic<int> served{0};
    RunWhileServing([&] {
        std::vector<std::thread> clients;
        for (int i = 0; i < kClients; ++i)
            clients.emplace_back([&] {
                for (int round = 0; round < kRounds; ++round) {
                    TestClient client(port);
                    QByteArray reply;
                    if (!client.send("P1\\MR.1.dcm") || !client.readReply(&reply) || reply != content + kMarker)
                        return;
                    ++served;
                }
            });
        for (std::thread &t : clients)
            t.join();
    });
    waitAllClosed();
    EXPECT_EQ(served, kClients * kRounds);
    EXPECT_EQ(count(QStringLiteral("连接请求被拒绝")), 0);
    EXPECT_EQ(log.filter(QStringLiteral("发送完毕：")).size(), kClients * kRounds);
}

// A reply given up (here: readers that stopped reading) is reset: nothing it
// could not send stays queued in the system, in a connection nobody owns.
TEST_F(FileServerTest, AGivenUpReplyIsResetAndLeavesNothingQueued)
{
    {
        QFile f(store + QStringLiteral("/P1/big.dcm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BigBytes());
    }
    server.setReplyStallTime(300);
    const quint16 port = start();
    std::vector<std::unique_ptr<TestClient>> readers;
    for (int i = 0; i < 4; ++i) {
        readers.push_back(std::make_unique<TestClient>(port, 32 * 1024));
        ASSERT_TRUE(readers.back()->send("P1\\big.dcm"));
    }
    ASSERT_TRUE(ServeUntil([&] { return server.busyCount() == 4; }));
    // The readers read nothing until the server has given them all up.
    ASSERT_TRUE(ServeUntil([&] { return server.busyCount() == 0; }));

    QList<TcpSocketRow> left;
    for (const TcpSocketRow &row : TcpSockets())
        if (row.localPort == port && row.state != 10) // all but the listener
            left.append(row);
    EXPECT_TRUE(left.isEmpty()) << left.size() << " sockets of the server left, the first in state " << left.value(0).state
                                << " holding " << left.value(0).sendQueue << " bytes";
    for (auto &reader : readers)
        EXPECT_EQ(reader->readToEnd(), ECONNRESET);
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^Err 110 : Socket\\d+, 回复0.3秒没有进展，连接已关闭$"))).size(), 4)
        << log.join('\n').toStdString();
}

// A reader that keeps taking bytes, slower than the socket's buffers fill, is
// never cut: not while its reply goes out (the socket has room again only
// once megabytes have drained), nor while the last of it waits in the
// buffers long after the server has handed it all on.
TEST_F(FileServerTest, ASteadySlowReaderIsNeverCut)
{
    const QByteArray content = put(QStringLiteral("P1/MR.slow.dcm"), 5 * 1024 * 1024, 12);
    // Shortened limits, long against the reader's pauses even on a loaded machine.
    constexpr int kLimit = 500;
    server.setReplyStallTime(kLimit);
    server.setIdleTimeout(kLimit);
    server.setNoFileTimeout(kLimit);
    const quint16 port = start();
    QByteArray reply;
    bool whole = false;
    QElapsedTimer clock;
    clock.start();
    RunWhileServing([&] {
        TestClient client(port, 16 * 1024);
        client.send("P1\\MR.slow.dcm");
        while (!reply.endsWith(kMarker)) {
            const QByteArray some = client.readSome(16 * 1024);
            if (some.isEmpty())
                return;
            reply += some;
            // The reader's pace: at most 1.6 MB/s, far slower than the network.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        whole = true;
    });
    const qint64 elapsed = clock.elapsed();
    EXPECT_TRUE(whole);
    EXPECT_TRUE(reply == content + kMarker) << reply.size() << " bytes";
    EXPECT_GT(elapsed, 3 * kLimit); // the reader's pauses alone take longer
    EXPECT_TRUE(log.filter(QStringLiteral("Err ")).isEmpty()) << log.join('\n').toStdString();
    waitAllClosed();
    EXPECT_EQ(log.last(), QStringLiteral("0关闭连接"));
}

} // namespace
