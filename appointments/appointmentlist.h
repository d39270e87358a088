#pragma once
// The appointment list of Tavolo's window without the window: its 18 columns,
// the texts a yyxx row gives them, the grid's two looks, and the split of an
// age cell back into count and unit.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <cstdint>

class MSHFlexGrid;
class Recordset;

namespace Tavolo {

struct ListColumn {
    QString caption;
    int width;   // twips; 0 hidden (the cells keep their text)
};
// Columns 0..17 in order.
const QVector<ListColumn> &AppointmentColumns();
inline constexpr int kListColumns = 18;
// The last column of a row's selection: the status column 17 stays outside.
inline constexpr int kLastSelectedColumn = 16;

// The 18 cell texts of the row set's current yyxx row.
QStringList AppointmentCells(const Recordset &row);
QString StatusText(const QVariant &zt);   // 0 "--", 1 "完成", anything else empty

// Age cell → count and unit: the count is the number at the start of the
// cell (digits, sign, point), the unit the rest ("3个月" gives 3 and 个月,
// "30" gives 30 and nothing, "岁" nothing and 岁).
void SplitAge(const QString &cell, QString *count, QString *unit);

// Grid colours of the two looks.
inline constexpr std::uint32_t kGreyText = 0x80000011;   // system colour 17
inline constexpr std::uint32_t kWindowBack = 0x80000005; // system colour 5

// Loader steps before the statement: every cell emptied, the caption row and
// one blank data row, 18 columns with captions, widths and centring, the
// empty-list look and the fill mode repeat.
void PrepareAppointmentGrid(MSHFlexGrid &grid);
// Highlight never, grey lines and cells: the mark of an empty list.
void SetEmptyListLook(MSHFlexGrid &grid);
// Highlight with the focus, grey lines, window-coloured cells.
void SetFilledListLook(MSHFlexGrid &grid);
bool IsEmptyListLook(const MSHFlexGrid &grid);
// Rows and filled look for the row set, then one grid row per result row
// from the first. Returns the number of rows written.
int WriteAppointmentRows(MSHFlexGrid &grid, Recordset &rows);

} // namespace Tavolo
