#pragma once
#include "smalldialog.h"

namespace Mmain {
struct Session;
}

// The system settings dialog "系统设置": hospital name and workstation name.
class FrmJCpz : public SmallDialog {
    Q_OBJECT
public:
    explicit FrmJCpz(Mmain::Session &session, QWidget *parent = nullptr);

    PictureBox *Picdata;
    QLabel *Label1, *Label2;
    HvTextBox *Text1, *Text2;
    HvButton *ButtnQuit, *ButtnSave;

    // Text1 = the session's HospitalName, Text2 = options.ini [system] machine as read now.
    void LoadSystemSettings();
    // The save click: both names required, then written to options.ini; a
    // file that cannot be written is reported and the dialog stays open.
    void SaveSettings();

private:
    Mmain::Session &session_;
};

void ShowFrmJCpz(QWidget *owner, Mmain::Session &session);
