#pragma once
// FrmDcmview "图像浏览": the images of one received study, in the viewer
// panel. Created when its tree is first reached (the load runs then, the
// window is not shown), shown modal, unloaded when closed.
#include <QDialog>
#include <QString>

class DicomViewPanel;
class PictureBox;
class TreeView;
class WorklistSelection;

class FrmDcmview : public QDialog {
    Q_OBJECT
public:
    explicit FrmDcmview(QWidget *parent = nullptr);
    ~FrmDcmview() override;

    void Form_Load();
    void DrawViewerFrame();

    QString ReceiveDir;
    PictureBox *Picdata = nullptr;
    QWidget *PicpicLine2 = nullptr;
    QWidget *PicpicLine4 = nullptr;
    DicomViewPanel *Panel = nullptr;
};

// The loaded window, created (over `parent`) and loaded on first use.
FrmDcmview *FrmDcmviewForm(QWidget *parent = nullptr);
bool FrmDcmviewLoaded();
// Its series tree (reaching it loads the window).
TreeView *FrmDcmviewTree();
// Shows the window modal over `owner`; it is unloaded when closed.
void ShowFrmDcmview(QWidget *owner);

// Installs the viewer panel maker, the "FrmDcmview" opener of the window
// hand-off registry and the main window's browse action (buttnPicview_Click).
void InstallImageClientCommands();
// The browse action on the selected row of the received-study list.
void BrowseImages(WorklistSelection &list);
