/*
 * Runs a modal maintenance window for one database table: rows in a grid, the chosen row in an
 * edit panel, and a toolbar to add, change, delete and save. Form_Load fills the grid through
 * desc_.store, then the lists; picking a row goes through SelChange, which copies the cells into
 * the boxes and takes the key from column 0. New and Update open the boxes and set editMode_, and
 * Save reads that mode to choose between insert and update, then writes the result back into the
 * grid without reading the table again. Code that moves the grid selection itself raises
 * quietSelection_, so that SelChange does not run halfway through. The free functions at the end,
 * and a few in between, serve other windows as well.
 */
#include "listeditdialog.h"

#include "celltext.h"
#include "combobox.h"
#include "flexgrid.h"
#include "formskin.h"
#include "hvbutton.h"
#include "icons.h"
#include "loginstate.h"
#include "multilinetextbox.h"
#include "picturebox.h"
#include "theme.h"
#include "twips.h"

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>


namespace {
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kButtonShadow = 0x80000010;

QFont SongFont(double points)
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(points);
    return f;
}

MessageStyle SystemError() { return {Msg::Critical, QStringLiteral("系统错误")}; }
}  // namespace

MessageStyle CriticalError() { return {Msg::Critical, QStringLiteral("错误")}; }
MessageStyle InformationHint() { return {Msg::Information, QStringLiteral("提示")}; }

// Fills in the fields that differ from box to box; the others keep the defaults of
// EditBoxDescription. The label sits 60 twips below the top of its box, so a box at 300 gets its
// label at 360.
EditBoxDescription EditBox(const char *name, const char *labelName, const QString &label, int top, int gridColumn,
                    const QString &column)
{
    EditBoxDescription b;
    b.name = QString::fromLatin1(name);
    b.labelName = QString::fromLatin1(labelName);
    b.label = label;
    b.top = top;
    b.labelTop = top + 60;
    b.gridColumn = gridColumn;
    b.column = column;
    return b;
}

// One edit box of the panel and its label.
struct ListEditDialog::BoxParts {
    // Exactly one of line, multi and combo is set, according to desc.kind. The accessors test
    // line, then multi, and otherwise use combo without a check, so a new kind of box needs its
    // own branch in each of them.
    EditBoxDescription desc;
    QLabel *label = nullptr;
    QLineEdit *line = nullptr;
    MultiLineTextBox *multi = nullptr;
    ComboBox *combo = nullptr;
    // Runs parallel to the combo's entries: ids[k] belongs to entry k, so both must be filled and
    // cleared together.
    QVector<qlonglong> ids;   // of the list entries
    QWidget *widget() const
    {
        return line ? static_cast<QWidget *>(line) : multi ? static_cast<QWidget *>(multi) : combo;
    }
    QString text() const { return line ? line->text() : multi ? multi->Text() : combo->Text(); }
    void setText(const QString &t)
    {
        if (line)
            line->setText(t);
        else if (multi)
            multi->SetText(t);
        else
            combo->SetText(t);
    }
    void selectAll()
    {
        if (line)
            line->selectAll();
        else if (multi) {
            multi->SetSelStart(0);
            multi->SetSelLength(multi->Text().size());
        } else if (combo->lineEdit())
            combo->lineEdit()->selectAll();
    }
    // The id of the chosen entry, or false when none is chosen.
    bool chosenId(qlonglong *id) const
    {
        // Boxes without a list and text that matches no chosen entry both end up as -1 here. The
        // check against ids.size() covers a list whose ids are not filled in yet.
        const int k = combo ? combo->ListIndex() : -1;
        if (k < 0 || k >= ids.size())
            return false;
        *id = ids[k];
        return true;
    }
};

ListEditDialog::ListEditDialog(const ListEditDescription &desc, const WindowSkin &skin, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      desc_(desc), colors_(skin.Colors), formSkin_(skin.FormSkin)
{
    // A store handed in decides the table, key column, key family and query, and overwrites what
    // the description says; without one, a store is built from the description. Either way desc_
    // and the store agree afterwards, which matters because the key handling below reads
    // desc_.family.
    if (desc_.store) {
        const ListTable &t = desc_.store->Table();
        desc_.family = t.family;
        desc_.table = t.table;
        desc_.keyColumn = t.keyColumn;
        desc_.query = t.query;
    } else {
        desc_.store = std::make_shared<ListTableStore>(ListTable{desc_.table, desc_.keyColumn, desc_.family, desc_.query});
    }
    BuildWindow();
}

// Frees just the BoxParts records. Their widgets are children of Picdata and are destroyed with
// the window by Qt's parent ownership.
ListEditDialog::~ListEditDialog() { qDeleteAll(boxes_); }

void ListEditDialog::BuildWindow()
{
    setObjectName(desc_.formName);
    setWindowTitle(desc_.caption);
    setFont(SongFont(9));
    // The grid and the edit panel reach below and right of the classic
    // client area: the window holds them whole.
    const QSize client = ClientSizeHoldingTwips(desc_.widthTwips, desc_.heightTwips, 4080 + 3975,
                                                1080 + qMax(desc_.gridHeightTwips, 4060));
    setFixedSize(client);

    Pictool = new PictureBox(this);
    Pictool->setObjectName(QStringLiteral("Pictool"));
    Pictool->setGeometry(0, 0, client.width(), Twips(1020));
    // The handler reads colors_ at each redraw, so ApplyTheme needs no more than a Redraw to bring
    // in the line's colours.
    Pictool->SetRedrawHandler([this](PictureBox *box) { DrawToolbarLine(box, colors_); });

    // A negative left position in the description leaves the button out: MakeButton then returns
    // null, which is why the code tests these pointers before using them.
    ButtnNew = MakeButton("ButtnNew", QStringLiteral("新 建"), QStringLiteral("N"), desc_.newLeft);
    ButtnUpdate = MakeButton("ButtnUpdate", QStringLiteral("修 改"), QStringLiteral("F"), desc_.updateLeft);
    ButtnDel = MakeButton("ButtnDel", QStringLiteral("删 除"), QStringLiteral("D"), desc_.deleteLeft);
    ButtnSave = MakeButton("ButtnSave", QStringLiteral("保 存"), QStringLiteral("S"), desc_.saveLeft);
    ButtnQuit = MakeButton("ButtnQuit", QStringLiteral("退 出"), QStringLiteral("Q"), desc_.quitLeft);
    if (ButtnNew)
        connect(ButtnNew, &HvButton::Click, this, &ListEditDialog::ButtnNew_Click);
    if (ButtnUpdate)
        connect(ButtnUpdate, &HvButton::Click, this, &ListEditDialog::ButtnUpdate_Click);
    if (ButtnDel)
        connect(ButtnDel, &HvButton::Click, this, &ListEditDialog::ButtnDel_Click);
    if (ButtnSave)
        connect(ButtnSave, &HvButton::Click, this, &ListEditDialog::ButtnSave_Click);
    if (ButtnQuit)
        connect(ButtnQuit, &HvButton::Click, this, &ListEditDialog::ButtnQuit_Click);

    MSHFlexGrid1 = new MSHFlexGrid(this);
    MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
    MSHFlexGrid1->setGeometry(TwipsRect(60, 1080, 3975, desc_.gridHeightTwips));
    connect(MSHFlexGrid1, &MSHFlexGrid::SelChange, this, [this] {
        // Counted even while quietSelection_ is raised, because the mouse handler below compares
        // counts to learn whether a press has moved the selection.
        ++selChanges_;
        if (quietSelection_ == 0)
            SelChange();
    });
    // The blank row of an empty grid is already the grid's selection, so a
    // click on it changes nothing the grid would report; it is still the
    // user choosing that row.
    MSHFlexGrid1->viewport()->installEventFilter(this);
    // Steps in when a left press on a data row of an empty grid raised no SelChange of its own.
    // Equal counts prove that none came since the press, HighLight 0 marks the empty grid, and the
    // FixedRows test keeps clicks on the header out.
    connect(MSHFlexGrid1, &MSHFlexGrid::MouseDown, this, [this](int button, int, int, int) {
        if (button == 1 && selChanges_ == selChangesAtPress_ && MSHFlexGrid1->HighLight() == 0
            && MSHFlexGrid1->MouseRow() >= MSHFlexGrid1->FixedRows() && quietSelection_ == 0)
            SelChange();
    });
    connect(MSHFlexGrid1, &MSHFlexGrid::MouseUp, this,
            [this](int, int, int, int) { MSHFlexGrid1->SelectDragEndRow(); });

    Picdata = new PictureBox(this);
    Picdata->setObjectName(QStringLiteral("Picdata"));
    Picdata->setGeometry(TwipsRect(4080, 1080, 3975, 4060));
    Picdata->SetRedrawHandler([this](PictureBox *box) { DrawPanelBorder(box, colors_); });

    // Boxes are created in the order of the description, so index i means the same box in
    // desc_.boxes, in boxes_ and in the index-based accessors.
    for (const EditBoxDescription &s : desc_.boxes) {
        auto *b = new BoxParts;
        b->desc = s;
        b->label = new QLabel(s.label, Picdata);
        b->label->setObjectName(s.labelName);
        b->label->move(Twips(s.labelLeft), Twips(s.labelTop));
        b->label->adjustSize();
        if (s.labelWidth > 0)
            b->label->setFixedWidth(Twips(s.labelWidth));
        switch (s.kind) {
        case BoxKind::Line: b->line = new QLineEdit(Picdata); break;
        case BoxKind::MultiLine:
            // One line high, as designed: no scroll bars, long lines wrap.
            b->multi = new MultiLineTextBox(Picdata);
            b->multi->SetScrollBars(MultiLineTextBox::vbSBNone);
            break;
        case BoxKind::List: {
            b->combo = new ComboBox(Picdata, ComboBox::DropdownCombo);
            // Tag: the chosen entry's id, as the classic list kept it.
            ComboBox *combo = b->combo;
            // Capturing b is fine for the life of the dialog, since boxes_ keeps each record until
            // the destructor. The tag becomes empty when no entry is chosen.
            connect(combo, &ComboBox::Click, this, [b, combo] {
                qlonglong id = 0;
                combo->SetTag(b->chosenId(&id) ? QString::number(id) : QString());
            });
            break;
        }
        }
        QWidget *w = b->widget();
        w->setObjectName(s.name);
        w->setGeometry(TwipsRect(s.left, s.top, s.width, s.height));
        if (s.songFont)
            w->setFont(SongFont(10.5));
        // Boxes start locked; SetBoxesEnabled opens them when New or Update begins an edit.
        w->setEnabled(false);
        boxes_.append(b);
    }
    // setTabOrder links two widgets at a time, so the chain is built pair by pair in description
    // order.
    QWidget *previous = nullptr;
    for (BoxParts *b : boxes_) {
        if (previous)
            setTabOrder(previous, b->widget());
        previous = b->widget();
    }

    if (desc_.gridHoldsColumns) {
        // Laid out now as FillGrid lays them out, to measure them.
        MSHFlexGrid1->SetCols(desc_.columns.size());
        int columns = 0;
        for (int c = 0; c < desc_.columns.size(); ++c) {
            MSHFlexGrid1->SetColWidth(c, desc_.columns[c].widthTwips);
            columns += MSHFlexGrid1->columnWidth(c);
        }
        // The vertical scroll bar's width is reserved even when it is not showing, so that a
        // longer table does not cover the last column. With columns of 300 pixels, a frame of 1
        // and a scroll bar of 17, needed is 319; a grid 265 wide then grows by 54.
        const int needed = columns + 2 * MSHFlexGrid1->frameWidth()
                           + MSHFlexGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, MSHFlexGrid1);
        const int widen = needed - MSHFlexGrid1->width();
        // The grid only ever grows. The panel, the Quit button and the window shift or widen by
        // the same amount, and the toolbar is resized last because it takes the window's new
        // width.
        if (widen > 0) {
            MSHFlexGrid1->resize(needed, MSHFlexGrid1->height());
            Picdata->move(Picdata->x() + widen, Picdata->y());
            if (ButtnQuit)
                ButtnQuit->move(ButtnQuit->x() + widen, ButtnQuit->y());
            setFixedSize(width() + widen, height());
            Pictool->resize(width(), Pictool->height());
        }
    }

    // Comes after the widening, since the position is worked out from the final width and height.
    if (desc_.centreOnOwner && parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - QPoint(width() / 2, height() / 2));
    } else {
        CenterOnScreen(this);
    }
}

HvButton *ListEditDialog::MakeButton(const char *name, const QString &caption, const QString &key, int left)
{
    // The tip is built from the caption without its spaces plus the key: "新 建" with key N gives
    // "新建(N)".
    if (left < 0)
        return nullptr;
    QString plain = caption;
    plain.remove(QLatin1Char(' '));
    return MakeToolbarButton(Pictool, name, caption, key, left, plain + QLatin1Char('(') + key + QLatin1Char(')'));
}

HvButton *MakeToolbarButton(QWidget *toolbar, const char *name, const QString &caption, const QString &key, int left,
                            const QString &tip)
{
    auto *b = new HvButton(toolbar);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(caption);
    // The caption, spaces included, is also what the icon is looked up by, so changing a caption
    // changes the lookup too.
    b->SetPicture(MainWindowIcon(caption));
    b->setIconSize(QSize(32, 32));
    b->setFont(SongFont(9));
    b->setGeometry(TwipsRect(left, 60, 870, 870));
    b->SetStyle(1);
    b->SetPictureShare(70);
    b->SetKeys(key);
    b->SetTipText(tip);
    return b;
}

// --- boxes ------------------------------------------------------------------

QWidget *ListEditDialog::Box(int i) const { return i >= 0 && i < boxes_.size() ? boxes_[i]->widget() : nullptr; }

QString ListEditDialog::BoxText(int i) const
{
    return i >= 0 && i < boxes_.size() ? boxes_[i]->text() : QString();
}

void ListEditDialog::SetBoxText(int i, const QString &text)
{
    if (i >= 0 && i < boxes_.size())
        boxes_[i]->setText(text);
}

ComboBox *ListEditDialog::ListBox(int i) const { return i >= 0 && i < boxes_.size() ? boxes_[i]->combo : nullptr; }

const QVector<qlonglong> &ListEditDialog::ListIds(int i) const
{
    // The function returns a reference, so an index out of range needs an empty vector that
    // outlives the call.
    static const QVector<qlonglong> none;
    return i >= 0 && i < boxes_.size() ? boxes_[i]->ids : none;
}

QLabel *ListEditDialog::BoxLabel(int i) const { return i >= 0 && i < boxes_.size() ? boxes_[i]->label : nullptr; }

int ListEditDialog::BoxCount() const { return boxes_.size(); }

void ListEditDialog::SetBoxesEnabled(bool enabled)
{
    // A box marked as not editable stays locked even during an edit.
    for (BoxParts *b : boxes_)
        b->widget()->setEnabled(enabled && b->desc.editable);
    SetExtrasEnabled(enabled);
}

void ListEditDialog::FocusBox(int i, bool selectAll)
{
    if (i < 0 || i >= boxes_.size())
        return;
    boxes_[i]->widget()->setFocus(Qt::OtherFocusReason);
    if (selectAll)
        boxes_[i]->selectAll();
}

// The text in the form it is stored in: StoredText may change what was typed, and WriteGridRow
// shows the changed form to the user after saving.
QString ListEditDialog::BoxValue(int i) const { return StoredText(i, BoxText(i)); }

// The value to bind for box i, which must be a valid index. A list gives its chosen id, as text
// when idAsText is set; a list without a choice and an empty text both become a null value rather
// than an empty string.
QVariant ListEditDialog::BoundValue(int i) const
{
    const BoxParts *b = boxes_[i];
    if (b->combo) {
        qlonglong id = 0;
        if (!b->chosenId(&id))
            return QVariant();
        return b->desc.idAsText ? QVariant(QString::number(id)) : QVariant(id);
    }
    const QString v = BoxValue(i);
    return v.isEmpty() ? QVariant() : QVariant(v);
}

QVariant ListEditDialog::BoundKey() const
{
    // An identity key is bound as a number, the other family as its text, matching what
    // TakeSelectedKey stored.
    return desc_.family == KeyFamily::Identity ? QVariant(selectedId_) : QVariant(selectedKey_);
}

QString ListEditDialog::SelectedKey() const
{
    // Id 0 stands for no selection and is turned into an empty string, so Update and Delete can
    // test isEmpty() for both key families.
    if (desc_.family == KeyFamily::Identity)
        return selectedId_ == 0 ? QString() : QString::number(selectedId_);
    return selectedKey_;
}

// Column 0 of the grid must hold the key, so the first field of the store's query has to be the
// key column.
QString ListEditDialog::GridKey(int row) const { return MSHFlexGrid1->TextMatrix(row, 0); }

void ListEditDialog::ShowMessage(const QString &text, const MessageStyle &style)
{
    MsgBox(text, Msg::OKOnly | style.icon, style.title, this);
}

// --- states -----------------------------------------------------------------

void ListEditDialog::SetButtons(bool browsing)
{
    // Dialogs that do not set buttonsFollowState manage their buttons themselves. While browsing,
    // Save is off and the others are on; while editing it is the reverse. Quit is left alone in
    // both.
    if (!desc_.buttonsFollowState)
        return;
    if (ButtnNew)
        ButtnNew->SetEnabled(browsing);
    if (ButtnUpdate)
        ButtnUpdate->SetEnabled(browsing);
    if (ButtnDel)
        ButtnDel->SetEnabled(browsing);
    if (ButtnSave)
        ButtnSave->SetEnabled(!browsing);
}

void ListEditDialog::SetEmptyButtons()
{
    if (!desc_.buttonsFollowState)
        return;
    if (ButtnNew)
        ButtnNew->SetEnabled(true);
    for (HvButton *b : {ButtnUpdate, ButtnDel, ButtnSave})
        if (b)
            b->SetEnabled(false);
}

void ListEditDialog::SetHasRowsLook(bool hasRows) { SetGridHasRowsLook(MSHFlexGrid1, hasRows); }

// HighLight is more than a look: Save and the mouse handler read 0 as "the grid has just its blank
// row". Changing it elsewhere would make the next insert pick the wrong row.
void SetGridHasRowsLook(MSHFlexGrid *grid, bool hasRows)
{
    grid->SetHighLight(hasRows ? 1 : 0);
    grid->SetGridColor(hasRows ? kButtonShadow : kWhite);
}

bool SwallowDialogKey(QKeyEvent *event)
{
    // QDialog would close on Escape and press a default button on Return or Enter. Accepting these
    // keys here stops both, so an edit is not lost by a stray key.
    if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    event->accept();
    return true;
}

void ListEditDialog::SelectRowWhole(int row)
{
    MSHFlexGrid *g = MSHFlexGrid1;
    // Each of the three steps may report a selection change, so they run quietly. A caller that
    // wants the boxes and the key to follow must see to it afterwards, as FillGrid and
    // ButtnDel_Click do.
    ++quietSelection_;
    g->SetRow(row);
    g->SetCol(0);
    g->SetColSel(g->Cols() - 1);
    --quietSelection_;
}

void ListEditDialog::TakeSelectedKey(int row)
{
    const QString key = GridKey(row);
    if (desc_.family == KeyFamily::Identity) {
        bool ok = false;
        // Text that is not a whole number gives 0, which counts as no selection; " 12 " gives 12,
        // and the blank row of an empty grid gives 0.
        const qlonglong id = key.trimmed().toLongLong(&ok);
        selectedId_ = ok ? id : 0;
    } else {
        selectedKey_ = key;
    }
}

// --- loading ----------------------------------------------------------------

void ListEditDialog::showEvent(QShowEvent *event)
{
    // Loads on first show unless the opener has already called Form_Load; showing the window again
    // does not read the table again.
    if (!loaded_)
        Form_Load();
    QDialog::showEvent(event);
}

void ListEditDialog::closeEvent(QCloseEvent *event)
{
    if (formSkin_)
        formSkin_->DetachForm(this);
    QDialog::closeEvent(event);
}

bool ListEditDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Runs before the grid handles the press, so the count kept here is the one from before any
    // selection change. The event is passed on, not consumed.
    if (watched == MSHFlexGrid1->viewport() && event->type() == QEvent::MouseButtonPress)
        selChangesAtPress_ = selChanges_;
    return QDialog::eventFilter(watched, event);
}

void ListEditDialog::keyPressEvent(QKeyEvent *event)
{
    if (!SwallowDialogKey(event))
        QDialog::keyPressEvent(event);
}

void ListEditDialog::Form_Load()
{
    if (loaded_)
        return;
    // Set before the work starts, so that a nested call while a message box is open returns at
    // once.
    loaded_ = true;
    ApplyTheme();
    // Must come before FillLists, which looks up the ids of the selected grid row. While the grid
    // is being filled the lists are still empty, so the row's entries cannot be chosen until then.
    FillGrid();
    if (formSkin_)
        formSkin_->AttachForm(this);
    FillLists();
    AfterLoad();
}

void ListEditDialog::FillLists()
{
    for (BoxParts *b : boxes_) {
        if (!b->combo)
            continue;
        // Fixed entries from the description win over a reader. An empty result leaves the list
        // empty without a message; another error is shown and that box is skipped, while the
        // remaining lists are still filled.
        if (!b->desc.entries.isEmpty()) {
            for (const auto &entry : b->desc.entries) {
                b->combo->AddItem(entry.second);
                b->ids.append(entry.first);
            }
        } else if (b->desc.listEntries) {
            const QueryResult r = FillListWithIds(b->combo, &b->ids, b->desc.listEntries);
            if (!r.ok() && r.errorNumber != kErrNoRows) {
                ShowMessage(r.errorText, CriticalError());
                continue;
            }
        }
        // The shown row's entry, so that it can be saved without choosing again.
        bool ok = false;
        const qlonglong id = MSHFlexGrid1->TextMatrix(MSHFlexGrid1->RowSel(), b->desc.idGridColumn).toLongLong(&ok);
        if (ok)
            ChooseListEntryById(b->combo, b->ids, id);
    }
}

void ListEditDialog::ApplyTheme()
{
    Pictool->SetBackColor(static_cast<std::uint32_t>(colors_.ToolbarBackColor));
    SetWindowBackColor(this, colors_.FormBackColor);
    Picdata->SetBackColor(static_cast<std::uint32_t>(colors_.PanelBackColor));
    Pictool->Redraw();
    Picdata->Redraw();
    for (HvButton *b : {ButtnNew, ButtnUpdate, ButtnSave, ButtnDel, ButtnQuit})
        ApplyButtonColorsFacesSwapped(b, ButtonColorSet::Toolbar, colors_);
}

void ListEditDialog::FillGrid()
{
    MSHFlexGrid *g = MSHFlexGrid1;
    // Quiet from here until the rows are in place. Each way out must lower the counter again, or
    // the grid would stop answering to clicks.
    ++quietSelection_;
    g->SetRedraw(false);
    // One header row and one blank row: this is what an empty table looks like throughout the
    // dialog.
    g->SetRows(2);
    g->Clear();
    g->SetCols(desc_.columns.size());
    for (int c = 0; c < desc_.columns.size(); ++c) {
        const GridColumnDescription &col = desc_.columns[c];
        g->SetTextMatrix(0, c, col.header);
        g->SetColWidth(c, col.widthTwips);
        g->SetColAlignment(c, col.alignment);
        g->SetFixedAlignment(c, MSHFlexGrid::flexAlignCenterCenter);
    }
    // Converts pixels to twips at 15 to the pixel: a BarHeight of 24 gives 360.
    g->SetRowHeight(0, colors_.BarHeight * 15);
    // The empty state is set before reading, so a failed or empty read can simply return and
    // leaves the look and the buttons consistent.
    SetHasRowsLook(false);
    SetEmptyButtons();

    const QueryResult r = desc_.store->ReadRows();
    if (!r.ok()) {
        g->SetRedraw(true);
        --quietSelection_;
        // An empty table is a normal case and gets no message.
        if (r.errorNumber != kErrNoRows)
            ShowMessage(r.errorText, SystemError());
        return;
    }
    SetHasRowsLook(true);
    SetButtons(true);
    Recordset &rs = *r.data;
    const int count = rs.RecordCount();
    g->SetRows(count + 1);
    const int cols = desc_.columns.size();
    for (int i = 1; i <= count && !rs.EOF_(); ++i) {
        // Called while the recordset stands on the first record, before its cells are copied.
        if (i == 1)
            OnFirstRecord(rs);
        // Fields go into columns by position, not by name, so the query must return them in the
        // order of desc_.columns.
        for (int c = 0; c < cols; ++c)
            g->SetTextMatrix(i, c, CellText(rs.Fields(c)));
        rs.MoveNext();
    }
    g->SetRedraw(true);
    --quietSelection_;
    // The selection is made quietly, so the boxes and the key are brought into line by hand.
    SelectRowWhole(1);
    ShowRowFromGrid(1);
    TakeSelectedKey(1);
}

// --- selection --------------------------------------------------------------

void ListEditDialog::ShowRowFromGrid(int row)
{
    for (int i = 0; i < boxes_.size(); ++i) {
        BoxParts *b = boxes_[i];
        // The text is set first and the entry then chosen by id, so that namesakes are told apart:
        // with two entries of the same name under ids 4 and 9, a cell holding 9 picks the second.
        // An id not in the list leaves the plain text standing.
        b->setText(MSHFlexGrid1->TextMatrix(row, b->desc.gridColumn));
        if (!b->combo)
            continue;
        bool ok = false;
        const qlonglong id = MSHFlexGrid1->TextMatrix(row, b->desc.idGridColumn).toLongLong(&ok);
        if (ok)
            ChooseListEntryById(b->combo, b->ids, id);
    }
}

bool ListEditDialog::ShowRow(int row)
{
    ShowRowFromGrid(row);
    return true;
}

void ListEditDialog::FillBoxesForUpdate(int row) { ShowRowFromGrid(row); }

void ListEditDialog::SelChange()
{
    const int row = MSHFlexGrid1->RowSel();
    // A false result from ShowRow stops here, leaving key, buttons and edit mode as they were.
    // Otherwise choosing a row ends a running edit and drops what was typed.
    if (!ShowRow(row))
        return;
    TakeSelectedKey(row);
    SetBoxesEnabled(false);
    SetButtons(true);
    editMode_.clear();
}

// --- buttons ----------------------------------------------------------------

void ListEditDialog::ButtnNew_Click()
{
    for (int i = 0; i < boxes_.size(); ++i)
        SetBoxText(i, QString());
    ResetExtras(true);
    // Enabling must come before focusing, because Qt does not give the focus to a disabled widget.
    SetBoxesEnabled(true);
    for (int i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->desc.editable) {
            FocusBox(i);
            break;
        }
    SetButtons(false);
    editMode_ = QStringLiteral("insert");
}

void ListEditDialog::ButtnUpdate_Click()
{
    if (SelectedKey().isEmpty()) {
        ShowMessage(QStringLiteral("没有符合条件的数据记录"), desc_.noRecordStyle);
        return;
    }
    // MayUpdate can refuse the edit; nothing has been changed up to this point.
    if (!MayUpdate())
        return;
    const int row = MSHFlexGrid1->RowSel();
    SetBoxesEnabled(true);
    // The boxes are filled again from the grid row, and the key is taken from the same row below,
    // so that the values shown and the record to be updated belong together.
    FillBoxesForUpdate(row);
    for (int i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->desc.editable) {
            FocusBox(i, true);
            break;
        }
    SetButtons(false);
    TakeSelectedKey(row);
    editMode_ = QStringLiteral("update");
}

bool ListEditDialog::RunChecks()
{
    // Stops at the first box that fails and puts the focus there. For a list, an empty text can
    // give emptyMessage, while typed text that is no chosen entry gives notChosenMessage. The
    // box's own CheckBox comes last and can rely on the earlier tests.
    for (int i = 0; i < boxes_.size(); ++i) {
        const EditBoxDescription &s = boxes_[i]->desc;
        if (!s.emptyMessage.isEmpty() && BoxText(i).isEmpty()) {
            ShowMessage(s.emptyMessage, s.emptyStyle);
            FocusBox(i);
            return false;
        }
        qlonglong id = 0;
        if (boxes_[i]->combo && !boxes_[i]->chosenId(&id)) {
            ShowMessage(s.notChosenMessage, s.emptyStyle);
            if (s.clearWhenNotChosen)
                SetBoxText(i, QString());
            FocusBox(i);
            return false;
        }
        if (!CheckBox(i))
            return false;
    }
    return true;
}

void ListEditDialog::WriteGridRow(int row)
{
    for (int i = 0; i < boxes_.size(); ++i) {
        const BoxParts *b = boxes_[i];
        // A list fills two cells, the visible name and the id; ShowRowFromGrid needs the id cell
        // to find the entry again.
        if (b->combo) {
            qlonglong id = 0;
            MSHFlexGrid1->SetTextMatrix(row, b->desc.gridColumn, BoxText(i));
            MSHFlexGrid1->SetTextMatrix(row, b->desc.idGridColumn, b->chosenId(&id) ? QString::number(id) : QString());
            continue;
        }
        const QString stored = BoxValue(i);
        if (stored != BoxText(i))
            SetBoxText(i, stored);
        MSHFlexGrid1->SetTextMatrix(row, b->desc.gridColumn, stored);
    }
}

void ListEditDialog::ButtnSave_Click()
{
    if (editMode_.isEmpty()) {
        ShowMessage(QStringLiteral("数据已经保存"), desc_.savedStyle);
        return;
    }
    if (!RunChecks())
        return;

    const bool insert = editMode_ == QLatin1String("insert");
    QStringList columns;
    DbParams values;
    for (int i = 0; i < boxes_.size(); ++i) {
        const EditBoxDescription &s = boxes_[i]->desc;
        // Boxes without a column are for display. On an update the locked boxes are left out too,
        // while an insert still writes them.
        if (s.column.isEmpty() || (!insert && !s.editable))
            continue;
        columns << s.column;
        values << BoundValue(i);
    }
    // Additional columns must be appended to both lists in step, since the values are matched to
    // the columns by position.
    AddValues(insert, &columns, &values);

    MSHFlexGrid *g = MSHFlexGrid1;
    qlonglong newId = 0;
    const QueryResult r =
        insert ? desc_.store->Insert(columns, values, &newId) : desc_.store->Update(columns, values, BoundKey());
    // Returns with the boxes open and editMode_ unchanged, so the user can correct the input and
    // save again.
    if (!r.ok()) {
        ShowMessage(r.errorText, CriticalError());
        return;
    }

    if (insert) {
        int row = 1;
        // With data present a row is added at the end: a header and 3 rows become 5 rows, and the
        // new one is row 4. An empty grid reuses its blank row 1 instead, which would otherwise
        // stay above the new record.
        if (g->HighLight() != 0) {
            g->AddItem(QString());
            row = g->Rows() - 1;
        } else {
            for (int c = 0; c < g->Cols(); ++c)
                g->SetTextMatrix(1, c, QString());
            SetHasRowsLook(true);
        }
        WriteGridRow(row);
        // The database assigns this id, so no box holds it and WriteGridRow cannot supply it.
        if (desc_.family == KeyFamily::Identity)
            g->SetTextMatrix(row, 0, QString::number(newId));
        if (desc_.selectInserted) {
            SelectRowWhole(row);
            // The model does not count the header row: grid row 5 is model row 4.
            g->scrollTo(g->model()->index(row - 1, 0));
        }
    } else {
        WriteGridRow(g->RowSel());
    }
    SetBoxesEnabled(false);
    SetButtons(true);
    TakeSelectedKey(g->RowSel());
    editMode_.clear();
}

void ListEditDialog::ButtnDel_Click()
{
    if (SelectedKey().isEmpty()) {
        ShowMessage(desc_.deleteNoSelection, SystemError());
        return;
    }
    // MayDelete can refuse before the user is asked to confirm.
    if (!MayDelete())
        return;
    const QString question = desc_.deleteConfirmation ? desc_.deleteConfirmation(SelectedKey()) : QString();
    if (MsgBox(question, Msg::OKCancel, QStringLiteral("提示"), this) != Msg::OK)
        return;
    const QueryResult r = desc_.store->Delete(BoundKey());
    if (!r.ok()) {
        ShowMessage(r.errorText, SystemError());
        return;
    }
    MSHFlexGrid *g = MSHFlexGrid1;
    // Two rows mean a header and the last record. That row is blanked, not removed, which brings
    // back the empty state FillGrid starts from; clearing both keys makes Update and Delete report
    // that nothing is selected.
    if (g->Rows() == 2) {
        for (int c = 0; c < g->Cols(); ++c)
            g->SetTextMatrix(1, c, QString());
        SetHasRowsLook(false);
        for (int i = 0; i < boxes_.size(); ++i)
            SetBoxText(i, QString());
        ResetExtras(false);
        SetBoxesEnabled(false);
        SetEmptyButtons();
        selectedKey_.clear();
        selectedId_ = 0;
    } else {
        // Removal may move the selection by itself, so it runs quietly. The row the grid stands on
        // afterwards is then selected, and one explicit SelChange loads its values and key.
        ++quietSelection_;
        g->RemoveItem(g->RowSel());
        --quietSelection_;
        SelectRowWhole(g->Row());
        SelChange();
    }
    editMode_.clear();
}

void ListEditDialog::ButtnQuit_Click() { close(); }

void ShowListEditDialog(ListEditDialog *dialog)
{
    // The dialog must be created with new: it is deleted by the time exec() returns, so callers
    // must not use the pointer afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}

QueryResult FillListWithIds(ComboBox *box, QVector<qlonglong> *ids, const IdEntriesReader &read)
{
    IdEntries entries;
    const QueryResult r = read(&entries);
    // A real error leaves the box and its ids untouched. A result without rows goes on and empties
    // both, and is still returned as kErrNoRows, so callers have to tell it from a failure.
    if (!r.ok() && r.errorNumber != kErrNoRows)
        return r;
    ids->clear();
    if (box->ListCount() > 0)
        box->Clear();
    for (const auto &entry : entries) {
        box->AddItem(entry.second);
        ids->append(entry.first);
    }
    return r;
}

int ChooseListEntryById(ComboBox *box, const QVector<qlonglong> &ids, qlonglong id)
{
    // Returns the chosen index, or -1 with the present choice left as it is. The ListCount test
    // guards against ids that run longer than the list.
    const int k = static_cast<int>(ids.indexOf(id));
    if (k < 0 || k >= box->ListCount())
        return -1;
    box->SetListIndex(k);
    return k;
}

void SyncComboIndex(ComboBox *box)
{
    // Chooses the first entry whose text equals the box's text exactly, and changes nothing when
    // there is none. Namesakes cannot be told apart this way; where the id is known,
    // ChooseListEntryById is the one to use.
    for (int k = 0; k < box->ListCount(); ++k)
        if (box->List(k) == box->Text()) {
            box->SetListIndex(k);
            return;
        }
}
