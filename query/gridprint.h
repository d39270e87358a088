#pragma once
// Grid printing: a list grid put on paper as a ruled table over as many pages
// as it needs, with the printer, paper, colour mode, orientation and margins
// kept in the [gridprint] section of options.ini in the program folder.
//
// Every printing window keeps its own GridPrintSettings and calls
// LoadGridPrintSettings when it loads and again right before each PrintGrid:
//
//     GridPrintSettings gridPrint;                   // member of the window
//     LoadGridPrintSettings(gridPrint, this);        // on load
//     ...
//     if (MGrid->Rows() == 0 || MGrid->Cols() == 0) { /* the window's own message */ }
//     else {
//         LoadGridPrintSettings(gridPrint, this);    // picks up a new save
//         PrintGrid(*MGrid, gridPrint, GridPrintStyle::Radmira, this);
//     }
//
// Tavolo's list print passes GridPrintStyle::Tavolo. Both tell the user
// themselves about everything that goes wrong; the results only say whether
// the settings loaded / a job reached the printer.
#include <QString>
#include <cstdint>

class MSHFlexGrid;
class QWidget;
class ReportSurface;

// The grid print settings of one window. Lengths are twips.
struct GridPrintSettings {
    QString PrinterName;                  // mPrinter
    std::int32_t PaperCode = 0;           // mPaper
    QString ColourModeText;               // mColor, as read (1 monochrome, 2 colour)
    QString OrientationText;              // mDirection, as read (1 portrait, 2 landscape)
    QString QualityText;                  // mQuality, as read (kept, not applied)
    float MarginTop = 0, MarginBottom = 0, MarginLeft = 0, MarginRight = 0;   // twips
    std::int32_t PageWidth = 0, PageHeight = 0;   // printable area of the page, twips
    // True after a load that read every number and found a page with room
    // inside the margins; PrintGrid prints nothing while it is false.
    bool Ready = false;
};

// Reads [gridprint] (mPrinter, mPaper, mColor, mDirection, mQuality, bTop,
// bBotton, bLeft, bRight), converts the margins from millimetres to twips,
// makes the installed printer of exactly that name current (no match keeps
// the current printer), applies paper, colour mode and orientation one by one
// (a refused value is skipped) and reads the printable area in twips (halves
// to even).
//
// An empty or non-numeric mPaper or margin shows "13：类型不匹配" (a number
// out of range "6：溢出"; title "错误", critical icon) and stops: the printer
// is not chosen and the fields after the failing key keep their values.
// A negative margin, or margins that leave no usable width or height, show
// "380：页边距超出纸张范围".
// With no printer installed nothing is chosen and nothing is shown here (the
// print says so). Returns Ready.
bool LoadGridPrintSettings(GridPrintSettings &settings, QWidget *parent = nullptr);

// Radmira's routine, or Tavolo's with its three differences: merged runs
// judged against the whole grid (equal empty cells merge too), every printed
// cell in the grid's fixed or normal font, the alignment of the cell's column.
enum class GridPrintStyle { Radmira, Tavolo };

// Prints the whole grid as one job on the current printer. Nothing prints
// (false) when no printer is installed ("没有安装打印机，请安装后再进行此操作",
// title "提示", information icon), when the settings did not load (the load
// has told the user) and for a grid without rows or columns (no page). A
// print that fails midway shows "482：打印机错误" (title "错误", critical
// icon) and cancels its job. The grid's current cell and selection do not
// move. The job is titled after the window's print command.
bool PrintGrid(const MSHFlexGrid &grid, const GridPrintSettings &settings,
               GridPrintStyle style = GridPrintStyle::Radmira, QWidget *parent = nullptr,
               const QString &jobTitle = QStringLiteral("打印列表"));

// The drawing of PrintGrid on any surface (millimetres there, twips here),
// without ending the document. False when the surface could not start a
// page. Draws nothing for a grid without rows or columns.
bool DrawGrid(ReportSurface &surface, const MSHFlexGrid &grid, const GridPrintSettings &settings,
              GridPrintStyle style = GridPrintStyle::Radmira);
