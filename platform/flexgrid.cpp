/*
 * Implements a spreadsheet-like grid on top of QTableView that keeps its own cell texts, sizes,
 * formats, current cell and selection, and paints every cell itself. Rows are numbered from the
 * top including fixed ones; the first of them is shown by the horizontal header, so grid rows and
 * model rows differ by HeaderRows(). Setters change the model first, then bring the per-row and
 * per-column vectors to the same length, then apply sizes, and last mark what has to be repainted.
 * Painting reads straight from the grid through one shared routine for body and header. Repaints
 * are collected and flushed once from the event loop, so a long series of edits costs one repaint.
 */
#include "flexgrid.h"
#include "celltextcache.h"
#include "vbcolor.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {
// Sizes in the public interface are in twips and those of the Qt headers in pixels; this fixed
// ratio joins the two, whatever the screen's resolution.
constexpr int kTwipsPerPixel = 15;

// Rounds to the nearest pixel: 960 twips give (960 + 7) / 15 = 64. Sizes of 7 twips or less become
// 0, which the callers treat as a hidden row or column.
int TwipsToPixels(int twips) { return twips <= 0 ? 0 : (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

// The code counts down a 3 x 3 table column by column, so the quotient gives the horizontal place
// and the remainder the vertical one: 7 is 7 / 3 = 2, right, and 7 % 3 = 1, vertically centred.
Qt::Alignment ToQtAlignment(int code)
{
    Qt::Alignment h, v;
    switch (code / 3) {
    case 0: h = Qt::AlignLeft; break;
    case 1: h = Qt::AlignHCenter; break;
    default: h = Qt::AlignRight; break;
    }
    switch (code % 3) {
    case 0: v = Qt::AlignTop; break;
    case 1: v = Qt::AlignVCenter; break;
    default: v = Qt::AlignBottom; break;
    }
    return h | v;
}
}  // namespace

// ---------------------------------------------------------------------------
// Model: the cells live in the grid (row-major); the model only mirrors the
// counts the view has been told about, so views never see a half-changed grid.
class FlexGridModel : public QAbstractTableModel {
public:
    explicit FlexGridModel(MSHFlexGrid *grid) : QAbstractTableModel(grid), grid_(grid) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : shownRows_; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : shownCols_; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the text is offered. Colours, fonts and alignment never pass through the model,
        // because the delegate reads them from the grid.
        if (role == Qt::DisplayRole && index.isValid())
            return cell(index.row() + grid_->HeaderRows(), index.column());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal && grid_->HeaderRows() > 0)
            return cell(0, section);
        return {};
    }

    // Out-of-range positions yield a shared empty string, so callers may probe neighbours without
    // checking. The reference points into cells_ and must not be kept across a change in the
    // number of rows or columns.
    const QString &cell(int r, int c) const
    {
        static const QString empty;
        if (r < 0 || c < 0 || r >= rows_ || c >= cols_)
            return empty;
        return cells_[static_cast<size_t>(r) * cols_ + c];
    }
    // Null means that the position lies outside the grid; the pointer lasts only until cells_ is
    // resized.
    QString *cellPtr(int r, int c)
    {
        if (r < 0 || c < 0 || r >= rows_ || c >= cols_)
            return nullptr;
        return &cells_[static_cast<size_t>(r) * cols_ + c];
    }

    // The real size of the grid, fixed rows included. cells_ must hold exactly rows_ * cols_
    // strings, since cell (r, c) is found at r * cols_ + c.
    int rows_ = 0;
    int cols_ = 0;
    std::vector<QString> cells_;

    // What the view knows.
    int shownRows_ = 0;
    int shownCols_ = 0;

    // Tells the view to forget all it knows and take the counts afresh. Used when a change can't
    // be told as a plain insertion or removal of body rows; section sizes have to be applied again
    // afterwards.
    void resetShown()
    {
        beginResetModel();
        shownRows_ = std::max(0, rows_ - grid_->HeaderRows());
        shownCols_ = cols_;
        endResetModel();
    }

    // Grows or shrinks at the bottom only. With one header row, going from 2 to 5 rows raises the
    // shown count from 1 to 4 and announces model rows 1 to 3 as new.
    void resizeRows(int rows)
    {
        int newShown = std::max(0, rows - grid_->HeaderRows());
        if (newShown > shownRows_) {
            beginInsertRows({}, shownRows_, newShown - 1);
            rows_ = rows;
            cells_.resize(static_cast<size_t>(rows_) * cols_);
            shownRows_ = newShown;
            // Must be set before endInsertRows(), which notifies the view: the layout that follows
            // then takes the short way in doItemsLayout().
            grid_->rowsInserted_ = true;
            endInsertRows();
        } else if (newShown < shownRows_) {
            beginRemoveRows({}, newShown, shownRows_ - 1);
            rows_ = rows;
            cells_.resize(static_cast<size_t>(rows_) * cols_);
            shownRows_ = newShown;
            endRemoveRows();
        } else {
            // The number of body rows stays the same, for instance when only the header row comes
            // or goes, so the view has nothing to be told here.
            rows_ = rows;
            cells_.resize(static_cast<size_t>(rows_) * cols_);
        }
    }

    // Expects `at` within 0 to rows_ and exactly cols_ strings in rowCells; any other count would
    // shift every cell behind them. The strings are moved out of the vector.
    void insertRow(int at, std::vector<QString> &&rowCells)
    {
        int h = grid_->HeaderRows();
        bool visible = at >= h;
        if (visible)
            beginInsertRows({}, at - h, at - h);
        cells_.insert(cells_.begin() + static_cast<long>(at) * cols_,
                      std::make_move_iterator(rowCells.begin()), std::make_move_iterator(rowCells.end()));
        ++rows_;
        if (visible) {
            ++shownRows_;
            grid_->rowsInserted_ = true;
            endInsertRows();
        } else {
            // A row put in among the header rows changes what the header shows and pushes another
            // row into the body, so the view starts over.
            resetShown();
        }
    }

    // Expects an existing row; RemoveItem() checks that. The texts go between the begin and end
    // calls, so that the view's count and the cells change together.
    void removeRow(int at)
    {
        int h = grid_->HeaderRows();
        bool visible = at >= h;
        if (visible)
            beginRemoveRows({}, at - h, at - h);
        auto first = cells_.begin() + static_cast<long>(at) * cols_;
        cells_.erase(first, first + cols_);
        --rows_;
        if (visible) {
            --shownRows_;
            endRemoveRows();
        } else {
            resetShown();
        }
    }

    // The place of a cell depends on the column count, so all texts move to a new array: going
    // from 2 to 3 columns, cell (1, 0) moves from index 2 to 3. Columns past the new count lose
    // their text.
    void setCols(int cols)
    {
        std::vector<QString> next(static_cast<size_t>(rows_) * cols);
        int keep = std::min(cols, cols_);
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < keep; ++c)
                next[static_cast<size_t>(r) * cols + c] = std::move(cells_[static_cast<size_t>(r) * cols_ + c]);
        cells_.swap(next);
        cols_ = cols;
        // Comes after cols_ is set, because the shown column count is taken from it.
        resetShown();
    }

private:
    MSHFlexGrid *grid_;
};

// ---------------------------------------------------------------------------
// Cells and the header row are painted here, in the grid's own colours.
class FlexGridDelegate : public QStyledItemDelegate {
public:
    explicit FlexGridDelegate(MSHFlexGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        int r = index.row() + grid_->HeaderRows();
        int c = index.column();
        PaintCell(grid_, p, option.rect, r, c,
                  [this](int col) { return grid_->columnViewportPosition(col); });
    }

    // The run of equal non-empty neighbouring cells around (r, c) in a merge
    // row; a single cell elsewhere.
    static void MergeRun(const MSHFlexGrid *g, int r, int c, int *first, int *last)
    {
        *first = *last = c;
        // Merging works along a row only, and the neighbours looked at include fixed columns. For
        // A, B, B, B, C and c = 2 the result is first = 1 and last = 3.
        if (!g->MergeRow(r))
            return;
        const QString &text = g->model_->cell(r, c);
        if (text.isEmpty())
            return;
        const int cols = g->model_->cols_;
        while (*first > 0 && g->model_->cell(r, *first - 1) == text)
            --*first;
        while (*last + 1 < cols && g->model_->cell(r, *last + 1) == text)
            ++*last;
    }

    // `columnX` gives a column's left edge in the coordinates of `rect`, so
    // that every part of a merged run draws its text in the run's whole box
    // and the parts join up seamlessly.
    template <typename ColumnX>
    static void PaintCell(const MSHFlexGrid *g, QPainter *p, const QRect &rect, int r, int c, ColumnX columnX)
    {
        int first = c, last = c;
        MergeRun(g, r, c, &first, &last);
        QRect textBox = rect;
        if (first != last) {
            const int left = columnX(first);
            const int right = columnX(last) + g->columnWidth(last);
            // Columns of the run that are scrolled away still count, so the text keeps its place
            // in the run while the view scrolls sideways.
            textBox = QRect(left, rect.top(), right - left, rect.height());
        }
        bool fixed = r < g->fixedRows_ || c < g->fixedCols_;
        bool highlight = false;
        // A merged run is one cell: selected when any of its parts is.
        bool selected = false;
        for (int k = first; k <= last && !selected; ++k)
            selected = g->IsCellSelected(r, k);
        if (!fixed && selected) {
            if (g->highLight_ == MSHFlexGrid::flexHighlightAlways)
                highlight = true;
            else if (g->highLight_ == MSHFlexGrid::flexHighlightWithFocus)
                highlight = g->hasFocus();
        }
        // Fixed cells win over the highlight, and the highlight over plain colours. Colours set on
        // the cell itself replace the first and last of these, but never the highlight.
        std::uint32_t back = fixed ? g->backColorFixed_ : highlight ? g->backColorSel_ : g->backColor_;
        std::uint32_t fore = fixed ? g->foreColorFixed_ : highlight ? g->foreColorSel_ : g->foreColor_;
        if (const MSHFlexGrid::CellFormat *f = g->FormatAt(r, first); f && !highlight) {
            if (f->hasBack)
                back = f->back;
            if (f->hasFore)
                fore = f->fore;
        }
        // save() and restore() enclose everything below, since pen, font and clipping are changed
        // and the painter goes on to other cells.
        p->save();
        p->fillRect(rect, VbColor(back));
        const QString &text = g->model_->cell(r, c);
        if (!text.isEmpty()) {
            // A merged run is drawn in the format of its first cell.
            p->setPen(VbColor(fore));
            p->setFont(g->CellFontAt(r, first));
            QRect tr = textBox.adjusted(2, 0, -2, 0);
            // The text is laid out in the box of the whole run, yet each part may only paint its
            // own rectangle; without the clip every part would draw over its neighbours.
            p->setClipRect(rect);
            g->textCache_->Draw(p, tr, ToQtAlignment(g->EffectiveAlignment(r, first)), text);
        }
        p->setClipping(false);
        p->setPen(VbColor(fixed ? g->gridColorFixed_ : g->gridColor_));
        // The vertical line is left out between the parts of a run, which makes them look like one
        // cell. The horizontal line is drawn under each part.
        if (c == last)
            p->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        p->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        if (g->focusRect_ != MSHFlexGrid::flexFocusNone && !fixed && r == g->row_ && c == g->col_ && g->hasFocus()) {
            p->setPen(QPen(VbColor(fore), 1, g->focusRect_ == MSHFlexGrid::flexFocusHeavy ? Qt::SolidLine : Qt::DotLine));
            p->setBrush(Qt::NoBrush);
            // drawRect() with a one-pixel pen covers one pixel more than the rectangle's width and
            // height. Taking off 2 leaves the last pixel column and row to the grid lines: a cell
            // 10 wide gets a frame from 0 to 8.
            p->drawRect(rect.adjusted(0, 0, -2, -2));
            if (g->focusRect_ == MSHFlexGrid::flexFocusHeavy)
                p->drawRect(rect.adjusted(1, 1, -3, -3));
        }
        p->restore();
    }

private:
    MSHFlexGrid *grid_;
};

namespace {
// The frozen fixed row.
class FlexGridHeader : public QHeaderView {
public:
    FlexGridHeader(MSHFlexGrid *grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}

protected:
    // Paints grid row 0 through the same routine as the body, with positions taken from the
    // header, so merged runs and cell formats work alike in both.
    void paintSection(QPainter *p, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        FlexGridDelegate::PaintCell(grid_, p, rect, 0, logicalIndex,
                                    [this](int col) { return sectionViewportPosition(col); });
    }

private:
    MSHFlexGrid *grid_;
};
}  // namespace

// ---------------------------------------------------------------------------
MSHFlexGrid::MSHFlexGrid(QWidget *parent)
    : QTableView(parent), model_(new FlexGridModel(this)), textCache_(std::make_unique<CellTextCache>())
{
    // Header, model and delegate are children of the grid, and Qt deletes them with it.
    setHorizontalHeader(new FlexGridHeader(this));
    setModel(model_);
    setItemDelegate(new FlexGridDelegate(this));
    setShowGrid(false);
    // The grid keeps its own selection in row_, col_, rowSel_ and colSel_, so that of Qt is turned
    // off and can't show beside it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
    verticalHeader()->hide();
    for (QHeaderView *h : {horizontalHeader(), verticalHeader()}) {
        h->setMinimumSectionSize(0);
        // Sections can't be dragged to another size by the user; sizes come from the stored twips
        // alone.
        h->setSectionResizeMode(QHeaderView::Fixed);
        h->setHighlightSections(false);
        h->setSectionsClickable(false);
        h->setStretchLastSection(false);
    }
    SetBackColorBkg(backColorBkg_);
    // The classic control starts with 2 x 2 cells and one fixed row.
    model_->rows_ = 2;
    model_->cols_ = 2;
    model_->cells_.resize(4);
    // A size of -1 stands for "use the default". From here on these vectors must keep one entry
    // per column or per row, in step with the model.
    colWidth_.assign(2, -1);
    colAlign_.assign(2, flexAlignGeneral);
    fixedAlign_.assign(2, flexAlignGeneral);
    mergeCol_.assign(2, false);
    rowHeight_.assign(2, -1);
    mergeRow_.assign(2, false);
    cellFormat_.resize(2);
    LayoutChanged();
}

MSHFlexGrid::~MSHFlexGrid() = default;

int MSHFlexGrid::Rows() const { return model_->rows_; }
int MSHFlexGrid::Cols() const { return model_->cols_; }

// Negative counts become 0. Rows are added or dropped at the bottom, and those that remain keep
// their text, height and format.
void MSHFlexGrid::SetRows(int rows)
{
    rows = std::max(0, rows);
    const int before = model_->rows_;
    if (rows == before)
        return;
    model_->resizeRows(rows);
    rowHeight_.resize(rows, -1);
    mergeRow_.resize(rows, false);
    cellFormat_.resize(rows);
    // Fewer rows than fixed rows can't stand, so the fixed count shrinks too. The header may
    // change with it, which calls for a full reset of the view.
    if (fixedRows_ > rows) {
        fixedRows_ = rows;
        LayoutChanged();
    }
    // With no rows left the current cell stays at 0 instead of -1; code that uses it has to check
    // it against the row count.
    int last = std::max(0, rows - 1);
    row_ = std::min(row_, last);
    rowSel_ = std::min(rowSel_, last);
    ApplySizes();
    if (rows > before)
        RowsChanged(before, rows - 1);   // the rows above stay as they are
    else
        CellsChanged();
}

// Existing columns keep their settings and new ones start with the defaults. The model is resized
// first, because ApplySizes() addresses header sections that must already exist.
void MSHFlexGrid::SetCols(int cols)
{
    cols = std::max(0, cols);
    if (cols == model_->cols_)
        return;
    model_->setCols(cols);
    colWidth_.resize(cols, -1);
    colAlign_.resize(cols, flexAlignGeneral);
    fixedAlign_.resize(cols, flexAlignGeneral);
    mergeCol_.resize(cols, false);
    for (auto &rowFormat : cellFormat_)
        if (!rowFormat.empty())
            rowFormat.resize(cols);
    if (fixedCols_ > cols)
        fixedCols_ = cols;
    int last = std::max(0, cols - 1);
    col_ = std::min(col_, last);
    colSel_ = std::min(colSel_, last);
    ApplySizes();
    CellsChanged();
}

// The count is held within 0 and the number of rows. A row may pass between header and body, so
// the view is laid out anew.
void MSHFlexGrid::SetFixedRows(int n)
{
    n = std::clamp(n, 0, model_->rows_);
    if (n == fixedRows_)
        return;
    fixedRows_ = n;
    // The current cell moves out of the fixed rows when data rows exist.
    if (model_->rows_ > n) {
        row_ = std::max(row_, n);
        rowSel_ = std::max(rowSel_, n);
    }
    LayoutChanged();
}

void MSHFlexGrid::SetFixedCols(int n)
{
    n = std::clamp(n, 0, model_->cols_);
    fixedCols_ = n;
    CellsChanged();
}

QString MSHFlexGrid::TextMatrix(int row, int col) const { return model_->cell(row, col); }

void MSHFlexGrid::SetTextMatrix(int row, int col, const QString &text)
{
    // The explicit copy selects the overload that takes an rvalue; passing `text` as it is would
    // call this same method again without end.
    SetTextMatrix(row, col, QString(text));
}

// Positions outside the grid are ignored. The model sends no dataChanged(); the row is repainted
// through RowsChanged() instead, which lets many edits share one repaint.
void MSHFlexGrid::SetTextMatrix(int row, int col, QString &&text)
{
    if (QString *cell = model_->cellPtr(row, col)) {
        *cell = std::move(text);
        RowsChanged(row, row);   // a merged run lies within its row
    }
}

// Empties the texts only. Rows, columns, sizes, formats and the selection stay.
void MSHFlexGrid::Clear()
{
    for (QString &s : model_->cells_)
        s.clear();
    CellsChanged();
}

// A negative index appends, and one past the end is cut back to the end. Tabs separate the cells:
// three fields in a grid of two columns lose the third, and missing fields stay empty. The current
// cell keeps its row number, so after an insertion above it, it lies on another row's text.
void MSHFlexGrid::AddItem(const QString &item, int index)
{
    int at = index < 0 ? model_->rows_ : std::min(index, model_->rows_);
    QStringList parts = item.split(QLatin1Char('\t'));
    std::vector<QString> cells(static_cast<size_t>(model_->cols_));
    for (int c = 0; c < model_->cols_ && c < parts.size(); ++c)
        cells[static_cast<size_t>(c)] = parts[c];
    model_->insertRow(at, std::move(cells));
    // The per-row vectors follow the model's insertion at the same index, so each height, merge
    // flag and format stays with its row.
    rowHeight_.insert(rowHeight_.begin() + at, -1);
    mergeRow_.insert(mergeRow_.begin() + at, false);
    cellFormat_.insert(cellFormat_.begin() + at, std::vector<CellFormat>());
    ApplySizes();
    if (at < HeaderRows())
        CellsChanged();
    else
        RowsChanged(at, kToEnd);   // the rows below move down
}

// Fixed rows can't be removed this way, and an index out of range is ignored. If the last row was
// current, the current cell moves up to the new last row.
void MSHFlexGrid::RemoveItem(int index)
{
    if (index < fixedRows_ || index >= model_->rows_)
        return;
    model_->removeRow(index);
    rowHeight_.erase(rowHeight_.begin() + index);
    mergeRow_.erase(mergeRow_.begin() + index);
    cellFormat_.erase(cellFormat_.begin() + index);
    int last = std::max(0, model_->rows_ - 1);
    row_ = std::min(row_, last);
    rowSel_ = std::min(rowSel_, last);
    ApplySizes();
    CellsChanged();
}

// Moves the current cell and drops any extended selection back to that one cell. SetCol() does the
// same for columns, whereas SetRowSel() and SetColSel() move only the far end.
void MSHFlexGrid::SetRow(int row)
{
    if (row < 0 || row >= model_->rows_)
        return;
    // The old values are taken before any change, since NotifySelection() compares them with the
    // new ones to find what to repaint and which signals to send.
    int o1 = row_, o2 = col_, o3 = rowSel_, o4 = colSel_;
    row_ = row;
    rowSel_ = row;
    colSel_ = col_;
    NotifySelection(o1, o2, o3, o4);
}

void MSHFlexGrid::SetCol(int col)
{
    if (col < 0 || col >= model_->cols_)
        return;
    int o1 = row_, o2 = col_, o3 = rowSel_, o4 = colSel_;
    col_ = col;
    colSel_ = col;
    rowSel_ = row_;
    NotifySelection(o1, o2, o3, o4);
}

void MSHFlexGrid::SetRowSel(int row)
{
    if (row < 0 || row >= model_->rows_)
        return;
    int o1 = row_, o2 = col_, o3 = rowSel_, o4 = colSel_;
    rowSel_ = row;
    NotifySelection(o1, o2, o3, o4);
}

void MSHFlexGrid::SetColSel(int col)
{
    if (col < 0 || col >= model_->cols_)
        return;
    int o1 = row_, o2 = col_, o3 = rowSel_, o4 = colSel_;
    colSel_ = col;
    NotifySelection(o1, o2, o3, o4);
}

// After a drag from row 2 to row 5, row 5 becomes the current row and is selected alone, from the
// current column to the last. Without a drag over rows nothing happens.
void MSHFlexGrid::SelectDragEndRow()
{
    if (rowSel_ == row_)
        return;
    SetRow(rowSel_);
    SetColSel(Cols() - 1);
}

// Fixed cells are never selected. The far end may lie on either side of the current cell, hence
// the minimum and maximum: row_ = 5 and rowSel_ = 3 select rows 3 to 5.
bool MSHFlexGrid::IsCellSelected(int row, int col) const
{
    if (row < fixedRows_ || col < fixedCols_ || row >= model_->rows_ || col >= model_->cols_)
        return false;
    bool inRows = row >= std::min(row_, rowSel_) && row <= std::max(row_, rowSel_);
    bool inCols = col >= std::min(col_, colSel_) && col <= std::max(col_, colSel_);
    if (selectionMode_ == flexSelectionByRow)
        return inRows;
    if (selectionMode_ == flexSelectionByColumn)
        return inCols;
    return inRows && inCols;
}

// Called after the members have their new values, so handlers of the signals already see the new
// selection. Nothing is sent or repainted when all four values are unchanged.
void MSHFlexGrid::NotifySelection(int oldRow, int oldCol, int oldRowSel, int oldColSel)
{
    bool rc = oldRow != row_ || oldCol != col_;
    bool sel = rc || oldRowSel != rowSel_ || oldColSel != colSel_;
    if (sel && selectionMode_ == flexSelectionByColumn) {
        // In this mode whole columns light up, so a change touches every row.
        CellsChanged();
    } else if (sel) {
        // What was selected and what is, with the current cell's focus frame.
        RowsChanged(std::min(oldRow, oldRowSel), std::max(oldRow, oldRowSel));
        RowsChanged(std::min(row_, rowSel_), std::max(row_, rowSel_));
    }
    // A move of the current cell counts as a selection change too, so RowColChange is followed by
    // SelChange.
    if (rc)
        emit RowColChange();
    if (sel)
        emit SelChange();
}

// Without any row at the top edge, rowAt() gives -1 and the first row below the fixed ones is
// returned.
int MSHFlexGrid::TopRow() const
{
    int r = rowAt(0);
    return r < 0 ? fixedRows_ : std::max(r + HeaderRows(), fixedRows_);
}

// Only rows in the scrolling body can be brought to the top. The leftmost visible column is passed
// along, so that scrollTo() doesn't jump to a distant one.
void MSHFlexGrid::SetTopRow(int row)
{
    int r = row - HeaderRows();
    if (r < 0 || r >= model_->shownRows_)
        return;
    scrollTo(model_->index(r, std::max(0, columnAt(0))), QAbstractItemView::PositionAtTop);
}

// Answers in twips, with a stored -1 replaced by 960, which is 64 pixels. A column that doesn't
// exist has width 0.
int MSHFlexGrid::ColWidth(int col) const
{
    if (col < 0 || col >= static_cast<int>(colWidth_.size()))
        return 0;
    return colWidth_[static_cast<size_t>(col)] < 0 ? 960 : colWidth_[static_cast<size_t>(col)];
}

void MSHFlexGrid::SetColWidth(int col, int twips)
{
    if (col < 0 || col >= static_cast<int>(colWidth_.size()))
        return;
    colWidth_[static_cast<size_t>(col)] = twips < 0 ? -1 : twips;
    int w = TwipsToPixels(ColWidth(col));
    // Width 0 is shown by hiding the section; a later positive width makes it visible again.
    horizontalHeader()->setSectionHidden(col, w == 0);
    if (w > 0)
        horizontalHeader()->resizeSection(col, w);
}

// Follows the grid's font, 4 pixels taller than its text. A font height of 16 gives 20 * 15 = 300
// twips, which turns back into exactly 20 pixels.
int MSHFlexGrid::DefaultRowHeight() const { return (fontMetrics().height() + 4) * kTwipsPerPixel; }

int MSHFlexGrid::RowHeight(int row) const
{
    if (row < 0 || row >= static_cast<int>(rowHeight_.size()))
        return 0;
    int h = rowHeight_[static_cast<size_t>(row)];
    return h < 0 ? DefaultRowHeight() : h;
}

void MSHFlexGrid::SetRowHeight(int row, int twips)
{
    if (row < 0 || row >= static_cast<int>(rowHeight_.size()))
        return;
    // The headers show every stored height: an unchanged one needs no work
    // (resetting the rows of a long list costs nothing).
    if (rowHeight_[static_cast<size_t>(row)] == (twips < 0 ? -1 : twips))
        return;
    // Every negative height is stored as -1, so the comparison above recognises a repeated reset
    // to the default.
    rowHeight_[static_cast<size_t>(row)] = twips < 0 ? -1 : twips;
    if (row < HeaderRows()) {
        // A header row has no section in the vertical header; its height is that of the horizontal
        // header itself.
        horizontalHeader()->setFixedHeight(TwipsToPixels(RowHeight(row)));
    } else {
        int px = TwipsToPixels(RowHeight(row));
        verticalHeader()->setSectionHidden(row - HeaderRows(), px == 0);
        if (px > 0)
            verticalHeader()->resizeSection(row - HeaderRows(), px);
    }
}

int MSHFlexGrid::ColAlignment(int col) const
{
    return col >= 0 && col < static_cast<int>(colAlign_.size()) ? colAlign_[static_cast<size_t>(col)] : flexAlignGeneral;
}

void MSHFlexGrid::SetColAlignment(int col, int alignment)
{
    if (col >= 0 && col < static_cast<int>(colAlign_.size())) {
        colAlign_[static_cast<size_t>(col)] = alignment;
        CellsChanged();
    }
}

int MSHFlexGrid::FixedAlignment(int col) const
{
    return col >= 0 && col < static_cast<int>(fixedAlign_.size()) ? fixedAlign_[static_cast<size_t>(col)]
                                                                       : flexAlignGeneral;
}

void MSHFlexGrid::SetFixedAlignment(int col, int alignment)
{
    if (col >= 0 && col < static_cast<int>(fixedAlign_.size())) {
        fixedAlign_[static_cast<size_t>(col)] = alignment;
        CellsChanged();
    }
}

// Applies a change to the current cell, or with flexFillRepeat to the block between it and the far
// end of the selection. The block is the same in every selection mode, so selecting by row doesn't
// widen it to whole rows.
template <typename F> void MSHFlexGrid::ForEachTargetCell(F apply)
{
    if (row_ < 0 || row_ >= model_->rows_ || col_ < 0 || col_ >= model_->cols_)
        return;
    int r0 = row_, r1 = row_, c0 = col_, c1 = col_;
    if (fillStyle_ == flexFillRepeat) {
        r0 = std::min(row_, rowSel_);
        r1 = std::max(row_, rowSel_);
        c0 = std::min(col_, colSel_);
        c1 = std::max(col_, colSel_);
    }
    for (int r = r0; r <= r1; ++r) {
        auto &rowFormat = cellFormat_[static_cast<size_t>(r)];
        // Formats of a row are created with the first change to one of its cells; until then the
        // row holds an empty vector.
        if (rowFormat.empty())
            rowFormat.resize(static_cast<size_t>(model_->cols_));
        for (int c = c0; c <= c1; ++c) {
            CellFormat &f = rowFormat[static_cast<size_t>(c)];
            if (!f.hasFont) {
                // Fills in the font the cell is shown in now, so that a setter such as bold alters
                // one trait and keeps the rest. hasFont stays false unless the setter raises it,
                // so a cell that only gets a colour still follows later changes of the grid's
                // font.
                f.font = (r < fixedRows_ || c < fixedCols_) ? FontFixed() : font();
                f.hasFont = false;
            }
            apply(f);
        }
    }
    RowsChanged(r0, r1);
}

// Null means that no cell in the row was ever formatted or that the position is outside. The
// pointer is good only until rows, columns or formats change.
const MSHFlexGrid::CellFormat *MSHFlexGrid::FormatAt(int row, int col) const
{
    if (row < 0 || row >= static_cast<int>(cellFormat_.size()) || col < 0 || col >= model_->cols_)
        return nullptr;
    const auto &rowFormat = cellFormat_[static_cast<size_t>(row)];
    return rowFormat.empty() ? nullptr : &rowFormat[static_cast<size_t>(col)];
}

void MSHFlexGrid::SetCellAlignment(int alignment)
{
    ForEachTargetCell([alignment](CellFormat &f) { f.align = static_cast<signed char>(alignment); });
}

// A negative stored value means that the cell has no alignment of its own.
int MSHFlexGrid::CellAlignmentAt(int row, int col) const
{
    const CellFormat *f = FormatAt(row, col);
    if (f && f->align >= 0)
        return f->align;
    return flexAlignGeneral;
}

std::uint32_t MSHFlexGrid::CellForeColorAt(int row, int col) const
{
    const CellFormat *f = FormatAt(row, col);
    // A colour of 0 and no colour at all give the same answer. The painting code therefore looks
    // at hasFore itself.
    return f && f->hasFore ? f->fore : 0;
}

void MSHFlexGrid::SetCellForeColor(std::uint32_t color)
{
    ForEachTargetCell([color](CellFormat &f) { f.hasFore = true; f.fore = color; });
}

std::uint32_t MSHFlexGrid::CellBackColor() const
{
    const CellFormat *f = FormatAt(row_, col_);
    return f && f->hasBack ? f->back : 0;
}

void MSHFlexGrid::SetCellBackColor(std::uint32_t color)
{
    ForEachTargetCell([color](CellFormat &f) { f.hasBack = true; f.back = color; });
}

QFont MSHFlexGrid::CellFontAt(int row, int col) const
{
    const CellFormat *f = FormatAt(row, col);
    if (f && f->hasFont)
        return f->font;
    return (row < fixedRows_ || col < fixedCols_) ? FontFixed() : font();
}

void MSHFlexGrid::SetCellFontName(const QString &name)
{
    ForEachTargetCell([&name](CellFormat &f) { f.font.setFamily(name); f.hasFont = true; });
}
void MSHFlexGrid::SetCellFontSize(double points)
{
    // A size of 0 or less keeps the present size, since Qt accepts only positive point sizes; the
    // cell still gets a font of its own.
    ForEachTargetCell([points](CellFormat &f) { if (points > 0) f.font.setPointSizeF(points); f.hasFont = true; });
}
void MSHFlexGrid::SetCellFontBold(bool on)
{
    ForEachTargetCell([on](CellFormat &f) { f.font.setBold(on); f.hasFont = true; });
}
void MSHFlexGrid::SetCellFontItalic(bool on)
{
    ForEachTargetCell([on](CellFormat &f) { f.font.setItalic(on); f.hasFont = true; });
}
void MSHFlexGrid::SetCellFontUnderline(bool on)
{
    ForEachTargetCell([on](CellFormat &f) { f.font.setUnderline(on); f.hasFont = true; });
}
void MSHFlexGrid::SetCellFontStrikeThrough(bool on)
{
    ForEachTargetCell([on](CellFormat &f) { f.font.setStrikeOut(on); f.hasFont = true; });
}

// The most specific setting wins: the cell's own, then that of the column, where fixed rows use
// the fixed alignment. A body row in a fixed column falls back to the fixed alignment when its
// column has none. What is still general depends on the text.
int MSHFlexGrid::EffectiveAlignment(int row, int col) const
{
    int a = CellAlignmentAt(row, col);
    if (a == flexAlignGeneral)
        a = row < fixedRows_ ? FixedAlignment(col) : ColAlignment(col);
    if (a == flexAlignGeneral && row >= fixedRows_ && col < fixedCols_)
        a = FixedAlignment(col);
    if (a < 0 || a >= flexAlignGeneral) {
        // General: numbers to the right, text to the left.
        bool number = false;
        model_->cell(row, col).toDouble(&number);
        a = number ? flexAlignRightCenter : flexAlignLeftCenter;
    }
    return a;
}

void MSHFlexGrid::SetHighLight(int mode)
{
    highLight_ = mode;
    CellsChanged();
}

// Each generated setter stores the colour and repaints everything, because a colour may show in
// any cell.
#define FLEX_COLOR_SETTER(Name, member)              \
    void MSHFlexGrid::Set##Name(std::uint32_t color) \
    {                                                \
        member = color;                              \
        CellsChanged();                              \
    }
FLEX_COLOR_SETTER(GridColor, gridColor_)
FLEX_COLOR_SETTER(GridColorFixed, gridColorFixed_)
FLEX_COLOR_SETTER(BackColor, backColor_)
FLEX_COLOR_SETTER(ForeColor, foreColor_)
FLEX_COLOR_SETTER(BackColorFixed, backColorFixed_)
FLEX_COLOR_SETTER(ForeColorFixed, foreColorFixed_)
FLEX_COLOR_SETTER(BackColorSel, backColorSel_)
FLEX_COLOR_SETTER(ForeColorSel, foreColorSel_)
#undef FLEX_COLOR_SETTER

void MSHFlexGrid::SetBackColorBkg(std::uint32_t color)
{
    backColorBkg_ = color;
    // Colours the part of the viewport that no cell covers; the cells fill their own background.
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, VbColor(color));
    pal.setColor(QPalette::Window, VbColor(color));
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
    CellsChanged();
}

void MSHFlexGrid::SetFont(const QFont &f)
{
    setFont(f);
    // The default row height depends on the font, so rows without a height of their own have to be
    // resized.
    ApplySizes();
    CellsChanged();
}

void MSHFlexGrid::SetFontFixed(const QFont &f)
{
    fontFixed_ = f;
    fontFixedSet_ = true;
    CellsChanged();
}

bool MSHFlexGrid::MergeRow(int row) const
{
    return row >= 0 && row < static_cast<int>(mergeRow_.size()) && mergeRow_[static_cast<size_t>(row)];
}
void MSHFlexGrid::SetMergeRow(int row, bool merge)
{
    if (row >= 0 && row < static_cast<int>(mergeRow_.size())) {
        mergeRow_[static_cast<size_t>(row)] = merge;
        CellsChanged();
    }
}
void MSHFlexGrid::SetFocusRect(int style)
{
    focusRect_ = style;
    CellsChanged();
}
// True when the cell to the right belongs to the same run: in a run over columns 1 to 3 this holds
// for 1 and 2, but not for 3.
bool MSHFlexGrid::MergedWithNext(int row, int col) const
{
    if (col < 0 || col + 1 >= Cols())
        return false;
    int first = col, last = col;
    FlexGridDelegate::MergeRun(this, row, col, &first, &last);
    return last > col;
}
bool MSHFlexGrid::MergeCol(int col) const
{
    return col >= 0 && col < static_cast<int>(mergeCol_.size()) && mergeCol_[static_cast<size_t>(col)];
}
void MSHFlexGrid::SetMergeCol(int col, bool merge)
{
    if (col >= 0 && col < static_cast<int>(mergeCol_.size()))
        mergeCol_[static_cast<size_t>(col)] = merge;
}

// While this is off, changes are stored but not noted for repainting. redraw_ must be set before
// CellsChanged() is called, which would otherwise return at once and leave the old picture
// standing.
void MSHFlexGrid::SetRedraw(bool on)
{
    redraw_ = on;
    viewport()->setUpdatesEnabled(on);
    horizontalHeader()->viewport()->setUpdatesEnabled(on);
    if (on)
        CellsChanged();
}

// The result is in the coordinates of the whole grid, the same as those sent with MouseDown and
// MouseUp. Header and body have separate viewports, so each is mapped from its own.
QRect MSHFlexGrid::CellRect(int row, int col) const
{
    if (row < HeaderRows()) {
        QHeaderView *h = horizontalHeader();
        QRect r(h->sectionViewportPosition(col), 0, h->sectionSize(col), h->height());
        return r.translated(h->viewport()->mapTo(this, QPoint(0, 0)));
    }
    QRect r = visualRect(model_->index(row - HeaderRows(), col));
    return r.translated(viewport()->mapTo(this, QPoint(0, 0)));
}

void MSHFlexGrid::CellsChanged()
{
    // A pending short layout is called off even with redraw off, so that the view's next layout is
    // a full one.
    rowsInserted_ = false;
    if (!redraw_)
        return;   // turning Redraw back on repaints everything
    repaintAll_ = true;
    // Single rows noted so far are covered by the whole repaint, and RowsChanged() adds no more
    // until it is done.
    dirtyRows_.clear();
    ScheduleRepaint();
}

// Both ends are grid rows and belong to the range; kToEnd as the last one reaches down to the
// bottom of the view. A range with last before first, as with no rows at all, is dropped.
void MSHFlexGrid::RowsChanged(int first, int last)
{
    if (!redraw_ || repaintAll_ || last < first)
        return;
    // Many scattered ranges cost more to work out than one whole repaint.
    if (dirtyRows_.size() >= 16) {
        CellsChanged();
        return;
    }
    dirtyRows_.emplace_back(first, last);
    ScheduleRepaint();
}

void MSHFlexGrid::ScheduleRepaint()
{
    if (repaintPending_)
        return;
    repaintPending_ = true;
    // The queued call runs when control returns to the event loop, so a loop that fills a thousand
    // cells leads to one flush. Tied to the grid, it is dropped if the grid is deleted first.
    QMetaObject::invokeMethod(this, [this] { FlushRepaint(); }, Qt::QueuedConnection);
}

// Qt lays the view out again and repaints all of it whenever rows are added.
// The grid repaints the rows that added rows touch itself (RowsChanged), so
// such a layout only sets the scroll bars again.
void MSHFlexGrid::doItemsLayout()
{
    if (rowsInserted_) {
        // The flag serves for one layout only; the next one is complete again.
        rowsInserted_ = false;
        updateGeometries();
        return;
    }
    QTableView::doItemsLayout();
}

void MSHFlexGrid::FlushRepaint()
{
    repaintPending_ = false;
    std::vector<std::pair<int, int>> rows;
    // The notes are taken over and cleared first, so that changes made from here on schedule a
    // repaint of their own.
    rows.swap(dirtyRows_);
    const bool all = repaintAll_;
    repaintAll_ = false;
    if (!redraw_)
        return;
    if (all) {
        viewport()->update();
        horizontalHeader()->viewport()->update();
        return;
    }
    // Rows are turned into rectangles only now, after any scrolling since.
    const QHeaderView *vh = verticalHeader();
    const int h = HeaderRows();
    const int shown = model_->shownRows_;
    const QRect area = viewport()->rect();
    QRegion dirty;
    bool whole = false;
    for (auto [first, last] : rows) {
        if (first < h) {
            horizontalHeader()->viewport()->update();
            // The header part is dealt with, and only body rows remain. A range of row 0 alone
            // ends here with one header row, as first becomes 1 and last is 0.
            first = h;
        }
        const int f = first - h;
        if (last < first || f >= shown)
            continue;
        // -1 means down to the lower edge of the viewport. That also clears the space left below
        // the last row.
        const int l = (last == kToEnd || last - h >= shown) ? -1 : last - h;
        if (vh->isSectionHidden(f) || (l >= 0 && vh->isSectionHidden(l))) {
            whole = true;   // a hidden row has no place to measure from
            continue;
        }
        const int top = vh->sectionViewportPosition(f);
        const int bottom = l >= 0 ? vh->sectionViewportPosition(l) + vh->sectionSize(l) : area.bottom() + 1;
        dirty += QRect(area.left(), top, area.width(), bottom - top) & area;
    }
    if (whole)
        viewport()->update();
    else if (!dirty.isEmpty())
        viewport()->update(dirty);
}

// The order matters: the reset makes the header sections, and only then can ApplySizes() set their
// sizes.
void MSHFlexGrid::LayoutChanged()
{
    model_->resetShown();
    horizontalHeader()->setVisible(HeaderRows() > 0);
    ApplySizes();
    CellsChanged();
}

// Brings the sections of both headers in line with the stored twips. Sizes that already fit are
// mostly left alone, since each change makes the header work.
void MSHFlexGrid::ApplySizes()
{
    QHeaderView *hh = horizontalHeader();
    for (int c = 0; c < model_->shownCols_; ++c) {
        int w = TwipsToPixels(ColWidth(c));
        if (hh->isSectionHidden(c) != (w == 0))
            hh->setSectionHidden(c, w == 0);
        if (w > 0 && hh->sectionSize(c) != w)
            hh->resizeSection(c, w);
    }
    QHeaderView *vh = verticalHeader();
    // Set before the single rows, so that heights stored for a row are applied last and win. Rows
    // with -1 are skipped below and rely on this default.
    int defaultPx = TwipsToPixels(DefaultRowHeight());
    if (vh->defaultSectionSize() != defaultPx)
        vh->setDefaultSectionSize(defaultPx);
    int h = HeaderRows();
    if (h > 0)
        hh->setFixedHeight(TwipsToPixels(RowHeight(0)));
    for (int r = h; r < static_cast<int>(rowHeight_.size()); ++r) {
        int t = rowHeight_[static_cast<size_t>(r)];
        if (t < 0)
            continue;
        int px = TwipsToPixels(t);
        vh->setSectionHidden(r - h, px == 0);
        if (px > 0)
            vh->resizeSection(r - h, px);
    }
}

// Takes viewport coordinates. Below the last row or right of the last column the matching result
// is -1; header rows are never found, as they lie outside the viewport.
void MSHFlexGrid::CellFromPoint(const QPoint &viewportPos, int *row, int *col) const
{
    int r = rowAt(viewportPos.y());
    int c = columnAt(viewportPos.x());
    *row = r < 0 ? -1 : r + HeaderRows();
    *col = c;
}

int MSHFlexGrid::MouseButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// The keys are added up as bits, so Shift with Ctrl gives 3.
int MSHFlexGrid::ShiftState(Qt::KeyboardModifiers m)
{
    return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}

// The base class isn't called, so all selecting happens here. With Shift the current cell stays
// and the far end moves; otherwise both go to the cell pressed.
void MSHFlexGrid::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QPoint vp = event->position().toPoint();
    CellFromPoint(vp, &mouseRow_, &mouseCol_);
    // A press on empty space gives -1 for row or column and leaves the selection alone, but
    // MouseDown is still sent.
    if (event->button() == Qt::LeftButton && mouseRow_ >= fixedRows_ && mouseCol_ >= 0) {
        int o1 = row_, o2 = col_, o3 = rowSel_, o4 = colSel_;
        if (event->modifiers() & Qt::ShiftModifier) {
            rowSel_ = mouseRow_;
            if (selectionMode_ != flexSelectionByRow)
                colSel_ = mouseCol_;
        } else {
            row_ = rowSel_ = mouseRow_;
            if (selectionMode_ == flexSelectionByRow) {
                // Selecting by row covers the columns from the first one that isn't fixed to the
                // last, wherever the row was pressed.
                col_ = fixedCols_ < model_->cols_ ? fixedCols_ : 0;
                colSel_ = model_->cols_ - 1;
            } else {
                col_ = colSel_ = mouseCol_;
            }
        }
        dragging_ = true;
        NotifySelection(o1, o2, o3, o4);
    }
    // The signal comes after the selection has changed, so its handler finds the pressed cell
    // already current.
    QPoint gp = viewport()->mapTo(this, vp);
    emit MouseDown(MouseButton(event->button()), ShiftState(event->modifiers()), gp.x(), gp.y());
    event->accept();
}

void MSHFlexGrid::mouseMoveEvent(QMouseEvent *event)
{
    QPoint vp = event->position().toPoint();
    CellFromPoint(vp, &mouseRow_, &mouseCol_);
    // Only a drag that began with a left press on a body row extends the selection. Outside the
    // cells the last reached end stays.
    if (dragging_ && (event->buttons() & Qt::LeftButton) && mouseRow_ >= fixedRows_ && mouseCol_ >= 0) {
        int o1 = row_, o2 = col_, o3 = rowSel_, o4 = colSel_;
        rowSel_ = mouseRow_;
        if (selectionMode_ != flexSelectionByRow)
            colSel_ = mouseCol_;
        NotifySelection(o1, o2, o3, o4);
    }
    event->accept();
}

void MSHFlexGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QPoint vp = event->position().toPoint();
    CellFromPoint(vp, &mouseRow_, &mouseCol_);
    // Cleared before the signals, so the drag is over by the time a handler runs.
    dragging_ = false;
    QPoint gp = viewport()->mapTo(this, vp);
    emit MouseUp(MouseButton(event->button()), ShiftState(event->modifiers()), gp.x(), gp.y());
    if (event->button() == Qt::LeftButton)
        emit Click();
    event->accept();
}

// Qt sends this event in place of the second press, so a double click gives one MouseDown, but
// MouseUp and Click twice, with DblClick in between.
void MSHFlexGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit DblClick();
    event->accept();
}

void MSHFlexGrid::keyPressEvent(QKeyEvent *event)
{
    int rows = model_->rows_, cols = model_->cols_;
    // Without a body cell to move to, the key goes to Qt; the check also keeps the row limits
    // below in order for std::clamp().
    if (rows <= fixedRows_ || cols <= 0) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Counts in rows of default height: a viewport of 200 pixels and rows of 20 give 10. A page is
    // at least one row, and the inner maximum prevents a division by zero.
    int page = std::max(1, viewport()->height() / std::max(1, TwipsToPixels(DefaultRowHeight())));
    // Movement starts from the far end of the selection: with row_ = 3 and rowSel_ = 6, Down leads
    // to row 7. By row the far column is always the last, so the current column is used instead.
    int r = rowSel_, c = selectionMode_ == flexSelectionByRow ? col_ : colSel_;
    switch (event->key()) {
    case Qt::Key_Up: --r; break;
    case Qt::Key_Down: ++r; break;
    case Qt::Key_PageUp: r -= page; break;
    case Qt::Key_PageDown: r += page; break;
    case Qt::Key_Home: r = fixedRows_; break;
    case Qt::Key_End: r = rows - 1; break;
    case Qt::Key_Left: --c; break;
    case Qt::Key_Right: ++c; break;
    default: QTableView::keyPressEvent(event); return;
    }
    r = std::clamp(r, fixedRows_, rows - 1);
    // When all columns are fixed, the lower limit would exceed the upper one, which std::clamp()
    // doesn't allow; the minimum prevents that.
    c = std::clamp(c, std::min(fixedCols_, cols - 1), cols - 1);
    int o1 = row_, o2 = col_, o3 = rowSel_, o4 = colSel_;
    if (event->modifiers() & Qt::ShiftModifier) {
        rowSel_ = r;
        if (selectionMode_ != flexSelectionByRow)
            colSel_ = c;
    } else {
        row_ = rowSel_ = r;
        if (selectionMode_ == flexSelectionByRow) {
            col_ = c;
            colSel_ = cols - 1;
        } else {
            col_ = colSel_ = c;
        }
    }
    NotifySelection(o1, o2, o3, o4);
    if (r >= HeaderRows())
        scrollTo(model_->index(r - HeaderRows(), std::max(0, columnAt(0))));
    event->accept();
}

void MSHFlexGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // The focus frame and the highlight mode tied to focus depend on hasFocus(), so gaining or
    // losing focus needs a repaint.
    CellsChanged();
}

void MSHFlexGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    CellsChanged();
}
