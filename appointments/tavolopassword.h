#pragma once
// Tavolo's own-password dialog "修改密码" for the logged-in yyuser row.
#include "smalldialog.h"
#include "tavolostate.h"

#include <memory>

namespace Tavolo {

class FrmPassword : public SmallDialog {
    Q_OBJECT
public:
    // The password changed is that of the user of `session`.
    explicit FrmPassword(std::shared_ptr<const TavoloSession> session, QWidget *parent = nullptr);

    PictureBox *Picdata;
    QLabel *Label1, *Label2, *Label3;
    HvTextBox *Text1, *Text2, *Text3;
    HvButton *buttonBack, *buttonSave;

    // The save click: the shared checks against yyuser, then "密码设置成功！";
    // the dialog stays open with its fields as they are.
    void SavePassword();

private:
    std::shared_ptr<const TavoloSession> session_;
};

// Opens the dialog modal over `owner`, on the owner's session.
void ShowFrmPassword(QWidget *owner, std::shared_ptr<const TavoloSession> session);

} // namespace Tavolo
