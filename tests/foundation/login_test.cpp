// The log-in dialog, the two edit dialogs and start-up, on a fresh demo
// database through the real ODBC driver, offscreen.
#include "db.h"
#include "demofixture.h"
#include "failstatements.h"
#include "frmabout.h"
#include "frmjcpz.h"
#include "frmpassword.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "ini.h"
#include "login.h"
#include "loginstate.h"
#include "msgbox.h"
#include "outsidecodepage.h"
#include "password.h"
#include "picturebox.h"
#include "singleinstance.h"
#include "startup.h"
#include "tempfolder.h"
#include "theme.h"
#include "vbcolor.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QUuid>
#include <memory>

namespace {
const QString kHint = QStringLiteral("初始用户代号为\"admin\",密码为空");

// RunStartup takes a lock under this name. A random name for each call keeps a test from meeting a
// lock held by another test or by a running program.
QString uniqueProgramName()
{
    return QStringLiteral("radmira-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

// Finds windows by object name. Hidden ones are skipped, since a closed dialog stays among the
// top-level widgets until its deferred deletion has run.
QList<QWidget *> visibleWindows(const QString &name)
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            out.append(w);
    return out;
}

// Unloads as the main window does: its close closes the database.
class StandInMainWindow : public QWidget {
public:
    StandInMainWindow()
    {
        setObjectName(QStringLiteral("frmMain"));
        setAttribute(Qt::WA_DeleteOnClose);
    }
protected:
    // The database is closed inside the close event, so whoever closes this window, Relogin among
    // them, is left without a connection and has to open a new one.
    void closeEvent(QCloseEvent *event) override
    {
        CloseDatabase();
        QWidget::closeEvent(event);
    }
};

// For a window with WA_DeleteOnClose, close() only posts the deletion. No event loop runs here to
// deliver such posts, so the deferred deletes are sent explicitly.
void closeAllWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gives each test its own demo database, a session, and a counter in place of the main window.
// Open windows, the main window opener, the failure injector and the instance lock are global and
// outlive a test, so TearDown puts them back. Tests set the skin or names in the session before
// they build a dialog on it.
class DemoDbTest : public ::testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so the tests may take the
    // connection for granted. Skin 1 fixes the palette for tests that compare colours.
    void SetUp() override
    {
        ASSERT_TRUE(db.connected());
        session_.SkinId = 1;
        SetMainWindowOpener([this] { ++mainWindowsOpened; });
    }
    // Windows are closed first, while the database and session they refer to still exist: members
    // are destroyed only after TearDown. The opener captures this fixture and must not outlive it.
    void TearDown() override
    {
        closeAllWindows();
        SetMainWindowOpener(nullptr);
        SetFailureInjector(nullptr);
        ReleaseSingleInstanceForTests();
    }
    // The eleven values are code, name, password and eight rights, here 1, 0, 1, 0, 0, 0, 1, 0.
    // LoginMatrix expects exactly this pattern, so the two change together. The password is a
    // QVariant because the column may hold Null. A failed insert ends only this helper, not the
    // calling test, though the test is marked failed.
    void addUser(const QString &id, const QString &name, const QVariant &password)
    {
        const QueryResult r = ExecuteSql(QStringLiteral("insert into MR_users values (?,?,?,?,?,?,?,?,?,?,?)"),
                                         {id, name, password, 1, 0, 1, 0, 0, 0, 1, 0});
        ASSERT_EQ(r.errorNumber, 0) << qPrintable(r.errorText);
    }
    // Column 2, counted from zero, is the password. Without a recordset the result is a text and
    // not a null value, so that a failed read cannot pass the isNull checks as an empty password.
    QVariant storedPassword(const QString &id)
    {
        QueryResult r = QueryRecordset(QStringLiteral("select * from MR_users where userid=?"), {id});
        EXPECT_EQ(r.errorNumber, 0);
        return r.data ? r.data->Fields(2) : QVariant(QStringLiteral("<missing>"));
    }

    DemoDatabase db;
    Mmain::Session session_;   // the program's session, as main makes it
    int mainWindowsOpened = 0;
};

using LoginDialogTest = DemoDbTest;
using PasswordDialogTest = DemoDbTest;
using SettingsDialogTest = DemoDbTest;
} // namespace

// The added users cover a password kept as plain text, one kept as a record from
// MakePasswordRecord, and one with quotes in both code and password, which must reach the database
// as data. Case counts in both fields: ADMIN and secret1 are refused.
TEST_F(LoginDialogTest, LoginMatrix)
{
    addUser(QStringLiteral("plain"), QStringLiteral("平文"), QStringLiteral("abc"));
    addUser(QStringLiteral("rec"), QStringLiteral("记录"), MakePasswordRecord(QStringLiteral("Secret1")));
    addUser(QStringLiteral("o'neil"), QStringLiteral("Quote"), QStringLiteral("p'w\" or 1=1"));
    struct Case { QString code, password; bool ok; QString name; };
    const Case cases[] = {
        {QStringLiteral("admin"), QString(), true, QStringLiteral("系统管理员")},
        {QStringLiteral("admin"), QStringLiteral("x"), false, {}},
        {QStringLiteral("ADMIN"), QString(), false, {}},
        {QStringLiteral("plain"), QStringLiteral("abc"), true, QStringLiteral("平文")},
        {QStringLiteral("plain"), QStringLiteral("ABC"), false, {}},
        {QStringLiteral("plain"), QString(), false, {}},
        {QStringLiteral("rec"), QStringLiteral("Secret1"), true, QStringLiteral("记录")},
        {QStringLiteral("rec"), QStringLiteral("secret1"), false, {}},
        {QStringLiteral("o'neil"), QStringLiteral("p'w\" or 1=1"), true, QStringLiteral("Quote")},
        {QStringLiteral("x' or '1'='1"), QString(), false, {}},
        {QStringLiteral("nobody"), QString(), false, {}},
    };
    // Each attempt logs into the session it is handed, and only into that one.
    for (const Case &c : cases) {
        // A fresh session for each case; a user left from an earlier success would spoil the check
        // that a refusal sets none.
        Mmain::Session session;
        const LoginAttempt a = AttemptLogin(session, c.code, c.password);
        if (c.ok) {
            EXPECT_EQ(a.outcome, LoginAttempt::LoggedIn) << qPrintable(c.code);
            EXPECT_EQ(session.CurrentUserId, c.code);
            EXPECT_EQ(session.CurrentUserName, c.name);
        } else {
            EXPECT_EQ(a.outcome, LoginAttempt::Refused) << qPrintable(c.code);
            // An unknown code and a wrong password give the same text, so the message does not
            // tell which of the two was wrong.
            EXPECT_EQ(a.message, QStringLiteral("用户登录的用户代号或密码错误！\n") + kHint);
            EXPECT_TRUE(session.CurrentUserId.isEmpty());
        }
    }
    EXPECT_TRUE(session_.CurrentUserId.isEmpty());
    EXPECT_TRUE(session_.CurrentUserName.isEmpty());
    // Rights come from qx1..qx8.
    Mmain::Session session;
    ASSERT_EQ(AttemptLogin(session, QStringLiteral("plain"), QStringLiteral("abc")).outcome, LoginAttempt::LoggedIn);
    // True for qx1, qx3 and qx7, the columns addUser sets to 1; index 0 here is qx1.
    const bool expected[8] = {true, false, true, false, false, false, true, false};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(session.UserRights[i], expected[i]) << i;
    // A second log-in on the same session has to replace the rights of the user before, five of
    // which were false.
    ASSERT_EQ(AttemptLogin(session, QStringLiteral("admin"), QString()).outcome, LoginAttempt::LoggedIn);
    for (bool r : session.UserRights)
        EXPECT_TRUE(r);
    // A failed attempt keeps the earlier user.
    EXPECT_EQ(AttemptLogin(session, QStringLiteral("admin"), QStringLiteral("bad")).outcome, LoginAttempt::Refused);
    EXPECT_EQ(session.CurrentUserId, QStringLiteral("admin"));
}

TEST_F(LoginDialogTest, LayoutAndTabOrder)
{
    login dlg(session_);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("用户登录"));
    EXPECT_EQ(dlg.size(), QSize(285, 167));
    EXPECT_EQ(dlg.Pictitle->geometry(), QRect(0, 0, 285, 46));
    // Both fields share x 112 and width 129, so they end at 241, and the log-in button ends there
    // too: 152 + 89 = 241.
    EXPECT_EQ(dlg.Text1->geometry(), QRect(112, 64, 129, 22));
    EXPECT_EQ(dlg.Text2->geometry(), QRect(112, 93, 129, 22));
    EXPECT_EQ(dlg.buttonquit->geometry(), QRect(48, 128, 89, 35));
    EXPECT_EQ(dlg.buttonlogin->geometry(), QRect(152, 128, 89, 35));
    EXPECT_EQ(dlg.buttonlogin->Caption(), QStringLiteral("登 录"));
    EXPECT_EQ(dlg.buttonquit->Caption(), QStringLiteral("退 出"));
    EXPECT_EQ(dlg.Label1->text(), QStringLiteral("代  号："));
    EXPECT_EQ(dlg.Label2->text(), QStringLiteral("密  码："));
    EXPECT_EQ(dlg.Label4->text(), QStringLiteral("网络版  V3.9"));
    // Its text stays whole inside the window, whatever the font measures.
    EXPECT_LE(dlg.Label4->x() + dlg.Label4->fontMetrics().horizontalAdvance(dlg.Label4->text()), dlg.width());
    EXPECT_EQ(dlg.Text2->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.Text2->PasswordChar(), QStringLiteral("*"));
    // Tab order follows use, not position: from the password the focus goes to the log-in button
    // on the right and only then to the quit button on its left.
    EXPECT_EQ(dlg.Text1->nextInFocusChain(), dlg.Text2);
    EXPECT_EQ(dlg.Text2->nextInFocusChain(), dlg.buttonlogin);
    EXPECT_EQ(dlg.buttonlogin->nextInFocusChain(), dlg.buttonquit);
    EXPECT_EQ(dlg.palette().color(QPalette::Window).rgb(), VbColor(std::uint32_t(session_.Colors().ToolbarBackColor)).rgb());
    EXPECT_EQ(dlg.buttonlogin->colorpnormal(), session_.Colors().ButtonHotColor2);
}

// ScopedMsgBoxAnswers records the message boxes in requests(), so DoLogin returns without anyone
// to answer them. The focus is put on the password field before each try, so that finding it on
// Text1 afterwards shows that DoLogin moved it.
TEST_F(LoginDialogTest, EmptyCodeAndWrongPasswordMessages)
{
    ScopedMsgBoxAnswers answers;
    login dlg(session_);
    dlg.show();
    dlg.Text2->SetText(QStringLiteral("pw"));
    dlg.Text2->SetFocus();
    dlg.DoLogin();
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("用户代号不能为空！\n") + kHint);
    EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(answers.requests()[0].icon(), Msg::Critical);
    EXPECT_TRUE(dlg.Text2->Text().isEmpty());
    // focusWidget() gives the child that last got the focus within this dialog, which also works
    // while the window is not the active one.
    EXPECT_EQ(dlg.focusWidget(), dlg.Text1);

    dlg.Text1->SetText(QStringLiteral("admin"));
    dlg.Text2->SetText(QStringLiteral("wrong"));
    dlg.Text2->SetFocus();
    dlg.DoLogin();
    ASSERT_EQ(answers.requests().size(), 2);
    EXPECT_EQ(answers.requests()[1].text, QStringLiteral("用户登录的用户代号或密码错误！\n") + kHint);
    EXPECT_EQ(answers.requests()[1].title, QStringLiteral("错误"));
    EXPECT_TRUE(dlg.Text1->Text().isEmpty());
    EXPECT_TRUE(dlg.Text2->Text().isEmpty());
    EXPECT_EQ(dlg.focusWidget(), dlg.Text1);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(mainWindowsOpened, 0);
}

// The dialog deletes itself after a log-in, hence the QPointer, which turns null on deletion. Keys
// are sent instead of calling DoLogin because the handling of Enter is what is tested.
TEST_F(LoginDialogTest, EnterMovesOnThenLogsIn)
{
    ScopedMsgBoxAnswers answers;
    QPointer<login> dlg = ShowLoginDialog(session_);
    QTest::keyClicks(dlg->Text1, QStringLiteral("admin"));
    // Enter in the code field only moves the focus and keeps the text; the log-in waits for Enter
    // in the password field, which stays empty here.
    QTest::keyClick(dlg->Text1, Qt::Key_Return);
    EXPECT_EQ(dlg->Text1->Text(), QStringLiteral("admin"));
    EXPECT_EQ(dlg->focusWidget(), dlg->Text2);
    QTest::keyClick(dlg->Text2, Qt::Key_Return);
    EXPECT_TRUE(answers.requests().isEmpty());
    EXPECT_EQ(mainWindowsOpened, 1);
    EXPECT_EQ(session_.CurrentUserId, QStringLiteral("admin"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dlg.isNull());   // unloaded
}

TEST_F(LoginDialogTest, DatabaseErrorShownAsSystemError)
{
    // The predicate receives the statement text; returning true makes each statement fail with
    // SQLSTATE 42S02 and native error 208, as for a missing table. It is set after the fixture has
    // connected, so the connection itself is not affected.
    FailStatements([](const QString &) { return true; }, QStringLiteral("42S02"), 208,
                   QStringLiteral("Invalid object name 'MR_users'."));
    ScopedMsgBoxAnswers answers;
    login dlg(session_);
    dlg.Text1->SetText(QStringLiteral("adm'in"));
    dlg.Text2->SetText(QStringLiteral("secret"));
    dlg.DoLogin();
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].title, QStringLiteral("系统错误"));
    EXPECT_EQ(answers.requests()[0].icon(), Msg::Critical);
    // The error box shows the statement with its placeholder. What the user typed must not turn up
    // in the text, neither the code nor the password.
    EXPECT_TRUE(answers.requests()[0].text.contains(QStringLiteral("select * from MR_users where userid=?")));
    EXPECT_FALSE(answers.requests()[0].text.contains(QStringLiteral("adm'in")));
    EXPECT_FALSE(answers.requests()[0].text.contains(QStringLiteral("secret")));
    EXPECT_TRUE(dlg.Text1->Text().isEmpty());
    EXPECT_TRUE(dlg.Text2->Text().isEmpty());
    EXPECT_EQ(dlg.focusWidget(), dlg.Text1);
    EXPECT_EQ(mainWindowsOpened, 0);
}

// With a band 46 pixels high, rows 1 to 44 hold the gradient (n = 46 - 2) and row 45 holds the
// line. The dialog is made anew for each skin after SkinId is set, and grab() paints it without
// showing it.
TEST_F(LoginDialogTest, TitleBandPixelsInEachSkin)
{
    for (int skin : {1, 2, 3}) {
        session_.SkinId = skin;
        login dlg(session_);
        const QImage img = dlg.grab().toImage();
        // Pixels are addressed in the dialog's own coordinates, which works only if the image is
        // as high as the window; a scaled image would shift the rows.
        ASSERT_EQ(img.height(), 167);
        const int h = 46, n = h - 2;
        // Between the two labels: only the band is there.
        for (int row = 1; row <= n; ++row)
            EXPECT_EQ(img.pixel(180, row),
                      VbColor(std::uint32_t(BandGradientColor(session_.Colors().BandColorB, session_.Colors().BandColorA, row, n))).rgb())
                << "skin " << skin << " row " << row;
        // The loop takes its expected colours from BandGradientColor itself. This line ties the
        // last row to BandColorA directly, so a gradient with the wrong end shows up.
        EXPECT_EQ(img.pixel(180, n), VbColor(std::uint32_t(session_.Colors().BandColorA)).rgb());
        for (int x : {0, 180, 284})
            EXPECT_EQ(img.pixel(x, h - 1), VbColor(std::uint32_t(session_.Colors().LineColor)).rgb()) << skin;
        // Below the band: the window in the toolbar colour.
        EXPECT_EQ(img.pixel(10, 60), VbColor(std::uint32_t(session_.Colors().ToolbarBackColor)).rgb());
    }
}

// Takes one password through a mismatch, a wrong old password, a change, a log-in with the new
// one, and back to none. The log-in comes first because the dialog learns the user from the
// session.
TEST_F(PasswordDialogTest, ChangeThenLogInWithNewPassword)
{
    ASSERT_EQ(AttemptLogin(session_, QStringLiteral("admin"), QString()).outcome, LoginAttempt::LoggedIn);
    ScopedMsgBoxAnswers answers;
    {
        FrmPassword dlg(session_);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("密码设置"));
        EXPECT_EQ(dlg.size(), QSize(258, 200));
        EXPECT_EQ(dlg.Picdata->geometry(), QRect(16, 16, 225, 121));
        EXPECT_EQ(dlg.ButtnSave->geometry(), QRect(144, 152, 97, 35));
        dlg.show();
        // Entries that differ only in case are different.
        dlg.Text2->SetText(QStringLiteral("New'1"));
        dlg.Text3->SetText(QStringLiteral("new'1"));
        dlg.SavePassword();
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_EQ(answers.requests()[0].text, QStringLiteral("两次输入的新密码不一致，请从新输入"));
        EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
        EXPECT_TRUE(dlg.Text2->Text().isEmpty());
        EXPECT_TRUE(dlg.Text3->Text().isEmpty());
        EXPECT_EQ(dlg.focusWidget(), dlg.Text2);
        EXPECT_TRUE(storedPassword(QStringLiteral("admin")).isNull());

        // admin has no password yet, so text in the old-password field is wrong. Unlike a
        // mismatch, this leaves the entries in place and puts the focus on the old password.
        dlg.Text1->SetText(QStringLiteral("notempty"));
        dlg.Text2->SetText(QStringLiteral("New'1"));
        dlg.Text3->SetText(QStringLiteral("New'1"));
        dlg.SavePassword();
        ASSERT_EQ(answers.requests().size(), 2);
        EXPECT_EQ(answers.requests()[1].text, QStringLiteral("输入的原密码不正确，请重新输入"));
        EXPECT_EQ(dlg.focusWidget(), dlg.Text1);
        EXPECT_EQ(dlg.Text1->Text(), QStringLiteral("notempty"));

        dlg.Text1->SetText(QString());
        // Only the old password was corrected; the new ones are still in their fields from the try
        // before. Success is silent, so the count of boxes stays at 2 and the dialog closes.
        dlg.SavePassword();
        EXPECT_EQ(answers.requests().size(), 2);
        EXPECT_FALSE(dlg.isVisible());
    }
    const QVariant stored = storedPassword(QStringLiteral("admin"));
    EXPECT_TRUE(IsPasswordRecord(stored.toString()));
    EXPECT_FALSE(stored.toString().contains(QStringLiteral("New'1")));
    EXPECT_EQ(AttemptLogin(session_, QStringLiteral("admin"), QString()).outcome, LoginAttempt::Refused);
    EXPECT_EQ(AttemptLogin(session_, QStringLiteral("admin"), QStringLiteral("New'1")).outcome, LoginAttempt::LoggedIn);

    // Both new fields empty store Null again.
    {
        // A new dialog starts with empty fields, and only the old password is filled in.
        // SavePassword does not need the dialog to be shown.
        FrmPassword dlg(session_);
        dlg.Text1->SetText(QStringLiteral("New'1"));
        dlg.SavePassword();
        EXPECT_EQ(answers.requests().size(), 2);
    }
    EXPECT_TRUE(storedPassword(QStringLiteral("admin")).isNull());
    EXPECT_EQ(AttemptLogin(session_, QStringLiteral("admin"), QString()).outcome, LoginAttempt::LoggedIn);
}

// The session still names li after the row is gone, so SavePassword has no row to change. That
// must show as a system error, with the dialog and its entries kept, instead of closing as if the
// password had been saved.
TEST_F(PasswordDialogTest, VanishedUserIsASystemError)
{
    ASSERT_EQ(AttemptLogin(session_, QStringLiteral("li"), QString()).outcome, LoginAttempt::LoggedIn);
    ASSERT_EQ(ExecuteSql(QStringLiteral("delete from MR_users where userid=?"), {QStringLiteral("li")}).errorNumber, 0);
    ScopedMsgBoxAnswers answers;
    FrmPassword dlg(session_);
    dlg.show();
    dlg.Text2->SetText(QStringLiteral("a"));
    dlg.Text3->SetText(QStringLiteral("a"));
    dlg.SavePassword();
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].title, QStringLiteral("系统错误"));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.Text2->Text(), QStringLiteral("a"));
}

// The dialog takes the hospital name from the session and the machine name from options.ini, so
// each is prepared in its own place before the dialog is built.
TEST_F(SettingsDialogTest, EmptyFieldsAndSave)
{
    const QString ini = db.file(QStringLiteral("options.ini"));
    WriteIniString(QStringLiteral("system"), QStringLiteral("machine"), QStringLiteral("MRI-1"), ini);
    session_.HospitalName = QStringLiteral("旧医院");
    ScopedMsgBoxAnswers answers;
    FrmJCpz dlg(session_);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("系统设置"));
    EXPECT_EQ(dlg.Text1->Text(), QStringLiteral("旧医院"));
    EXPECT_EQ(dlg.Text2->Text(), QStringLiteral("MRI-1"));

    dlg.Text1->SetText(QString());
    dlg.SaveSettings();
    // The hospital name is filled again before the machine name is emptied, so that each save
    // trips a different check.
    dlg.Text1->SetText(QStringLiteral("新医院"));
    dlg.Text2->SetText(QString());
    dlg.SaveSettings();
    ASSERT_EQ(answers.requests().size(), 2);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("医院名称不能为空"));
    EXPECT_EQ(answers.requests()[1].text, QStringLiteral("机器名称不能为空"));
    for (const MsgBoxRequest &r : answers.requests()) {
        EXPECT_EQ(r.title, QStringLiteral("错误"));
        EXPECT_EQ(r.icon(), Msg::Critical);
    }
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(session_.HospitalName, QStringLiteral("旧医院"));

    dlg.Text2->SetText(QStringLiteral("  "));   // blanks count as a name
    dlg.SaveSettings();
    EXPECT_EQ(answers.requests().size(), 2);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(session_.HospitalName, QStringLiteral("新医院"));
    EXPECT_EQ(ReadIniString(QStringLiteral("system"), QStringLiteral("hname"), QString(), ini), QStringLiteral("新医院"));
}

TEST_F(SettingsDialogTest, SaveThatCannotBeWrittenIsReportedAndTheDialogStays)
{
    session_.HospitalName = QStringLiteral("旧医院");
    // The program folder is a regular file: options.ini cannot be written.
    const QString notAFolder = db.file(QStringLiteral("plain"));
    WriteFileBytes(notAFolder, "x");
    SetProgramFolder(notAFolder);
    ScopedMsgBoxAnswers answers;
    FrmJCpz dlg(session_);
    dlg.show();
    dlg.Text1->SetText(QStringLiteral("新医院"));
    dlg.Text2->SetText(QStringLiteral("MRI-2"));
    dlg.SaveSettings();
    // Put back before the fatal check: a failed ASSERT leaves the function at once, and the wrong
    // folder would stay set.
    SetProgramFolder(db.folder());
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("设置保存失败：") + notAFolder + QStringLiteral("/options.ini"));
    EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(answers.requests()[0].icon(), Msg::Critical);
    EXPECT_TRUE(dlg.isVisible());
    // The session keeps the old name when the write fails, so the running program and the settings
    // do not drift apart.
    EXPECT_EQ(session_.HospitalName, QStringLiteral("旧医院"));
}

// A name the settings file cannot hold would come back cut at the next start
// and in the next report: refused with the characters named, nothing changed.
TEST_F(SettingsDialogTest, NamesOutsideTheCodePageAreRefusedAndNothingIsWritten)
{
    const QString ini = db.file(QStringLiteral("options.ini"));
    WriteIniString(QStringLiteral("system"), QStringLiteral("machine"), QStringLiteral("WS-A"), ini);
    // Taken after the machine name is written: both fields then start filled, and the character
    // under test is the only reason for a refusal.
    const QByteArray before = ReadFileBytes(ini);
    for (const OutsideCodePage936 &c : OutsideCodePage936Values()) {
        for (int field = 0; field < 2; ++field) {
            SCOPED_TRACE(std::string(c.value) + (field == 0 ? " as the hospital" : " as the machine"));
            session_.HospitalName = QStringLiteral("旧医院");
            ScopedMsgBoxAnswers answers;
            FrmJCpz dlg(session_);
            dlg.show();
            (field == 0 ? dlg.Text1 : dlg.Text2)->SetText(QString::fromUtf8(c.value));
            // Goes through the button instead of SaveSettings, so the link between the two is
            // covered as well.
            dlg.ButtnSave->Click();
            ASSERT_EQ(answers.requests().size(), 1);
            EXPECT_EQ(answers.requests()[0].text, CodePage936Refusal(c));
            EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
            EXPECT_EQ(answers.requests()[0].icon(), Msg::Critical);
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(session_.HospitalName, QStringLiteral("旧医院"));
            EXPECT_EQ(ReadFileBytes(ini), before);
        }
    }
}

TEST_F(SettingsDialogTest, DialogsCentredOnTheScreenNotOverTheOwner)
{
    QWidget owner;
    // The owner is small and sits in the corner, its centre near (60, 45), so a dialog centred
    // over it would miss the screen's centre by far more than the 6 pixels allowed below.
    owner.setGeometry(0, 0, 120, 90);
    owner.show();
    const QPoint centre = owner.screen()->availableGeometry().center();
    FrmPassword password(session_, &owner);
    FrmJCpz settings(session_, &owner);
    FrmAbout about(session_.Colors(), &owner);
    for (QDialog *dlg : {static_cast<QDialog *>(&password), static_cast<QDialog *>(&settings),
                         static_cast<QDialog *>(&about)}) {
        dlg->show();
        const QPoint d = dlg->geometry().center() - centre;
        // The frame is not known before the first showing: a few pixels off.
        EXPECT_LE(d.manhattanLength(), 6) << qPrintable(dlg->objectName());
    }
}

TEST_F(SettingsDialogTest, AboutBox)
{
    session_.SkinId = 2;
    // FrmAbout is given only the palette, not the session, so the skin has to be chosen before
    // Colors() is called.
    FrmAbout dlg(session_.Colors());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("关于本软件"));
    EXPECT_EQ(dlg.Label3->text(), QStringLiteral("版  本：网络版 V3.9"));
    EXPECT_EQ(dlg.ButtnSave->Caption(), QStringLiteral("关 闭"));
    EXPECT_EQ(dlg.ButtnSave->TipText(), QStringLiteral("保存(S)"));
    EXPECT_EQ(dlg.ButtnSave->Keys(), QStringLiteral("S"));
    EXPECT_EQ(dlg.ButtnSave->colortnormal(), session_.Colors().ButtonHotColor);
    EXPECT_EQ(dlg.Picdata->Image().pixel(0, 0), VbColor(std::uint32_t(session_.Colors().LineColor)).rgb());
    EXPECT_EQ(dlg.Picdata->Image().pixel(50, 50), qRgb(255, 255, 255));
    dlg.show();
    dlg.ButtnSave->click();
    EXPECT_FALSE(dlg.isVisible());
}

// Runs the whole chain of start-up, log-in, main window and re-login. The fixture's connection is
// closed first, so that IsConnected afterwards speaks for the one RunStartup made.
TEST_F(LoginDialogTest, StartupShowsLoginAndRelogin)
{
    CloseDatabase();
    const QString ini = db.file(QStringLiteral("options.ini"));
    // A fractional skin number is cut, not rounded: 2.9 gives skin 2, where rounding would give 3.
    WriteIniString(QStringLiteral("system"), QStringLiteral("skinid"), QStringLiteral("2.9"), ini);
    WriteIniString(QStringLiteral("system"), QStringLiteral("listindex"), QStringLiteral("3"), ini);
    WriteIniString(QStringLiteral("system"), QStringLiteral("hname"), QStringLiteral("演示医院"), ini);
    ASSERT_TRUE(RunStartup(session_, uniqueProgramName()));
    EXPECT_TRUE(IsConnected());
    EXPECT_EQ(session_.SkinId, 2);
    EXPECT_EQ(session_.Colors().LineColor, 0x9C3801);
    EXPECT_EQ(session_.ListMode, 3);
    EXPECT_EQ(session_.HospitalName, QStringLiteral("演示医院"));
    ASSERT_EQ(visibleWindows(QStringLiteral("login")).size(), 1);

    // Log in; a stand-in main window whose unload closes the database.
    QPointer<QWidget> mainWindow;
    // Replaces the counting opener from SetUp. The opener runs inside DoLogin, so mainWindow is
    // already set when DoLogin returns.
    SetMainWindowOpener([&] {
        mainWindow = new StandInMainWindow;
        mainWindow->show();
    });
    auto *dlg = static_cast<login *>(visibleWindows(QStringLiteral("login")).first());
    dlg->Text1->SetText(QStringLiteral("admin"));
    dlg->DoLogin();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(visibleWindows(QStringLiteral("login")).isEmpty());
    ASSERT_FALSE(mainWindow.isNull());

    Relogin(mainWindow, session_);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mainWindow.isNull());
    EXPECT_TRUE(IsConnected());
    EXPECT_EQ(visibleWindows(QStringLiteral("login")).size(), 1);
    // If this stayed off after the change of windows, closing the last window would no longer end
    // the program.
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_EQ(session_.CurrentUserId, QStringLiteral("admin"));   // until the next log-in
}

// A SingleInstance plays the running copy; it is held through a unique_ptr so that reset() can
// drop its lock in mid-test. There is no fixture, so the database module is reset by hand, or a
// connection from an earlier test could upset the IsConnected check.
TEST(Startup, SecondCopyIsRefused)
{
    const QString name = uniqueProgramName();
    auto first = std::make_unique<SingleInstance>(name);
    ASSERT_TRUE(first->TryAcquire());
    ResetDatabaseModuleForTests();
    ScopedMsgBoxAnswers answers;
    Mmain::Session session;
    EXPECT_FALSE(RunStartup(session, name));
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("此程式已经在执行中！"));
    EXPECT_EQ(answers.requests()[0].title, QStringLiteral("对不起"));
    EXPECT_EQ(answers.requests()[0].icon(), Msg::Critical);
    EXPECT_EQ(answers.requests()[0].buttons(), Msg::OKOnly);
    EXPECT_FALSE(IsConnected());
    EXPECT_TRUE(visibleWindows(QStringLiteral("login")).isEmpty());
    EXPECT_TRUE(first->Held());   // the running copy keeps its lock
    // Once the first copy ends, a new one of the same name may start: the
    // lock is released, and the refused start kept none.
    first.reset();
    SingleInstance next(name);
    EXPECT_TRUE(next.TryAcquire());
}

// The program folder is empty, so connecting fails. The handler collects the failure text, which
// must come exactly once, and RunStartup returns false without a log-in dialog.
TEST(Startup, ConnectionFailureEndsWithoutLoginDialog)
{
    TempProgramFolder empty;   // no fwqxx.ini, no data source
    ResetDatabaseModuleForTests();
    SetProgramFolder(empty.path());
    QStringList failures;
    SetConnectFailureHandler([&](const QString &text) { failures.append(text); });
    ScopedMsgBoxAnswers answers;
    Mmain::Session session;
    EXPECT_FALSE(RunStartup(session, uniqueProgramName()));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0], TextConnectFailed());
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("因网络故障或ODBC配置错误，与服务器连接失败，")));
    EXPECT_TRUE(visibleWindows(QStringLiteral("login")).isEmpty());
    // No TearDown follows a plain TEST, so the instance lock, the database module and the program
    // folder are put back here.
    ReleaseSingleInstanceForTests();
    ResetDatabaseModuleForTests();
    SetProgramFolder(QString());
}
