#pragma once
// Shared frame of the small modal dialogs (own password, system settings,
// about): fixed size, centred on the screen, no minimise or maximise button, Escape does
// nothing (no cancel button is designed).
#include <QDialog>

struct IniSaveOutcome;

class HvButton;
class HvTextBox;
class PictureBox;
class QLabel;

class SmallDialog : public QDialog {
    Q_OBJECT
public:
    SmallDialog(QWidget *parent, const char *name, const QString &caption, int widthTwips,
                int heightTwips);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // A white edit panel "Picdata" and the dialog buttons of these windows.
    PictureBox *MakePanel(int left, int top, int width, int height);
    HvButton *MakeButton(const char *name, const QString &caption, int left, int top);
    // A label / text box on the panel, on the tooltip background colour.
    QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption, int left, int top);
    HvTextBox *MakeTextBox(QWidget *parent, const char *name, int left, int top, int width, int height);
};

// A settings save that did not happen is shown to the user (critical icon,
// title "错误"); true when the keys were written.
bool SettingsSaved(const IniSaveOutcome &outcome, QWidget *owner);
