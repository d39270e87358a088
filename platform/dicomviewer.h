#pragma once
// The DICOM viewer and the viewer panel as the windows that host them see
// them: the viewer window of the image client and the report editor's image
// page. The image client implements both on the DICOM library (imageclient/);
// a program installs the panel maker once at start-up
// (InstallDicomViewerPanel in imageclient/viewerpanel.h) and hosts create
// their panel through CreateDicomViewerPanel, so a host needs no DICOM code.
//
// Operations keep the classic viewer's names:
// - DicomFileName: writing loads and shows a DICOM file, or a JPEG or BMP
//   picture (a key-image slot's picture); "" empties the viewer. A file that
//   cannot be shown leaves the viewer empty with the reason written in its
//   area (LastError), and DicomFileName then reads "". Reading gives the native
//   path of the file shown.
// - CurrentFrame (from 1; 0 with nothing loaded), FrameCount (0 with nothing
//   loaded, 1 for a picture).
// - ZoomPercent (50 to 400) applies while FitToWindow is off.
// - PaletteMode: 1 grey, 2 enhanced (histogram-equalised), 255 grey inverted,
//   254 enhanced inverted.
// - MouseMode: what dragging does: 1 window level, 2 window of a region,
//   3 magnifier, 4 pan, 5 measure.
// - SetTileLayout(rows, columns, 1, 0) tiles the area with consecutive frames
//   from CurrentFrame.
// - LineStyleFlag: smooth scaling; TableViewFlag: the file's attributes as a
//   table in place of the image.
// - SetExportFileName writes the frame shown, at the image's own size with
//   the palette and window shown, as BMP for a name ending ".bmp", else JPEG;
//   false (and LastError) when nothing is shown or the file cannot be written.
#include <QString>
#include <QWidget>
#include <functional>

class HvButton;
class PictureBox;
class TreeView;

class DicomViewer : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~DicomViewer() override = default;

    virtual QString DicomFileName() const = 0;
    virtual void SetDicomFileName(const QString &path) = 0;
    virtual int CurrentFrame() const = 0;
    virtual void SetCurrentFrame(int frame) = 0;
    virtual int FrameCount() const = 0;
    virtual int ZoomPercent() const = 0;
    virtual void SetZoomPercent(int percent) = 0;
    virtual bool FitToWindow() const = 0;
    virtual void SetFitToWindow(bool fit) = 0;
    virtual int PaletteMode() const = 0;
    virtual void SetPaletteMode(int mode) = 0;
    virtual int MouseMode() const = 0;
    virtual void SetMouseMode(int mode) = 0;
    // TileLayout(rows, columns, index) = value; the panel sets index 1, value 0.
    virtual void SetTileLayout(int rows, int columns, int index, int value) = 0;
    virtual int TileRows() const = 0;
    virtual int TileColumns() const = 0;
    virtual bool LineStyleFlag() const = 0;
    virtual void SetLineStyleFlag(bool on) = 0;
    virtual bool TableViewFlag() const = 0;
    virtual void SetTableViewFlag(bool on) = 0;
    virtual bool SetExportFileName(const QString &path) = 0;
    // Why the last load or export failed ("" after a success).
    virtual QString LastError() const = 0;
};

// The viewer panel: the series tree TreeView1 (icons 1 study, 2 series,
// 3 image), the viewer ezDICOMX1, the tool panel Picdcmtool with dcmCombo1 to
// dcmCombo4, dcmbutn1 to dcmbutn7 and the status badge buttnbz, and the file
// dialog CommonDialog1, with every handler. The host gives it the receive
// folder it read at its load and places the three parts, which are the
// panel's children (the panel starts with the viewer window's layout; the
// host keeps the panel the size of the page it covers). The tool panel lays
// out its own controls to its width, from SetToolTop down; the report editor
// puts its capture button above them.
class DicomViewerPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~DicomViewerPanel() override = default;

    virtual TreeView *TreeView1() = 0;
    virtual DicomViewer *ezDICOMX1() = 0;
    virtual PictureBox *Picdcmtool() = 0;
    virtual HvButton *buttnbz() = 0;

    // The folder below which image node keys name files ([input] dir).
    virtual QString ReceiveDir() const = 0;
    virtual void SetReceiveDir(const QString &folder) = 0;

    // Where the first row of the tool panel's buttons starts (pixels).
    virtual void SetToolTop(int top) = 0;

    // Loads the file of an image node as a click on it does (a series node
    // stands for its first image; the study node loads nothing).
    virtual void ClickNode(const QString &key) = 0;
};

// Creates a panel under `parent` with the installed maker; null when no maker
// is installed (a program without the image client).
DicomViewerPanel *CreateDicomViewerPanel(QWidget *parent);
void SetDicomViewerPanelMaker(std::function<DicomViewerPanel *(QWidget *parent)> maker);

// The status badge after a DICOM file is loaded: caption "DCM", yellow text,
// black second face colour, orange border, the file's path as tip.
void SetDicomBadge(HvButton *badge, const QString &path);
// After a key-image picture is shown: `caption` ("JPG" or "BMP"), white text,
// dark red second face colour, teal border, the picture's path as tip.
void SetPictureBadge(HvButton *badge, const QString &caption, const QString &path);
// Blank: no caption or tip, white text and second face colour, black border.
void ClearBadge(HvButton *badge);
