#pragma once
// The rows of Tavolo's appointment list without the grid: its 18 columns, the
// texts a yyxx row gives them, and the split of an age cell back into count
// and unit.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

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

} // namespace Tavolo
