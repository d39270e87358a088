#pragma once
// The report preview "打印预览": one saved report drawn as it will print, a
// page at a time, with zoom, paging, scroll bars, the mouse wheel, printing
// and the print settings dialog. Callers set OpenStatus ("frmmain": the main
// window's selected report; "datarecord": the report editor's UpdateIdout)
// and hand in what yields that report's id; reportprint links no window.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

#include "reportrenderer.h"
#include "reportsurface.h"
#include "skincolors.h"

class ComboBox;
class HvButton;
class HvScrollbar;
class PictureBox;
class PreviewWheelHook;
class QLabel;

using ReportIdSource = std::function<QString()>;

// Shows the preview modal over `owner` and unloads it when it closes.
// `reportId` is asked once, on loading, when `openStatus` is "frmmain" or
// "datarecord"; another status finds no report. The pages head with
// `hospitalName` (the opener's session's); the window takes the colours of
// the opener's skin.
void ShowFrmreport(QWidget *owner, const QString &openStatus, ReportIdSource reportId,
                   const QString &hospitalName, const SkinColors &colors);

class Frmreport : public QDialog {
public:
    explicit Frmreport(const SkinColors &colors, QWidget *parent = nullptr);
    ~Frmreport() override;

    QString OpenStatus;
    ReportIdSource ReportId;

    // The load sequence (the window's loading); ShowFrmreport runs it.
    void Form_Load();
    bool Loaded() const { return loaded_; }

    // Renderer state: values, settings (Zoom), page state.
    ReportRenderer &Renderer() { return r_; }
    const PreviewSurface &Paper() const { return paper_; }

    // Controls, under their design names.
    PictureBox *Pictool = nullptr;
    HvButton *CmdPrintSet = nullptr;
    HvButton *CmdPrint = nullptr;
    QLabel *Labelpagedq = nullptr;
    QLabel *Labelpagecount = nullptr;
    HvButton *Cpageup = nullptr;
    HvButton *Cpagedown = nullptr;
    ComboBox *Combosf = nullptr;
    HvButton *Cmdup = nullptr;
    HvButton *Cmddown = nullptr;
    HvButton *ButtnQuit = nullptr;
    QWidget *Picprview = nullptr;
    HvScrollbar *HScroll1 = nullptr;
    HvScrollbar *VScroll1 = nullptr;
    QWidget *ShapeJ = nullptr;
    QWidget *PicpaperFrame = nullptr;
    QWidget *Picpaper = nullptr;

    // Actions of the tool bar.
    void CmdPrint_Click();
    void CmdPrintSet_Click();
    void Combosf_Click();
    void Cmdup_Click();
    void Cmddown_Click();
    void PageDown();   // left-button release on Cpagedown
    void PageUp();     // left-button release on Cpageup
    void LayoutScrollBars();
    void ApplyTheme();
    // One wheel message: moves VScroll1 by whole notches of 120. While the
    // window is loaded and open, every vertical wheel message of it, wherever
    // the pointer is, comes here and goes no further.
    void ScrollPreviewByWheel(int delta);

    // Millimetres of the viewing area in pixels (96 pixels per inch).
    static double MmToPx(double mm);
    static double PxToMm(double px);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildWindow();
    void Render(int wantedPage);
    void ShowFromPageOne();
    void ShowPageLabels();
    void ShowCountLabel();
    void SetZoom(int percent);
    void DisableToolbar();
    void DrawToolbar(PictureBox *box);

    const SkinColors &colors_;
    ReportRenderer r_;
    PreviewSurface paper_{96.0};
    bool loaded_ = false;
    int viewHeight_ = 0;   // Picprview's height, kept while the window is low
    PreviewWheelHook *wheelHook_ = nullptr;
};
