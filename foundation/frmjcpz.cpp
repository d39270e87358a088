/*
 * Shows and saves two workstation settings, the hospital name and the machine name. The
 * constructor builds the controls, wires the buttons and only then fills the boxes, the first from
 * the session and the second from options.ini. A save checks both boxes, writes both keys in one
 * go, copies the hospital name into the session and closes the dialog.
 */
#include "frmjcpz.h"

#include "hvbutton.h"
#include "hvtextbox.h"
#include "ini.h"
#include "loginstate.h"
#include "msgbox.h"
#include "picturebox.h"
#include "theme.h"

#include <QLabel>

namespace {
QString optionsFile() { return ProgramFile(QStringLiteral("options.ini")); }
}

FrmJCpz::FrmJCpz(Mmain::Session &session, QWidget *parent) : SmallDialog(parent, "FrmJCpz", QStringLiteral("系统设置"), 3870, 3000), session_(session)
{
    Picdata = MakePanel(240, 240, 3375, 1815);
    Label1 = MakeLabel(Picdata, "Label1", QStringLiteral("医院名称："), 120, 300);
    Text1 = MakeTextBox(Picdata, "Text1", 1080, 240, 2055, 315);
    Label2 = MakeLabel(Picdata, "Label2", QStringLiteral("机器名称："), 120, 735);
    Text2 = MakeTextBox(Picdata, "Text2", 1080, 660, 2055, 315);
    ButtnQuit = MakeButton("ButtnQuit", QStringLiteral("退 出"), 240, 2280);
    ButtnSave = MakeButton("ButtnSave", QStringLiteral("保 存"), 2160, 2280);
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, ButtnSave);
    setTabOrder(ButtnSave, ButtnQuit);

    connect(ButtnSave, &HvButton::Click, this, &FrmJCpz::SaveSettings);
    connect(ButtnQuit, &HvButton::Click, this, &QWidget::close);

    ApplyDialogTheme(this, session_.Colors());
    LoadSystemSettings();
    Text1->SetFocus();
}

void FrmJCpz::LoadSystemSettings()
{
    Text1->SetText(session_.HospitalName);
    // A missing machine key leaves the box empty, and the save then refuses until a name is typed.
    Text2->SetText(ReadIniString(QStringLiteral("system"), QStringLiteral("machine"), QString(), optionsFile()));
}

void FrmJCpz::SaveSettings()
{
    if (Text1->Text().isEmpty()) {
        MsgBox(QStringLiteral("医院名称不能为空"), Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), this);
        return;
    }
    if (Text2->Text().isEmpty()) {
        MsgBox(QStringLiteral("机器名称不能为空"), Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), this);
        return;
    }
    const QString system = QStringLiteral("system");
    // Both keys go in one list, so a refused or failed save changes neither of them; the return
    // keeps the typed texts on screen.
    if (!SettingsSaved(SaveIniSettings(optionsFile(), {{system, QStringLiteral("hname"), Text1->Text()},
                                                        {system, QStringLiteral("machine"), Text2->Text()}}),
                       this))
        return;
    // Updated only after the file is written, so a failed save cannot leave the session with a
    // name the file lacks.
    session_.HospitalName = Text1->Text();
    close();
}

void ShowFrmJCpz(QWidget *owner, Mmain::Session &session)
{
    auto *dialog = new FrmJCpz(session, owner);
    dialog->exec();
}
