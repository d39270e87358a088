#pragma once
// Tavolo's own-password dialog "修改密码" for the logged-in yyuser row.
#include "smalldialog.h"

namespace Tavolo {

class FrmPassword : public SmallDialog {
    Q_OBJECT
public:
    explicit FrmPassword(QWidget *parent = nullptr);

    PictureBox *Picdata;
    QLabel *Label1, *Label2, *Label3;
    HvTextBox *Text1, *Text2, *Text3;
    HvButton *buttonBack, *buttonSave;

    // The save click: the shared checks against yyuser, then "密码设置成功！";
    // the dialog stays open with its fields as they are.
    void SavePassword();
};

// Opens the dialog modal.
void ShowFrmPassword(QWidget *owner);

} // namespace Tavolo
