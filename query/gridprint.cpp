/*
 * Loads the stored grid print settings, sets the printer up with them and draws a grid as a ruled
 * table over as many pages as it needs. LoadGridPrintSettings has to succeed first, as PrintGrid
 * refuses settings whose Ready is false. PrintGrid then opens the job and DrawGrid runs one
 * GridPass, which cuts rows and columns into blocks that fit the page and draws them cell by cell.
 * Page positions are reckoned in twips and turned into millimetres where the surface is called.
 * Font, colour and alignment carry over from cell to cell, so the drawing order matters.
 */
#include "gridprint.h"

#include <QFont>
#include <QPageLayout>
#include <cmath>

#include "flexgrid.h"
#include "ini.h"
#include "msgbox.h"
#include "numeric.h"
#include "printsettings.h"
#include "reportprinter.h"
#include "reportsurface.h"

namespace {
constexpr double kMmPerTwip = 25.4 / 1440.0;
constexpr int kBorderPixels = 5;

void ShowRuntimeError(int number, const QString &description, QWidget *parent)
{
    MsgBox(QString::number(number) + QStringLiteral("：") + description, Msg::Critical,
           QStringLiteral("错误"), parent);
}

// A stored number as the classic conversions read it: anything that is not a
// number is a type mismatch (13), a number beyond the target an overflow (6).
bool ConvertStored(const QString &text, double lowest, double highest, double *value, QWidget *parent)
{
    if (!IsNumeric(text, value)) {
        ShowRuntimeError(13, QStringLiteral("类型不匹配"), parent);
        return false;
    }
    if (*value < lowest || *value > highest) {
        ShowRuntimeError(6, QStringLiteral("溢出"), parent);
        return false;
    }
    return true;
}

bool ToLong(const QString &text, std::int32_t *out, QWidget *parent)
{
    double v = 0;
    // Halves round to the even neighbour, so -2147483648.5 still becomes -2147483648, while
    // 2147483647.5 would become 2147483648, one too many. The upper bound therefore stops short of
    // the half.
    if (!ConvertStored(text, -2147483648.5, 2147483647.49999, &v, parent))
        return false;
    *out = std::int32_t(std::nearbyint(v));
    return true;
}

bool ToSingle(const QString &text, float *out, QWidget *parent)
{
    double v = 0;
    // The limit lies just under the largest float, so the cast stays in range. Negative numbers
    // pass here; the margins are judged later by MarginsOnSheet.
    if (!ConvertStored(text, -3.402823466e38, 3.402823466e38, &v, parent))
        return false;
    *out = float(v);
    return true;
}

float MmToTwips(float mm) { return float(double(mm) * 1440.0 / 25.4); }
// Narrowing to float first settles near-halves: 567.4999999999 becomes 567.5 and rounds to 568,
// where the double alone would give 567.
std::int32_t RoundTwips(double twips) { return std::int32_t(std::nearbyint(float(twips))); }

SurfaceFont ToSurfaceFont(const QFont &f, std::uint32_t color)
{
    SurfaceFont s;
    s.family = f.family();
    // Qt reports -1 as the point size of a font that was sized in pixels; such a font prints at 9
    // points.
    s.pointSize = f.pointSizeF() > 0 ? f.pointSizeF() : 9;
    s.bold = f.bold();
    s.italic = f.italic();
    s.strikeout = f.strikeOut();
    s.underline = f.underline();
    s.color = std::int32_t(color);
    return s;
}

// One print pass over a grid. Positions are twips here; the surface takes
// millimetres from the top-left corner of the printable area.
class GridPass {
public:
    GridPass(ReportSurface &surface, const MSHFlexGrid &grid, const GridPrintSettings &settings,
             GridPrintStyle style)
        : s_(surface), g_(grid), set_(settings), tavolo_(style == GridPrintStyle::Tavolo),
          R_(grid.Rows()), C_(grid.Cols()), alignRow_(grid.Row()), alignCol_(grid.Col())
    {
    }

    bool run()
    {
        if (R_ <= 0 || C_ <= 0)
            return true;
        const double H = double(set_.PageHeight) - double(set_.MarginTop) - double(set_.MarginBottom);
        const double W = double(set_.PageWidth) - double(set_.MarginRight) - double(set_.MarginLeft);
        const int x0 = RoundTwips(set_.MarginLeft);
        const int y0 = RoundTwips(set_.MarginTop);

        // Rules take the printer's foreground colour, the text colour set last.
        s_.setPen(std::int32_t(foreColor_), kBorderPixels);
        int x = x0, y = y0;
        int last = 0;
        // Pages run across before they run down: a block of rows is printed with its column blocks
        // from left to right, so two row blocks and three column blocks make six pages. `last` and
        // `clast` go into FindBlock as the start of a block and come back as its end; the
        // increment then moves to the next start.
        while (last <= R_ - 1) {
            FindBlock([this](int r) { return g_.RowHeight(r); }, R_, H, &first_, &last);
            last_ = last;
            int clast = 0;
            while (clast <= C_ - 1) {
                FindBlock([this](int c) { return g_.ColWidth(c); }, C_, W, &cfirst_, &clast);
                clast_ = clast;
                // The first page (row 0, column 0) begins with the first drawing.
                if ((cfirst_ > 0 || first_ > 0) && !s_.newPage())
                    return false;
                for (int r = first_; r <= last_; ++r) {
                    for (int c = cfirst_; c <= clast_; ++c) {
                        cell(r, c, x, y);
                        x += g_.ColWidth(c);
                    }
                    x = x0;
                    y += g_.RowHeight(r);
                }
                y = y0;
                ++clast;
            }
            ++last;
        }
        return true;
    }

private:
    // The block that starts at *last: the longest run whose sizes sum to at
    // most `room`; a single entry larger than `room` is a block of its own.
    template <typename Size>
    static void FindBlock(Size size, int count, double room, int *first, int *last)
    {
        // With 1000 twips of room and rows of 300, the sum is 900 at row 2 and 1200 at row 3, so
        // the block is rows 0 to 2 and the next one starts at 3. A sum equal to the room still
        // fits.
        long long total = 0;
        for (int i = *last; i <= count - 1; ++i) {
            total += size(i);
            if (room >= double(total)) {
                if (i == count - 1) {
                    *first = *last;
                    *last = count - 1;
                    return;
                }
            } else {
                *first = *last;
                // When the first entry alone is too large, *last stays on it. Stepping back to i -
                // 1 would give an empty block, and the caller would start at the same entry again
                // without end.
                if (i > *last)
                    *last = i - 1;
                return;
            }
        }
    }

    void line(double x1, double y1, double x2, double y2)
    {
        s_.drawLine(x1 * kMmPerTwip, y1 * kMmPerTwip, x2 * kMmPerTwip, y2 * kMmPerTwip);
    }
    double textWidth(const QString &t) { return s_.textWidth(t) / kMmPerTwip; }
    double heightOfA() { return s_.textHeight(QStringLiteral("A")) / kMmPerTwip; }

    void applyFont(const QFont &font, std::uint32_t color)
    {
        s_.setFont(ToSurfaceFont(font, color));
        // A cell draws its rules before its text, so a new colour shows in the rules from the next
        // cell on.
        if (color != foreColor_) {
            foreColor_ = color;
            s_.setPen(std::int32_t(color), kBorderPixels);
        }
    }

    void cell(int r, int c, int x, int y)
    {
        const int w = g_.ColWidth(c);
        const int h = g_.RowHeight(r);
        const QString t = g_.TextMatrix(r, c);
        // Radmira judges merged runs within the page's blocks, Tavolo within the grid.
        const int leftEdge = tavolo_ ? 0 : cfirst_, rightEdge = tavolo_ ? C_ - 1 : clast_;
        const int topEdge = tavolo_ ? 0 : first_, bottomEdge = tavolo_ ? R_ - 1 : last_;
        bool drawText = true;
        double mergedWidth = 0, mergedHeight = 0;

        // Inside a run of equal texts the vertical rules are left out and the first cell prints
        // for the whole run. Three merged cells of 2000 twips get a left rule at the first, a
        // right rule at the third and a mergedWidth of 6000.
        if (g_.MergeRow(r) && (tavolo_ || !t.isEmpty())) {
            if (c == leftEdge || g_.TextMatrix(r, c - 1) != t)
                line(x, y, x, y + h);
            else
                drawText = false;
            if (c == rightEdge || g_.TextMatrix(r, c + 1) != t)
                line(x + w, y, x + w, y + h);
            if (drawText)
                for (int k = c; k <= rightEdge && g_.TextMatrix(r, k) == t; ++k)
                    mergedWidth += g_.ColWidth(k);
        } else {
            line(x, y, x, y + h);
            line(x + w, y, x + w, y + h);
            mergedWidth = w;
        }

        // The same test downwards, for the horizontal rules. Either test can clear drawText, so
        // where row and column both merge, the text comes from the cell that starts both runs.
        if (g_.MergeCol(c) && (tavolo_ || !t.isEmpty())) {
            if (r == topEdge || g_.TextMatrix(r - 1, c) != t)
                line(x, y, x + w, y);
            else
                drawText = false;
            if (r == bottomEdge || g_.TextMatrix(r + 1, c) != t)
                line(x, y + h, x + w, y + h);
            if (drawText)
                for (int k = r; k <= bottomEdge && g_.TextMatrix(k, c) == t; ++k)
                    mergedHeight += g_.RowHeight(k);
        } else {
            line(x, y, x + w, y);
            line(x, y + h, x + w, y + h);
            mergedHeight = h;
        }

        // The gaps of 20 twips on either side use up 40, so a column this narrow gets its rules
        // but no text.
        if (w <= 40)
            return;
        double px = x + 20;
        double py = y + (mergedHeight - heightOfA()) / 2;
        // Leaving before applyFont matters: an empty or covered cell changes neither the font nor
        // the alignment cell that later cells inherit.
        if (!drawText || t.isEmpty())
            return;

        int alignment;
        if (tavolo_) {
            const bool fixed = r < g_.FixedRows() || c < g_.FixedCols();
            applyFont(fixed ? g_.FontFixed() : g_.Font(), fixed ? g_.ForeColorFixed() : g_.ForeColor());
            alignment = g_.ColAlignment(c);
        } else {
            // Rows 0 to 2 print in the font of their first cell, and rows from 3
            // on take the alignment of the last such cell. The grid's current
            // cell is only read, never moved.
            if (r <= 2) {
                alignRow_ = r;
                alignCol_ = 0;
                applyFont(g_.CellFontAt(r, 0), g_.CellForeColorAt(r, 0));
            } else if (r == 3) {
                // The rows after 3 set no font of their own and print in whatever was set last, so
                // this call serves them too.
                applyFont(g_.Font(), g_.ForeColor());
            }
            alignment = g_.CellAlignmentAt(alignRow_, alignCol_);
        }

        // As many leading characters as leave 40 twips to spare, and nothing
        // from the first carriage return on.
        QString text = t;
        // The prefix grows by one character until it no longer fits: a width of 2000 takes text up
        // to 1960 twips. If even the first character is too wide, the text ends up empty and
        // nothing is drawn.
        for (int n = 1; n <= t.size(); ++n) {
            if (t.at(n - 1) == QLatin1Char('\r') || textWidth(t.left(n)) + 40 > mergedWidth) {
                text = t.left(n - 1);
                break;
            }
        }
        // The cut can fall between the two halves of a surrogate pair; the first half alone is no
        // character and is dropped.
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
        if (text.isEmpty())
            return;

        // Measured after applyFont, since the font decides the width. In a run 2000 twips wide at
        // x = 0, a text of 600 starts at 20 when left, 700 when centred and 1380 when right
        // aligned.
        const double tw = textWidth(text);
        const double th = heightOfA();
        const double left = x + 20, centre = x + (mergedWidth - tw) / 2, right = x + mergedWidth - tw - 20;
        const double top = y + 10, middle = y + (mergedHeight - th) / 2, bottom = y + mergedHeight - th - 10;
        switch (alignment) {
        case 0: px = left; py = top; break;
        case 1: px = left; py = middle; break;
        case 2: px = left; py = bottom; break;
        case 3: px = centre; py = top; break;
        case 4: px = centre; py = middle; break;
        case 5: px = centre; py = bottom; break;
        case 6: px = right; py = top; break;
        case 7: px = right; py = middle; break;
        case 8: px = right; py = bottom; break;
        case 9: px = left; py = middle; break;
        default: break;
        }
        s_.drawText(px * kMmPerTwip, py * kMmPerTwip, text);
    }

    ReportSurface &s_;
    const MSHFlexGrid &g_;
    const GridPrintSettings &set_;
    const bool tavolo_;
    const int R_, C_;
    // Inclusive bounds of the row and column blocks on the current page. run sets them before it
    // calls cell, which takes them as the edges of merged runs in Radmira's style.
    int first_ = 0, last_ = 0, cfirst_ = 0, clast_ = 0;
    int alignRow_, alignCol_;
    std::uint32_t foreColor_ = 0;   // the printer's own foreground colour: black
};
} // namespace

bool LoadGridPrintSettings(GridPrintSettings &s, QWidget *parent)
{
    const QString file = ProgramFile(QStringLiteral("options.ini"));
    auto read = [&file](const char *key) {
        return ReadIniString(QStringLiteral("gridprint"), QString::fromLatin1(key), QString(), file);
    };
    // Cleared first, so that an early return leaves settings PrintGrid will not print with.
    s.Ready = false;

    s.PrinterName = read("mPrinter");
    if (!ToLong(read("mPaper"), &s.PaperCode, parent))
        return false;
    s.ColourModeText = read("mColor");
    s.OrientationText = read("mDirection");
    s.QualityText = read("mQuality");
    if (!ToSingle(read("bTop"), &s.MarginTop, parent) || !ToSingle(read("bBotton"), &s.MarginBottom, parent)
        || !ToSingle(read("bLeft"), &s.MarginLeft, parent) || !ToSingle(read("bRight"), &s.MarginRight, parent))
        return false;
    // The conversion waits until the four margins are read. A failure midway leaves those already
    // read in millimetres, so the lengths are not to be used while Ready is false.
    s.MarginTop = MmToTwips(s.MarginTop);
    s.MarginBottom = MmToTwips(s.MarginBottom);
    s.MarginLeft = MmToTwips(s.MarginLeft);
    s.MarginRight = MmToTwips(s.MarginRight);

    // Without a printer there is no page to set up; the print says so.
    if (InstalledPrinters().isEmpty())
        return false;
    // The setup comes before the page is measured because paper and orientation decide the
    // printable area. An area 210 mm wide gives 11905.51 twips, rounded to 11906.
    ApplyPrinterSetup(s.PrinterName, s.PaperCode, s.ColourModeText, s.OrientationText);
    const QPageLayout page = CurrentPageLayout();
    if (!page.isValid()) {
        // A printer that names no paper, with a stored paper of no standard
        // size, has no page to print on.
        ShowRuntimeError(482, PrinterErrorText(NoPapersText()), parent);
        return false;
    }
    const QRectF area = page.paintRect(QPageLayout::Millimeter);
    s.PageWidth = RoundTwips(area.width() * 1440.0 / 25.4);
    s.PageHeight = RoundTwips(area.height() * 1440.0 / 25.4);

    if (!MarginsOnSheet(s.PageWidth, s.PageHeight, s.MarginTop, s.MarginBottom, s.MarginLeft, s.MarginRight)) {
        MsgBox(MarginsBeyondPaperText(), Msg::Critical, QStringLiteral("错误"), parent);
        return false;
    }
    s.Ready = true;
    return true;
}

bool DrawGrid(ReportSurface &surface, const MSHFlexGrid &grid, const GridPrintSettings &settings,
              GridPrintStyle style)
{
    return GridPass(surface, grid, settings, style).run();
}

bool PrintGrid(const MSHFlexGrid &grid, const GridPrintSettings &settings, GridPrintStyle style,
               QWidget *parent, const QString &jobTitle)
{
    if (InstalledPrinters().isEmpty()) {
        // A printing service that does not answer lists no printer either.
        const QString unreachable = PrintingServiceError();
        if (!unreachable.isEmpty())
            ShowRuntimeError(482, PrinterErrorText(unreachable), parent);
        else
            MsgBox(QStringLiteral("没有安装打印机，请安装后再进行此操作"), Msg::Information, QStringLiteral("提示"),
                   parent);
        return false;
    }
    if (!settings.Ready || grid.Rows() <= 0 || grid.Cols() <= 0)
        return false;

    PrintJob job(jobTitle);
    bool ok = job.isValid();
    QString reason = job.errorString();
    if (ok) {
        PrinterSurface surface(&job);
        // endDocument is reached only after the whole grid was drawn. The error text is fetched
        // inside this block because the surface is destroyed at its end.
        ok = DrawGrid(surface, grid, settings, style) && surface.endDocument();
        if (!ok)
            reason = surface.errorString();
    }   // a job not ended so is cancelled with its surface: nothing reaches the printer
    if (!ok) {
        job.cancel();
        ShowRuntimeError(482, PrinterErrorText(reason), parent);
        return false;
    }
    ShowJobWaiting(job, parent);
    return true;
}
