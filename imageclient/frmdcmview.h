#pragma once
// FrmDcmview "图像浏览": the images of one received study, in the viewer
// panel. Created when its tree is first reached (the load runs then, the
// window is not shown), shown modal, unloaded when closed.
#include <QDialog>
#include <QString>

#include "skincolors.h"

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
    // The frame in the skin colours last handed to the window (none before
    // it is first shown).
    void DrawViewerFrame();
    void SetColors(const SkinColors &colors);

    QString ReceiveDir;
    PictureBox *Picdata = nullptr;
    QWidget *PicpicLine2 = nullptr;
    QWidget *PicpicLine4 = nullptr;
    DicomViewPanel *Panel = nullptr;

private:
    const SkinColors *colors_ = &ColorsOfSkin(0);
};

// The loaded window, created (over `parent`) and loaded on first use.
FrmDcmview *FrmDcmviewForm(QWidget *parent = nullptr);
bool FrmDcmviewLoaded();
// Its series tree (reaching it loads the window).
TreeView *FrmDcmviewTree();
// Shows the window modal over `owner`, drawn in `colors`; it is unloaded when
// closed.
void ShowFrmDcmview(QWidget *owner, const SkinColors &colors);

// Installs the viewer panel maker, the "FrmDcmview" opener of the window
// hand-off registry (drawn in the skin of the session handed on in its args)
// and the main window's browse action (buttnPicview_Click).
void InstallImageClientCommands();
// The browse action on the selected row of the received-study list.
void BrowseImages(WorklistSelection &list);
