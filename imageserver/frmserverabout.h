#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QFrame;

// Seridan's about box: title, version, a one-line description.
class FrmServerAbout : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMajor = 1, kMinor = 0, kRevision = 0;
    static QString programTitle() { return QStringLiteral("Seridan"); }

    // Shows the one about box without blocking, or brings it forward.
    static FrmServerAbout *showAbout();
    static FrmServerAbout *current();

    QLabel *picIcon;
    QLabel *lblTitle;
    QLabel *lblVersion;
    QLabel *lblDescription;
    QFrame *Line1;
    QPushButton *cmdOK;
    QPushButton *cmdSysInfo;

    // No system information program exists here: the button says so.
    void StartSysInfo();

private:
    explicit FrmServerAbout(QWidget *parent = nullptr);
};
