#pragma once
// The log-in dialog `login` and the log-in check behind it.
#include <QString>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <functional>

class HvButton;
class HvTextBox;
class PictureBox;
class QLabel;

// The outcome of a log-in attempt.
struct LoginAttempt {
    enum Outcome { EmptyCode, LoggedIn, Refused, DatabaseError };
    Outcome outcome = Refused;
    QString message;   // the text to show (empty for LoggedIn)
};

// What tells the two workstations' log-ins apart.
struct LoginRules {
    QString table;                          // the user table: a name of the program's own, never typed text
    QString emptyCodeText;                  // shown when no user code is typed
    QString refusedText;                    // shown when no user matches
    bool emptyCodeClearsPassword = false;   // an empty code also empties the password box
    // Sets the log-in state from the matching row's fields by position, all
    // at once.
    std::function<void(const QVector<QVariant> &row)> logIn;
};

// The log-in of both workstations, without the window: an empty code is
// refused; otherwise the first row of the rules' table whose userid
// (position 0) equals `userCode` (bound as a parameter, not trimmed) and
// whose stored password (position 2) matches `password` by VerifyPassword
// logs in through the rules' logIn.
LoginAttempt AttemptLogin(const LoginRules &rules, const QString &userCode, const QString &password);
// The log-in against MR_users. On success the log-in state (CurrentUserId,
// CurrentUserName, UserRights) is set, all at once.
LoginAttempt AttemptLogin(const QString &userCode, const QString &password);

// A log-in dialog's attempt: AttemptLogin, then the answer. A successful
// attempt opens the main window (ShowMainWindow) and closes the dialog; an
// empty code shows its message under "错误" and puts the focus on the code
// box (emptying the password box when the rules say so); a refusal ("错误")
// or a database error ("系统错误") shows its message, empties both boxes and
// puts the focus on the code box.
void RunLogin(QWidget *dialog, const LoginRules &rules, HvTextBox *codeBox, HvTextBox *passwordBox);
// The keys of a log-in dialog: Enter in the code box moves on to the
// password box, Enter in the password box runs `logIn`.
void ConnectLoginKeys(QWidget *dialog, HvTextBox *codeBox, HvTextBox *passwordBox, const std::function<void()> &logIn);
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
