/*
 * Builds the statistics window, runs the marked statistic over two picked days and lays the answer
 * out in a three-column grid that can then be printed. ShowFrmHv constructs the window and runs
 * Form_Load, which colours it, sets today's dates and marks statistic 0, before showing it. From
 * then on the buttons drive it: a list button moves the mark kept in ReportType, CmdHv_Click
 * queries with that index and hands a good result to ShowResult, and CmdPrint_Click prints
 * whatever the grid holds.
 */
#include "frmhv.h"

#include <QKeyEvent>
#include <QLabel>

#include "clock.h"
#include "datepicker.h"
#include "flexgrid.h"
#include "fonts.h"
#include "frmfindgrid.h"
#include "hvbutton.h"
#include "icons.h"
#include "linecontrol.h"
#include "loginstate.h"
#include "msgbox.h"
#include "picturebox.h"
#include "querywindow.h"
#include "theme.h"
#include "twips.h"

namespace {
constexpr int kDesignWidth = 11880, kDesignHeight = 8490;
constexpr int kToolHeight = Twips(1008);
constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr int kColumnWidth = 2000;   // twips, each of the three columns
}  // namespace

FrmHv::FrmHv(const Mmain::Session &session, QWidget *parent) : QueryDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("FrmHv"));
    setWindowTitle(QStringLiteral("统计报表"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setFont(SongFont(9));
    resize(ClientSizeOfOuterTwips(kDesignWidth, kDesignHeight));
    BuildToolbar();
    BuildLeftColumn();

    Pictitle = new PictureBox(this);
    Pictitle->setObjectName(QStringLiteral("Pictitle"));
    Pictitle->setGeometry(TwipsRect(3520, 1067, 8175, 326));
    Pictitle->SetRedrawHandler([this](PictureBox *) { DrawBrowseBand(); });
    Picgrid = new PictureBox(this);
    Picgrid->setObjectName(QStringLiteral("Picgrid"));
    Picgrid->setGeometry(TwipsRect(3520, 1383, 8175, 6855));
    MGrid = new MSHFlexGrid(Picgrid);
    MGrid->setObjectName(QStringLiteral("MGrid"));
    // One pixel stays free on each side of the grid, where Picgrid's background shows through.
    // ApplyTheme gives that background the line colour, so it looks like a frame; resizeEvent
    // keeps the gap with the same minus 2.
    MGrid->setGeometry(1, 1, Picgrid->width() - 2, Picgrid->height() - 2);
}

FrmHv::~FrmHv() = default;

void FrmHv::BuildToolbar()
{
    Pictool = new PictureBox(this);
    Pictool->setObjectName(QStringLiteral("Pictool"));
    Pictool->setGeometry(0, 0, width(), kToolHeight);
    // The table passes the addresses of the button members, which are null until this call fills
    // them, so enabling, connecting and theming have to come after it.
    MakeToolbarButtons(Pictool, 69, {
        {&CmdHv, "CmdHv", "统 计", "统计(T)", "T", "统计数据", 1440},
        {&CmdPrintSet, "CmdPrintSet", "打印设置", "打印设置(S)", "S", "打印设置", 3720},
        {&CmdPrint, "CmdPrint", "打印报表", "打印报表(P)", "P", "打印报告", 4605},
        {&ButtnQuit, "ButtnQuit", "退 出", "退出(Q)", "Q", "退出", 10800},
    });
    // Printing stays off until a first statistic succeeds in CmdHv_Click. No method of the window
    // turns it off again, so after a later failed query the earlier result can still be printed.
    CmdPrint->SetEnabled(false);
    Linetool1 = MakeLine(Pictool, QRect(Twips(3585), Twips(120), 1, Twips(930 - 120)), session_.Colors().LineColor);
    Linetool1->setObjectName(QStringLiteral("Linetool1"));
    Pictool->SetRedrawHandler([this](PictureBox *box) { PlaceQuitButton(box, ButtnQuit, session_.Colors()); });
    connect(CmdHv, &HvButton::Click, this, &FrmHv::CmdHv_Click);
    connect(CmdPrintSet, &HvButton::Click, this, &FrmHv::CmdPrintSet_Click);
    connect(CmdPrint, &HvButton::Click, this, &FrmHv::CmdPrint_Click);
    connect(ButtnQuit, &HvButton::Click, this, &QDialog::close);
}

void FrmHv::BuildLeftColumn()
{
    Picrptsel = new PictureBox(this);
    Picrptsel->setObjectName(QStringLiteral("Picrptsel"));
    Picrptsel->setGeometry(TwipsRect(60, 1067, 3420, 2940));
    Picrptsel->SetRedrawHandler([this](PictureBox *) { DrawReportListBand(); });
    for (int i = 0; i < kReportTypes; ++i) {
        auto *b = new HvButton(Picrptsel);
        b->setObjectName(QStringLiteral("BtnList%1").arg(i));
        b->SetCaption(StatisticCaption(i));
        b->setGeometry(TwipsRect(45, 360 + 360 * i, 3330, 360));
        b->setFont(SongFont(10.5));
        // White faces without borders are the unmarked look. SelectReportType gives a button the
        // same white and border 0 when the mark moves on, so the two places have to agree.
        for (auto set : {&HvButton::setColorpnormal, &HvButton::setColorpmove, &HvButton::setColorpdown,
                         &HvButton::setColortnormal, &HvButton::setColortmove, &HvButton::setColortdown})
            (b->*set)(kWhite);
        b->setBorderstyleout(0);
        b->setBorderstylemove(0);
        b->setBorderstyledown(0);
        connect(b, &HvButton::Click, this, [this, i] { BtnList_Click(i); });
        BtnList[static_cast<size_t>(i)] = b;
    }

    Pichv = new PictureBox(this);
    Pichv->setObjectName(QStringLiteral("Pichv"));
    Pichv->setGeometry(TwipsRect(60, 4080, 3420, 4260));
    Pichvline = MakeLine(Pichv, QRect(0, Pichv->height() - 1, Pichv->width(), 1), session_.Colors().LineColor);
    Pichvline->setObjectName(QStringLiteral("Pichvline"));
    Pichv->SetRedrawHandler([this](PictureBox *box) {
        DrawConditionBand();
        DrawPanelSideBorders(box, Pichvline, session_.Colors());
    });
    DTPicker1 = new DTPicker(Pichv);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setGeometry(Twips(1320), Twips(480), 110, 21);
    DTPicker2 = new DTPicker(Pichv);
    DTPicker2->setObjectName(QStringLiteral("DTPicker2"));
    DTPicker2->setGeometry(Twips(1320), Twips(900), 110, 21);
    Label1 = new QLabel(QStringLiteral("开始日期："), Pichv);
    Label1->setGeometry(16, Twips(480) + 3, 70, 16);
    Label2 = new QLabel(QStringLiteral("结束日期："), Pichv);
    Label2->setGeometry(16, Twips(900) + 3, 70, 16);
}

void FrmHv::Form_Load()
{
    // A second call would put the dates back to today and move the mark to statistic 0.
    if (loaded_)
        return;
    loaded_ = true;
    ApplyTheme();
    DTPicker1->SetValue(CurrentDate());
    DTPicker2->SetValue(CurrentDate());
    // The mark goes to statistic 0 whatever is marked now.
    ReportType = -1;
    SelectReportType(0);
    // The result is not needed here, as CmdPrint_Click loads again before printing. A bad stored
    // number is thus reported already when the window opens.
    LoadGridPrintSettings(gridPrint, this);
}

void FrmHv::ApplyTheme()
{
    const SkinColors &colors = session_.Colors();
    SetWindowBackColor(this, colors.FormBackColor);
    Pictool->SetBackColor(static_cast<std::uint32_t>(colors.ToolbarBackColor));
    Picgrid->SetBackColor(static_cast<std::uint32_t>(colors.LineColor));
    DrawToolbarLine(Pictool, colors);
    DrawReportListBand();
    DrawConditionBand();
    DrawBrowseBand();
    SetLineColor(Pichvline, static_cast<std::uint32_t>(colors.LineColor));
    SetLineColor(Linetool1, static_cast<std::uint32_t>(colors.LineColor));
    for (HvButton *b : {CmdHv, CmdPrintSet, CmdPrint, ButtnQuit})
        ApplyButtonColorsFacesSwapped(b, ButtonColorSet::Toolbar, colors);
    for (HvButton *b : BtnList) {
        b->setBordercolor(colors.LineColor);
        b->setColorfnormal(colors.ButtonTextColor);
        b->setColorfmove(colors.ButtonTextColor);
        b->setColorfdown(colors.ButtonTextColor);
    }
    Pictool->Redraw();
    Pichv->Redraw();
}

void FrmHv::DrawReportListBand() { DrawPanelCaption(Picrptsel, QStringLiteral("选择报表"), session_.Colors()); }

void FrmHv::DrawConditionBand() { PaintCaptionBand(Pichv, QStringLiteral("统计条件"), true, session_.Colors()); }

// The gradient covers the height of the box, so it is painted first and the frame and caption go
// over it. The right and bottom lines lie at w - 1 and sh - 1, the last pixels inside. The caption
// is centred vertically in the skin's BarHeight, not in the box's own height.
void FrmHv::DrawBrowseBand()
{
    const SkinColors &colors = session_.Colors();
    PictureBox *box = Pictitle;
    const int w = box->ScaleWidth(), sh = box->ScaleHeight();
    PaintBandGradient(box, colors.BandColorB, colors.BandColorA, 0, sh - 1, 0);
    box->SetForeColor(static_cast<std::uint32_t>(colors.LineColor));
    box->Line(0, 0, w, 0);
    box->Line(0, 0, 0, sh);
    box->Line(w - 1, 0, w - 1, sh);
    box->Line(0, sh - 1, w, sh - 1);
    const QString caption = QStringLiteral("报表浏览");
    box->SetForeColor(0);
    box->PrintText((w - box->TextWidth(caption)) / 2, (colors.BarHeight - box->TextHeight(caption)) / 2, caption);
    box->update();
}

// Moves the mark to button n; an index out of range changes nothing. ReportType still names the
// old button while that one is cleared, so the assignment has to stay between the two mark calls.
// The grid is not touched and shows the former statistic until CmdHv_Click runs.
void FrmHv::SelectReportType(int n)
{
    if (n < 0 || n >= kReportTypes)
        return;
    auto mark = [](HvButton *b, std::int32_t border, std::int32_t face) {
        b->setBorderstyleout(border);
        b->setBorderstylemove(border);
        b->setBorderstyledown(border);
        b->setColorpmove(face);
        b->setColorpdown(face);
        b->setColorpnormal(face);
    };
    if (ReportType >= 0 && ReportType < kReportTypes)
        mark(BtnList[static_cast<size_t>(ReportType)], 0, kWhite);
    ReportType = n;
    mark(BtnList[static_cast<size_t>(n)], 1, session_.Colors().ListHighlightColor);
}

void FrmHv::BtnList_Click(int index)
{
    if (index != ReportType)
        SelectReportType(index);
}

void FrmHv::CmdHv_Click()
{
    const QDate first = DTPicker1->Value(), last = DTPicker2->Value();
    StatisticResult result = RunStatistic(ReportType, first, last);
    if (!result.query.ok()) {
        MsgBox(result.query.errorText, Msg::Critical, QStringLiteral("错误"), this);
        return;
    }
    CmdPrint->SetEnabled(true);
    ShowResult(std::move(result), first, last);
}

// The result's texts are moved into the grid.
void FrmHv::ShowResult(StatisticResult &&result, const QDate &first, const QDate &last)
{
    const int n = result.rows.size();
    MGrid->SetRedraw(false);
    MGrid->Clear();
    // Four rows frame the n result rows: title, dates and header above, the total below. Ten
    // results make 14 rows, with data in 3 to 12 and the total in 13; with no results the total
    // follows the header in row 3.
    MGrid->SetRows(n + 4);
    MGrid->SetCols(3);
    // Row 0 gets its own height below; the others the grid's.
    for (int r = 0; r < MGrid->Rows(); ++r) {
        // The merge flag is taken back because the total row moves with the length of the result:
        // after 5 results it sat merged in row 8, which holds data when the next run brings 10.
        MGrid->SetMergeRow(r, false);
        if (r > 0)
            MGrid->SetRowHeight(r, -1);
    }
    for (int c = 0; c < 3; ++c)
        MGrid->SetColWidth(c, kColumnWidth);

    // Rows 0, 1 and the total row hold one text in all three cells and merge.
    auto banner = [this](int row, const QString &text) {
        for (int c = 0; c < 3; ++c)
            MGrid->SetTextMatrix(row, c, text);
        MGrid->SetMergeRow(row, true);
    };
    banner(1, StatisticDateText(first, last));
    // The cell setters act on the current cell, so row and column are chosen first. Grid printing
    // in Radmira's style takes the font of rows 0 to 2 from column 0, so the size set here also
    // reaches the paper.
    MGrid->SetRow(1);
    MGrid->SetCol(0);
    MGrid->SetCellFontSize(9);
    for (int c = 0; c < 3; ++c)
        MGrid->SetTextMatrix(2, c, StatisticHeader(ReportType, c));
    banner(0, StatisticTitle(ReportType));
    // A point is 20 twips, so the 18 point title needs about 360 of these 450.
    MGrid->SetRowHeight(0, 450);
    MGrid->SetRow(0);
    MGrid->SetCol(0);
    MGrid->SetCellAlignment(MSHFlexGrid::flexAlignCenterCenter);
    MGrid->SetCellFontSize(18);
    for (int i = 0; i < n; ++i) {
        StatisticRow &row = result.rows[i];
        MGrid->SetTextMatrix(i + 3, 0, std::move(row.first));
        MGrid->SetTextMatrix(i + 3, 1, std::move(row.second));
        MGrid->SetTextMatrix(i + 3, 2, CentsText(row.cents));
    }
    banner(n + 3, StatisticTotalText(result.feeCents, result.countTotal));
    MGrid->SetRedraw(true);
}

void FrmHv::CmdPrint_Click()
{
    if (MGrid->Rows() == 0 || MGrid->Cols() == 0) {
        MsgBox(QStringLiteral("当前没有报表数据"), Msg::Information, QStringLiteral("提示"), this);
        return;
    }
    // Read again so that a save in the settings dialog takes effect. The result can be ignored: a
    // failed load leaves Ready false, and PrintGrid then prints nothing.
    LoadGridPrintSettings(gridPrint, this);
    PrintGrid(*MGrid, gridPrint, GridPrintStyle::Radmira, this, QStringLiteral("打印报表"));
}

void FrmHv::CmdPrintSet_Click() { ShowFrmfindGrid(this, GridPrintStyle::Radmira, session_.Colors()); }

// At 15 twips to the pixel the widths follow the window from 534 pixels on (8010 twips) and the
// heights from 401 (6015). Below that the last sizes stay, which keeps them from shrinking to
// nothing. Qt holds back the event of a resize() on a hidden window until it is shown, so the
// children exist here although the constructor resizes before building them.
void FrmHv::resizeEvent(QResizeEvent *event)
{
    QueryDialog::resizeEvent(event);
    const int w = width(), h = height();
    Pictool->setGeometry(0, 0, w, kToolHeight);
    if (w * 15 > 8000) {
        // Picgrid copies the width just given to Pictitle, and MGrid the one just given to
        // Picgrid, so these three go in this order.
        Pictitle->resize(w - Pictitle->x() - Twips(60), Pictitle->height());
        Picgrid->resize(Pictitle->width(), Picgrid->height());
        MGrid->resize(Picgrid->width() - 2, MGrid->height());
    }
    if (h * 15 > 6000) {
        Pichv->resize(Pichv->width(), h - Pichv->y() - Twips(60));
        Picgrid->resize(Picgrid->width(), h - Picgrid->y() - Twips(60));
        MGrid->resize(MGrid->width(), Picgrid->height() - 2);
    }
}

void ShowFrmHv(QWidget *owner, const Mmain::Session &session)
{
    auto *form = new FrmHv(session, owner);
    form->Form_Load();
    ShowQueryWindow(form);
}
