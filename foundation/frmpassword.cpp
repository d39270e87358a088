#include "frmpassword.h"

#include "db.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "loginstate.h"
#include "msgbox.h"
#include "password.h"
#include "picturebox.h"
#include "theme.h"

#include <QLabel>

FrmPassword::FrmPassword(QWidget *parent)
    : SmallDialog(parent, "FrmPassword", QStringLiteral("密码设置"), 3870, 3000)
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

    ApplyDialogTheme(this);
    Text1->SetFocus();
}

bool SaveOwnPassword(QWidget *dialog, const QString &table, const QString &userId, HvTextBox *oldBox,
                     HvTextBox *newBox, HvTextBox *confirmBox)
{
    if (confirmBox->Text() != newBox->Text()) {
        MsgBox(QStringLiteral("两次输入的新密码不一致，请从新输入"), Msg::OKOnly | Msg::Critical,
               QStringLiteral("错误"), dialog);
        newBox->SetText(QString());
        confirmBox->SetText(QString());
        newBox->SetFocus();
        return false;
    }
    QueryResult user =
        QueryRecordset(QStringLiteral("select * from ") + table + QStringLiteral(" where userid=?"), {userId});
    if (user.errorNumber != 0 || !user.data) {
        MsgBox(user.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("系统错误"), dialog);
        return false;
    }
    user.data->MoveFirst();
    if (!VerifyPassword(oldBox->Text(), user.data->Fields(2))) {
        MsgBox(QStringLiteral("输入的原密码不正确，请重新输入"), Msg::OKOnly | Msg::Critical,
               QStringLiteral("错误"), dialog);
        oldBox->SetFocus();
        return false;
    }
    user = QueryResult();

    QVariant stored;   // Null for the empty password
    if (!newBox->Text().isEmpty()) {
        const QString record = MakePasswordRecord(newBox->Text());
        if (record.isEmpty()) {
            // The random source failed: store nothing rather than a weak value.
            MsgBox(QStringLiteral("无法生成密码记录，密码未修改"), Msg::OKOnly | Msg::Critical,
                   QStringLiteral("系统错误"), dialog);
            return false;
        }
        stored = record;
    }
    const QueryResult result = ExecuteSql(
        QStringLiteral("update ") + table + QStringLiteral(" set userpassword=? where userid=?"), {stored, userId});
    if (result.errorNumber != 0) {
        MsgBox(result.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("系统错误"), dialog);
        return false;
    }
    return true;
}

void FrmPassword::SavePassword()
{
    if (SaveOwnPassword(this, QStringLiteral("MR_users"), Mmain::CurrentUserId, Text1, Text2, Text3))
        close();
}

void ShowFrmPassword(QWidget *owner)
{
    auto *dialog = new FrmPassword(owner);
    dialog->exec();
}
