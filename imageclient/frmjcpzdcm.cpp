/*
 * Edits the image server's address, its port and the receive folder, kept in the "input" section
 * of options.ini, where the download window reads them each time it is built. Saving checks the
 * fields, then whether the settings file can hold them, then the folder on disk, and writes all
 * three in one call. A check that fails leaves the window open with the typed text in place.
 */
#include "frmjcpzdcm.h"

#include "hvbutton.h"
#include "hvtextbox.h"
#include "ini.h"
#include "makedir.h"
#include "msgbox.h"
#include "numeric.h"
#include "picturebox.h"
#include "theme.h"

#include <QFileInfo>
#include <QLabel>

#include <cmath>

namespace {
QString optionsFile() { return ProgramFile(QStringLiteral("options.ini")); }

void ShowError(const QString &text, QWidget *owner)
{
    MsgBox(text, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), owner);
}

void FocusAndSelect(HvTextBox *box)
{
    box->SetFocus();
    box->selectAll();
}

// A port as the download window reads it: the whole-number part of a number.
bool IsPortText(const QString &text)
{
    // "80.9" passes as 80 and "65535.9" as 65535, while "0.5" becomes 0 and fails. The text is
    // saved as typed, so the download window has to cut the fraction in the same way.
    double value = 0;
    if (!IsNumeric(text, &value))
        return false;
    const double port = std::trunc(value);
    return port >= 1 && port <= 65535;
}
} // namespace

FrmJCpzdcm::FrmJCpzdcm(const SkinColors &colors, QWidget *parent)
    : SmallDialog(parent, "FrmJCpzdcm", QStringLiteral("图象接收设置"), 3840, 2970)
{
    Picdata = MakePanel(240, 240, 3345, 1815);
    Label1 = MakeLabel(Picdata, "Label1", QStringLiteral("服务器IP："), 120, 330);
    Text1 = MakeTextBox(Picdata, "Text1", 1080, 270, 2055, 315);
    Label2 = MakeLabel(Picdata, "Label2", QStringLiteral("端    口："), 120, 810);
    Text2 = MakeTextBox(Picdata, "Text2", 1080, 750, 2055, 315);
    Label3 = MakeLabel(Picdata, "Label3", QStringLiteral("接收目录："), 120, 1290);
    Text3 = MakeTextBox(Picdata, "Text3", 1080, 1230, 2055, 315);
    ButtnQuit = MakeButton("ButtnQuit", QStringLiteral("退 出"), 240, 2250);
    ButtnSave = MakeButton("ButtnSave", QStringLiteral("保 存"), 2130, 2250);
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, ButtnSave);
    setTabOrder(ButtnSave, ButtnQuit);

    connect(ButtnSave, &HvButton::Click, this, &FrmJCpzdcm::SaveSettings);
    connect(ButtnQuit, &HvButton::Click, this, &QWidget::close);

    ApplyDialogTheme(this, colors);
    LoadReceiveSettings();
    Text1->SetFocus();
}

// A key that is not in the file leaves its box empty, and SaveSettings will then ask for it.
void FrmJCpzdcm::LoadReceiveSettings()
{
    const QString input = QStringLiteral("input");
    Text1->SetText(ReadIniString(input, QStringLiteral("sevrip"), QString(), optionsFile()));
    Text2->SetText(ReadIniString(input, QStringLiteral("sevrport"), QString(), optionsFile()));
    Text3->SetText(ReadIniString(input, QStringLiteral("dir"), QString(), optionsFile()));
}

// The checks run from cheap to lasting: nothing touches the disk until the typed texts and the
// settings file's limits have been passed. Each failure shows one message and returns, so the user
// corrects one field at a time.
void FrmJCpzdcm::SaveSettings()
{
    if (Text1->Text().isEmpty()) {
        ShowError(QStringLiteral("服务器IP不能为空"), this);
        Text1->SetFocus();
        return;
    }
    if (Text2->Text().isEmpty()) {
        ShowError(QStringLiteral("端口号不能为空"), this);
        return;
    }
    if (!IsPortText(Text2->Text())) {
        ShowError(QStringLiteral("端口号应该为数字"), this);
        FocusAndSelect(Text2);
        return;
    }
    if (Text3->Text().isEmpty()) {
        ShowError(QStringLiteral("图像接收目录不能为空"), this);
        Text3->SetFocus();
        return;
    }
    const QString input = QStringLiteral("input");
    const QString folder = Text3->Text();
    // The same list is checked and later written, so what was accepted is exactly what is saved.
    const QList<IniEntry> entries = {{input, QStringLiteral("sevrip"), Text1->Text()},
                                     {input, QStringLiteral("sevrport"), Text2->Text()},
                                     {input, QStringLiteral("dir"), folder}};
    // Every reader would take the folder's first bytes only, and download
    // into another folder.
    if (!IniValueReadsWhole(folder)) {
        // The limit counts bytes, and the message reckons two for a Chinese character: a limit of
        // 200 bytes would be shown as about 100 characters.
        ShowError(QStringLiteral("图像接收目录太长：设置文件只能保存%1个字节（约%2个汉字），请重新输入")
                      .arg(kIniValueMaxBytes)
                      .arg(kIniValueMaxBytes / 2),
                  this);
        FocusAndSelect(Text3);
        return;
    }
    // Refused before the folder is made: a refused save leaves nothing behind.
    const QString refusal = IniValuesRefusal(entries);
    if (!refusal.isEmpty()) {
        ShowError(refusal, this);
        return;
    }
    // A link whose target is gone does not count as existing, hence the second test: no folder is
    // made over it, and the check below refuses it.
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink())
        MakeDir(folder);
    // Asks with a new QFileInfo, because `info` may still hold the answer from before the folder
    // was made.
    if (!QFileInfo(folder).isDir()) {
        ShowError(QStringLiteral("图像接收目录不正确，请重新输入"), this);
        FocusAndSelect(Text3);
        return;
    }
    // The window closes only after a successful write; otherwise the texts stay for another try.
    if (!SettingsSaved(SaveIniSettings(optionsFile(), entries), this))
        return;
    close();
}

void ShowFrmJCpzdcm(QWidget *owner, const SkinColors &colors)
{
    auto *dialog = new FrmJCpzdcm(colors, owner);
    dialog->exec();
}
