#pragma once
// The viewer panel of the image client: the series tree, the viewer and the
// tool panel with their handlers, one class for the viewer window and the
// report editor's image page (see platform/dicomviewer.h).
#include "dicomviewer.h"

#include "commondialog.h"
#include "pathrules.h"

class ComboBox;
class DicomView;
class HvButton;
class Node;
class PictureBox;

class DicomViewPanel : public DicomViewerPanel {
    Q_OBJECT
public:
    explicit DicomViewPanel(QWidget *parent = nullptr);

    TreeView *TreeView1() override { return treeView1_; }
    DicomViewer *ezDICOMX1() override;
    PictureBox *Picdcmtool() override { return picdcmtool_; }
    HvButton *buttnbz() override { return buttnbz_; }
    QString ReceiveDir() const override { return receiveDir_; }
    void SetReceiveDir(const QString &folder) override
    {
        receiveDir_ = folder;
        held_.release();
    }
    void ClickNode(const QString &key) override;
    void SetToolTop(int top) override;

    // Controls under their design names.
    DicomView *View() const { return view_; }
    ComboBox *dcmCombo(int i) const { return combos_[i - 1]; }
    HvButton *dcmbutn(int i) const { return buttons_[i - 1]; }
    CommonDialog &CommonDialog1() { return commonDialog1_; }

    // The native path of an image node's file: the receive folder and the
    // key's backslash-separated parts, plus ".dcm"; "" when a part fails the
    // path rules or the folder is empty.
    static QString ImageFilePath(const QString &receiveDir, const QString &key);

    // The handlers.
    void TreeView1_NodeClick(Node *node);
    void dcmCombo1_Click();
    void dcmCombo2_Click();
    void dcmCombo3_Click();
    void dcmCombo4_Click();
    void dcmbutn1_Click();
    void dcmbutn2_Click();
    void dcmbutn3_Click();
    void dcmbutn4_Click();
    void dcmbutn5_Click();
    void dcmbutn6_Click();
    void dcmbutn7_Click();

private:
    void LoadImage(const Node *image);
    void LoadFile(const QString &path);
    void Step(int direction);
    void LayoutTools();

    QString receiveDir_;
    // The receive folder held open while one series is paged through: it is
    // looked up once for the series, each file of it then opened once.
    HeldFolder held_;
    QString heldSeries_;
    int toolTop_ = 6;
    TreeView *treeView1_ = nullptr;
    DicomView *view_ = nullptr;
    PictureBox *picdcmtool_ = nullptr;
    ComboBox *combos_[4] = {};
    HvButton *buttons_[7] = {};
    HvButton *buttnbz_ = nullptr;
    CommonDialog commonDialog1_;
};

// Installs the panel maker that CreateDicomViewerPanel uses (programs call it
// once at start-up; tests too).
void InstallDicomViewerPanel();
