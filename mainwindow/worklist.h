#pragma once
// The three worklists of the main window: their column layouts and the texts
// of their cells, kept apart from any window so that they can be tested on
// plain rows. FillWorklist writes a list into a flex grid; the statements and
// the rows are the worklist store's.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "celltext.h"
#include "skincolors.h"
#include "worklistcolumns.h"
#include "workliststore.h"

class MSHFlexGrid;

namespace Worklist {

struct Column {
    QString caption;
    int width;       // twips; 0 hidden
    int alignment;   // data cells: 4 centred, 1 left
};

// The columns of list `mode` (1..3), in the order of their names
// (worklistcolumns.h); empty for any other number.
const QVector<Column> &Columns(int mode);

// Cell texts of one result row (the recordset's current row), by list: one
// per column, in the order of the list's column names.
QStringList ReportRowCells(const Recordset &row);
QStringList StudyRowCells(const Recordset &row);
QStringList AppointmentRowCells(const Recordset &row);
QStringList RowCells(int mode, const Recordset &row);

// The cell texts shared with Tavolo's list, under the list's names too.
using ::AgeText;
using ::CellText;
using ::DateText;
using ::DateTimeText;
using ::IsNullOrEmpty;
using ::NumberText;
QString DicomSexText(const QVariant &code);           // "M" 男, "F" 女, else ""

// The grid's empty-list look and the look of a list with rows.
inline constexpr std::uint32_t kEmptyGridColor = 0xFFFFFF;
inline constexpr std::uint32_t kRowsGridColor = 0x80000010;

// Builds the layout of list `mode` in `grid` (columns, captions, widths,
// alignments, caption row height, the empty-list mark and the selection); the
// caption row is the skin's bar height.
void PrepareGrid(MSHFlexGrid &grid, int mode, const SkinColors &colors);

// The list filler: PrepareGrid, read the statement's rows, then one grid row per
// result row. A failure other than "no rows" shows "错误描述" in an error box
// titled "系统错误"; the grid keeps the empty look. Returns the result's
// error number.
int FillWorklist(MSHFlexGrid &grid, int mode, const Statement &statement, const SkinColors &colors);
// The part after the statement ran (used by the filler and the benchmark).
int FillWorklistFromResult(MSHFlexGrid &grid, int mode, const QueryResult &result);

// True when the grid shows the empty-list mark.
bool IsEmptyList(const MSHFlexGrid &grid);

// A report saved from the editor joins the report list as its last row and is
// selected; an empty list gives up its blank row (highlight on, grid lines in
// the button-face colour).
void AppendListRow(MSHFlexGrid &grid, const QStringList &cells);
// Removes a data row; the last one leaves the empty-list look behind.
void RemoveListRow(MSHFlexGrid &grid, int row);

} // namespace Worklist
