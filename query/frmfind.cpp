/*
 * Builds and runs the report query window: conditions are collected, turned into a statement and
 * run, and the records fill a grid that can be printed or opened as a report. The constructor
 * creates the controls; Form_Load must follow before the window is shown, because theme, default
 * dates and choice lists come from there. buttonYes_Click passes Conditions() through
 * BuildReportQuery and RunReportQuery to FillResultGrid. The grid itself carries the state: its
 * highlight mode tells HasResults whether a result is present, and a single column tells xm_Click
 * that only the placeholder is shown. A resize brings that placeholder back.
 */
#include "frmfind.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

#include "celltext.h"
#include "clock.h"
#include "combobox.h"
#include "datepicker.h"
#include "flexgrid.h"
#include "fonts.h"
#include "formskin.h"
#include "frmfindgrid.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "icons.h"
#include "linecontrol.h"
#include "loginstate.h"
#include "msgbox.h"
#include "picturebox.h"
#include "querystore.h"
#include "querywindow.h"
#include "theme.h"
#include "twips.h"
#include "vbcolor.h"

namespace {
// Outer window size in twips, 15 to a pixel: 11880 x 8850 is 792 x 590 pixels. The sizes and
// positions below, kToolHeight to kTabGap, are already pixels.
constexpr int kDesignWidth = 11880, kDesignHeight = 8850;
constexpr int kToolHeight = 68;          // 1020 twips
constexpr int kPanelLeft = 4, kPanelTop = 93, kPanelWidth = 228;   // (60, 1400), 3420 wide
constexpr int kGridLeft = 236, kGridTop = 72;                       // (3540, 1080)
constexpr int kTabGap = 111;             // the panel's top line leaves its tab open
// System colour 16: the top bit marks a system colour and the low 16 bits hold 0x10.
constexpr std::uint32_t kButtonShadow = 0x80000010;
constexpr std::uint32_t kWhite = 0xFFFFFF;
}  // namespace

// The window gets its size before the children are built, because BuildToolbar reads width() and
// both panels read height(). Qt holds back the resize event of a hidden widget until it is shown,
// so resizeEvent finds Pictool, the panels and MGrid in place.
Frmfind::Frmfind(Mmain::Session &session, QWidget *parent) : QueryDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("Frmfind"));
    setWindowTitle(QStringLiteral("请输入查询条件"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setFont(SongFont(9));
    resize(ClientSizeOfOuterTwips(kDesignWidth, kDesignHeight));

    BuildToolbar();
    Buttnhv = new HvButton(this);
    Buttnhv->setObjectName(QStringLiteral("Buttnhv"));
    Buttnhv->SetCaption(QStringLiteral("查询条件"));
    Buttnhv->setGeometry(TwipsRect(60, 1080, 1695, 360));
    Buttnxm = new HvButton(this);
    Buttnxm->setObjectName(QStringLiteral("Buttnxm"));
    Buttnxm->SetCaption(QStringLiteral("报告项目"));
    Buttnxm->setGeometry(TwipsRect(1800, 1080, 1695, 360));
    connect(Buttnhv, &HvButton::Click, this, [this] { ShowTab(1); });
    connect(Buttnxm, &HvButton::Click, this, [this] { ShowTab(2); });
    BuildConditions();
    BuildReportItems();

    MGrid = new MSHFlexGrid(this);
    MGrid->setObjectName(QStringLiteral("MGrid"));
    MGrid->setGeometry(kGridLeft, kGridTop, Twips(8295), Twips(7695));
    connect(MGrid, &MSHFlexGrid::MouseUp, this, [this](int, int, int, int) { MGrid_MouseUp(); });
    ResetResultGrid();
}

Frmfind::~Frmfind() = default;

void Frmfind::BuildToolbar()
{
    Pictool = new PictureBox(this);
    Pictool->setObjectName(QStringLiteral("Pictool"));
    Pictool->setGeometry(0, 0, width(), kToolHeight);
    MakeToolbarButtons(Pictool, 75, {
        {&buttonYes, "buttonYes", "查 询", "查询(F)", "F", "查询", 1440},
        {&CmdPrintSet, "CmdPrintSet", "打印设置", "打印设置(S)", "S", "打印设置", 3720},
        {&CmdPrint, "CmdPrint", "打印列表", "打印列表(P)", "P", "列表打印", 4605},
        {&buttnview, "buttnview", "查看报告", "查看报告(V)", "V", "查看报告", 5490},
        {&ButtnQuit, "ButtnQuit", "退 出", "退出(Q)", "Q", "退出", 10800},
    });
    // Both buttons stay off until FillResultGrid runs; the view button then also needs
    // UserRights[0].
    CmdPrint->SetEnabled(false);
    buttnview->SetEnabled(false);
    Linetool = MakeLine(Pictool, QRect(Twips(3540), Twips(120), 1, Twips(930 - 120)), session_.Colors().LineColor);
    Linetool->setObjectName(QStringLiteral("Linetool"));
    // The quit button is placed again with each redraw, since the toolbar's width follows the
    // window.
    Pictool->SetRedrawHandler([this](PictureBox *box) { PlaceQuitButton(box, ButtnQuit, session_.Colors()); });

    connect(buttonYes, &HvButton::Click, this, &Frmfind::buttonYes_Click);
    connect(CmdPrintSet, &HvButton::Click, this, &Frmfind::CmdPrintSet_Click);
    connect(CmdPrint, &HvButton::Click, this, &Frmfind::CmdPrint_Click);
    connect(buttnview, &HvButton::Click, this, &Frmfind::buttnview_Click);
    connect(ButtnQuit, &HvButton::Click, this, &QDialog::close);
}

void Frmfind::BuildConditions()
{
    Pictiaojian = new PictureBox(this);
    Pictiaojian->setObjectName(QStringLiteral("Pictiaojian"));
    // The 29 pixels stand for the 440 twips (29.3 pixels) that resizeEvent takes off, so both
    // places give the panel the same height for the same window.
    Pictiaojian->setGeometry(kPanelLeft, kPanelTop, kPanelWidth, height() - kToolHeight - 29);
    Pictiaojian->SetRedrawHandler([this](PictureBox *box) { DrawPanelFrame(box, false); });

    // Captured by reference in place(): each call takes the next row, so the order of the calls
    // below is the order on screen.
    int row = 0;
    auto place = [&](QWidget *control, const char *name, const char *caption) {
        control->setObjectName(QString::fromLatin1(name));
        auto *label = new QLabel(QString::fromUtf8(caption), Pictiaojian);
        label->setAttribute(Qt::WA_TranslucentBackground);
        // Rows are 28 pixels apart: the first control sits at y = 24, the fifteenth (row 14) at 24
        // + 14 * 28 = 416.
        const int y = 24 + row * 28;
        label->setGeometry(8, y + 3, 74, 16);
        control->setGeometry(84, y, 132, 21);
        ++row;
    };
    // Takes the member's address, so one call both stores the pointer in the form and places the
    // control. Pictiaojian owns the control as its Qt parent.
    auto text = [&](HvTextBox **member, const char *name, const char *caption) {
        *member = new HvTextBox(Pictiaojian);
        place(*member, name, caption);
    };
    auto combo = [&](ComboBox **member, const char *name, const char *caption) {
        *member = new ComboBox(Pictiaojian);
        place(*member, name, caption);
    };
    DT1 = new DTPicker(Pictiaojian);
    DT1->setMinimumDate(QDate(1980, 1, 1));
    DT1->setMaximumDate(QDate(2999, 12, 31));
    place(DT1, "DT1", "开始日期：");
    DT2 = new DTPicker(Pictiaojian);
    place(DT2, "DT2", "结束日期：");
    text(&Text7, "Text7", " MR 号：");
    text(&Text6, "Text6", "病人姓名：");
    combo(&Text11, "Text11", "性 别：");
    text(&Text9, "Text9", "年龄上限：");
    text(&Text10, "Text10", "年龄下限：");
    text(&Text8, "Text8", "住院号：");
    text(&Text15, "Text15", "门诊号：");
    combo(&Text3, "Text3", "科 室：");
    combo(&Text4, "Text4", "检查部位：");
    text(&Text5, "Text5", "诊断意见：");
    text(&Text12, "Text12", "MR  征像：");
    combo(&Text13, "Text13", "报告医师：");
    text(&Text14, "Text14", "序 列：");
}

void Frmfind::BuildReportItems()
{
    Picturexm = new PictureBox(this);
    Picturexm->setObjectName(QStringLiteral("Picturexm"));
    Picturexm->setGeometry(kPanelLeft, kPanelTop, kPanelWidth, height() - kToolHeight - 29);
    Picturexm->SetRedrawHandler([this](PictureBox *box) { DrawPanelFrame(box, true); });
    // order[i] is the result column whose box stands at place i, but the box is stored under its
    // column, so later code can index xm by column. The order must name each column from 0 to
    // kReportItemBoxes - 1 once: a column left out would leave a null pointer that ApplyTheme and
    // FillResultGrid dereference.
    const int *order = ReportItemBoxOrder();
    for (int i = 0; i < kReportItemBoxes; ++i) {
        const int column = order[i];
        auto *box = new QCheckBox(ReportItemCaption(column), Picturexm);
        box->setObjectName(QStringLiteral("xm%1").arg(column + 1));
        box->setGeometry(16, 16 + i * 20, 180, 18);
        box->setChecked(ResultColumnAt(column).tickedAtOpen);
        box->setAutoFillBackground(true);
        // Qt emits clicked for the user's clicks, not for setChecked, so the starting ticks run no
        // xm_Click.
        connect(box, &QCheckBox::clicked, this, [this, column] { xm_Click(column); });
        xm[static_cast<size_t>(column)] = box;
    }
}

// Draws the left, bottom and right edges, then a top edge that stops short where the panel's own
// tab joins it. On a panel 228 wide, gapAtLeft = true draws the top from 0 to 117 and leaves the
// right end open, below Buttnxm; false draws from 111 to 228 and leaves the left end open, below
// Buttnhv.
void Frmfind::DrawPanelFrame(PictureBox *panel, bool gapAtLeft)
{
    panel->Cls();
    const int w = panel->ScaleWidth(), h = panel->ScaleHeight();
    panel->SetForeColor(static_cast<std::uint32_t>(session_.Colors().LineColor));
    panel->Line(0, 0, 0, h);
    panel->Line(0, h - 1, w, h - 1);
    panel->Line(w - 1, 0, w - 1, h);
    if (gapAtLeft)
        panel->Line(0, 0, w - kTabGap, 0);
    else
        panel->Line(kTabGap, 0, w, 0);
}

void Frmfind::Form_Load()
{
    if (loaded_)
        return;
    // Set before the work starts, so a load that ends early at a failed list is not repeated by a
    // second call.
    loaded_ = true;
    ApplyTheme();
    ShowTab(1);
    // The factor 15 turns pixels into twips: a BarHeight of 20 gives a row height of 300.
    MGrid->SetRowHeight(0, session_.Colors().BarHeight * 15);
    // The skin is optional; closeEvent detaches the form again under the same test.
    if (session_.FormSkin)
        session_.FormSkin->AttachForm(this);
    DT1->SetValue(CurrentDate());
    DT2->SetValue(CurrentDate());
    Text11->AddItem(QStringLiteral("男"));
    Text11->AddItem(QStringLiteral("女"));
    const struct {
        ComboBox *box;
        QueryChoiceList list;
    } lists[] = {
        {Text3, QueryChoiceList::Departments},
        {Text4, QueryChoiceList::Parts},
        {Text13, QueryChoiceList::Users},
    };
    for (const auto &l : lists) {
        const QueryResult r = ReadQueryChoiceList(l.list);
        // A list without rows also arrives as an error number, so it is tested before ok(): the
        // box just stays without entries and the next list is read.
        if (r.errorNumber == kErrNoRows)
            continue;
        if (!r.ok()) {
            MsgBox(r.errorText, Msg::Critical, QStringLiteral("错误"), this);
            // Leaves out the remaining lists and the print settings; CmdPrint_Click loads those
            // settings itself before printing.
            return;
        }
        for (Recordset &rs = *r.data; !rs.EOF_(); rs.MoveNext())
            l.box->AddItem(CellText(rs.Fields(1)));
    }
    LoadGridPrintSettings(gridPrint, this);
}

void Frmfind::ApplyTheme()
{
    const SkinColors &colors = session_.Colors();
    SetWindowBackColor(this, colors.FormBackColor);
    Pictool->SetBackColor(static_cast<std::uint32_t>(colors.ToolbarBackColor));
    SetLineColor(Linetool, static_cast<std::uint32_t>(colors.LineColor));
    for (PictureBox *panel : {Pictiaojian, Picturexm})
        panel->SetBackColor(static_cast<std::uint32_t>(colors.PanelBackColor));
    for (QCheckBox *box : xm) {
        // Each box fills its own background, so the panel's new colour would not show behind its
        // caption unless its palette is changed too.
        QPalette p = box->palette();
        p.setColor(QPalette::Window, VbColor(static_cast<std::uint32_t>(colors.PanelBackColor)));
        box->setPalette(p);
    }
    DrawToolbarLine(Pictool, colors);
    for (HvButton *b : {buttonYes, CmdPrintSet, CmdPrint, buttnview, ButtnQuit})
        ApplyButtonColorsFacesSwapped(b, ButtonColorSet::Toolbar, colors);
    // The redraws come last: the panel handlers clear the panel and read LineColor afresh, so the
    // frames are drawn over the new background in the new colour.
    Pictool->Redraw();
    Pictiaojian->Redraw();
    Picturexm->Redraw();
}

// Both panels cover the same rectangle, so showing one means hiding the other. A number other than
// 1 or 2 changes nothing.
void Frmfind::ShowTab(int n)
{
    const SkinColors &colors = session_.Colors();
    if (n != 1 && n != 2)
        return;
    // The normal, move and down colours get the same value, so a tab's look tells only whether it
    // is chosen, not whether the mouse is on it.
    auto colour = [&colors](HvButton *b, std::int32_t face, std::int32_t second) {
        b->setBordercolor(colors.LineColor);
        b->setColorpnormal(face);
        b->setColorpmove(face);
        b->setColorpdown(face);
        b->setColortnormal(second);
        b->setColortmove(second);
        b->setColortdown(second);
    };
    HvButton *chosen = n == 1 ? Buttnhv : Buttnxm;
    HvButton *other = n == 1 ? Buttnxm : Buttnhv;
    colour(chosen, ShiftColor(colors.BandColorA, -20), ShiftColor(colors.PanelBackColor, 10));
    colour(other, ShiftColor(colors.BandColorA, 5), ShiftColor(colors.BandColorA, 60));
    Pictiaojian->setVisible(n == 1);
    Picturexm->setVisible(n == 2);
}

// Puts the grid into its state without results: a heading row with one wide cell and an empty row
// below. Redrawing is off in between, so the half-built grid is not painted.
void Frmfind::ResetResultGrid()
{
    MGrid->SetRedraw(false);
    MGrid->Clear();
    MGrid->SetFixedCols(0);
    MGrid->SetRows(2);
    MGrid->SetCols(1);
    MGrid->SetFixedRows(1);
    MGrid->SetTextMatrix(0, 0, QStringLiteral("查询结果"));
    // Column widths are in twips while width() is in pixels: a grid 553 pixels wide gets a column
    // of 8295, its full width.
    MGrid->SetColWidth(0, MGrid->width() * 15);
    MGrid->SetColAlignment(0, MSHFlexGrid::flexAlignCenterCenter);
    MGrid->SetFixedAlignment(0, MSHFlexGrid::flexAlignCenterCenter);
    // Besides its look, this setting is the mark for "no results" that HasResults reads; changing
    // it here would let buttnview_Click go on to the placeholder row.
    MGrid->SetHighLight(MSHFlexGrid::flexHighlightNever);
    MGrid->SetFocusRect(MSHFlexGrid::flexFocusNone);
    MGrid->SetGridColor(kWhite);
    MGrid->SetRow(1);
    MGrid->SetCol(0);
    MGrid->SetRedraw(true);
}

bool Frmfind::HasResults() const { return MGrid->HighLight() != MSHFlexGrid::flexHighlightNever; }

// Hands over the raw contents of the fields without judging them; what cannot be used comes back
// from BuildReportQuery as a problem.
ReportQueryConditions Frmfind::Conditions() const
{
    ReportQueryConditions c;
    c.DT1 = DT1->Value();
    c.DT2 = DT2->Value();
    c.Text3 = Text3->Text();
    c.Text4 = Text4->Text();
    c.Text5 = Text5->Text();
    c.Text6 = Text6->Text();
    c.Text7 = Text7->Text();
    c.Text8 = Text8->Text();
    c.Text9 = Text9->Text();
    c.Text10 = Text10->Text();
    c.Text11 = Text11->Text();
    c.Text12 = Text12->Text();
    c.Text13 = Text13->Text();
    c.Text14 = Text14->Text();
    c.Text15 = Text15->Text();
    return c;
}

void Frmfind::buttonYes_Click()
{
    const ReportQueryStatement q = BuildReportQuery(Conditions(), CurrentSqlDialect());
    // Stored before the problem test, so a refused query also replaces the text of the one before
    // it.
    Sql = q.Sql;
    if (q.problem != ReportQueryProblem::None) {
        MsgBox(ReportQueryProblemText(q.problem), Msg::Information, QStringLiteral("提示"), this);
        return;
    }
    const QueryResult r = RunReportQuery(q);
    // On failure the method leaves before FillResultGrid, so the grid keeps what it showed
    // earlier.
    if (!r.ok()) {
        MsgBox(r.errorText, Msg::Information, QStringLiteral("提示"), this);
        return;
    }
    FillResultGrid(*r.data);
}

// Rebuilds the grid from the records in a fixed order: size, headings and widths, cell texts, and
// last the hiding of unticked columns, which would be undone if the widths were set after it.
void Frmfind::FillResultGrid(Recordset &rows)
{
    MGrid->SetRedraw(false);
    MGrid->Clear();
    MGrid->SetFixedCols(0);
    // Columns before rows: the grid then never moves the cells of many rows.
    MGrid->SetCols(kResultColumns);
    // One extra row for the headings: 40 records need 41 rows, and the records then fill rows 1 to
    // 40.
    MGrid->SetRows(rows.RecordCount() + 1);
    MGrid->SetFixedRows(1);
    MGrid->SetCol(kReportIdColumn);
    for (int c = 0; c < kResultColumns; ++c) {
        MGrid->SetColWidth(c, ResultColumnAt(c).widthAtQuery);
        MGrid->SetColAlignment(c, MSHFlexGrid::flexAlignGeneral);
        MGrid->SetFixedAlignment(c, MSHFlexGrid::flexAlignGeneral);
        MGrid->SetTextMatrix(0, c, ReportItemCaption(c));
    }
    MGrid->SetRowHeight(0, session_.Colors().BarHeight * 15);
    // From here on HasResults is true.
    MGrid->SetHighLight(MSHFlexGrid::flexHighlightWithFocus);
    MGrid->SetGridColor(kButtonShadow);
    if (session_.UserRights[0])
        buttnview->SetEnabled(true);
    CmdPrint->SetEnabled(true);
    int r = 1;
    ResultCellTexts texts;
    for (rows.MoveFirst(); !rows.EOF_(); rows.MoveNext(), ++r)
        for (int c = 0; c < kResultColumns; ++c)
            MGrid->SetTextMatrix(r, c, texts.Text(rows, c));
    // Width 0 hides a column but keeps its texts, so buttnview_Click can read the report id even
    // from a hidden column. Columns from kReportItemBoxes up have no box and keep their width.
    for (int c = 0; c < kReportItemBoxes; ++c)
        if (!xm[static_cast<size_t>(c)]->isChecked())
            MGrid->SetColWidth(c, 0);
    MGrid->SetRedraw(true);
}

void Frmfind::xm_Click(int column)
{
    // A single column means the placeholder is shown, and its width must not change. The tick
    // itself is kept, and FillResultGrid applies it at the next query.
    if (MGrid->Cols() == 1 || column < 0 || column >= kReportItemBoxes)
        return;
    MGrid->SetColWidth(column, xm[static_cast<size_t>(column)]->isChecked() ? ResultColumnAt(column).widthOnClick : 0);
}

void Frmfind::MGrid_MouseUp()
{
    MGrid->SelectDragEndRow();
}

void Frmfind::CmdPrint_Click()
{
    if (MGrid->Rows() == 0 || MGrid->Cols() == 0) {
        MsgBox(QStringLiteral("当前没有查询数据"), Msg::Information, QStringLiteral("提示"), this);
        return;
    }
    // The settings dialog saves to a file and is not given gridPrint, so the settings are loaded
    // again before each print.
    LoadGridPrintSettings(gridPrint, this);
    PrintGrid(*MGrid, gridPrint, GridPrintStyle::Radmira, this, QStringLiteral("打印列表"));
}

void Frmfind::CmdPrintSet_Click() { ShowFrmfindGrid(this, GridPrintStyle::Radmira, session_.Colors()); }

void Frmfind::buttnview_Click()
{
    // The button stays enabled when a resize has reset the grid, so the grid's own state is
    // tested, not the button's.
    if (!HasResults()) {
        MsgBox(QStringLiteral("当前没有查询数据"), Msg::Information, QStringLiteral("提示"), this);
        return;
    }
    const QString id = MGrid->TextMatrix(MGrid->Row(), kReportIdColumn);
    // A current row without a report id gets the same message as a grid without results.
    if (id.isEmpty()) {
        MsgBox(QStringLiteral("当前没有查询数据"), Msg::Information, QStringLiteral("提示"), this);
        return;
    }
    ViewFoundReport(this, session_, id);
}

void Frmfind::resizeEvent(QResizeEvent *event)
{
    QueryDialog::resizeEvent(event);
    const int w = width(), h = height();
    Pictool->setGeometry(0, 0, w, kToolHeight);
    // The limits are in twips: the grid's width follows from 534 pixels up (534 * 15 = 8010), and
    // below that it keeps its last value. A window 1280 wide gives 1280 - 228 - 12 = 1040, which
    // from x = 236 ends 4 pixels before the edge.
    if (w * 15 > 8000)
        MGrid->resize(w - kPanelWidth - Twips(180), MGrid->height());
    if (h * 15 > 6000) {
        // For a height of 800 the grid gets 800 - 68 - 8 = 724 from y = 72, and the panels get 703
        // from y = 93, so both end at 796.
        MGrid->resize(MGrid->width(), h - kToolHeight - Twips(120));
        const int panelHeight = h - kToolHeight - Twips(440);
        Pictiaojian->resize(kPanelWidth, panelHeight);
        Picturexm->resize(kPanelWidth, panelHeight);
    }
    // Fits the placeholder column to the new width. Any records shown are dropped, and the query
    // has to be run again.
    ResetResultGrid();
}

void Frmfind::closeEvent(QCloseEvent *event)
{
    // Undoes the AttachForm of Form_Load while the form still exists, before the base class
    // handles the close.
    if (session_.FormSkin)
        session_.FormSkin->DetachForm(this);
    QueryDialog::closeEvent(event);
}

void ShowFrmfind(QWidget *owner, Mmain::Session &session)
{
    auto *form = new Frmfind(session, owner);
    // Loads before showing, so the window appears themed and filled. A failed list does not stop
    // it: the message comes first and the window still opens.
    form->Form_Load();
    ShowQueryWindow(form);
}
