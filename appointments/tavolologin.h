#pragma once
// Tavolo's start-up and its log-in dialog `login` against yyuser (the log-in
// itself is the user store's, tavolousers.h).
#include <QString>
#include <QWidget>
#include <memory>

#include "login.h"
#include "tavolostate.h"
#include "tavolousers.h"

class HvButton;
class HvTextBox;
class QLabel;

namespace Tavolo {

// The dialog "登录": shown modeless at start-up; unloads itself (deleted on
// close) after a successful log-in, which sets the user of its session and
// then opens the appointment window through the main-window opener, or on
// quit.
class login : public QWidget {
    Q_OBJECT
public:
    explicit login(std::shared_ptr<TavoloSession> session, QWidget *parent = nullptr);

    QLabel *Label1;
    HvTextBox *Text1;
    QLabel *Label2;
    HvTextBox *Text2;
    HvButton *buttonquit;
    HvButton *buttonlogin;

    // The log-in of a buttonlogin click or Enter in Text2.
    void DoLogin();

private:
    std::shared_ptr<TavoloSession> session_;
};

// Creates the dialog on `session` and shows it modeless.
login *ShowLoginDialog(std::shared_ptr<TavoloSession> session);

// Start-up in its order: open the database (a failure is reported under the
// program's title and ends the program), read the appointment type, show the
// log-in dialog on `session`, the one the program's window opener hands on.
// No single-instance check: several copies may run. Returns false when the
// program must end.
bool RunStartup(const std::shared_ptr<TavoloSession> &session);

} // namespace Tavolo
