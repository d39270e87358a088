/*
 * Lets the logged-in user replace their own password. The dialog only supplies its three boxes,
 * the user id and the table name; SaveOwnPassword does the checking, the storing and the messages,
 * and touches no member of the dialog, so another dialog can pass its own boxes. Its result
 * decides whether the dialog closes.
 */
#include "frmpassword.h"

#include "hvbutton.h"
#include "hvtextbox.h"
#include "loginstate.h"
#include "msgbox.h"
#include "picturebox.h"
#include "theme.h"
#include "userstore.h"

#include <QLabel>

FrmPassword::FrmPassword(Mmain::Session &session, QWidget *parent)
    : SmallDialog(parent, "FrmPassword", QStringLiteral("密码设置"), 3870, 3000), session_(session)
{
    Picdata = MakePanel(240, 240, 3375, 1815);
    Label1 = MakeLabel(Picdata, "Label1", QStringLiteral("原密码："), 300, 300);
    Text1 = MakeTextBox(Picdata, "Text1", 1080, 240, 2055, 315);
    Label2 = MakeLabel(Picdata, "Label2", QStringLiteral("新密码："), 300, 900);
    Text2 = MakeTextBox(Picdata, "Text2", 1080, 840, 2055, 315);
    Label3 = MakeLabel(Picdata, "Label3", QStringLiteral("确认密码："), 120, 1320);
    Text3 = MakeTextBox(Picdata, "Text3", 1080, 1260, 2055, 315);
    for (HvTextBox *t : {Text1, Text2, Text3})
        t->SetPasswordChar(QStringLiteral("*"));
    ButtnQuit = MakeButton("ButtnQuit", QStringLiteral("退 出"), 240, 2280);
    ButtnSave = MakeButton("ButtnSave", QStringLiteral("保 存"), 2160, 2280);
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, ButtnSave);
    setTabOrder(ButtnSave, ButtnQuit);

    connect(ButtnSave, &HvButton::Click, this, &FrmPassword::SavePassword);
    connect(ButtnQuit, &HvButton::Click, this, &QWidget::close);

    ApplyDialogTheme(this, session_.Colors());
    Text1->SetFocus();
}

bool SaveOwnPassword(QWidget *dialog, const QString &table, const QString &userId, HvTextBox *oldBox,
                     HvTextBox *newBox, HvTextBox *confirmBox)
{
    // Compared before the user store is called, so a typing slip never reaches it. Two empty boxes
    // count as equal and go on to ChangeOwnPassword as an empty new password. On a mismatch the
    // old password stays in its box, and only the new one has to be typed again.
    if (confirmBox->Text() != newBox->Text()) {
        MsgBox(QStringLiteral("两次输入的新密码不一致，请从新输入"), Msg::OKOnly | Msg::Critical,
               QStringLiteral("错误"), dialog);
        newBox->SetText(QString());
        confirmBox->SetText(QString());
        newBox->SetFocus();
        return false;
    }
    const PasswordChange change = ChangeOwnPassword(table, userId, oldBox->Text(), newBox->Text());
    switch (change.outcome) {
    case PasswordChange::Changed:
        return true;
    // Only the focus moves here: all three boxes keep their texts, so correcting the old password
    // is enough for another try.
    case PasswordChange::WrongOldPassword:
        MsgBox(change.message, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), dialog);
        oldBox->SetFocus();
        return false;
    // These outcomes are not typing mistakes; they leave the switch for the shared message under
    // the system error title.
    case PasswordChange::ReadFailed:
    case PasswordChange::NoRecord:
    case PasswordChange::WriteFailed:
        break;
    }
    MsgBox(change.message, Msg::OKOnly | Msg::Critical, QStringLiteral("系统错误"), dialog);
    return false;
}

void FrmPassword::SavePassword()
{
    // The dialog stays open on false, so the user can correct the boxes and save again.
    if (SaveOwnPassword(this, QStringLiteral("MR_users"), session_.CurrentUserId, Text1, Text2, Text3))
        close();
}

void ShowFrmPassword(QWidget *owner, Mmain::Session &session)
{
    auto *dialog = new FrmPassword(session, owner);
    dialog->exec();
}
