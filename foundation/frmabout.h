#pragma once
#include "skincolors.h"
#include "smalldialog.h"

// The about box "关于本软件": the product title and its version line; both
// workstations show it with their own texts, in the skin colours handed to it.
class FrmAbout : public SmallDialog {
    Q_OBJECT
public:
    explicit FrmAbout(const SkinColors &colors, QWidget *parent = nullptr, const QString &product = QStringLiteral("Radmira"),
                      const QString &versionLine = QStringLiteral("版  本：网络版 V3.9"));

    PictureBox *Picdata;
    QLabel *Label1, *Label3;
    HvButton *ButtnSave;
};

void ShowFrmAbout(QWidget *owner, const SkinColors &colors, const QString &product = QStringLiteral("Radmira"),
                  const QString &versionLine = QStringLiteral("版  本：网络版 V3.9"));
