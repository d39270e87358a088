// Tavolo's start-up, log-in and password change on a fresh demo database.
#include "hvbutton.h"
#include "hvtextbox.h"
#include "ini.h"
#include "password.h"
#include "tavolofixture.h"
#include "tavolologin.h"
#include "tavolopassword.h"
#include "tempfolder.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <cstdio>

using Tavolo::FrmPassword;

namespace {
// Names user id and password together, so the user isn't told which of the two was wrong.
const QString kRefused = QStringLiteral("用户登录的用户ID或密码错误，请重试！");
using TavoloLoginTest = TavoloTest;
using TavoloPasswordTest = TavoloTest;
} // namespace

TEST_F(TavoloLoginTest, LoginMatrix)
{
    // The added users cover the ways a password can be stored (plain text, a password record,
    // Null), and also an id made of spaces, a Null name, and rights that are Null or not a number.
    addUser(QStringLiteral("plain"), QStringLiteral("平文"), QStringLiteral("abc"), 2);
    addUser(QStringLiteral("rec"), QStringLiteral("记录"), MakePasswordRecord(QStringLiteral("Pw'1")), 1);
    addUser(QStringLiteral("   "), QStringLiteral("空白"), QVariant(), 2);
    addUser(QStringLiteral("noname"), QVariant(), QVariant(), QVariant());
    addUser(QStringLiteral("oddright"), QStringLiteral("怪"), QVariant(), QStringLiteral("abc"));
    // Name and right are compared only for a log-in that succeeds; the other cases fill them with
    // an empty string and 0.
    struct Case {
        QString code, password;
        LoginAttempt::Outcome outcome;
        QString name;
        int right;
    };
    // Plain and recorded passwords both compare case-sensitively, and an empty entry fits a Null
    // password but not a stored "abc". Ids match whole, so one space doesn't find the user with
    // three. Rights that are Null ("noname") or "abc" ("oddright") both come out as 2. The id with
    // quotes is looked up as ordinary text and finds nobody.
    const Case cases[] = {
        {QStringLiteral("admin"), QString(), LoginAttempt::LoggedIn, QStringLiteral("管理员"), 1},
        {QStringLiteral("admin"), QStringLiteral("x"), LoginAttempt::Refused, {}, 0},
        {QStringLiteral("djy"), QString(), LoginAttempt::LoggedIn, QStringLiteral("登记员"), 2},
        {QStringLiteral("plain"), QStringLiteral("abc"), LoginAttempt::LoggedIn, QStringLiteral("平文"), 2},
        {QStringLiteral("plain"), QStringLiteral("ABC"), LoginAttempt::Refused, {}, 0},
        {QStringLiteral("plain"), QString(), LoginAttempt::Refused, {}, 0},
        {QStringLiteral("rec"), QStringLiteral("Pw'1"), LoginAttempt::LoggedIn, QStringLiteral("记录"), 1},
        {QStringLiteral("rec"), QStringLiteral("pw'1"), LoginAttempt::Refused, {}, 0},
        {QStringLiteral("   "), QString(), LoginAttempt::LoggedIn, QStringLiteral("空白"), 2},
        {QStringLiteral(" "), QString(), LoginAttempt::Refused, {}, 0},
        {QStringLiteral("noname"), QString(), LoginAttempt::LoggedIn, QString(), 2},
        {QStringLiteral("oddright"), QString(), LoginAttempt::LoggedIn, QStringLiteral("怪"), 2},
        {QStringLiteral("x' or '1'='1"), QString(), LoginAttempt::Refused, {}, 0},
        {QString(), QString(), LoginAttempt::EmptyCode, {}, 0},
    };
    for (const Case &c : cases) {
        // A new session for each case, so that the empty user id expected after a refusal can't be
        // blurred by an earlier log-in.
        Tavolo::TavoloSession s;
        const LoginAttempt a = Tavolo::AttemptLogin(s, c.code, c.password);
        const std::string what = (c.code + QLatin1Char('/') + c.password).toStdString();
        EXPECT_EQ(a.outcome, c.outcome) << what;
        if (c.outcome == LoginAttempt::LoggedIn) {
            EXPECT_EQ(s.CurrentUserId, c.code) << what;
            EXPECT_EQ(s.CurrentUserName, c.name) << what;
            EXPECT_EQ(s.CurrentUserRight, c.right) << what;
        } else {
            EXPECT_TRUE(s.CurrentUserId.isEmpty()) << what;
        }
    }
    // No upgrade at log-in: the plain password stays as stored.
    EXPECT_EQ(storedPassword(QStringLiteral("plain")).toString(), QStringLiteral("abc"));
}

TEST_F(TavoloLoginTest, DialogLooksMessagesAndFocus)
{
    // One dialog goes through all three failures, so the count of message boxes grows from 1 to 3
    // and each step looks at the newest one.
    Tavolo::login dlg(session);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("登录"));
    EXPECT_EQ(dlg.Label1->text(), QStringLiteral("用户："));
    EXPECT_EQ(dlg.Label2->text(), QStringLiteral("密码："));
    EXPECT_EQ(dlg.Text2->PasswordChar(), QStringLiteral("*"));
    EXPECT_EQ(dlg.buttonquit->Caption(), QStringLiteral("退 出"));
    EXPECT_EQ(dlg.buttonlogin->Caption(), QStringLiteral("登 录"));
    EXPECT_LT(dlg.buttonquit->x(), dlg.buttonlogin->x());

    // Empty id: both fields keep their text.
    dlg.Text2->SetText(QStringLiteral("pw"));
    // Focus is put on the password first, so that finding it on the id afterwards proves that
    // DoLogin moved it.
    dlg.Text2->SetFocus();
    dlg.DoLogin();
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("用户名不能为空，请输入"));
    EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(answers.requests()[0].icon(), Msg::Critical);
    EXPECT_EQ(answers.requests()[0].buttons(), Msg::OKOnly);
    EXPECT_EQ(dlg.Text2->Text(), QStringLiteral("pw"));
    EXPECT_EQ(dlg.focusWidget(), dlg.Text1);

    // Refused: both emptied, focus to the id.
    dlg.Text1->SetText(QStringLiteral("admin"));
    // The password field still holds "pw" from the step before, so this is a known id with a wrong
    // password.
    dlg.Text2->SetFocus();
    dlg.DoLogin();
    ASSERT_EQ(answers.requests().size(), 2);
    EXPECT_EQ(answers.requests()[1].text, kRefused);
    EXPECT_EQ(answers.requests()[1].title, QStringLiteral("错误"));
    EXPECT_TRUE(dlg.Text1->Text().isEmpty());
    EXPECT_TRUE(dlg.Text2->Text().isEmpty());
    EXPECT_EQ(dlg.focusWidget(), dlg.Text1);

    // A failing look-up: "系统错误" with the statement, never the typed values.
    failStatements();
    // From here statements fail. The apostrophe in the id and the distinctive password are typed
    // so that a message built from the entered values would show them.
    dlg.Text1->SetText(QStringLiteral("adm'in"));
    dlg.Text2->SetText(QStringLiteral("secret"));
    dlg.Text2->SetFocus();
    dlg.DoLogin();
    ASSERT_EQ(answers.requests().size(), 3);
    EXPECT_EQ(answers.requests()[2].title, QStringLiteral("系统错误"));
    // The message quotes the statement with its ? placeholder, not with the value bound to it.
    EXPECT_TRUE(answers.requests()[2].text.contains(QStringLiteral("select * from yyuser where userid=?")));
    EXPECT_FALSE(answers.requests()[2].text.contains(QStringLiteral("secret")));
    EXPECT_TRUE(dlg.Text1->Text().isEmpty());
    EXPECT_TRUE(dlg.Text2->Text().isEmpty());
    EXPECT_EQ(dlg.focusWidget(), dlg.Text1);
    // None of the three failures may open the main window or close the dialog.
    EXPECT_EQ(mainWindowsOpened, 0);
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(TavoloLoginTest, EnterMovesOnThenLogsInAndUnloads)
{
    // Held in a QPointer because the dialog is deleted after a successful log-in; the pointer then
    // turns null, which the last check relies on.
    QPointer<Tavolo::login> dlg = Tavolo::ShowLoginDialog(session);
    QTest::keyClicks(dlg->Text1, QStringLiteral("djy"));
    QTest::keyClick(dlg->Text1, Qt::Key_Return);
    // Return only moves the focus on; it must not alter the id already typed.
    EXPECT_EQ(dlg->Text1->Text(), QStringLiteral("djy"));
    EXPECT_EQ(dlg->focusWidget(), dlg->Text2);
    // The user djy logs in with an empty password, so Return in the untouched field is enough.
    QTest::keyClick(dlg->Text2, Qt::Key_Return);
    EXPECT_TRUE(answers.requests().isEmpty());
    EXPECT_EQ(mainWindowsOpened, 1);
    EXPECT_EQ(session->CurrentUserId, QStringLiteral("djy"));
    EXPECT_EQ(session->CurrentUserName, QStringLiteral("登记员"));
    EXPECT_EQ(session->CurrentUserRight, 2);
    // The deletion is deferred and no event loop runs in the test, so the pending delete events
    // are delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dlg.isNull());
}

TEST_F(TavoloLoginTest, AppointmentTypeSetting)
{
    const QString options = db.file(QStringLiteral("options.ini"));
    // The setting is read as a number and cut to a whole one, and what falls outside the valid
    // types becomes 1: " 2.9 " gives 2, while "7", "0", "-0.5" and "abc" all give 1. The file
    // keeps its value, though the spaces around 2.9 are gone when it is read back.
    struct Case {
        QString value;   // empty: key removed
        int type;
        QString read;    // what the file reads afterwards
    } cases[] = {{QString(), 1, QString()},
                 {QStringLiteral("abc"), 1, QStringLiteral("abc")},
                 {QStringLiteral("3"), 3, QStringLiteral("3")},
                 {QStringLiteral(" 2.9 "), 2, QStringLiteral("2.9")},
                 {QStringLiteral("7"), 1, QStringLiteral("7")},
                 {QStringLiteral("0"), 1, QStringLiteral("0")},
                 {QStringLiteral("-0.5"), 1, QStringLiteral("-0.5")}};
    for (const Case &c : cases) {
        WriteIniString(QStringLiteral("system"), QStringLiteral("yylx"), c.value, options);
        // A value that no case expects, so a load that left the field untouched would be noticed.
        session->AppointmentType = 99;
        Tavolo::LoadAppointmentType(*session);
        EXPECT_EQ(session->AppointmentType, c.type) << c.value.toStdString();
        // Nothing is written back at start-up.
        EXPECT_EQ(ReadIniString(QStringLiteral("system"), QStringLiteral("yylx"), QString(), options), c.read)
            << c.value.toStdString();
    }
}

TEST_F(TavoloLoginTest, StartupShowsTheLoginWithoutInstanceLock)
{
    WriteIniString(QStringLiteral("system"), QStringLiteral("yylx"), QStringLiteral("2"),
                   db.file(QStringLiteral("options.ini")));
    // Closed first, so that the connection found afterwards must have been opened by the start-up
    // itself.
    CloseDatabase();
    ASSERT_TRUE(Tavolo::RunStartup(session));
    ASSERT_TRUE(Tavolo::RunStartup(session));   // a second copy's start-up is not refused
    EXPECT_TRUE(IsConnected());
    EXPECT_EQ(session->AppointmentType, 2);
    // Both start-ups share this process, and each has to leave its own visible log-in dialog; one
    // reused dialog would give 1.
    int dialogs = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        dialogs += w->isVisible() && w->objectName() == QStringLiteral("login");
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(answers.requests().isEmpty());
}

TEST_F(TavoloLoginTest, ConnectionFailureEndsStartupWithoutWindow)
{
    CloseDatabase();
    QStringList failures;
    // Takes the place of the default handling, a message box followed by exit as the death test
    // below shows, so that RunStartup can return false here and its text can be compared.
    SetConnectFailureHandler([&](const QString &text) { failures << text; });
    // A data source name that doesn't exist makes the connection fail.
    WriteIniString(QStringLiteral("system"), QStringLiteral("dns"), QStringLiteral("no-such-dsn"),
                   db.file(QStringLiteral("fwqxx.ini")));
    EXPECT_FALSE(Tavolo::RunStartup(session));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0], TextConnectFailed());
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

TEST_F(TavoloPasswordTest, SaveTable)
{
    addUser(QStringLiteral("plain"), QStringLiteral("平文"), QStringLiteral("abc"), 2);
    // The dialog changes the password of the session's current user, so someone has to be logged
    // in before it is used.
    ASSERT_EQ(Tavolo::AttemptLogin(*session, QStringLiteral("plain"), QStringLiteral("abc")).outcome,
              LoginAttempt::LoggedIn);
    FrmPassword dlg(session);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("修改密码"));
    EXPECT_EQ(dlg.Label1->text(), QStringLiteral("原密码："));
    EXPECT_EQ(dlg.Label2->text(), QStringLiteral("新密码："));
    EXPECT_EQ(dlg.Label3->text(), QStringLiteral("确认新密码："));
    EXPECT_EQ(dlg.buttonBack->Caption(), QStringLiteral("返 回"));
    EXPECT_EQ(dlg.buttonSave->Caption(), QStringLiteral("保 存"));
    for (HvTextBox *t : {dlg.Text1, dlg.Text2, dlg.Text3})
        EXPECT_EQ(t->PasswordChar(), QStringLiteral("*"));

    // Mismatch: both new fields emptied, focus on the first.
    dlg.Text1->SetText(QStringLiteral("abc"));
    // The new passwords differ only in case, which shows that they are compared exactly. The old
    // password is right here, so only the mismatch can stop the save.
    dlg.Text2->SetText(QStringLiteral("N'1"));
    dlg.Text3->SetText(QStringLiteral("n'1"));
    dlg.SavePassword();
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("两次输入的新密码不一致，请从新输入"));
    EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
    EXPECT_TRUE(dlg.Text2->Text().isEmpty() && dlg.Text3->Text().isEmpty());
    EXPECT_EQ(dlg.focusWidget(), dlg.Text2);

    // Wrong old password (the plain one compared exactly).
    dlg.Text1->SetText(QStringLiteral("ABC"));
    // The mismatch emptied both new fields, so they are filled again, this time alike; what is
    // left to fail is the old password.
    dlg.Text2->SetText(QStringLiteral("N'1"));
    dlg.Text3->SetText(QStringLiteral("N'1"));
    dlg.SavePassword();
    ASSERT_EQ(answers.requests().size(), 2);
    EXPECT_EQ(answers.requests()[1].text, QStringLiteral("输入的原密码不正确，请重新输入"));
    // Unlike a mismatch, a wrong old password clears nothing: the text stays and only the focus
    // moves.
    EXPECT_EQ(dlg.Text1->Text(), QStringLiteral("ABC"));
    EXPECT_EQ(dlg.focusWidget(), dlg.Text1);
    EXPECT_EQ(storedPassword(QStringLiteral("plain")).toString(), QStringLiteral("abc"));

    // Right: a record is stored, the dialog stays open with its fields.
    dlg.Text1->SetText(QStringLiteral("abc"));
    // Only the old password was corrected; the new fields still hold N'1 from the attempt before.
    dlg.SavePassword();
    ASSERT_EQ(answers.requests().size(), 3);
    EXPECT_EQ(answers.requests()[2].text, QStringLiteral("密码设置成功！"));
    EXPECT_EQ(answers.requests()[2].title, QStringLiteral("提示"));
    EXPECT_EQ(answers.requests()[2].icon(), Msg::Information);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.Text1->Text(), QStringLiteral("abc"));
    // Saving is what turns a plain password into a record; logging in leaves it as it was, as
    // LoginMatrix checks.
    EXPECT_TRUE(IsPasswordRecord(storedPassword(QStringLiteral("plain")).toString()));

    // A second save: the old field no longer matches.
    dlg.SavePassword();
    ASSERT_EQ(answers.requests().size(), 4);
    EXPECT_EQ(answers.requests()[3].text, QStringLiteral("输入的原密码不正确，请重新输入"));

    // The apostrophe password logs in; the old one no longer does.
    EXPECT_EQ(Tavolo::AttemptLogin(*session, QStringLiteral("plain"), QStringLiteral("N'1")).outcome,
              LoginAttempt::LoggedIn);
    // This refusal runs on the same session as the dialog, and the save below still works for
    // "plain", so a refused attempt leaves the logged-in user in place.
    EXPECT_EQ(Tavolo::AttemptLogin(*session, QStringLiteral("plain"), QStringLiteral("abc")).outcome,
              LoginAttempt::Refused);

    // Empty new password: Null.
    dlg.Text1->SetText(QStringLiteral("N'1"));
    // An empty new password is stored as Null and not as a record of an empty string, so the user
    // can then log in with the password field left empty.
    dlg.Text2->SetText(QString());
    dlg.Text3->SetText(QString());
    dlg.SavePassword();
    ASSERT_EQ(answers.requests().size(), 5);
    EXPECT_EQ(answers.requests()[4].text, QStringLiteral("密码设置成功！"));
    EXPECT_TRUE(storedPassword(QStringLiteral("plain")).isNull());
    EXPECT_EQ(Tavolo::AttemptLogin(*session, QStringLiteral("plain"), QString()).outcome, LoginAttempt::LoggedIn);
}

TEST_F(TavoloPasswordTest, NullUserMissingRowAndBack)
{
    ASSERT_EQ(Tavolo::AttemptLogin(*session, QStringLiteral("djy"), QString()).outcome, LoginAttempt::LoggedIn);
    // Made with new and watched by a QPointer, because the dialog is deleted when it is left
    // through its back button.
    QPointer<FrmPassword> dlg = new FrmPassword(session);
    dlg->show();
    // A Null password: any old text is wrong.
    dlg->Text1->SetText(QStringLiteral("x"));
    dlg->Text2->SetText(QStringLiteral("neu"));
    dlg->Text3->SetText(QStringLiteral("neu"));
    dlg->SavePassword();
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("输入的原密码不正确，请重新输入"));
    // An empty old password is the one entry that fits Null. The new fields keep "neu" from the
    // refused attempt, so this save goes through.
    dlg->Text1->SetText(QString());
    dlg->SavePassword();
    ASSERT_EQ(answers.requests().size(), 2);
    EXPECT_EQ(answers.requests()[1].text, QStringLiteral("密码设置成功！"));
    EXPECT_TRUE(IsPasswordRecord(storedPassword(QStringLiteral("djy")).toString()));

    // The row gone: "系统错误" with the layer's text; nothing written.
    exec(QStringLiteral("delete from yyuser where userid='djy'"));
    // "neu" was the right old password after the save above, so the error can only come from the
    // missing row.
    dlg->Text1->SetText(QStringLiteral("neu"));
    dlg->SavePassword();
    ASSERT_EQ(answers.requests().size(), 3);
    EXPECT_EQ(answers.requests()[2].title, QStringLiteral("系统错误"));
    EXPECT_EQ(answers.requests()[2].text, TextNoRows());

    // Back closes the dialog with a deferred delete, hence the posted events sent by hand before
    // the pointer is checked.
    QTest::mouseClick(dlg->buttonBack, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dlg.isNull());
}

// Without a database the program shows the connection failure under its own
// title and ends with a non-zero exit code, before any window opens.
TEST(TavoloStartupDeathTest, ConnectionFailureBoxUnderTheProgramTitleThenExit)
{
    // The threadsafe style starts the test program anew for the child instead of going on from a
    // bare fork, which would carry over only the calling thread of a process that may have others.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so the exit, the reset database module and the
    // message box responder don't touch the other tests. If RunStartup returned, the child would
    // end with 0 and the expected code 1 would not match.
    EXPECT_EXIT(
        {
            TempProgramFolder folder;   // no fwqxx.ini, no data source
            ResetDatabaseModuleForTests();
            QCoreApplication::setApplicationName(QStringLiteral("Tavolo"));
            SetMsgBoxResponder([](const MsgBoxRequest &r) {
                // Counted while the message is being answered, which is the moment when no window
                // may be open yet.
                int windows = 0;
                for (QWidget *w : QApplication::topLevelWidgets())
                    windows += w->isVisible();
                // Standard error is what EXPECT_EXIT matches its pattern against, so title, icon
                // and window count are passed to the parent that way, as in [Tavolo|16|0].
                std::fprintf(stderr, "[%s|%d|%d]\n", qPrintable(r.title), r.icon(), windows);
                // Answers the box at once, so that the child goes on to its exit instead of
                // waiting for a click.
                return int(Msg::OK);
            });
            Tavolo::RunStartup(std::make_shared<Tavolo::TavoloSession>());
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "\\[Tavolo\\|16\\|0\\]");
}
