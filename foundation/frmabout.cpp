/*
 * Shows a small modal box with a product name and a version line, both handed in by the caller,
 * and a single button that closes it.
 */
#include "frmabout.h"

#include "hvbutton.h"
#include "picturebox.h"
#include "theme.h"
#include "twips.h"

#include <QLabel>

FrmAbout::FrmAbout(const SkinColors &colors, QWidget *parent, const QString &product, const QString &versionLine)
    : SmallDialog(parent, "FrmAbout", QStringLiteral("关于本软件"), 4680, 3570)
{
    Picdata = MakePanel(120, 120, 4455, 2500);
    Label1 = new QLabel(product, Picdata);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont title(QStringLiteral("Arial"));
    title.setPointSizeF(10.5);
    title.setBold(true);
    Label1->setFont(title);
    // Label positions count from the panel's corner, since Picdata is their parent; 360 twips are
    // a quarter of an inch.
    Label1->move(Twips(360), Twips(240));
    // Must follow setFont and the text, because the size is computed once from both and no layout
    // corrects it later.
    Label1->adjustSize();
    Label3 = new QLabel(versionLine, Picdata);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->move(Twips(360), Twips(720));
    Label3->adjustSize();
    for (QLabel *l : {Label1, Label3}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, QColor(0, 0, 0));
        l->setPalette(pal);
    }
    ButtnSave = new HvButton(this);
    ButtnSave->setObjectName(QStringLiteral("ButtnSave"));
    // Right edge is 3120 + 1455 = 4575, in line with the panel's 120 + 4455.
    ButtnSave->setGeometry(TwipsRect(3120, 2840, 1455, 530));
    ButtnSave->SetCaption(QStringLiteral("关 闭"));
    ButtnSave->setFont(QFont(QStringLiteral("宋体"), 9));
    ButtnSave->SetKeys(QStringLiteral("S"));
    ButtnSave->SetTipText(QStringLiteral("保存(S)"));
    connect(ButtnSave, &HvButton::Click, this, &QWidget::close);

    // The dialog theme with its single button.
    ApplyDialogTheme(this, Picdata, ButtnSave, nullptr, colors);
}

void ShowFrmAbout(QWidget *owner, const SkinColors &colors, const QString &product, const QString &versionLine)
{
    auto *dialog = new FrmAbout(colors, owner, product, versionLine);
    // Blocks until the dialog closes.
    dialog->exec();
}
