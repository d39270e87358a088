#pragma once
// The log-in dialog `login`; the log-in check behind it is the user store's.
#include "userstore.h"

#include <QString>
#include <QWidget>
#include <functional>

class HvButton;
class HvTextBox;
class PictureBox;
class QLabel;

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

// The dialog: shown modeless at start-up and at re-login; unloads itself
// (deleted on close) after a successful log-in or on quit.
class login : public QWidget {
    Q_OBJECT
public:
    // A log-in fills in `session`, which must outlive the dialog.
    explicit login(Mmain::Session &session, QWidget *parent = nullptr);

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

    Mmain::Session &session_;
};

// Creates the dialog and shows it modeless (start-up, re-login).
login *ShowLoginDialog(Mmain::Session &session);
