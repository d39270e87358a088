#pragma once
#include "smalldialog.h"

namespace Mmain {
struct Session;
}

// The own-password dialog "密码设置" of the logged-in user.
class FrmPassword : public SmallDialog {
    Q_OBJECT
public:
    explicit FrmPassword(Mmain::Session &session, QWidget *parent = nullptr);

    PictureBox *Picdata;
    QLabel *Label1, *Label2, *Label3;
    HvTextBox *Text1, *Text2, *Text3;
    HvButton *ButtnQuit, *ButtnSave;

    // The save click: checks, then stores a password record (or Null).
    void SavePassword();

private:
    Mmain::Session &session_;
};

// The save of an own-password dialog against the user table `table` (a table
// name of the program's own) for the user `userId`, with the dialog's three
// boxes: the new password twice the same, then the user store's
// ChangeOwnPassword. Each failing step shows its message (error icon, "错误"
// for what the user typed, "系统错误" for the rest) with the focus where the
// user goes on, and false is returned; true once the new value is stored.
// Both workstations' password dialogs run it.
bool SaveOwnPassword(QWidget *dialog, const QString &table, const QString &userId, HvTextBox *oldBox,
                     HvTextBox *newBox, HvTextBox *confirmBox);

// Opens the dialog modal.
void ShowFrmPassword(QWidget *owner, Mmain::Session &session);
