/*
 * Builds the server window on a temporary program folder and checks it from outside: over real TCP
 * connections, through its log, and through its menus and tray. A test writes options.ini first,
 * because the window picks up the store, port and allow list while it is constructed. Requests
 * come from a client on a worker thread, and log lines are emitted on the server's thread, while
 * the main thread turns the event loop that redraws the window. Log text and shown text are
 * checked separately, since the window lags behind the log. Exiting deletes the window later, so
 * tests end with menuExit and FlushDeletes.
 */
#include "codepage.h"
#include "frmabout.h"
#include "frmserver.h"
#include "frmserverabout.h"
#include "msgbox.h"
#include "seridanstartup.h"
#include "singleinstance.h"
#include "tempfolder.h"
#include "testclient.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTextDocument>
#include <QTimer>

namespace {

// An options.ini naming the store and a port free at the moment.
void WriteOptions(const TempProgramFolder &folder, const QString &store, const QString &more = QString())
{
    // The text is written in code page 936 and the file closes when this helper returns, so it is
    // complete before a window reads it. `more` follows the port line and so still belongs to
    // [input], for example "allow=..." with its own line end. A failed ASSERT here leaves only the
    // helper, not the calling test.
    QFile f(folder.file(QStringLiteral("options.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToCodePage936(QStringLiteral("[input]\r\ndir=") + store + QStringLiteral("\r\nport=")
                          + QString::number(FreePort()) + QStringLiteral("\r\n") + more));
}

void FlushDeletes()
{
    // Objects given to deleteLater normally wait for the event loop. This delivers just those
    // deletions at once, for all receivers, so a QPointer to a closed window can be checked
    // straight afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(FrmServer, LoadsLogsAndServesWithTheStatusLine)
{
    // Takes the window through a whole life: start, one file served, exit with a client still
    // connected. The store and its file exist before the window does.
    TempProgramFolder folder;
    const QString store = folder.file(QStringLiteral("store"));
    ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/P1")));
    QFile f(store + QStringLiteral("/P1/MR.1.dcm"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    WriteOptions(folder, store);

    // QPointer turns null when the window is deleted, which is how the end of the test sees that
    // the exit destroyed it. The argument false makes a window without a tray icon.
    QPointer<FrmServer> w = new FrmServer(false);
    w->show();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("TCP Server"));
    ASSERT_TRUE(w->serverListening());
    const QString port = QString::number(w->serverPort());
    EXPECT_TRUE(w->lblStatus->text().startsWith(QStringLiteral("服务器名:")));
    EXPECT_TRUE(w->lblStatus->text().endsWith(QStringLiteral("    端口:") + port
                                              + QStringLiteral("    DICOM目录: [") + store + QStringLiteral("]")))
        << w->lblStatus->text().toStdString();
    EXPECT_TRUE(w->logText().startsWith(FrmServer::kLogHeader + QStringLiteral("\r\n")));
    EXPECT_EQ(FrmServer::kLogHeader,
              QStringLiteral("=======================================服务器日志======================================"));

    QByteArray reply;
    // Taken on the main thread, so the worker below handles a plain number and never touches the
    // widget.
    const quint16 p = w->serverPort();
    // Capturing by reference is sound here because RunWhileServing returns only after the worker
    // has finished with `reply` and `p`.
    RunWhileServing([&] {
        TestClient client(p);
        client.send("P1\\MR.1.dcm");
        client.readReply(&reply);
    });
    // The reply is the file's 3 bytes followed directly by the 8-byte marker, 11 bytes in all,
    // with no length in front.
    EXPECT_EQ(reply, QByteArray("abcENDTRANS"));
    // The server logs the end of a reply on its own thread just after the marker.
    EXPECT_TRUE(ServeUntil([&] {
        return w->logText().contains(QStringLiteral("\r\n0接受请求\r\nSocket0, 发送文件：") + store
                                     + QStringLiteral("\\P1\\MR.1.dcm\r\n发送完毕："));
    })) << w->logText().toStdString();
    // The log has the line before the window does, as redrawing is delayed, so the shown text
    // needs a wait of its own.
    EXPECT_TRUE(ServeUntil([&] { return w->Textlog->toPlainText().contains(QStringLiteral("发送完毕：")); }));

    // 退出 closes the connections still open.
    TestClient open(p);
    // A connection can be complete for the client before the server has taken it. Waiting for the
    // busy count makes sure menuExit has a connection to close.
    ASSERT_TRUE(ServeUntil([&] { return w->serverBusyCount() == 1; }));
    w->menuExit();
    EXPECT_TRUE(open.waitClosedByServer());
    FlushDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST(FrmServer, WithoutATrayClosingMinimisesAndTheLogSaysWhy)
{
    TempProgramFolder folder;
    // An empty store setting is allowed: the server still listens, but its log says that it offers
    // no files.
    WriteOptions(folder, QString());
    QPointer<FrmServer> w = new FrmServer(false);
    QSignalSpy unloaded(w.data(), &FrmServer::unloaded);
    EXPECT_TRUE(w->lblStatus->text().endsWith(QStringLiteral("DICOM目录: []")));
    EXPECT_TRUE(w->logText().contains(QStringLiteral("没有系统托盘")));
    EXPECT_TRUE(w->logText().endsWith(QStringLiteral("\r\n没有设置DICOM目录，不提供任何文件"))) << w->logText().toStdString();
    w->show();
    w->close();
    // Runs any deletion that close() might have scheduled, so that the null check below would
    // notice a window wrongly destroyed.
    FlushDeletes();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isMinimized());
    EXPECT_TRUE(w->serverListening());
    EXPECT_EQ(unloaded.count(), 0);

    // The exit takes effect before the call returns: `unloaded` has fired once and the port is
    // closed with no event run. Only the deletion waits for FlushDeletes.
    w->menuExit();
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_FALSE(w->serverListening());
    FlushDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST(FrmServer, WithATrayClosingHidesAndALeftClickShows)
{
    TempProgramFolder folder;
    WriteOptions(folder, folder.path());
    QPointer<FrmServer> w = new FrmServer(true);
    EXPECT_TRUE(w->tray().isShown());
    EXPECT_EQ(w->tray().tip(), QStringLiteral("文件服务器正在运行中"));
    const QList<QAction *> items = w->mnuTray->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("关于..."));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), QStringLiteral("退出"));

    w->show();
    w->close();
    ASSERT_FALSE(w.isNull());
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->tray().isShown());
    // The double click is tried first, while the window is hidden. In the other order the window
    // would already be visible and an ignored double click could not be told from one that shows
    // it.
    w->tray().activate(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(w->isVisible());
    w->tray().activate(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(w->isVisible());

    // The menu entry ends the program just as menuExit does: the window hides at once and is
    // deleted with the deferred deletions.
    w->mnuExit->trigger();
    EXPECT_FALSE(w->isVisible());
    FlushDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST(FrmServerAbout, ShowsTitleVersionAndSaysSystemInformationIsNotAvailable)
{
    FrmServerAbout *box = FrmServerAbout::showAbout();
    // A second call while the box is open must hand back the same object, not open another.
    EXPECT_EQ(FrmServerAbout::showAbout(), box); // one at a time
    EXPECT_EQ(box->windowTitle(), QStringLiteral("关于 Seridan"));
    EXPECT_EQ(box->lblTitle->text(), QStringLiteral("Seridan"));
    EXPECT_EQ(box->lblVersion->text(), QStringLiteral("版本 1.0.0"));
    EXPECT_EQ(box->lblDescription->text(), QStringLiteral("本软件为客户端提供图象分发传输服务"));
    EXPECT_EQ(box->cmdSysInfo->text(), QStringLiteral("系统信息(&S)..."));
    {
        // Collects the message box requests made while it is in scope, so the click returns and
        // the request can be examined.
        ScopedMsgBoxAnswers answers;
        box->cmdSysInfo->click();
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_EQ(answers.requests()[0].text, QStringLiteral("此时系统信息不可用"));
        EXPECT_EQ(answers.requests()[0].title, QStringLiteral("Seridan"));
        EXPECT_EQ(answers.requests()[0].buttons(), int(Msg::OKOnly));
    }
    // OK closes the box, but current() is expected to be null only once the deferred deletion has
    // run.
    box->cmdOK->click();
    FlushDeletes();
    EXPECT_EQ(FrmServerAbout::current(), nullptr);
}

// Seridan's about box is a class of its own: a program holds it beside the
// workstations' about box of the foundation library.
TEST(FrmServerAbout, LinksBesideTheWorkstationsAboutBox)
{
    FrmAbout workstations(ColorsOfSkin(1));
    FrmServerAbout *box = FrmServerAbout::showAbout();
    // The class name comes from each object's own meta object, so two classes confused at link
    // time would show the wrong name here.
    EXPECT_STREQ(workstations.metaObject()->className(), "FrmAbout");
    EXPECT_STREQ(box->metaObject()->className(), "FrmServerAbout");
    box->cmdOK->click();
    FlushDeletes();
}

} // namespace

namespace {

TEST(StartSeridan, ASecondCopySaysSoAndEnds)
{
    // The process number in the name keeps test runs at the same time from taking each other for a
    // first copy.
    const QString name = QStringLiteral("seridan-test-%1").arg(QCoreApplication::applicationPid());
    TempProgramFolder folder;
    WriteOptions(folder, folder.path());
    SingleInstance first(name);
    QPointer<FrmServer> running = StartSeridan(first);
    ASSERT_FALSE(running.isNull());
    EXPECT_TRUE(running->isVisible());

    // A second object of the same name counts as a second copy even within one process, so no
    // other program has to be started.
    SingleInstance second(name);
    ScopedMsgBoxAnswers answers;
    EXPECT_EQ(StartSeridan(second), nullptr);
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("此程式已经在执行中！"));
    EXPECT_EQ(answers.requests()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(answers.requests()[0].icon(), int(Msg::Critical));
    // The refused start must leave the first copy serving on its port.
    EXPECT_TRUE(running->serverListening());

    running->menuExit();
    FlushDeletes();
}

} // namespace

namespace {

QStringList ShownLines(const FrmServer &w)
{
    // The text box separates lines with a bare line feed, while logText() joins them with "\r\n".
    // Splitting into lines makes the two comparable.
    return w.Textlog->toPlainText().split(QLatin1Char('\n'));
}

// Lines logged the way the server logs them: on its own thread.
void LogOnServerThread(FrmServer &w, const QString &prefix, int count, int from = 0)
{
    FileServer &server = w.server();
    // The blocking call waits until the server's thread has emitted the lines, which keeps the
    // captured references valid. It must not be called from that thread itself, as it would wait
    // for itself forever. With count 5 and from 10 the numbers run from 10 to 14.
    QMetaObject::invokeMethod(
        &server,
        [&] {
            for (int i = 0; i < count; ++i)
                emit server.logLine(prefix + QString::number(from + i));
        },
        Qt::BlockingQueuedConnection);
}

TEST(FrmServer, TheLogKeepsTheNewestLinesAndTheWindowShowsThem)
{
    TempProgramFolder folder;
    WriteOptions(folder, folder.path());
    // The header stays while it is among the newest lines and goes once it is the oldest.
    for (const int appended : {FrmServer::kMaxLogLines - 1, FrmServer::kMaxLogLines, 25000}) {
        QPointer<FrmServer> w = new FrmServer(true);
        w->show();
        // Holds because the store folder exists and there is a tray. Otherwise the log would start
        // with notices and the counts below would be off.
        ASSERT_EQ(w->logText(), FrmServer::kLogHeader);
        LogOnServerThread(*w, QStringLiteral("line "), appended);

        QStringList expected;
        if (appended < FrmServer::kMaxLogLines)
            expected << FrmServer::kLogHeader;
        // With N for kMaxLogLines: N - 1 appended lines start at 0 and join the header, making N.
        // N lines also start at 0 but push the header out. 25000 lines start at 25000 - N.
        for (int i = qMax(0, appended - FrmServer::kMaxLogLines + int(expected.size())); i < appended; ++i)
            expected << QStringLiteral("line %1").arg(i);
        ASSERT_EQ(expected.size(), FrmServer::kMaxLogLines);
        EXPECT_EQ(w->logLineCount(), FrmServer::kMaxLogLines);
        // Compared before any event is run, so the log itself must be up to date as soon as the
        // server's thread has emitted. EXPECT_TRUE keeps a failure from printing both long texts.
        EXPECT_TRUE(w->logText() == expected.join(QStringLiteral("\r\n"))) << appended;
        EXPECT_TRUE(ServeUntil([&] { return ShownLines(*w).last() == expected.last(); })) << appended;
        EXPECT_TRUE(ShownLines(*w) == expected) << appended;
        // The view follows the newest line.
        const QScrollBar *bar = w->Textlog->verticalScrollBar();
        // Without a range to scroll, value and maximum would both be 0 and the next check would
        // prove nothing.
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), bar->maximum());
        w->menuExit();
        FlushDeletes();
    }
}

TEST(FrmServer, LinesOfABurstShowTogetherAfterTheEventLoopTurns)
{
    TempProgramFolder folder;
    WriteOptions(folder, folder.path());
    QPointer<FrmServer> w = new FrmServer(true);
    w->show();
    int updates = 0;
    // Counts changes of the document, which stand for redraws. `updates` outlives the window,
    // which is deleted at the end of the test.
    QObject::connect(w->Textlog->document(), &QTextDocument::contentsChanged, [&] { ++updates; });

    LogOnServerThread(*w, QStringLiteral("burst "), 50);
    // Nothing is drawn line by line...
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(ShownLines(*w), QStringList{FrmServer::kLogHeader});
    // ...and the whole burst shows once the event loop has turned.
    ASSERT_TRUE(ServeUntil([&] { return updates > 0; }));
    EXPECT_EQ(updates, 1);
    // The header and 50 burst lines.
    EXPECT_EQ(ShownLines(*w).size(), 51);
    EXPECT_EQ(ShownLines(*w).last(), QStringLiteral("burst 49"));

    // A steady stream is shown a few times per second, not once per line.
    updates = 0;
    int sent = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer stream;
    QObject::connect(&stream, &QTimer::timeout, [&] {
        // Starting at `sent` continues the numbering, so the ticks log 0 to 4, then 5 to 9, and
        // the last line is always sent - 1.
        LogOnServerThread(*w, QStringLiteral("stream "), 5, sent);
        sent += 5;
    });
    stream.start(1);
    ServeUntil([&] { return clock.elapsed() >= 1200; });
    stream.stop();
    // The time really spent sets the limit on redraws: twice the number of refresh periods that
    // fit in, plus 2. At least 50 lines, or ten ticks, must have come for that limit to mean
    // anything.
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(sent, 50);
    // Coarse timers may fire a little early: a wide margin, still far from once per line.
    EXPECT_LE(updates, elapsed / (FrmServer::kLogRefreshMs / 2) + 2) << sent << " lines in " << elapsed << " ms";
    ASSERT_TRUE(ServeUntil([&] { return ShownLines(*w).last() == QStringLiteral("stream %1").arg(sent - 1); }));
    // No line may be missing, which relies on the total staying within kMaxLogLines. One tick per
    // millisecond for 1200 ms would give about 6000 lines.
    EXPECT_EQ(ShownLines(*w).size(), 51 + sent);

    w->menuExit();
    FlushDeletes();
}

TEST(FrmServer, AWindowInTheTrayOrMinimisedDrawsNoLinesUntilItShowsAgain)
{
    TempProgramFolder folder;
    WriteOptions(folder, folder.path());
    struct Case {
        bool tray;
        int lines;
    };
    // More lines than the log keeps, too: the window then shows only the newest.
    for (const Case &c : {Case{true, 50}, Case{false, 50}, Case{true, FrmServer::kMaxLogLines + 100}}) {
        QPointer<FrmServer> w = new FrmServer(c.tray);
        w->show();
        w->close(); // to the tray, or minimised where there is none
        ASSERT_TRUE(c.tray ? !w->isVisible() : w->isMinimized());
        // What the window showed when it was put away. It must stay unchanged however many lines
        // arrive.
        const QStringList before = ShownLines(*w);
        int updates = 0;
        QObject::connect(w->Textlog->document(), &QTextDocument::contentsChanged, [&] { ++updates; });

        LogOnServerThread(*w, QStringLiteral("hidden "), c.lines);
        const QString last = QStringLiteral("hidden %1").arg(c.lines - 1);
        QElapsedTimer clock;
        clock.start();
        // Nothing is awaited here: three refresh periods simply pass, enough for a redraw that
        // should not happen to show itself.
        ServeUntil([&] { return clock.elapsed() >= 3 * FrmServer::kLogRefreshMs; });
        EXPECT_EQ(updates, 0) << c.lines;
        EXPECT_EQ(ShownLines(*w), before) << c.lines;
        EXPECT_TRUE(w->logText().endsWith(QStringLiteral("\r\n") + last)) << c.lines;

        if (c.tray)
            w->tray().activate(QSystemTrayIcon::Trigger);
        else
            w->showNormal();
        ASSERT_TRUE(ServeUntil([&] { return ShownLines(*w).last() == last; })) << c.lines;
        // Checks the whole text, not just its end. In the longest case the header and "hidden 0"
        // to "hidden 99" have dropped out, so both begin with "hidden 100".
        EXPECT_TRUE(ShownLines(*w) == w->logText().split(QStringLiteral("\r\n"))) << c.lines;
        w->menuExit();
        FlushDeletes();
    }
}

} // namespace

namespace {

TEST(FrmServer, AnAllowListWithABadEntrySaysWhyAndRefusesEveryClient)
{
    TempProgramFolder folder;
    WriteOptions(folder, folder.path(), QStringLiteral("allow=127.0.0.1, 10.0.0.0/33\r\n"));
    QPointer<FrmServer> w = new FrmServer(true);
    EXPECT_TRUE(w->logText().contains(QStringLiteral("\r\n允许地址设置无效，拒绝所有连接：10.0.0.0/33")))
        << w->logText().toStdString();
    // Starts as true so that the false expected below can only come from the worker.
    bool served = true;
    const quint16 port = w->serverPort();
    RunWhileServing([&] {
        TestClient client(port);
        QByteArray reply;
        client.send("P1\\MR.1.dcm");
        served = client.readReply(&reply);
    });
    EXPECT_FALSE(served);
    EXPECT_TRUE(w->logText().endsWith(QStringLiteral("连接请求\r\n连接请求被拒绝"))) << w->logText().toStdString();
    w->menuExit();
    FlushDeletes();
}

// A store folder that cannot serve is named in the log as the server
// starts, before any request finds nothing there.
TEST(FrmServer, TheStartUpLogNamesAStoreFolderThatDoesNotExist)
{
    TempProgramFolder folder;
    const QString missing = folder.file(QStringLiteral("store"));
    WriteOptions(folder, missing);
    QPointer<FrmServer> w = new FrmServer(true);
    EXPECT_TRUE(w->serverListening());
    // Equality allows no further line: the missing folder is named once, and the server listens
    // all the same.
    EXPECT_EQ(w->logText(), FrmServer::kLogHeader + QStringLiteral("\r\nDICOM目录不存在：") + missing);
    w->menuExit();
    FlushDeletes();
}

TEST(FrmServer, ARequestWithLineBreaksTakesOneLineOfTheWindow)
{
    TempProgramFolder folder;
    WriteOptions(folder, folder.path());
    QPointer<FrmServer> w = new FrmServer(true);
    w->show();
    const quint16 port = w->serverPort();
    RunWhileServing([&] {
        TestClient client(port);
        QByteArray reply;
        // The request carries text that looks like the server's own log lines. Written out raw, it
        // would add lines for a transfer and a closing that never took place.
        client.send(ToCodePage936(QStringLiteral("x\r\n发送完毕：fake\r\n0关闭连接.dcm")));
        client.readReply(&reply);
    });
    ASSERT_TRUE(ServeUntil([&] { return ShownLines(*w).last() == QStringLiteral("0关闭连接"); }));
    // Each control character becomes its hexadecimal code in angle brackets, "\r\n" giving
    // "<0D><0A>", and the rest of the name stays readable.
    const QString escaped = folder.path() + QStringLiteral("\\x<0D><0A>发送完毕：fake<0D><0A>0关闭连接.dcm");
    const QStringList lines = ShownLines(*w);
    ASSERT_GE(lines.size(), 4);
    // The last four lines are accept, send, not found and close. The close was awaited above, so
    // three are taken from four before the end.
    EXPECT_EQ(lines.mid(lines.size() - 4, 3),
              (QStringList{QStringLiteral("0接受请求"), QStringLiteral("Socket0, 发送文件：") + escaped,
                           QStringLiteral("该文件不存在：") + escaped}));
    EXPECT_EQ(lines.filter(QStringLiteral("发送完毕：")).size(), 2); // both within the escaped request
    w->menuExit();
    FlushDeletes();
}

} // namespace
