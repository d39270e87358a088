#pragma once
// The appointment list of Tavolo's window in its grid: the grid's two looks,
// its preparation and the writing of the rows.
#include <cstdint>

#include "appointmentrows.h"

class MSHFlexGrid;
class Recordset;

namespace Tavolo {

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
