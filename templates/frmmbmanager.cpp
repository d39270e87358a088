/*
 * Runs the modal dialog that lists report templates, edits them and hands one over to a report. An
 * opener builds the window, calls Form_Load, sets the starting state and then executes the dialog.
 * A click in the tree fills the grid, and the grid's selection loads one record into the panel
 * below. New and Update unlock that panel, and Save writes it to the store and to the grid.
 * selectedMbid_ holds the current template, 0 for none; Savebj holds "insert" or "update" during
 * an edit and is empty otherwise; quietSelection_ silences selection changes made by the code
 * itself.
 */
#include "frmmbmanager.h"

#include "combobox.h"
#include "flexgrid.h"
#include "fonts.h"
#include "formskin.h"
#include "hvbutton.h"
#include "linecontrol.h"
#include "listeditdialog.h"
#include "loginstate.h"
#include "maincommands.h"
#include "msgbox.h"
#include "multilinetextbox.h"
#include "picturebox.h"
#include "templatestore.h"
#include "theme.h"
#include "treeview.h"
#include "twips.h"
#include "worklistselection.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

namespace {
constexpr std::uint32_t kWindowBackground = 0x80000005;
constexpr std::uint32_t kViewText = 0x404040;
constexpr std::uint32_t kEditText = 0;

// The box belongs to the given parent; callers that don't pass a title get the general error
// title.
void ShowError(QWidget *parent, const QString &text, const QString &title = QStringLiteral("错误"))
{
    MsgBox(text, Msg::OKOnly | Msg::Critical, title, parent);
}

// QIcon::fromTheme gives a null icon where the icon theme lacks the name, as on a desktop without
// themes; the style's standard icon then takes its place.
QIcon TreeImage(const char *themeName, QStyle::StandardPixmap fallback)
{
    const QIcon fromTheme = QIcon::fromTheme(QString::fromLatin1(themeName));
    return fromTheme.isNull() ? QApplication::style()->standardIcon(fallback) : fromTheme;
}

// The font is set before adjustSize because the label's size is worked out from its font and
// caption. LoadItemCaptions has to call adjustSize again when it replaces the caption.
QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption, int left, int top)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(SongFont(10.5, true));
    l->move(Twips(left), Twips(top));
    l->adjustSize();
    return l;
}
}  // namespace

// Only builds the widgets; the database is first read in Form_Load. A null target is allowed, and
// ButtnLoad_Click then just closes the window.
FrmMBmanager::FrmMBmanager(const Mmain::Session &session, QWidget *parent, TemplateLoadTarget *target)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      session_(session), target_(target)
{
    BuildWindow();
}

FrmMBmanager::~FrmMBmanager() = default;

// Creates the widgets with fixed positions given in twips and connects their signals. The redraw
// handlers ask the session for its colors each time they paint, so ApplyTheme needs no new
// handlers, just a Redraw.
void FrmMBmanager::BuildWindow()
{
    setObjectName(QStringLiteral("FrmMBmanager"));
    setWindowTitle(QStringLiteral("模板管理"));
    setFont(SongFont(9));
    // The panels reach below and right of the classic client area (the tree
    // ends at 8480 twips, the grid at 11775): the window holds them whole.
    const QSize client = ClientSizeHoldingTwips(11850, 8550, 2895 + 8880, 1080 + 7400);
    setFixedSize(client);

    Pictool = new PictureBox(this);
    Pictool->setObjectName(QStringLiteral("Pictool"));
    Pictool->setGeometry(0, 0, client.width(), Twips(1020));
    Pictool->SetRedrawHandler([this](PictureBox *box) { DrawToolbarLine(box, session_.Colors()); });

    ButtnNew = MakeToolbarButton(Pictool, "ButtnNew", QStringLiteral("新建模板"), QStringLiteral("N"), 120,
                                 QStringLiteral("新建模板(N)"));
    ButtnUpdate = MakeToolbarButton(Pictool, "ButtnUpdate", QStringLiteral("修改模板"), QStringLiteral("F"), 1005,
                                    QStringLiteral("修改模板(F)"));
    ButtnDel = MakeToolbarButton(Pictool, "ButtnDel", QStringLiteral("删除模板"), QStringLiteral("D"), 1890,
                                 QStringLiteral("删除模板(D)"));
    ButtnSave = MakeToolbarButton(Pictool, "ButtnSave", QStringLiteral("保存模板"), QStringLiteral("S"), 2775,
                                  QStringLiteral("保存模板(S)"));
    ButtnLoad = MakeToolbarButton(Pictool, "ButtnLoad", QStringLiteral("载入模板"), QStringLiteral("L"), 4080,
                                  QStringLiteral("载入模板(L)"));
    ButtnQuit = MakeToolbarButton(Pictool, "ButtnQuit", QStringLiteral("退 出"), QStringLiteral("Q"), 10800,
                                  QStringLiteral("退 出(Q)"));
    // Stays hidden unless OpenStatus is "load" when the window is shown; see showEvent.
    ButtnLoad->hide();
    // Both ends are converted before subtracting, so the line ends on the pixel that 930 twips
    // converts to, whatever rounding a length of 810 twips would give.
    Linetool1 = MakeLine(Pictool, QRect(Twips(3840), Twips(120), 1, Twips(930) - Twips(120)),
                         static_cast<std::uint32_t>(session_.Colors().LineColor));
    Linetool1->setObjectName(QStringLiteral("Linetool1"));
    connect(ButtnNew, &HvButton::Click, this, &FrmMBmanager::ButtnNew_Click);
    connect(ButtnUpdate, &HvButton::Click, this, &FrmMBmanager::ButtnUpdate_Click);
    connect(ButtnDel, &HvButton::Click, this, &FrmMBmanager::ButtnDel_Click);
    connect(ButtnSave, &HvButton::Click, this, &FrmMBmanager::ButtnSave_Click);
    connect(ButtnLoad, &HvButton::Click, this, &FrmMBmanager::ButtnLoad_Click);
    connect(ButtnQuit, &HvButton::Click, this, &FrmMBmanager::ButtnQuit_Click);

    PicTree = new PictureBox(this);
    PicTree->setObjectName(QStringLiteral("PicTree"));
    PicTree->setGeometry(TwipsRect(60, 1080, 2775, 7400));
    PicTree->SetBackColor(kWindowBackground);
    PicTree->SetRedrawHandler([this](PictureBox *box) { DrawPanelCaption(box, QStringLiteral("模板分类"), session_.Colors()); });
    TreeView1 = new TreeView(PicTree);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setGeometry(TwipsRect(15, 345, 2745, 7035));
    // The order matters: BuildTemplateTree gives parts image 1, the folder, and classes image 2,
    // the file.
    TreeView1->SetImageList({TreeImage("folder", QStyle::SP_DirIcon), TreeImage("text-x-generic", QStyle::SP_FileIcon)});
    connect(TreeView1, &TreeView::Click, this, &FrmMBmanager::TreeView1_Click);

    MSHFlexGrid1 = new MSHFlexGrid(this);
    MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
    MSHFlexGrid1->setGeometry(TwipsRect(2895, 1080, 8880, 2925));
    // Selection changes made by the code run with quietSelection_ above 0 and are dropped here.
    // Code that wants the panel loaded after such a change calls MSHFlexGrid1_SelChange itself.
    connect(MSHFlexGrid1, &MSHFlexGrid::SelChange, this, [this] {
        if (quietSelection_ == 0)
            MSHFlexGrid1_SelChange();
    });
    connect(MSHFlexGrid1, &MSHFlexGrid::MouseUp, this, [this](int, int, int, int) { MSHFlexGrid1->SelectDragEndRow(); });

    Picdata = new PictureBox(this);
    Picdata->setObjectName(QStringLiteral("Picdata"));
    Picdata->setGeometry(TwipsRect(2890, 3990, 8880, 4480));
    Picdata->SetRedrawHandler([this](PictureBox *box) { DrawPanelBorder(box, session_.Colors()); });

    Label1 = MakeLabel(Picdata, "Label1", QStringLiteral("部    位"), 120, 255);
    Label2 = MakeLabel(Picdata, "Label2", QStringLiteral("二级分类"), 4410, 255);
    Label4 = MakeLabel(Picdata, "Label4", QStringLiteral(" MR 征象"), 120, 645);
    Label5 = MakeLabel(Picdata, "Label5", QStringLiteral("诊断意见"), 120, 3240);
    Label3 = MakeLabel(Picdata, "Label3", QStringLiteral("建    议"), 120, 3600);
    Label3->hide();

    Combopart = new ComboBox(Picdata, ComboBox::DropdownCombo);
    Combopart->setObjectName(QStringLiteral("Combopart"));
    Combopart->setGeometry(TwipsRect(1160, 195, 2775, 330));
    Comboassort = new ComboBox(Picdata, ComboBox::DropdownCombo);
    Comboassort->setObjectName(QStringLiteral("Comboassort"));
    Comboassort->setGeometry(TwipsRect(5400, 195, 3255, 330));
    connect(Combopart, &ComboBox::Click, this, &FrmMBmanager::Combopart_Click);
    connect(Comboassort, &ComboBox::Click, this, &FrmMBmanager::Comboassort_Click);

    auto makeBox = [this](const char *name, int top, int height) {
        auto *b = new MultiLineTextBox(Picdata);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(TwipsRect(1160, top, 7500, height));
        b->SetScrollBars(MultiLineTextBox::vbVertical);
        return b;
    };
    Text2 = makeBox("Text2", 585, 2520);
    Text3 = makeBox("Text3", 3180, 1155);
    Text1 = makeBox("Text1", 3555, 810);
    // Hidden but still in use: it carries the record's checkname, which is loaded, saved and
    // handed to the report with the visible texts.
    Text1->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{Combopart, Comboassort, Text1, Text2, Text3})
        w->setFont(SongFont(10.5));
    setTabOrder(Combopart, Comboassort);
    setTabOrder(Comboassort, Text2);
    setTabOrder(Text2, Text3);
    // Starts locked. This needs all five input controls to exist, so it comes after the last
    // makeBox.
    SetEditLook(false);

    // Centres on the owner's top-level window, frame included. width() and height() are already
    // final because setFixedSize ran first: with an owner centre at x 800 and a width of 790, the
    // left edge goes to 405.
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - QPoint(width() / 2, height() / 2));
    } else {
        CenterOnScreen(this);
    }
}

// --- looks and states ---------------------------------------------------------

void FrmMBmanager::SetEditLook(bool edit)
{
    // Locks or unlocks the two lists and three texts together and changes their text color to
    // match. Since they change as one, EditLook can answer for all of them from Text2 alone.
    const std::uint32_t color = edit ? kEditText : kViewText;
    for (ComboBox *c : {Combopart, Comboassort}) {
        c->SetLocked(!edit);
        c->SetForeColor(color);
    }
    for (MultiLineTextBox *t : {Text1, Text2, Text3}) {
        t->SetLocked(!edit);
        t->SetForeColor(color);
    }
}

bool FrmMBmanager::EditLook() const { return !Text2->Locked(); }

// The one right that governs changing templates. The button states follow it, and the New, Update,
// Save and Delete handlers test it again before acting.
bool FrmMBmanager::Allowed() const { return session_.UserRights[5]; }

void FrmMBmanager::ShowBrowseButtons()
{
    // State while a template is shown and not being edited: it may be loaded by anyone, but
    // changed only with the right. Save stays off until New or Update starts an edit.
    for (HvButton *b : {ButtnNew, ButtnUpdate, ButtnDel})
        b->SetEnabled(Allowed());
    ButtnLoad->SetEnabled(true);
    ButtnSave->SetEnabled(false);
}

void FrmMBmanager::ShowEmptyButtons()
{
    // State when the chosen tree node has no templates: there is nothing to change, delete or
    // load, so at most New is left.
    ButtnNew->SetEnabled(Allowed());
    for (HvButton *b : {ButtnUpdate, ButtnDel, ButtnLoad, ButtnSave})
        b->SetEnabled(false);
}

void FrmMBmanager::ClearPanel()
{
    Combopart->SetText(QString());
    Comboassort->SetText(QString());
    for (MultiLineTextBox *t : {Text1, Text2, Text3})
        t->SetText(QString());
}

void FrmMBmanager::SetHasRowsLook(bool hasRows) { SetGridHasRowsLook(MSHFlexGrid1, hasRows); }

void FrmMBmanager::SelectRowWhole(int row)
{
    // A counter, not a flag, so quiet sections may nest without an inner one ending the outer one.
    // Raise and lower it in pairs; a missed decrement would leave the grid deaf to the user's
    // selections.
    ++quietSelection_;
    MSHFlexGrid1->SetRow(row);
    MSHFlexGrid1->SetCol(0);
    MSHFlexGrid1->SetColSel(MSHFlexGrid1->Cols() - 1);
    --quietSelection_;
}

// Gives the id of the entry chosen in a list, or false with id untouched. ids must run parallel to
// the list's entries, as the entry at index k takes ids[k]. Both lists accept typed text, so text
// alone isn't enough: the Tag set by the Click handler and a valid index are needed too.
bool FrmMBmanager::ChosenId(ComboBox *box, const QVector<qlonglong> &ids, qlonglong *id) const
{
    const int k = box->ListIndex();
    // The text test matters for the class list: Combopart_Click empties its text when the part
    // changes but does not itself reset its Tag.
    if (box->Tag().isEmpty() || box->Text().isEmpty() || k < 0 || k >= ids.size())
        return false;
    *id = ids[k];
    return true;
}

// --- loading ------------------------------------------------------------------

void FrmMBmanager::showEvent(QShowEvent *event)
{
    // The openers have already called Form_Load; this covers a window shown without one.
    if (!loaded_)
        Form_Load();
    // Activation: the picker shows its load button; nothing hides it again.
    if (OpenStatus == QLatin1String("load"))
        ButtnLoad->show();
    QDialog::showEvent(event);
}

void FrmMBmanager::closeEvent(QCloseEvent *event)
{
    // An edit in progress is dropped without a question.
    if (session_.FormSkin)
        session_.FormSkin->DetachForm(this);
    QDialog::closeEvent(event);
}

void FrmMBmanager::keyPressEvent(QKeyEvent *event)
{
    // QDialog would close on Escape and press the default button on Enter; keys the helper reports
    // as taken don't get that far.
    if (!SwallowDialogKey(event))
        QDialog::keyPressEvent(event);
}

void FrmMBmanager::Form_Load()
{
    if (loaded_)
        return;
    // Set before the work starts, so a second call made while an error box of this load is open
    // returns at once instead of adding the tree nodes twice.
    loaded_ = true;
    ApplyTheme();
    LoadItemCaptions();
    BuildTemplateTree();
    InitTemplateGrid();
    if (session_.FormSkin)
        session_.FormSkin->AttachForm(this);
    // partIds_ is filled together with the list and must keep its order, because ChosenId and
    // Combopart_Click look ids up by list index. An empty table is no error here.
    const QueryResult r = FillListWithIds(Combopart, &partIds_, ReadBodyPartEntries);
    if (!r.ok() && r.errorNumber != kErrNoRows)
        ShowError(this, r.errorText);
}

// Passes the session's colors to the panels, line and buttons, then repaints the three picture
// boxes whose handlers draw with those colors.
void FrmMBmanager::ApplyTheme()
{
    const SkinColors &colors = session_.Colors();
    Pictool->SetBackColor(static_cast<std::uint32_t>(colors.ToolbarBackColor));
    SetWindowBackColor(this, colors.FormBackColor);
    Picdata->SetBackColor(static_cast<std::uint32_t>(colors.PanelBackColor));
    Pictool->Redraw();
    Picdata->Redraw();
    PicTree->Redraw();
    SetLineColor(Linetool1, static_cast<std::uint32_t>(colors.LineColor));
    for (HvButton *b : {ButtnNew, ButtnUpdate, ButtnSave, ButtnDel, ButtnLoad, ButtnQuit})
        ApplyButtonColorsFacesSwapped(b, ButtonColorSet::Toolbar, colors);
}

void FrmMBmanager::LoadItemCaptions()
{
    QStringList captions;
    const QueryResult r = LoadReportItemCaptions(&captions);
    if (!r.ok()) {
        if (r.errorNumber != kErrNoRows)
            ShowError(this, r.errorText);
        return;
    }
    // The positions below index straight into the list, so any other length is refused and the
    // built-in captions stay.
    if (captions.size() != 23) {
        ShowError(this, QStringLiteral("打印项目设置错误"));
        return;
    }
    // The items of the part, the findings, the diagnosis and checkname.
    const struct { QLabel *label; int position; } map[] = {{Label1, 17}, {Label4, 19}, {Label5, 20}, {Label3, 21}};
    // Positions count from 1 and the list from 0: position 17 reads captions[16].
    for (const auto &m : map) {
        m.label->setText(captions[m.position - 1]);
        m.label->adjustSize();
    }
}

// Builds two levels, parts and their classes. Keys carry a prefix, "ro" for a part and "xu" for a
// class, so a part and a class with the same number don't clash and TreeView1_Click can tell them
// apart. Class 12 of part 3 becomes "xu12" under "ro3".
void FrmMBmanager::BuildTemplateTree()
{
    QVector<TemplateTreePart> parts;
    QueryResult r = ReadTemplateTreeParts(&parts);
    if (!r.ok() && r.errorNumber != kErrNoRows) {
        ShowError(this, r.errorText);
        return;
    }
    TreeNodes &nodes = TreeView1->Nodes();
    // Parts go in first because each class names its part's key as its parent.
    for (const TemplateTreePart &p : parts)
        nodes.Add(QStringLiteral("ro") + p.partid, p.partname, 1);
    QVector<TemplateTreeClass> classes;
    r = ReadTemplateTreeClasses(&classes);
    if (!r.ok()) {
        if (r.errorNumber != kErrNoRows)
            ShowError(this, r.errorText);
        return;
    }
    for (const TemplateTreeClass &c : classes)
        nodes.Add(QStringLiteral("ro") + c.partid, tvwChild, QStringLiteral("xu") + c.assortid, c.assortname, 2);
}

void FrmMBmanager::InitTemplateGrid()
{
    MSHFlexGrid *g = MSHFlexGrid1;
    ++quietSelection_;
    // Row 0 is the header and row 1 a blank row that stands for an empty listing. Its empty id
    // cell fails the number test in MSHFlexGrid1_SelChange, so it is never read as a template.
    g->SetRows(2);
    g->Clear();
    g->SetCols(2);
    const struct { const char16_t *header; int width, alignment; } cols[] = {
        {u"模板编号", 1500, 4}, {u"模板的诊断意见", 7050, 1}};
    for (int c = 0; c < 2; ++c) {
        g->SetTextMatrix(0, c, QString::fromUtf16(cols[c].header));
        g->SetColWidth(c, cols[c].width);
        g->SetColAlignment(c, cols[c].alignment);
        g->SetFixedAlignment(c, MSHFlexGrid::flexAlignCenterCenter);
    }
    g->SetRowHeight(0, session_.Colors().BarHeight * 15);
    SetHasRowsLook(false);
    --quietSelection_;
}

// --- browsing -----------------------------------------------------------------

void FrmMBmanager::TreeView1_Click()
{
    const Node *node = TreeView1->SelectedItem();
    if (!node)
        return;
    InitTemplateGrid();
    const QString key = node->Key();
    // Drops the two-letter prefix: "xu12" gives 12.
    const qlonglong id = key.mid(2).toLongLong();
    QVector<TemplateListEntry> rows;
    const QueryResult r =
        key.startsWith(QLatin1String("ro")) ? ReadTemplatesOfPart(id, &rows) : ReadTemplatesOfClass(id, &rows);
    if (!r.ok() && r.errorNumber != kErrNoRows) {
        ShowError(this, r.errorText);
        return;
    }
    // Other errors have returned above, so this is the case of no rows: the panel is emptied and
    // no template stays selected.
    if (!r.ok()) {
        ClearPanel();
        selectedMbid_ = 0;
        SetEditLook(false);
        ShowEmptyButtons();
        return;
    }
    MSHFlexGrid *g = MSHFlexGrid1;
    ++quietSelection_;
    g->SetRedraw(false);
    // One extra row for the header: three templates make four rows, with the entries in rows 1 to
    // 3.
    g->SetRows(static_cast<int>(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        g->SetTextMatrix(i + 1, 0, rows[i].mbid);
        g->SetTextMatrix(i + 1, 1, rows[i].checkconclusion);
    }
    SetHasRowsLook(true);
    g->SetRedraw(true);
    --quietSelection_;
    SelectRowWhole(1);
    selectedMbid_ = g->TextMatrix(1, 0).toLongLong();
    // SelectRowWhole is quiet, so the panel has to be loaded by this direct call.
    MSHFlexGrid1_SelChange();
}

// Loads the template of the selected row into the panel. When the record is read, any edit ends:
// the panel is locked, Savebj emptied and the browse buttons restored.
void FrmMBmanager::MSHFlexGrid1_SelChange()
{
    bool ok = false;
    const qlonglong mbid = MSHFlexGrid1->TextMatrix(MSHFlexGrid1->RowSel(), 0).trimmed().toLongLong(&ok);
    if (!ok)
        return;   // the blank row of an empty listing
    selectedMbid_ = mbid;
    // The lists choose by id.
    TemplateRecord t;
    const QueryResult r = ReadTemplate(mbid, &t);
    if (!r.ok()) {
        if (r.errorNumber != kErrNoRows)
            ShowError(this, r.errorText);
        return;
    }
    // The part goes before the class because Combopart_Click refills the class list with
    // assortIds_ and empties the class text. In the other order, a Click raised by choosing the
    // part would wipe out the class just set.
    Combopart->SetText(t.partname);
    ChooseListEntryById(Combopart, partIds_, t.partid);
    Comboassort->SetText(t.assortname);
    ChooseListEntryById(Comboassort, assortIds_, t.assortid);
    Text1->SetText(t.checkname);
    Text2->SetText(t.checksymptom);
    Text3->SetText(t.checkconclusion);
    SetEditLook(false);
    Savebj.clear();
    ShowBrowseButtons();
}

// Remembers the chosen part's id in the Tag and refills the class list with that part's classes.
// Without a valid index the Tag is emptied, which makes ChosenId refuse the part. A part without
// classes is no error and goes on to clear the class text.
void FrmMBmanager::Combopart_Click()
{
    const int k = Combopart->ListIndex();
    if (k < 0 || k >= partIds_.size()) {
        Combopart->SetTag(QString());
        return;
    }
    const qlonglong partid = partIds_[k];
    Combopart->SetTag(QString::number(partid));
    const QueryResult r = FillListWithIds(
        Comboassort, &assortIds_, [partid](IdEntries *entries) { return ReadPartClassEntries(partid, entries); });
    if (!r.ok() && r.errorNumber != kErrNoRows) {
        ShowError(this, r.errorText);
        return;
    }
    // Another part: no class of the former one stays chosen or typed.
    if (!Comboassort->Text().isEmpty())
        Comboassort->SetText(QString());
}

void FrmMBmanager::Comboassort_Click()
{
    const int k = Comboassort->ListIndex();
    Comboassort->SetTag(k < 0 || k >= assortIds_.size() ? QString() : QString::number(assortIds_[k]));
}

// --- editing ------------------------------------------------------------------

void FrmMBmanager::ButtnNew_Click()
{
    if (!Allowed())
        return;
    // Starts a new template with an empty panel. selectedMbid_ is left alone, as saving an insert
    // does not use it and sets it to the new id.
    SetEditLook(true);
    ClearPanel();
    Text2->SetFocus();
    Savebj = QStringLiteral("insert");
    for (HvButton *b : {ButtnNew, ButtnUpdate, ButtnDel, ButtnLoad})
        b->SetEnabled(false);
    ButtnSave->SetEnabled(true);
}

void FrmMBmanager::ButtnUpdate_Click()
{
    if (!Allowed())
        return;
    // An update needs a target row in the store; 0 means that no template is selected.
    if (selectedMbid_ == 0) {
        ShowError(this, QStringLiteral("没有符合条件的数据记录"));
        return;
    }
    SetEditLook(true);
    Text2->SetFocus();
    for (HvButton *b : {ButtnNew, ButtnUpdate, ButtnDel, ButtnLoad})
        b->SetEnabled(false);
    ButtnSave->SetEnabled(true);
    Savebj = QStringLiteral("update");
}

// Checks the input, writes the record, then brings the grid in line without listing again. Each
// refusal, like a failed write, returns with the panel unlocked and Savebj kept, so the user can
// correct the input and save again.
void FrmMBmanager::ButtnSave_Click()
{
    if (!Allowed())
        return;
    // Empty means that no edit is open, so there is nothing to write.
    if (Savebj.isEmpty()) {
        ShowError(this, QStringLiteral("数据已经保存"));
        return;
    }
    if (Text2->Text().isEmpty()) {
        ShowError(this, QStringLiteral("MR征像不能为空,请输入"));
        Text2->SetFocus();
        return;
    }
    if (Text3->Text().isEmpty()) {
        ShowError(this, QStringLiteral("诊断意见不能为空,请输入"));
        Text3->SetFocus();
        return;
    }
    qlonglong partid = 0, assortid = 0;
    if (!ChosenId(Combopart, partIds_, &partid)) {
        ShowError(this, QStringLiteral("请在部位列表中选择所属检查部位"));
        Combopart->SetFocus();
        return;
    }
    if (!ChosenId(Comboassort, assortIds_, &assortid)) {
        ShowError(this, QStringLiteral("请在二级分类列表中选择所属分类"));
        Comboassort->SetFocus();
        return;
    }
    const QString conclusion = Text3->Text();
    const TemplateValues values{assortid, Text1->Text(), Text2->Text(), conclusion};
    const bool insert = Savebj == QLatin1String("insert");
    qlonglong newId = 0;
    const QueryResult r = insert ? InsertTemplate(values, &newId) : UpdateTemplate(selectedMbid_, values);
    if (!r.ok()) {
        ShowError(this, r.errorText);
        return;
    }

    MSHFlexGrid *g = MSHFlexGrid1;
    if (insert) {
        int row = 1;
        ++quietSelection_;
        // HighLight tells a filled grid from an empty one. With three templates there are four
        // rows; AddItem makes five and the new entry is row 4. In an empty grid the blank row 1 is
        // filled instead, so no gap is left above it.
        if (g->HighLight() != 0) {
            g->AddItem(QString());
            row = g->Rows() - 1;
        } else {
            SetHasRowsLook(true);
        }
        // Cells set one by one: a tab in the diagnosis stays in its cell.
        g->SetTextMatrix(row, 0, QString::number(newId));
        g->SetTextMatrix(row, 1, conclusion);
        --quietSelection_;
        // The quiet selection avoids reading back the record, whose values the panel already
        // holds.
        SelectRowWhole(row);
        // The model does not count the header, so grid row 4 is model row 3.
        g->scrollTo(g->model()->index(row - 1, 0));
        selectedMbid_ = newId;
    } else {
        // An update leaves the id as it is, so just the diagnosis cell of the selected row
        // changes.
        g->SetTextMatrix(g->RowSel(), 1, conclusion);
    }
    SetEditLook(false);
    ShowBrowseButtons();
    Savebj.clear();
}

void FrmMBmanager::ButtnDel_Click()
{
    if (!Allowed())
        return;
    if (selectedMbid_ == 0) {
        ShowError(this, QStringLiteral("请选择你要删除的模板"), QStringLiteral("系统错误"));
        return;
    }
    // The question names selectedMbid_, the same id that is passed to DeleteTemplate.
    const QString question = QStringLiteral("你将删除自动编号为 ") + QString::number(selectedMbid_)
                             + QStringLiteral(" 的模板,删除后将不能恢复.请确认是否删除?");
    if (MsgBox(question, Msg::OKCancel, QStringLiteral("提示"), this) != Msg::OK)
        return;
    const QueryResult r = DeleteTemplate(selectedMbid_);
    if (!r.ok()) {
        ShowError(this, r.errorText, QStringLiteral("系统错误"));
        return;
    }
    MSHFlexGrid *g = MSHFlexGrid1;
    // Two rows are the header and the last template. That row is blanked, not removed, to keep the
    // form of an empty listing that InitTemplateGrid sets up.
    if (g->Rows() == 2) {
        ++quietSelection_;
        g->SetTextMatrix(1, 0, QString());
        g->SetTextMatrix(1, 1, QString());
        --quietSelection_;
        SetHasRowsLook(false);
        ShowEmptyButtons();
        ClearPanel();
        SetEditLook(false);
        selectedMbid_ = 0;
    } else {
        ++quietSelection_;
        g->RemoveItem(g->RowSel());
        --quietSelection_;
        // After the removal the grid's current row is selected quietly, and the direct call then
        // loads its template and sets selectedMbid_, which still holds the deleted id until then.
        SelectRowWhole(g->Row());
        MSHFlexGrid1_SelChange();
    }
    Savebj.clear();
}

// --- hand-off -----------------------------------------------------------------

void FrmMBmanager::ButtnLoad_Click()
{
    if (target_) {
        using C = TemplateTargetControl;
        const struct { C control; QString text; const char *separator; } writes[] = {
            {C::Combopart, Combopart->Text(), ","},
            {C::Text14, Text1->Text(), "  "},
            {C::Text15, Text2->Text(), "\r\n\r\n"},
            {C::Text16, Text3->Text(), "\r\n"},
        };
        for (const auto &w : writes) {
            const QString held = target_->TemplateTargetText(w.control);
            target_->SetTemplateTargetText(w.control,
                                           held.isEmpty() ? w.text : held + QLatin1String(w.separator) + w.text);
        }
    }
    close();
}

void FrmMBmanager::ButtnQuit_Click()
{
    // Clearing OpenStatus sets leaving by Quit apart from loading, which keeps it at "load".
    OpenStatus.clear();
    close();
}

// --- openers ------------------------------------------------------------------

void FrmMBmanager::ConfigureForBrowsing(const QString &openStatus)
{
    if (!Allowed())
        ButtnNew->SetEnabled(false);
    for (HvButton *b : {ButtnDel, ButtnUpdate, ButtnSave, ButtnLoad})
        b->SetEnabled(false);
    OpenStatus = openStatus;
}

// Opens straight into an insert with the report's texts filled in. The part and class are left for
// the user to choose, and ButtnSave_Click refuses to save without them.
void FrmMBmanager::ConfigureFromReport(const QString &checkname, const QString &checksymptom,
                                       const QString &checkconclusion)
{
    Text1->SetText(checkname);
    Text2->SetText(checksymptom);
    Text3->SetText(checkconclusion);
    SetEditLook(true);
    for (HvButton *b : {ButtnNew, ButtnDel, ButtnUpdate})
        b->SetEnabled(false);
    ButtnSave->SetEnabled(true);
    ButtnLoad->SetEnabled(false);
    Savebj = QStringLiteral("insert");
    OpenStatus.clear();
}

namespace {
// Runs the dialog and returns its last state. exec deletes a dialog that has WA_DeleteOnClose
// before it returns, so the state is copied on finished, while the window still exists, and m must
// not be used afterwards.
FrmMBmanagerState ShowManagerModal(FrmMBmanager *m)
{
    m->setAttribute(Qt::WA_DeleteOnClose);
    // The members outlive the window, which is deleted once it has closed.
    FrmMBmanagerState last;
    QObject::connect(m, &QDialog::finished, m, [m, &last] { last = m->State(); });
    m->exec();
    return last;
}
}  // namespace

FrmMBmanagerState OpenTemplateManager(QWidget *owner, const Mmain::Session &session)
{
    auto *m = new FrmMBmanager(session, owner);
    // Loading comes before configuring, here and in the other two openers, so that filling the
    // lists can't disturb the starting state. showEvent then finds loaded_ set and doesn't load
    // again.
    m->Form_Load();
    m->ConfigureForBrowsing(QString());
    return ShowManagerModal(m);
}

FrmMBmanagerState OpenTemplatePicker(QWidget *owner, const Mmain::Session &session, TemplateLoadTarget *target)
{
    auto *m = new FrmMBmanager(session, owner, target);
    m->Form_Load();
    m->ConfigureForBrowsing(QStringLiteral("load"));
    return ShowManagerModal(m);
}

FrmMBmanagerState OpenTemplateFromReport(QWidget *owner, const Mmain::Session &session, const QString &checkname,
                                         const QString &checksymptom, const QString &checkconclusion)
{
    auto *m = new FrmMBmanager(session, owner);
    m->Form_Load();
    m->ConfigureFromReport(checkname, checksymptom, checkconclusion);
    return ShowManagerModal(m);
}

// Registers the two ways in: the main window's command and opening by window name. For the latter
// the arguments choose the mode: "insert" in Savebj comes first, then "load" in OpenStatus, and
// otherwise plain browsing.
void InstallTemplateManagerOpeners()
{
    SetMainCommandHandler(MainCommand::TemplateManager,
                          [](WorklistSelection &list) { OpenTemplateManager(list.Window(), list.Session()); });
    SetWindowOpener(QStringLiteral("FrmMBmanager"), [](QWidget *owner, const WindowArgs &args) {
        // Static, so that the reference passed to the dialog stays valid when the caller hands in
        // no session.
        static const Mmain::Session noSession;
        const Mmain::Session *handed = SessionArg(args);
        const Mmain::Session &session = handed ? *handed : noSession;
        const auto arg = [&args](const char *name) { return args.value(QString::fromLatin1(name)).toString(); };
        if (arg("Savebj") == QLatin1String("insert"))
            OpenTemplateFromReport(owner, session, arg("Text1"), arg("Text2"), arg("Text3"));
        else if (arg("OpenStatus") == QLatin1String("load"))
            OpenTemplatePicker(owner, session, dynamic_cast<TemplateLoadTarget *>(owner));
        else
            OpenTemplateManager(owner, session);
    });
}
