#pragma once
// The log-in dialog `login` and the log-in check behind it.
#include <QString>
#include <QVariant>
#include <QVector>
#include <QWidget>

class HvButton;
class HvTextBox;
class PictureBox;
class QLabel;

// The rows of the user table `table` (a table name of the program's own,
// never a typed text) whose userid (position 0) equals `userCode`, bound as a
// parameter and not trimmed; the first whose stored password (position 2)
// matches `password` by VerifyPassword. Both workstations log in through it.
struct UserMatch {
    enum Outcome { Found, NoMatch, DatabaseError };
    Outcome outcome = NoMatch;
    QString errorText;        // DatabaseError: the result's "错误描述"
    QVector<QVariant> row;    // Found: the matching row's fields by position
};
UserMatch FindLoginUser(const QString &table, const QString &userCode, const QString &password);

// The log-in against MR_users, without the window. On success the log-in state
// (CurrentUserId, CurrentUserName, UserRights) is set, all at once.
struct LoginAttempt {
    enum Outcome { EmptyCode, LoggedIn, Refused, DatabaseError };
    Outcome outcome = Refused;
    QString message;   // the text to show (empty for LoggedIn)
};
LoginAttempt AttemptLogin(const QString &userCode, const QString &password);

// How a log-in dialog answers an attempt: a successful one opens the main
// window (ShowMainWindow) and closes the dialog; an empty code shows its
// message under "错误" and puts the focus on the code box (emptying the
// password box when `emptyCodeClearsPassword`); a refusal ("错误") or a
// database error ("系统错误") shows its message, empties both boxes and puts
// the focus on the code box. Both workstations' dialogs answer through it.
void AnswerLoginAttempt(QWidget *dialog, const LoginAttempt &attempt, HvTextBox *codeBox, HvTextBox *passwordBox,
                        bool emptyCodeClearsPassword);
// Centres a log-in dialog on the screen and shows it modeless, in front.
void ShowLoginWindow(QWidget *dialog);

QString TextEmptyUserCode();     // "用户代号不能为空！" + line break + hint
QString TextLoginRefused();      // "用户登录的用户代号或密码错误！" + line break + hint

// The dialog: shown modeless at start-up and at re-login; unloads itself
// (deleted on close) after a successful log-in or on quit.
class login : public QWidget {
    Q_OBJECT
public:
    explicit login(QWidget *parent = nullptr);

    PictureBox *Pictitle;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label1;
    HvTextBox *Text1;
    QLabel *Label2;
    HvTextBox *Text2;
    HvButton *buttonquit;
    HvButton *buttonlogin;

    // The log-in of a buttonlogin click or Enter in Text2.
    void DoLogin();
    // Paints the title band in the current theme colours.
    void PaintTitle();

private:
    void ApplyTheme();
};

// Creates the dialog and shows it modeless (start-up, re-login).
login *ShowLoginDialog();
