#pragma once
// The flex grid: a grid of text cells numbered from 0 (rows and columns), the
// first FixedRows rows and FixedCols columns being fixed (captions). Sizes are
// in twips (15 per pixel). The selection is the classic control's: the current
// cell (Row, Col) and the far corner (RowSel, ColSel); setting Row or Col
// collapses the selection onto the current cell.
//
// Cells are stored as plain strings and the view is told about changes of the
// row and column counts only; cell writes just schedule one repaint, so filling
// thousands of rows costs about as much as writing the strings. Cell writes,
// the selection and added rows repaint only the rows they touch.
//
// One fixed row is shown as the grid's frozen header row; further fixed rows
// and fixed columns are painted in the fixed colours but scroll with the data.
#include <QFont>
#include <QString>
#include <QTableView>
#include <climits>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class FlexGridModel;

class MSHFlexGrid : public QTableView {
    Q_OBJECT
public:
    // Alignment codes of the classic control.
    enum Alignment {
        flexAlignLeftTop = 0, flexAlignLeftCenter = 1, flexAlignLeftBottom = 2,
        flexAlignCenterTop = 3, flexAlignCenterCenter = 4, flexAlignCenterBottom = 5,
        flexAlignRightTop = 6, flexAlignRightCenter = 7, flexAlignRightBottom = 8,
        flexAlignGeneral = 9
    };
    enum HighLightSettings { flexHighlightNever = 0, flexHighlightAlways = 1, flexHighlightWithFocus = 2 };
    enum FocusRectSettings { flexFocusNone = 0, flexFocusLight = 1, flexFocusHeavy = 2 };
    enum SelectionModeSettings { flexSelectionFree = 0, flexSelectionByRow = 1, flexSelectionByColumn = 2 };

    explicit MSHFlexGrid(QWidget *parent = nullptr);
    ~MSHFlexGrid() override;

    // Counts. Growing keeps the existing cells; new cells are empty.
    int Rows() const;
    void SetRows(int rows);
    int Cols() const;
    void SetCols(int cols);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int n);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int n);

    // Cells. Out-of-range reads give an empty text; out-of-range writes are ignored.
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString &text);
    void SetTextMatrix(int row, int col, QString &&text);
    // The current cell's text.
    QString Text() const { return TextMatrix(row_, col_); }
    void SetText(const QString &text) { SetTextMatrix(row_, col_, text); }
    // Empties every cell (counts, sizes and formats stay).
    void Clear();
    // Appends a row (index -1) or inserts it before `index`; cells from `item`
    // split at tab characters.
    void AddItem(const QString &item, int index = -1);
    // Removes one non-fixed row.
    void RemoveItem(int index);

    // Current cell and selection.
    int Row() const { return row_; }
    void SetRow(int row);
    int Col() const { return col_; }
    void SetCol(int col);
    int RowSel() const { return rowSel_; }
    void SetRowSel(int row);
    int ColSel() const { return colSel_; }
    void SetColSel(int col);
    bool IsCellSelected(int row, int col) const;
    // The lists' MouseUp: after a drag over several rows the selection becomes
    // the one row where the drag ended, reaching to the last column.
    void SelectDragEndRow();
    int SelectionMode() const { return selectionMode_; }
    void SetSelectionMode(int mode) { selectionMode_ = mode; }
    // Cell under the mouse at the last mouse event (-1 outside the cells).
    int MouseRow() const { return mouseRow_; }
    int MouseCol() const { return mouseCol_; }
    // First visible non-fixed row; setting it scrolls.
    int TopRow() const;
    void SetTopRow(int row);

    // Sizes in twips. A column of width 0 is hidden but keeps its cells.
    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int twips);

    // Alignment of a column's non-fixed cells and of its fixed cells.
    int ColAlignment(int col) const;
    void SetColAlignment(int col, int alignment);
    int FixedAlignment(int col) const;
    void SetFixedAlignment(int col, int alignment);

    // Attributes of the current cell. Setting one changes the current cell
    // (FillStyle 0) or every cell of the selection (FillStyle 1). Reading gives
    // the cell's own value: alignment 9 (general) and colour 0 when none was
    // set; the font attributes fall back to the grid's (fixed) font.
    enum FillStyleSettings { flexFillSingle = 0, flexFillRepeat = 1 };
    int FillStyle() const { return fillStyle_; }
    void SetFillStyle(int style) { fillStyle_ = style; }
    int CellAlignment() const { return CellAlignmentAt(row_, col_); }
    void SetCellAlignment(int alignment);
    int CellAlignmentAt(int row, int col) const;
    std::uint32_t CellForeColor() const { return CellForeColorAt(row_, col_); }
    std::uint32_t CellForeColorAt(int row, int col) const;
    void SetCellForeColor(std::uint32_t color);
    std::uint32_t CellBackColor() const;
    void SetCellBackColor(std::uint32_t color);
    QString CellFontName() const { return CellFontAt(row_, col_).family(); }
    void SetCellFontName(const QString &name);
    double CellFontSize() const { return CellFontAt(row_, col_).pointSizeF(); }
    void SetCellFontSize(double points);
    bool CellFontBold() const { return CellFontAt(row_, col_).bold(); }
    void SetCellFontBold(bool on);
    bool CellFontItalic() const { return CellFontAt(row_, col_).italic(); }
    void SetCellFontItalic(bool on);
    bool CellFontUnderline() const { return CellFontAt(row_, col_).underline(); }
    void SetCellFontUnderline(bool on);
    bool CellFontStrikeThrough() const { return CellFontAt(row_, col_).strikeOut(); }
    void SetCellFontStrikeThrough(bool on);
    // The font a cell is drawn with.
    QFont CellFontAt(int row, int col) const;
    // The alignment a cell is drawn with (resolving "general").
    int EffectiveAlignment(int row, int col) const;

    // Looks (colour values &HBBGGRR, system colours allowed).
    int HighLight() const { return highLight_; }
    void SetHighLight(int mode);
    // The frame around the current cell while the grid has the focus.
    int FocusRect() const { return focusRect_; }
    void SetFocusRect(int style);
    std::uint32_t GridColor() const { return gridColor_; }
    void SetGridColor(std::uint32_t color);
    std::uint32_t GridColorFixed() const { return gridColorFixed_; }
    void SetGridColorFixed(std::uint32_t color);
    std::uint32_t BackColor() const { return backColor_; }
    void SetBackColor(std::uint32_t color);
    std::uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(std::uint32_t color);
    std::uint32_t BackColorFixed() const { return backColorFixed_; }
    void SetBackColorFixed(std::uint32_t color);
    std::uint32_t ForeColorFixed() const { return foreColorFixed_; }
    void SetForeColorFixed(std::uint32_t color);
    std::uint32_t BackColorSel() const { return backColorSel_; }
    void SetBackColorSel(std::uint32_t color);
    std::uint32_t ForeColorSel() const { return foreColorSel_; }
    void SetForeColorSel(std::uint32_t color);
    std::uint32_t BackColorBkg() const { return backColorBkg_; }
    void SetBackColorBkg(std::uint32_t color);
    QFont Font() const { return font(); }
    void SetFont(const QFont &f);
    // The fixed cells' font: the grid's own (as the window gives it or the
    // grid inherits it) until a font of their own is set.
    QFont FontFixed() const { return fontFixedSet_ ? fontFixed_ : font(); }
    void SetFontFixed(const QFont &f);

    // Merge flags. On screen a merge row shows each run of equal non-empty
    // neighbouring cells as one cell, drawn in the format of its first cell;
    // grid printing judges merges by its own rules.
    bool MergeRow(int row) const;
    void SetMergeRow(int row, bool merge);
    // Whether the screen shows (row, col) and (row, col + 1) as one cell.
    bool MergedWithNext(int row, int col) const;
    bool MergeCol(int col) const;
    void SetMergeCol(int col, bool merge);

    // False stops repainting until set back to true.
    bool Redraw() const { return redraw_; }
    void SetRedraw(bool on);

    // Default row height in twips (from the font) for rows without their own.
    int DefaultRowHeight() const;

    // Cell rectangle in pixels relative to the grid widget (for tests).
    QRect CellRect(int row, int col) const;

    // After inserted rows, only the scroll bars are set again (see RowsChanged).
    void doItemsLayout() override;

signals:
    void Click();
    void DblClick();
    // Mouse events: button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl,
    // 4 Alt; x and y in pixels relative to the grid's top-left corner.
    void MouseDown(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void SelChange();
    void RowColChange();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    friend class FlexGridModel;
    friend class FlexGridDelegate;
    // Everything repaints at the next turn of the event loop.
    void CellsChanged();
    // Grid rows first..last repaint (kToEnd: down to the viewport's bottom).
    static constexpr int kToEnd = INT_MAX;
    void RowsChanged(int first, int last);
    void ScheduleRepaint();
    void FlushRepaint();
    void LayoutChanged();
    void ApplySizes();
    void CellFromPoint(const QPoint &viewportPos, int *row, int *col) const;
    void NotifySelection(int oldRow, int oldCol, int oldRowSel, int oldColSel);
    int HeaderRows() const { return fixedRows_ >= 1 ? 1 : 0; }
    static int MouseButton(Qt::MouseButton b);
    static int ShiftState(Qt::KeyboardModifiers m);

    FlexGridModel *model_;
    std::unique_ptr<class CellTextCache> textCache_;
    int fixedRows_ = 1;
    int fixedCols_ = 0;
    int row_ = 1, col_ = 0, rowSel_ = 1, colSel_ = 0;
    int selectionMode_ = flexSelectionFree;
    int highLight_ = flexHighlightAlways;
    int focusRect_ = flexFocusLight;
    int mouseRow_ = -1, mouseCol_ = -1;
    bool dragging_ = false;
    bool redraw_ = true;
    bool repaintPending_ = false;
    bool repaintAll_ = false;
    bool rowsInserted_ = false;   // the view's pending layout is for inserted rows only
    std::vector<std::pair<int, int>> dirtyRows_;   // grid rows, first..last
    std::vector<int> colWidth_;      // twips, -1 default
    std::vector<int> colAlign_;
    std::vector<int> fixedAlign_;
    std::vector<bool> mergeCol_;
    std::vector<int> rowHeight_;     // twips, -1 default
    std::vector<bool> mergeRow_;
    struct CellFormat {
        signed char align = -1;
        bool hasFore = false, hasBack = false, hasFont = false;
        std::uint32_t fore = 0, back = 0;
        QFont font;
    };
    const CellFormat *FormatAt(int row, int col) const;
    template <typename F> void ForEachTargetCell(F apply);
    std::vector<std::vector<CellFormat>> cellFormat_;   // per row, empty when none set
    int fillStyle_ = flexFillSingle;
    std::uint32_t gridColor_ = 0xC0C0C0;
    std::uint32_t gridColorFixed_ = 0x808080;
    std::uint32_t backColor_ = 0x80000005;
    std::uint32_t foreColor_ = 0x80000008;
    std::uint32_t backColorFixed_ = 0x8000000F;
    std::uint32_t foreColorFixed_ = 0x80000012;
    std::uint32_t backColorSel_ = 0x8000000D;
    std::uint32_t foreColorSel_ = 0x8000000E;
    std::uint32_t backColorBkg_ = 0x8000000C;
    QFont fontFixed_;
    bool fontFixedSet_ = false;
};
