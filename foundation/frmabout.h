#pragma once
#include "smalldialog.h"

// The about box "关于本软件": the product title and its version line; both
// workstations show it with their own texts.
class FrmAbout : public SmallDialog {
    Q_OBJECT
public:
    explicit FrmAbout(QWidget *parent = nullptr, const QString &product = QStringLiteral("Radmira"),
                      const QString &versionLine = QStringLiteral("版  本：网络版 V3.9"));

    PictureBox *Picdata;
    QLabel *Label1, *Label3;
    HvButton *ButtnSave;
};

void ShowFrmAbout(QWidget *owner, const QString &product = QStringLiteral("Radmira"),
                  const QString &versionLine = QStringLiteral("版  本：网络版 V3.9"));
