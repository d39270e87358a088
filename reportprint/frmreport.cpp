/*
 * Opens a modal window that renders one saved report into an in-memory page image, shows it with
 * zoom and paging, and sends the same report to the printer. ShowFrmreport fills in the form's
 * inputs, runs Form_Load and then the dialog loop; loaded_ becomes true once the report is
 * prepared, and the printing, zoom and paging actions do nothing before that. Those that change
 * the picture write their zoom or page number into r_ and call Render, which draws into paper_ and
 * fits the widgets to it. LayoutScrollBars must follow whenever the size of the paper may have
 * changed. The preview's positions are worked out in millimetres and turned into 96-per-inch
 * pixels at the end.
 */
#include "frmreport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "combobox.h"
#include "fonts.h"
#include "frmprintset.h"
#include "hvbutton.h"
#include "hvscrollbar.h"
#include "icons.h"
#include "msgbox.h"
#include "numeric.h"
#include "picturebox.h"
#include "printsettings.h"
#include "reportjob.h"
#include "reportprinter.h"
#include "theme.h"
#include "twips.h"
#include "vbcolor.h"
#include "windowparts.h"

namespace {
// 96 pixels an inch over 25.4 mm an inch, about 3.78 pixels a millimetre. kBarMm is therefore 17
// pixels, the same as Twips(255) at 15 twips a pixel; the two must be changed together.
constexpr double kPxPerMm = 96.0 / 25.4;
constexpr double kBarMm = 4.498;        // a scroll bar's thickness (255 twips)
constexpr double kStepMm = 10;          // paper moved per scroll-bar step
constexpr int kToolHeight = 68;         // 1020 twips
constexpr int kMinZoom = 55, kMaxZoom = 150, kZoomStep = 5;
constexpr int kZoomLimit = 500;         // beyond this no page image is made
constexpr std::uint32_t kWorkspaceColor = 0x8000000C;
constexpr std::uint32_t kWindowColor = 0x80000005;

// Rounds halves away from zero, so a leftward move is as long as the same move to the right: 30 mm
// gives 113 and -30 mm gives -113.
int px(double mm) { return int(std::lround(mm * kPxPerMm)); }

// The classic Str() of a whole number: a leading blank when not negative.
QString str(int n) { return n >= 0 ? QLatin1Char(' ') + QString::number(n) : QString::number(n); }

// The zoom box's number: its text trimmed, a trailing "%" taken off.
bool zoomNumber(const QString &text, double *x)
{
    // " 80% " becomes "80". One percent sign is removed at most, so "80%%" reaches IsNumeric with
    // a sign left in it.
    QString t = text.trimmed();
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    return IsNumeric(t, x);
}

// Seven significant digits keep float noise out of the box: a zoom of 1.2f shows as "120%",
// without a tail of decimals.
QString zoomText(float zoom)
{
    const float percent = zoom * 100.0f;
    return QString::number(double(percent), 'g', 7) + QLatin1Char('%');
}

// The drawing surface: shows the page the last pass left on the preview paper.
class PaperPicture : public QWidget {
public:
    // The surface belongs to the form and is borrowed here, so it has to live as long as this
    // widget can be painted.
    PaperPicture(const PreviewSurface *paper, QWidget *parent) : QWidget(parent), paper_(paper) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Drawn pixel for pixel. The image carries the printer's dots per metre for the sake of
        // its fonts, and that setting does not scale it here.
        p.drawImage(0, 0, paper_->image());
    }

private:
    const PreviewSurface *paper_;
};

} // namespace

// The wheel hook: while hooked, catches the vertical wheel of its preview
// window wherever the pointer is in it.
class PreviewWheelHook : public QObject {
public:
    // Being a child of the preview, the hook is deleted with it. It filters the whole application,
    // since a wheel event is first delivered to whichever child widget lies under the pointer.
    explicit PreviewWheelHook(Frmreport *preview) : QObject(preview), preview_(preview) {}
    ~PreviewWheelHook() override { Unhook(); }

    void Hook()
    {
        // The flag makes Hook and Unhook harmless to repeat, which closeEvent, the form's
        // destructor and this class's own destructor rely on.
        if (hooked_)
            return;
        qApp->installEventFilter(this);
        hooked_ = true;
    }
    void Unhook()
    {
        if (!hooked_)
            return;
        qApp->removeEventFilter(this);
        hooked_ = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget test must come before the cast below: an application filter also sees events
        // sent to objects that are not widgets.
        if (event->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        // Dialogs and message boxes opened over the preview are windows of their own, so their
        // wheel events pass through untouched.
        if (static_cast<QWidget *>(watched)->window() != preview_)
            return false;
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (delta == 0)
            return false;   // a sideways wheel is another message
        preview_->ScrollPreviewByWheel(delta);
        // True ends the event here, so neither the widget under the pointer nor its parents scroll
        // as well.
        return true;
    }

private:
    Frmreport *preview_;
    bool hooked_ = false;
};

double Frmreport::MmToPx(double mm) { return mm * kPxPerMm; }
double Frmreport::PxToMm(double p) { return p / kPxPerMm; }

// The colours are kept by reference and read again on later redraws and by the settings dialog, so
// the caller's object must outlive the window.
Frmreport::Frmreport(const SkinColors &colors, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint),
      colors_(colors)
{
    wheelHook_ = new PreviewWheelHook(this);
    BuildWindow();
}

Frmreport::~Frmreport()
{
    // Child objects are deleted by the base class, after r_ and paper_ are gone. Unhooking here
    // stops wheel events from reaching a form that is already partly destroyed.
    wheelHook_->Unhook();
}

// Builds the controls without loading a report. The design is in twips, 15 to a pixel, so the
// window starts at 792 by 585 pixels.
void Frmreport::BuildWindow()
{
    setObjectName(QStringLiteral("Frmreport"));
    setWindowTitle(QStringLiteral("打印预览"));
    setFont(SongFont(9));
    // Qt holds the resize event back until the window is about to be shown, so resizeEvent finds
    // all the controls created below.
    resize(Twips(11880), Twips(8775));

    Pictool = new PictureBox(this);
    Pictool->setObjectName(QStringLiteral("Pictool"));
    Pictool->setGeometry(0, 0, width(), kToolHeight);

    auto bigButton = [this](const char *name, const QString &caption, const QString &tip, const QString &key,
                            int left) {
        auto *b = new HvButton(Pictool);
        b->setObjectName(QString::fromLatin1(name));
        b->SetCaption(caption);
        // The caption is also the key by which the icon is looked up, so changing a caption can
        // change or lose its picture.
        b->SetPicture(MainWindowIcon(caption));
        b->setIconSize(QSize(32, 32));
        b->SetStyle(1);
        b->SetPictureShare(70);
        b->SetKeys(key);
        b->SetTipText(tip);
        b->setGeometry(TwipsRect(left, 60, 870, 870));
        return b;
    };
    auto smallButton = [this](const char *name, const QString &caption, const QRect &r) {
        auto *b = new HvButton(Pictool);
        b->setObjectName(QString::fromLatin1(name));
        b->SetCaption(caption);
        b->setIconSize(QSize(16, 16));
        b->setGeometry(r);
        return b;
    };
    CmdPrintSet = bigButton("CmdPrintSet", QStringLiteral("打印设置"), QStringLiteral("打印设置(S)"),
                            QStringLiteral("S"), 240);
    CmdPrint = bigButton("CmdPrint", QStringLiteral("打印报告"), QStringLiteral("打印报告(P)"),
                         QStringLiteral("P"), 1155);
    ButtnQuit = bigButton("ButtnQuit", QStringLiteral("退 出"), QStringLiteral("退出(Q)"), QStringLiteral("Q"),
                          10920);

    auto label = [this](const char *name, const QString &text, const QRect &r) {
        auto *l = new QLabel(text, Pictool);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        l->setAttribute(Qt::WA_TranslucentBackground);
        return l;
    };
    Labelpagedq = label("Labelpagedq", QStringLiteral("第   页"), TwipsRect(5640, 240, 975, 255));
    Labelpagecount = label("Labelpagecount", QStringLiteral("共   页"), TwipsRect(5640, 570, 975, 255));
    Cpageup = smallButton("Cpageup", QStringLiteral("上一页"), TwipsRect(6480, 150, 930, 330));
    Cpagedown = smallButton("Cpagedown", QStringLiteral("下一页"), TwipsRect(6480, 510, 930, 330));
    Cpageup->SetPicture(QIcon::fromTheme(QStringLiteral("go-previous")));
    Cpagedown->SetPicture(QIcon::fromTheme(QStringLiteral("go-next")));

    Combosf = new ComboBox(Pictool, ComboBox::DropdownCombo);
    Combosf->setObjectName(QStringLiteral("Combosf"));
    Combosf->setGeometry(Twips(7800), Twips(360), Twips(900), Combosf->sizeHint().height());
    Cmdup = smallButton("Cmdup", QStringLiteral("放大"), TwipsRect(8925, 150, 690, 330));
    Cmddown = smallButton("Cmddown", QStringLiteral("缩小"), TwipsRect(8925, 510, 690, 330));

    Pictool->SetRedrawHandler([this](PictureBox *box) { DrawToolbar(box); });

    Picprview = new QWidget(this);
    Picprview->setObjectName(QStringLiteral("Picprview"));
    Picprview->setAutoFillBackground(true);
    SetWindowBackColor(Picprview, std::int32_t(kWorkspaceColor));
    // Set before any resizeEvent, which may keep this value instead of computing a new one: 585 -
    // 68 = 517 pixels at first.
    viewHeight_ = height() - kToolHeight;
    Picprview->setGeometry(0, kToolHeight, width(), viewHeight_);

    // Three layers: Picprview is the fixed viewing area, PicpaperFrame is the sheet that scrolls
    // inside it, and Picpaper is the drawn page at its place on the sheet. Scrolling moves the
    // frame alone.
    PicpaperFrame = new QWidget(Picprview);
    PicpaperFrame->setObjectName(QStringLiteral("PicpaperFrame"));
    PicpaperFrame->setAutoFillBackground(true);
    SetWindowBackColor(PicpaperFrame, std::int32_t(kWindowColor));
    PicpaperFrame->setGeometry(0, 0, 0, 0);
    Picpaper = new PaperPicture(&paper_, PicpaperFrame);
    Picpaper->setObjectName(QStringLiteral("Picpaper"));
    Picpaper->setGeometry(0, 0, 0, 0);

    // Only the thickness matters here; LayoutScrollBars sets the positions and lengths.
    const int bar = Twips(255);
    HScroll1 = new HvScrollbar(Qt::Horizontal, Picprview);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->resize(100, bar);
    VScroll1 = new HvScrollbar(Qt::Vertical, Picprview);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->resize(bar, 100);
    ShapeJ = new QWidget(Picprview);
    ShapeJ->setObjectName(QStringLiteral("ShapeJ"));
    ShapeJ->setAutoFillBackground(true);
    ShapeJ->resize(bar, bar);

    connect(CmdPrint, &HvButton::Click, this, [this] { CmdPrint_Click(); });
    connect(CmdPrintSet, &HvButton::Click, this, [this] { CmdPrintSet_Click(); });
    connect(Combosf, &ComboBox::Click, this, [this] { Combosf_Click(); });
    connect(Cmdup, &HvButton::Click, this, [this] { Cmdup_Click(); });
    connect(Cmddown, &HvButton::Click, this, [this] { Cmddown_Click(); });
    connect(ButtnQuit, &HvButton::Click, this, [this] { close(); });
    // Paging acts on the left button's release, as the classic mouse event did.
    Cpageup->installEventFilter(this);
    Cpagedown->installEventFilter(this);
    // Each bar moves the sheet along its own axis and keeps the other coordinate. Value 3 puts the
    // top edge at -30 mm, which is -113 pixels.
    connect(VScroll1, &HvScrollbar::Change, this,
            [this] { PicpaperFrame->move(PicpaperFrame->x(), px(-kStepMm * VScroll1->Value())); });
    connect(HScroll1, &HvScrollbar::Change, this,
            [this] { PicpaperFrame->move(px(-kStepMm * HScroll1->Value()), PicpaperFrame->y()); });
}

// Both paging buttons report here. The event is passed on afterwards, so the button still handles
// its own release and its pressed look ends.
bool Frmreport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Cpagedown)
            PageDown();
        else if (watched == Cpageup)
            PageUp();
    }
    return QDialog::eventFilter(watched, event);
}

// Called back by Pictool to paint its image. The first box frames the page labels and paging
// buttons, the second the zoom controls, and the line separates the two labels.
void Frmreport::DrawToolbar(PictureBox *box)
{
    PlaceQuitButton(box, ButtnQuit, colors_);
    QPainter p(&box->Image());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(VbColor(std::uint32_t(colors_.LineColor)));
    p.setBrush(Qt::NoBrush);
    // Moving the edges in by half a pixel puts a one-pixel outline on pixel centres; otherwise
    // antialiasing would smear it over two rows.
    p.drawRoundedRect(QRectF(TwipsRect(5520, 60, 2055, 855)).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.drawRoundedRect(QRectF(TwipsRect(7680, 60, 2055, 855)).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawLine(Twips(5595), Twips(480), Twips(6285), Twips(480));
    p.end();
    box->update();
}

// Colours come from colors_ on each call. Pictool is redrawn after its new back colour is set, so
// that the frames are painted over that colour.
void Frmreport::ApplyTheme()
{
    SetWindowBackColor(this, colors_.PanelBackColor);
    Pictool->SetBackColor(std::uint32_t(colors_.ToolbarBackColor));
    HScroll1->SetBackColor(std::uint32_t(colors_.ToolbarBackColor));
    VScroll1->SetBackColor(std::uint32_t(colors_.ToolbarBackColor));
    SetWindowBackColor(ShapeJ, colors_.ToolbarBackColor);
    Pictool->Redraw();
    for (HvButton *b : {CmdPrintSet, CmdPrint, ButtnQuit})
        ApplyButtonColorsFacesSwapped(b, ButtonColorSet::Toolbar, colors_);
    for (HvButton *b : {Cpageup, Cpagedown, Cmdup, Cmddown})
        ApplyButtonColorsFacesSwapped(b, ButtonColorSet::Dialog, colors_);
}

// Needs OpenStatus, ReportId and the hospital name set beforehand. If the report can't be
// prepared, the window stays usable for closing only.
void Frmreport::Form_Load()
{
    wheelHook_->Hook();
    ApplyTheme();
    setWindowState(windowState() | Qt::WindowMaximized);

    // Stays empty for any other status or when no id source was given; the empty id is still
    // handed to PrepareReportForPreview.
    QString id;
    if (OpenStatus == QLatin1String("datarecord") && ReportId)
        id = ReportId();
    if (OpenStatus == QLatin1String("frmmain") && ReportId)
        id = ReportId();

    QString error;
    QStringList imageErrors;
    const bool ok = PrepareReportForPreview(r_, id, &error, &imageErrors);
    // Picture errors are reported one by one but don't stop the load; only a false result does.
    for (const QString &message : imageErrors)
        MsgBox(message, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), this);
    if (!ok) {
        MsgBox(error, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), this);
        DisableToolbar();
        return;
    }
    // Set before the first drawing and left false on failure, so handlers that can be reached some
    // other way than by a click still return early.
    loaded_ = true;
    ShowFromPageOne();
    Combosf->Clear();
    for (const char *entry : {"150%", "120%", "100%", "80%", "65%", "55%"})
        Combosf->AddItem(QString::fromLatin1(entry));
    // Set after the list is filled, because the saved zoom need not be one of its entries: 0.95
    // shows as "95%".
    Combosf->SetText(zoomText(r_.settings.Zoom));
    LayoutScrollBars();
}

// ButtnQuit is left out on purpose of the list, so a window without a report can still be closed
// from its tool bar.
void Frmreport::DisableToolbar()
{
    for (QWidget *w : std::initializer_list<QWidget *>{CmdPrintSet, CmdPrint, Cpageup, Cpagedown, Combosf,
                                                       Cmdup, Cmddown})
        w->setEnabled(false);
}

// Draws one page and fits the widgets to it; 0 runs through to the last page. The scroll position
// is not touched, which is why paging keeps the reader's place on the sheet.
void Frmreport::Render(int wantedPage)
{
    r_.previewSurface = &paper_;
    r_.RenderReport(RenderTarget::Preview, wantedPage);
    // The surface's frame and paper measures are millimetres with the zoom already multiplied in,
    // so they are only converted here.
    PicpaperFrame->resize(px(paper_.frameWidth), px(paper_.frameHeight));
    Picpaper->setGeometry(px(paper_.paperLeft), px(paper_.paperTop), paper_.image().width(),
                          paper_.image().height());
    Picpaper->update();
}

void Frmreport::ShowFromPageOne()
{
    // The first pass counts the pages and leaves the last one drawn.
    Render(0);
    // With a single page the last page is also the first, so the picture from the counting pass
    // can stay.
    if (r_.PageCount > 1)
        Render(1);
    Cpageup->SetEnabled(false);
    // Tested against 1 rather than for more than 1: a count of 0 leaves the button on, and
    // PageDown then treats the count as unknown.
    Cpagedown->SetEnabled(r_.PageCount != 1);
    ShowCountLabel();
    ShowPageLabels();
}

void Frmreport::ShowCountLabel()
{
    // str() supplies the blank before the number, so three pages read "共 3 页".
    Labelpagecount->setText(QStringLiteral("共") + str(r_.PageCount) + QStringLiteral(" 页"));
}

void Frmreport::ShowPageLabels()
{
    Labelpagedq->setText(QStringLiteral("第") + str(r_.PreviewPage) + QStringLiteral(" 页"));
}

// ---------------------------------------------------------------- tool bar

void Frmreport::CmdPrint_Click()
{
    if (!loaded_)
        return;
    // The printer chosen since (the settings dialog's list) stays the printer.
    ApplyPageSettingsToCurrentPrinter(r_.settings);
    // The surface borrows the job, so the job is declared first and destroyed last.
    PrintJob job(QStringLiteral("打印报告"));
    if (!job.isValid()) {
        ShowPrinterError(job.errorString());
        return;
    }
    PrinterSurface surface(&job);
    r_.printerSurface = &surface;
    r_.RenderReport(RenderTarget::Print, 1);
    // The surface is a local object; clearing the pointer keeps r_ from holding an address that
    // dies with this call.
    r_.printerSurface = nullptr;
    if (!r_.lastPassFailed())
        ShowJobWaiting(job, this);
}

void Frmreport::CmdPrintSet_Click()
{
    if (!loaded_)
        return;
    // The dialog is given no owner, so the preview is disabled by hand while it is open. It is
    // enabled again before the result is tested, so cancelling also leaves it usable.
    setEnabled(false);
    const bool saved = ShowFrmprintset(nullptr, colors_);
    setEnabled(true);
    if (!saved)
        return;
    LoadPreviewSettings(r_);
    // New settings can change the number of pages, so the pages are counted again and the old page
    // number is dropped.
    ShowFromPageOne();
    Combosf->SetText(zoomText(r_.settings.Zoom));
    LayoutScrollBars();
}

void Frmreport::Combosf_Click()
{
    // A negative index means the text does not come from a list entry.
    if (!loaded_ || Combosf->ListIndex() < 0)
        return;
    double x = 0;
    if (!zoomNumber(Combosf->Text(), &x))
        return;
    const double v = std::floor(x);
    // Written as a negated range so that a value which is not a number is refused too, since both
    // comparisons are false for it.
    if (!(v > 0 && v <= kZoomLimit))
        return;
    r_.settings.Zoom = float(v) / 100.0f;
    Render(r_.PreviewPage);
    LayoutScrollBars();
}

void Frmreport::Cmdup_Click()
{
    // Steps start from the text in the zoom box, not from r_.settings.Zoom, so a typed number
    // counts here even though it was never applied.
    double x = 0;
    if (!loaded_ || !zoomNumber(Combosf->Text(), &x))
        return;
    // A percentage off the 5 % steps first drops to the step below it.
    const double v = kZoomStep * std::floor(std::floor(x) / kZoomStep) + kZoomStep;
    // The button goes off on the click that would pass the limit, not on reaching it: at 150 the
    // next click computes 155, disables the button and leaves the zoom alone.
    if (v > kMaxZoom) {
        Cmdup->SetEnabled(false);
        return;
    }
    // Reached with negative text: -10 gives -5, which is no zoom.
    if (v <= 0)
        return;
    // At exactly 55 there is no lower step, so Cmddown is switched on from 60 upwards.
    if (v > kMinZoom)
        Cmddown->SetEnabled(true);
    SetZoom(int(v));
}

void Frmreport::Cmddown_Click()
{
    double x = 0;
    if (!loaded_ || !zoomNumber(Combosf->Text(), &x))
        return;
    // 65 gives 60, and an in-between 63 is first lowered to 60 and then gives 55.
    const double v = kZoomStep * std::floor(std::floor(x) / kZoomStep) - kZoomStep;
    if (v < kMinZoom) {
        Cmddown->SetEnabled(false);
        return;
    }
    if (v > kZoomLimit)
        return;
    if (v < kMaxZoom)
        Cmdup->SetEnabled(true);
    SetZoom(int(v));
}

// Writing the text back matters as much as the zoom itself, because the next step is computed from
// it.
void Frmreport::SetZoom(int percent)
{
    r_.settings.Zoom = float(percent) / 100.0f;
    Combosf->SetText(QString::number(percent) + QLatin1Char('%'));
    Render(r_.PreviewPage);
    LayoutScrollBars();
}

void Frmreport::PageDown()
{
    // An event filter also sees mouse events meant for a disabled button, so the enabled state has
    // to be tested here.
    if (!loaded_ || !Cpagedown->isEnabled())
        return;
    const int count = r_.PageCount;
    // With 3 pages and page 2 shown, page 3 is drawn and the button goes off below. A count of 0
    // sets no upper limit.
    if (count == 0 || (r_.PreviewPage > 0 && r_.PreviewPage < count)) {
        ++r_.PreviewPage;
        Cpageup->SetEnabled(true);
        Render(r_.PreviewPage);
    }
    if (r_.PreviewPage == count)
        Cpagedown->SetEnabled(false);
    ShowPageLabels();
}

void Frmreport::PageUp()
{
    if (!loaded_ || !Cpageup->isEnabled())
        return;
    const int count = r_.PageCount;
    // Without a page count the page still never goes below 1.
    if (r_.PreviewPage > 1 && (count == 0 || r_.PreviewPage <= count)) {
        --r_.PreviewPage;
        Cpagedown->SetEnabled(true);
        Render(r_.PreviewPage);
    }
    if (r_.PreviewPage == 1)
        Cpageup->SetEnabled(false);
    ShowPageLabels();
}

// ---------------------------------------------------------------- view

void Frmreport::LayoutScrollBars()
{
    // Fits the bars to the view and puts the sheet back at its start. A sheet smaller than the
    // view is centred: 600 pixels in a view of 792 leaves 96 on the left.
    const double W = PxToMm(Picprview->width()), H = PxToMm(Picprview->height());
    const double b = kBarMm;
    const double pw = PxToMm(PicpaperFrame->width()), ph = PxToMm(PicpaperFrame->height());
    const int bar = Twips(255);

    double hWidth = W - b, vHeight = H - b;
    bool hShown = true, vShown = true;
    double left = 0, top = 0;
    if (pw >= W) {
        // Each axis decides the length of the other one's bar: a horizontal bar takes its
        // thickness off the vertical bar, so they meet at ShapeJ, the corner piece.
        vHeight = H - b;
    } else {
        vHeight = H;
        hShown = false;
        left = (W - pw) / 2;
    }
    if (ph >= H) {
        hWidth = W - b;
    } else {
        hWidth = W;
        vShown = false;
        top = (H - ph) / 2;
    }
    HScroll1->setGeometry(0, px(H - b), px(hWidth), bar);
    VScroll1->setGeometry(px(W - b), 0, bar, px(vHeight));
    ShapeJ->setGeometry(px(W - b), px(H - b), bar, bar);
    HScroll1->setVisible(hShown);
    VScroll1->setVisible(vShown);
    ShapeJ->setVisible(hShown && vShown);
    PicpaperFrame->move(px(left), px(top));

    // Resetting the bars leaves the paper where it was just put.
    HScroll1->SetValueQuietly(0);
    VScroll1->SetValueQuietly(0);
    // The added step makes room for the other bar, which covers 4.498 mm. Rounding takes off at
    // most half a step: an excess of 14 mm gives 2.4, so 2 steps or 20 mm, enough for the 18.5
    // needed.
    HScroll1->SetMax(int(std::nearbyint((pw - W) / kStepMm + 1)));
    VScroll1->SetMax(int(std::nearbyint((ph - H) / kStepMm + 1)));
    HScroll1->raise();
    VScroll1->raise();
    ShapeJ->raise();
}

void Frmreport::ScrollPreviewByWheel(int delta)
{
    // Turning the wheel away from the user gives a positive delta and lowers the value. The
    // division drops fractions: 240 moves two steps, 60 none.
    VScroll1->SetValue(VScroll1->Value() - delta / 120);
}

void Frmreport::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Pictool->setGeometry(0, 0, width(), kToolHeight);
    // In a window no taller than about 267 pixels the view keeps its last height. It is placed
    // from the bottom edge, so its top then moves up; otherwise the subtraction gives exactly
    // kToolHeight.
    if (height() > Twips(4000))
        viewHeight_ = height() - kToolHeight;
    Picprview->setGeometry(0, height() - viewHeight_, width(), viewHeight_);
    LayoutScrollBars();
}

void Frmreport::closeEvent(QCloseEvent *event)
{
    wheelHook_->Unhook();
    QDialog::closeEvent(event);
}

void ShowFrmreport(QWidget *owner, const QString &openStatus, ReportIdSource reportId,
                   const QString &hospitalName, const SkinColors &colors)
{
    auto *form = new Frmreport(colors, owner);
    // exec() deletes the form when its loop ends, so the pointer must not be used after that call.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->OpenStatus = openStatus;
    form->ReportId = std::move(reportId);
    form->Renderer().HospitalName = hospitalName;
    // Runs before the window is shown and needs the three values above, since it already renders
    // the report.
    form->Form_Load();
    // Sized as every maximised window, also where no window manager sizes it.
    form->setWindowModality(Qt::ApplicationModal);
    ShowMaximizedCentred(form);
    form->exec();
}

// QDialog's own handler turns Escape into reject(), so that key must not reach it.
void Frmreport::keyPressEvent(QKeyEvent *event)
{
    // The window closes by its buttons and its close box only, not by Escape.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
