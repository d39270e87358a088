#pragma once
// The face each printed cell of a grid is drawn in, against the face the
// screen draws that cell in.
#include <QString>
#include <QStringList>

#include "flexgrid.h"
#include "pdfprobe.h"

// The cell's font as the screen paints it: its own attributes, the rest the grid's.
inline QFont ScreenCellFont(const MSHFlexGrid &grid, int row, int col)
{
    return grid.CellFontAt(row, col).resolve(grid.font());
}

// For each cell of `rows` whose text is Chinese and shown (wider than 40
// twips), the PDF font of the run that prints exactly its text (up to a line
// break) and the PostScript name of the screen's face for it, one line a cell:
// "r,c 文本: UMingCN / UMingCN". A cell printed in no run of its own says so.
inline QStringList PrintedAndScreenFaces(const MSHFlexGrid &grid, const QString &pdf, const QList<int> &rows)
{
    const QList<PdfRun> runs = PdfTextRuns(pdf);
    QStringList out;
    for (int r : rows)
        for (int c = 0; c < grid.Cols(); ++c) {
            // Printing stops at a line break.
            const QString text = grid.TextMatrix(r, c).section(QLatin1Char('\r'), 0, 0);
            if (grid.ColWidth(c) <= 40 || text.isEmpty() || text.front().script() != QChar::Script_Han)
                continue;
            QString printed = QStringLiteral("(not printed alone)");
            for (const PdfRun &run : runs)
                if (run.text == text) {
                    printed = run.font;
                    break;
                }
            out << QStringLiteral("%1,%2 %3: %4 / %5")
                       .arg(r)
                       .arg(c)
                       .arg(text, printed, FacePostScriptNames(ScreenCellFont(grid, r, c), text));
        }
    return out;
}

// The lines of PrintedAndScreenFaces whose two faces differ.
inline QStringList FaceMismatches(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines) {
        const QString faces = line.section(QStringLiteral(": "), -1);
        if (faces.section(QStringLiteral(" / "), 0, 0) != faces.section(QStringLiteral(" / "), 1, 1))
            out << line;
    }
    return out;
}
