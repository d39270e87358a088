#pragma once
#include "skincolors.h"
#include "smalldialog.h"

// The image server settings dialog "图象接收设置": Seridan's host and port and
// the local receive folder, [input] sevrip, sevrport and dir of options.ini.
class FrmJCpzdcm : public SmallDialog {
    Q_OBJECT
public:
    explicit FrmJCpzdcm(const SkinColors &colors, QWidget *parent = nullptr);

    PictureBox *Picdata;
    QLabel *Label1, *Label2, *Label3;
    HvTextBox *Text1, *Text2, *Text3;
    HvButton *ButtnQuit, *ButtnSave;

    // The three boxes from options.ini as it is now.
    void LoadReceiveSettings();
    // The save click: the six checks in order (the first failing one is shown
    // and ends the click), the receive folder made when missing, then the
    // three keys written; a file that cannot be written is reported and the
    // dialog stays open.
    void SaveSettings();
};

void ShowFrmJCpzdcm(QWidget *owner, const SkinColors &colors);
