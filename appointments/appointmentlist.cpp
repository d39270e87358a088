/*
 * Puts an appointment row set into the flex grid in two stages. The grid is first reset to
 * captions over one blank grey line, then the rows replace that line and switch the look. The
 * highlight mode also serves as the mark of which look is on, so the two looks must set it
 * differently.
 */
#include "appointmentlist.h"

#include "db.h"
#include "flexgrid.h"

namespace Tavolo {

void SetEmptyListLook(MSHFlexGrid &grid)
{
    grid.SetHighLight(MSHFlexGrid::flexHighlightNever);
    grid.SetGridColor(kGreyText);
    grid.SetBackColor(kGreyText);
}

void SetFilledListLook(MSHFlexGrid &grid)
{
    grid.SetHighLight(MSHFlexGrid::flexHighlightWithFocus);
    grid.SetGridColor(kGreyText);
    grid.SetBackColor(kWindowBack);
}

bool IsEmptyListLook(const MSHFlexGrid &grid)
{
    return grid.HighLight() == MSHFlexGrid::flexHighlightNever;
}

void PrepareAppointmentGrid(MSHFlexGrid &grid)
{
    grid.Clear();
    grid.SetRows(2);
    grid.SetCols(kListColumns);
    const QVector<ListColumn> &columns = AppointmentColumns();
    for (int c = 0; c < kListColumns; ++c) {
        grid.SetTextMatrix(0, c, columns[c].caption);
        grid.SetColWidth(c, columns[c].width);
        grid.SetColAlignment(c, MSHFlexGrid::flexAlignCenterCenter);
        grid.SetFixedAlignment(c, MSHFlexGrid::flexAlignCenterCenter);
    }
    SetEmptyListLook(grid);
    grid.SetFillStyle(MSHFlexGrid::flexFillRepeat);
}

int WriteAppointmentRows(MSHFlexGrid &grid, Recordset &rows)
{
    const int n = rows.RecordCount();
    grid.SetRows(n + 1);
    SetFilledListLook(grid);
    rows.MoveFirst();
    int i = 1;
    // The grid has exactly n data rows, and the row set may end before its count; both limits
    // hold, and the result is the rows really written.
    for (; i <= n && !rows.EOF_(); ++i) {
        const QStringList cells = AppointmentCells(rows);
        for (int c = 0; c < kListColumns; ++c)
            grid.SetTextMatrix(i, c, cells[c]);
        rows.MoveNext();
    }
    return i - 1;
}

} // namespace Tavolo
