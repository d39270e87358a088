#pragma once
// Grid printing on a recording surface with fixed metrics in twips: every
// character is 10 twips wide per point of size, a line 20 twips high per
// point (9 points: 90 by 180). The page is 10000 by 10000 twips with 500-twip
// margins, so 9000 by 9000 are usable and cells start at (500, 500).
#include <QList>
#include <QString>
#include <cmath>

#include "flexgrid.h"
#include "gridprint.h"
#include "reportsurface.h"

inline constexpr double kTwip = 25.4 / 1440.0;   // millimetres per twip

// Millimetres back to twips, to a thousandth.
inline double Tw(double mm) { return std::round(mm / kTwip * 1000) / 1000; }

struct GridFixture {
    RecordingSurface surface;
    MSHFlexGrid grid;
    GridPrintSettings settings;

    GridFixture()
    {
        surface.setMetrics([](const SurfaceFont &f, const QString &t) { return t.size() * f.pointSize * 10 * kTwip; },
                           [](const SurfaceFont &f, const QString &) { return f.pointSize * 20 * kTwip; });
        settings.PageWidth = settings.PageHeight = 10000;
        settings.MarginTop = settings.MarginBottom = settings.MarginLeft = settings.MarginRight = 500;
        settings.Ready = true;
        QFont font(QStringLiteral("宋体"));
        font.setPointSizeF(9);
        grid.SetFont(font);
        grid.SetFontFixed(font);
    }

    // A grid of rows x cols with these sizes (the last size repeats) and each
    // cell's text "r,c" unless `fill` is false.
    void shape(const QList<int> &heights, const QList<int> &widths, bool fill = true)
    {
        grid.SetFixedRows(0);
        grid.SetFixedCols(0);
        grid.SetRows(heights.size());
        grid.SetCols(widths.size());
        for (int r = 0; r < heights.size(); ++r)
            grid.SetRowHeight(r, heights[r]);
        for (int c = 0; c < widths.size(); ++c)
            grid.SetColWidth(c, widths[c]);
        for (int r = 0; r < heights.size(); ++r)
            for (int c = 0; c < widths.size(); ++c)
                grid.SetTextMatrix(r, c, fill ? QStringLiteral("%1,%2").arg(r).arg(c) : QString());
        grid.SetRow(0);
        grid.SetCol(0);
    }

    bool print(GridPrintStyle style = GridPrintStyle::Radmira)
    {
        return DrawGrid(surface, grid, settings, style);
    }

    // Texts of a page (0: all), in drawing order.
    QStringList texts(int page = 0) const
    {
        QStringList out;
        for (const auto &p : surface.texts(page))
            out << p.text;
        return out;
    }
    // Vertical lines of a page at x (twips), lines spanning y1..y2.
    int verticalLinesAt(double x, int page = 0) const
    {
        int n = 0;
        for (const auto &l : surface.lines(page))
            if (Tw(l.x) == x && Tw(l.x2) == x && l.y != l.y2)
                ++n;
        return n;
    }
    int horizontalLinesAt(double y, int page = 0) const
    {
        int n = 0;
        for (const auto &l : surface.lines(page))
            if (Tw(l.y) == y && Tw(l.y2) == y && l.x != l.x2)
                ++n;
        return n;
    }
};
