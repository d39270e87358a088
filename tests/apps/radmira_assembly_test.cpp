// Radmira as its main assembles it, started and logged in as a user does:
// every command of the main window's tool bar, menus and pop-up menus reaches
// its window or its action. Windows are offscreen; every modal window is
// closed as it shows and every question is declined, so nothing is changed.
#include "commandcoverage.h"
#include "db.h"
#include "demodicom.h"
#include "demofixture.h"
#include "flexgrid.h"
#include "frmmain.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "ini.h"
#include "login.h"
#include "loginstate.h"
#include "msgbox.h"
#include "radmiraapp.h"
#include "reportprinter.h"
#include "startup.h"
#include "windowwatch.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// The log-in dialog that is showing, or null.
login *ShownLogin()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *l = qobject_cast<login *>(w); l && l->isVisible())
            return l;
    return nullptr;
}

class RadmiraAssembled : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db_.created());
        // The demo's images in the local image folder: the image commands
        // open their windows without a download.
        QString error;
        ASSERT_TRUE(seridan_.isValid());
        ASSERT_TRUE(LayOutSeridanFolder(seridan_.path(), db_.databaseFile(), &error)) << error.toStdString();
        ASSERT_TRUE(WriteIniString(QStringLiteral("input"), QStringLiteral("dir"),
                                   seridan_.path() + QStringLiteral("/store"), ProgramFile(QStringLiteral("options.ini"))));
        WriteFileBytes(ProgramFile(QStringLiteral("help.chm")), "help");
        InstallPdfPrinterAndDecline(printed_.path(), &asked_);

        AssembleRadmira(session_);
        ASSERT_TRUE(RunStartup(session_, QStringLiteral("radmira-test-") + QUuid::createUuid().toString(QUuid::Id128)));
        LogIn();
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReleaseSingleInstanceForTests();
        SetMsgBoxResponder(nullptr);
        ClearTestPrinters();
        // The main window's opener holds this test's session, which ends with the test.
        SetMainWindowOpener(nullptr);
    }

    // The demo administrator (all rights) logs in on the dialog showing.
    void LogIn()
    {
        login *dialog = ShownLogin();
        ASSERT_NE(dialog, nullptr);
        dialog->Text1->SetText(QStringLiteral("admin"));
        dialog->Text2->SetText(QString());
        dialog->buttonlogin->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_NE(MainForm(), nullptr);
        ASSERT_TRUE(MainForm()->isVisible());
    }

    // Shows `list` with the row whose column `column` holds `key` selected.
    void SelectRow(int list, int column, const QString &key)
    {
        frmMain *w = MainForm();
        w->BtnList_Click(list);
        MSHFlexGrid *g = w->MSHFlexGrid1;
        for (int r = 1; r < g->Rows(); ++r)
            if (g->TextMatrix(r, column) == key) {
                g->SetRow(r);
                g->SetRowSel(r);
                return;
            }
        FAIL() << "no row " << key.toStdString() << " in list " << list;
    }
    // As a user runs it: the button clicked, the entry chosen.
    void Run(const QString &name)
    {
        frmMain *w = MainForm();
        if (HvButton *b = w->Button(name)) {
            ASSERT_TRUE(b->isEnabled()) << name.toStdString();
            b->click();
        } else {
            QAction *a = w->Action(name);
            ASSERT_NE(a, nullptr) << name.toStdString();
            ASSERT_TRUE(a->isEnabled()) << name.toStdString();
            a->trigger();
        }
    }

    Mmain::Session session_;   // the session main makes and hands on
    DemoDatabase db_{false};
    QTemporaryDir seridan_, printed_;
    QList<MsgBoxRequest> asked_;
    WindowWatch watch_;
};

// Each list's commands act on one row: report 1 (MR0001), received study 1001,
// appointment MR0003 (no report yet).
const struct Entry {
    const char *name;   // tool bar button or menu / pop-up entry
    int list;           // the list shown when it is run
    const char *shows;  // the window it opens: "design name 「caption」"
    const char *asks;   // or the question it asks (declined)
    bool reloads;       // or the list it reloads
} kEntries[] = {
    {"ButtnNew", 1, "DataRecord 「报告信息」", nullptr, false},
    {"新建报告", 1, "DataRecord 「报告信息」", nullptr, false},
    {"buttnview", 1, "DataRecord 「报告信息」", nullptr, false},
    {"查看报告m", 1, "DataRecord 「报告信息」", nullptr, false},
    {"查看报告", 1, "DataRecord 「报告信息」", nullptr, false},
    {"buttnfix", 1, "DataRecord 「报告信息」", nullptr, false},
    {"修改报告m", 1, "DataRecord 「报告信息」", nullptr, false},
    {"修改报告", 1, "DataRecord 「报告信息」", nullptr, false},
    {"ButtnDel", 1, nullptr, "你将删除MR号为 MR0001 的报告,删除后将不能恢复,请确认是否删除?", false},
    {"删除报告m", 1, nullptr, "你将删除MR号为 MR0001 的报告,删除后将不能恢复,请确认是否删除?", false},
    {"删除报告", 1, nullptr, "你将删除MR号为 MR0001 的报告,删除后将不能恢复,请确认是否删除?", false},
    {"ButtnPrint", 1, "Frmreport 「打印预览」", nullptr, false},
    {"打印报告m", 1, "Frmreport 「打印预览」", nullptr, false},
    {"打印报告", 1, "Frmreport 「打印预览」", nullptr, false},
    {"buttnPicview", 2, "FrmDcmview 「图像浏览」", nullptr, false},
    {"浏览图像m", 2, "FrmDcmview 「图像浏览」", nullptr, false},
    {"浏览图像", 2, "FrmDcmview 「图像浏览」", nullptr, false},
    {"ButtnPicDel", 2, nullptr, "你将删除编号为1001的DICOM图像,请确认是否删除?", false},
    {"删除图像m", 2, nullptr, "你将删除编号为1001的DICOM图像,请确认是否删除?", false},
    {"删除图像", 2, nullptr, "你将删除编号为1001的DICOM图像,请确认是否删除?", false},
    {"buttnPicreport", 2, "DataRecord 「报告信息」", nullptr, false},
    {"图文报告m", 2, "DataRecord 「报告信息」", nullptr, false},
    {"图文报告", 2, "DataRecord 「报告信息」", nullptr, false},
    {"yy新建报告", 3, "DataRecord 「报告信息」", nullptr, false},
    {"刷新列表pop", 3, nullptr, nullptr, true},
    {"ButtnFind", 1, "Frmfind 「请输入查询条件」", nullptr, false},
    {"查询报告", 1, "Frmfind 「请输入查询条件」", nullptr, false},
    {"ButtnGraph", 1, "FrmHv 「统计报表」", nullptr, false},
    {"统计报告", 1, "FrmHv 「统计报表」", nullptr, false},
    {"ButtnRefresh", 1, nullptr, nullptr, true},
    {"刷新列表", 2, nullptr, nullptr, true},
    {"图像接收设置", 1, "FrmJCpzdcm 「图象接收设置」", nullptr, false},
    {"用户设置", 1, "FrmJCdoctor 「用户管理」", nullptr, false},
    {"科室设置", 1, "FrmJCsection 「科室设置」", nullptr, false},
    {"开单医师设置", 1, "FrmJCbgdc 「申请医师设置」", nullptr, false},
    {"扫描技术设置", 1, "FrmJCsmjs 「扫描技术设置」", nullptr, false},
    {"扫描序列设置", 1, "FrmJCsmxl 「扫描序列设置」", nullptr, false},
    {"造影剂设置", 1, "FrmJCzyj 「设置造影剂」", nullptr, false},
    {"报告项目设置", 1, "Frmbgxm 「报告项目名称设置」", nullptr, false},
    {"系统设置", 1, "FrmJCpz 「系统设置」", nullptr, false},
    {"打印纸张设置", 1, "Frmprintset 「打印设置」", nullptr, false},
    {"密码设置", 1, "FrmPassword 「密码设置」", nullptr, false},
    {"检查部位设置", 1, "FrmMBpart 「检查部位设置」", nullptr, false},
    {"部位分类设置", 1, "FrmMBassort 「检查部位分类设置」", nullptr, false},
    {"模板管理", 1, "FrmMBmanager 「模板管理」", nullptr, false},
    {"词库维护", 1, "Frmck 「词库维护」", nullptr, false},
    {"关于本软件", 1, "FrmAbout 「关于本软件」", nullptr, false},
};

// The commands whose actions are checked one by one below.
const char *const kOwnChecks[] = {"主题帮助", "金属", "海洋", "秋实", "重新登录", "退出"};

}  // namespace

TEST_F(RadmiraAssembled, EveryCommandReachesItsWindowOrAction)
{
    frmMain *w = MainForm();
    for (const Entry &e : kEntries) {
        SCOPED_TRACE(e.name);
        switch (e.list) {
        case 1: SelectRow(1, 10, QStringLiteral("1")); break;
        case 2: SelectRow(2, 0, QStringLiteral("1001")); break;
        default: SelectRow(3, 2, QStringLiteral("MR0003")); break;
        }
        MSHFlexGrid *g = w->MSHFlexGrid1;
        g->SetTextMatrix(g->Rows() - 1, 1, QStringLiteral("marker"));
        watch_.clear();
        asked_.clear();
        Run(QString::fromUtf8(e.name));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(watch_.Seen(), e.shows ? e.shows : "");
        if (e.asks) {
            ASSERT_EQ(asked_.size(), 1);
            EXPECT_EQ(asked_[0].text, QString::fromUtf8(e.asks));
        } else if (!e.shows) {
            EXPECT_TRUE(asked_.isEmpty()) << asked_.value(0).text.toStdString();
        }
        EXPECT_EQ(g->TextMatrix(g->Rows() - 1, 1) != QStringLiteral("marker"), e.reloads);
        ASSERT_EQ(MainForm(), w);
    }
    // Every question was declined: the report and the study are still there.
    EXPECT_TRUE(QueryRecordset(QStringLiteral("select ctid from MR_reports where ctid=1")).ok());
    EXPECT_TRUE(QueryRecordset(QStringLiteral("select PatientUID from Patient where PatientUID=1001")).ok());

    // No command of the window is left out above, pop-up menus included.
    QVector<QMenu *> menus = w->TopMenus();
    menus << w->popupmenut << w->PopmenuPic << w->Popmenuyy;
    ExpectNoCommandLeftOut(w->ToolbarButtons(), menus, kEntries, kOwnChecks);
}

TEST_F(RadmiraAssembled, HelpSkinsReloginAndExit)
{
    frmMain *first = MainForm();
    // Help: the help file of the program folder, handed to the desktop.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    Run(QStringLiteral("主题帮助"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), ProgramFile(QStringLiteral("help.chm")));

    // The skins: the one chosen is kept for the next start.
    const struct {
        const char *entry;
        int skin;
    } skins[] = {{"海洋", 2}, {"秋实", 3}, {"金属", 1}};
    for (const auto &s : skins) {
        Run(QString::fromUtf8(s.entry));
        EXPECT_EQ(session_.SkinId, s.skin) << s.entry;
        EXPECT_EQ(ReadIniString(QStringLiteral("system"), QStringLiteral("skinid"), QString(),
                                ProgramFile(QStringLiteral("options.ini"))),
                  QString::number(s.skin))
            << s.entry;
        EXPECT_TRUE(first->Action(QString::fromUtf8(s.entry))->isChecked()) << s.entry;
    }

    // Re-login: the window goes, the log-in dialog comes; a log-in opens a
    // fresh main window through the program's opener.
    QPointer<frmMain> guard(first);
    watch_.clear();
    Run(QStringLiteral("重新登录"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(MainForm(), nullptr);
    EXPECT_EQ(watch_.Seen(), "login 「用户登录」");
    LogIn();
    frmMain *second = MainForm();

    // Exit: the window goes and the database is closed.
    guard = second;
    Run(QStringLiteral("退出"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(MainForm(), nullptr);
    EXPECT_FALSE(IsConnected());
    EXPECT_TRUE(asked_.isEmpty()) << asked_.value(0).text.toStdString();
}

#include "radmira_assembly_test.moc"
