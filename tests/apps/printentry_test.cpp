// Every print command of both workstations, and their print settings
// dialogs, with the printing service stopped: each says that the service
// cannot be reached, never that no printer is installed, and nothing opens
// empty without a word. The windows are opened while a private CUPS
// scheduler with one queue answers; then the scheduler stops.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

#include "datarecord.h"
#include "db.h"
#include "demofixture.h"
#include "frmfind.h"
#include "frmhv.h"
#include "frmmain.h"
#include "frmprintset.h"
#include "frmreport.h"
#include "frmyy.h"
#include "ini.h"
#include "localcups.h"
#include "loginstate.h"
#include "maincommands.h"
#include "msgbox.h"
#include "reportopeners.h"
#include "reportprinter.h"
#include "tavolostate.h"
#include "theme.h"

namespace {
const bool kAllRights[8] = {true, true, true, true, true, true, true, true};

class PrintEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here also skips the test body, but TearDown still runs. It must therefore cope
        // with no windows and no main form.
        if (!cups.skipReason().isEmpty())
            GTEST_SKIP() << cups.skipReason().toStdString();
        ASSERT_TRUE(db.connected());
        ClearTestPrinters();
        ASSERT_TRUE(cups.AddDriverQueue(QStringLiteral("Ward")));
        ASSERT_TRUE(cups.SetDefault(QStringLiteral("Ward")));
        const QString ini = db.file(QStringLiteral("options.ini"));
        // Both sections name a queue that exists, so a later message cannot stem from a missing or
        // unknown printer in the settings.
        ASSERT_TRUE(WriteIniStrings(ini, {{QStringLiteral("printer"), QStringLiteral("mPrinter"), QStringLiteral("Ward")},
                                          {QStringLiteral("gridprint"), QStringLiteral("mPrinter"), QStringLiteral("Ward")},
                                          {QStringLiteral("system"), QStringLiteral("yylx"), QStringLiteral("3")}}));
        SetLoggedInUser(session, QStringLiteral("u1"), QStringLiteral("系统管理员"), kAllRights);
        tavoloSession->CurrentUserId = QStringLiteral("admin");
        tavoloSession->CurrentUserName = QStringLiteral("管理员");
        tavoloSession->CurrentUserRight = 1;
        Tavolo::LoadAppointmentType(*tavoloSession);
        session.SkinId = 1;
        Frmprintset::ResetBset();
        InstallReportEditorCommands();
    }
    void TearDown() override
    {
        SetFrmprintsetRunner(nullptr);
        // The kept windows are destroyed here, while the sessions and the database still exist.
        // The main window is not among them and is closed separately below.
        windows.clear();
        if (MainForm())
            MainForm()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Frmprintset::ResetBset();
        ClearTestPrinters();
    }
    template <typename T> T *keep(T *window)
    {
        // The fixture now owns the window, and the pointer returned is good until TearDown clears
        // the list. A window kept here must not delete itself on closing, or it would be deleted
        // twice.
        windows.emplace_back(window);
        return window;
    }

    // Declared before the windows and so destroyed after them, as members go in reverse order.
    Mmain::Session session;   // Radmira's windows' session
    LocalCups cups;
    DemoDatabase db;
    std::vector<std::unique_ptr<QWidget>> windows;
    std::shared_ptr<Tavolo::TavoloSession> tavoloSession = std::make_shared<Tavolo::TavoloSession>();
};

// Runs `action`, closing any window it opens modal; returns the texts of the
// messages shown, then "[<title> opened]" for a modal window.
QStringList said(const std::function<void()> &action)
{
    // Made anew for each call, so the texts collected belong to this one action.
    ScopedMsgBoxAnswers boxes;
    QStringList out;
    QString opened;
    QTimer closer;
    // A modal window blocks inside action() but runs its own event loop, where this timer still
    // fires and closes it. Without the timer the test would hang there. If several windows open in
    // turn, the title of the last one is kept.
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            opened = m->windowTitle();
            m->close();
        }
    });
    closer.start();
    // The print settings dialog is handed to this runner, which just notes its title.
    SetFrmprintsetRunner([&](Frmprintset *d) { opened = d->windowTitle(); });
    action();
    closer.stop();
    // The runner refers to locals of this function, so it must be gone before they are.
    SetFrmprintsetRunner(nullptr);
    for (const MsgBoxRequest &r : boxes.requests())
        out << r.text;
    // The title is added after the messages whatever the order on screen, so the expected lists do
    // not tell which came first.
    if (!opened.isEmpty())
        out << QStringLiteral("[%1 opened]").arg(opened);
    return out;
}

} // namespace

TEST_F(PrintEntryTest, EveryEntrySaysTheServiceCannotBeReached)
{
    // Opened while the scheduler answers.
    OpenMainWindow(session);
    ASSERT_NE(MainForm(), nullptr);
    auto *preview = keep(new Frmreport(session.Colors()));
    preview->OpenStatus = QStringLiteral("frmmain");
    preview->ReportId = [] { return QStringLiteral("2"); };
    preview->Form_Load();
    // Rules out a report that failed to load as the reason why printing is refused later.
    ASSERT_TRUE(preview->Loaded());
    auto *query = keep(new Frmfind(session));
    query->Form_Load();
    auto *stats = keep(new FrmHv(session));
    stats->Form_Load();
    auto *tavolo = keep(new Tavolo::Frmyy(tavoloSession));
    tavolo->Form_Load();

    // The windows are loaded by now, so what fails from here on is the commands and not the
    // opening.
    cups.Stop();
    const QString unreachable = QStringLiteral("无法连接打印服务");
    // The texts are compared exactly, down to the colon after 482, which is a plain one in the
    // preview and a full-width one elsewhere. The settings buttons inside a window give the
    // message and still open the dialog, while the main window's menu entry gives the message
    // alone.
    const struct {
        const char *entry;
        std::function<void()> action;
        QStringList expected;
    } entries[] = {
        {"Radmira 打印报告", [] { RunMainCommand(MainCommand::PrintReport, MainForm()->Selection()); }, {unreachable}},
        {"Radmira 设置 → 打印选项设置",
         [] { MainForm()->Action(QStringLiteral("打印纸张设置"))->trigger(); },
         {unreachable}},
        {"preview 打印报告", [&] { preview->CmdPrint_Click(); },
         {QStringLiteral("482:打印机错误\n") + unreachable}},
        {"preview 打印设置", [&] { preview->CmdPrintSet_Click(); },
         {unreachable, QStringLiteral("[打印设置 opened]")}},
        {"query 打印列表", [&] { query->CmdPrint_Click(); },
         {QStringLiteral("482：打印机错误\n") + unreachable}},
        {"query 打印设置", [&] { query->CmdPrintSet_Click(); },
         {unreachable, QStringLiteral("[打印设置 opened]")}},
        {"statistics 打印报表", [&] { stats->CmdPrint_Click(); },
         {QStringLiteral("482：打印机错误\n") + unreachable}},
        {"statistics 打印设置", [&] { stats->CmdPrintSet_Click(); },
         {unreachable, QStringLiteral("[打印设置 opened]")}},
        {"Tavolo 列表打印", [&] { tavolo->PrintList(); },
         {QStringLiteral("482：打印机错误\n") + unreachable}},
        {"Tavolo 打印设置", [&] { tavolo->OpenGridPrintSettings(); },
         {unreachable, QStringLiteral("[打印设置 opened]")}},
    };
    for (const auto &e : entries) {
        SCOPED_TRACE(e.entry);
        // Joining the parts makes a missing, extra or swapped one visible in a single line, such
        // as "无法连接打印服务 | [打印设置 opened]". An action that does nothing gives an empty string and
        // fails.
        EXPECT_EQ(said(e.action).join(QStringLiteral(" | ")).toStdString(),
                  e.expected.join(QStringLiteral(" | ")).toStdString());
    }
}
