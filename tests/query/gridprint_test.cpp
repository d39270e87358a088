// The drawing of grid printing on a recording surface: blocks and pages,
// borders, fitting, alignment, fonts and merged runs, in both variants.
#include <gtest/gtest.h>

#include "gridprintfixture.h"

namespace {
using Style = GridPrintStyle;

// Page of the text "r,c" (0 when it was not printed).
int pageOf(const GridFixture &f, int r, int c)
{
    // The fixture's shape writes "r,c" into the cells unless told not to, so the text identifies
    // the cell. Pages count from 1, which leaves 0 free for a text that was not drawn.
    const auto *p = f.surface.findText(QStringLiteral("%1,%2").arg(r).arg(c));
    return p ? p->page : 0;
}
} // namespace

TEST(GridPrintBlocks, RowsAndColumnsFillThePageExactly)
{
    struct Case {
        const char *name;
        // The area between the margins is 9000 x 9000 twips. Three rows of 3000 fill it and stay
        // together; with 3000, 3000 and 3001 the sum is 9001 and the third row opens the next
        // block. A row or column over 9000 gets a block alone, and what follows it starts another.
        QList<int> heights, widths;
        QList<int> rowPages;   // page of cell (r, 0) for each row
        QList<int> colPages;   // page of cell (0, c) for each column
    };
    const Case cases[] = {
        {"rows fill the height exactly", {3000, 3000, 3000}, {1000}, {1, 1, 1}, {1}},
        {"one twip more moves the last row", {3000, 3000, 3001}, {1000}, {1, 1, 2}, {1}},
        {"columns fill the width exactly", {1000}, {4500, 4500}, {1}, {1, 1}},
        {"one twip more moves the last column", {1000}, {4500, 4501}, {1}, {1, 2}},
        {"a row taller than the page is a block of its own", {100, 9001, 100}, {1000}, {1, 2, 3}, {1}},
        {"a column wider than the page is a block of its own", {1000}, {1000, 9001, 1000}, {1}, {1, 2, 3}},
        {"a first row taller than the page", {9001, 100}, {1000}, {1, 2}, {1}},
    };
    for (const Case &c : cases) {
        GridFixture f;
        f.shape(c.heights, c.widths);
        ASSERT_TRUE(f.print()) << c.name;
        for (int r = 0; r < c.rowPages.size(); ++r)
            EXPECT_EQ(pageOf(f, r, 0), c.rowPages[r]) << c.name << " row " << r;
        for (int k = 0; k < c.colPages.size(); ++k)
            EXPECT_EQ(pageOf(f, 0, k), c.colPages[k]) << c.name << " column " << k;
        // Each case splits only its rows or only its columns, so the larger of the two last page
        // numbers is the page count.
        EXPECT_EQ(f.surface.pageCount(), std::max(c.rowPages.last(), c.colPages.last())) << c.name;
    }
}

TEST(GridPrintBlocks, OversizedRowRunsPastTheBottomMargin)
{
    GridFixture f;
    f.shape({9001}, {12000});
    ASSERT_TRUE(f.print());
    EXPECT_EQ(f.surface.pageCount(), 1);
    // The area ends at 9500, yet the border lies at 9501: a block that is too large is neither
    // scaled nor clipped to the margins.
    EXPECT_EQ(f.horizontalLinesAt(500 + 9001), 1);   // bottom border of the tall row
    EXPECT_EQ(f.verticalLinesAt(500 + 12000), 1);    // right border of the wide column
}

TEST(GridPrintBlocks, PagesGoRowBlockByRowBlockThenColumnsFromTheLeft)
{
    GridFixture f;
    // 5000 + 5000 exceeds 9000 in both directions, which gives two row blocks times two column
    // blocks, hence 4 pages.
    f.shape({5000, 5000}, {5000, 5000});
    ASSERT_TRUE(f.print());
    EXPECT_EQ(f.surface.pageCount(), 4);
    EXPECT_EQ(pageOf(f, 0, 0), 1);
    EXPECT_EQ(pageOf(f, 0, 1), 2);
    EXPECT_EQ(pageOf(f, 1, 0), 3);
    EXPECT_EQ(pageOf(f, 1, 1), 4);
    // Every page starts at the top-left margin.
    for (int page = 1; page <= 4; ++page) {
        const auto t = f.surface.texts(page);
        ASSERT_EQ(t.size(), 1);
        EXPECT_EQ(Tw(t[0].x), 520);   // left, 20 twips in
        EXPECT_EQ(f.verticalLinesAt(500, page), 1);
        EXPECT_EQ(f.horizontalLinesAt(500, page), 1);
    }
    // The first page is not preceded by a new page; the document is not ended here.
    int newPages = 0;
    // Four pages need three breaks, since one is drawn only between blocks; a break at the start
    // would put an empty page in front. Ending the document is left to the caller of the drawing
    // pass.
    for (const auto &p : f.surface.items) {
        if (p.kind == RecordingSurface::Kind::NewPage)
            ++newPages;
        EXPECT_NE(p.kind, RecordingSurface::Kind::EndDocument);
    }
    EXPECT_EQ(newPages, 3);
    EXPECT_NE(f.surface.items.first().kind, RecordingSurface::Kind::NewPage);
}

TEST(GridPrintBlocks, GridWithoutRowsOrColumnsDrawsNothing)
{
    for (const auto &[rows, cols] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{0, 0}}) {
        GridFixture f;
        f.grid.SetFixedRows(0);
        f.grid.SetFixedCols(0);
        f.grid.SetRows(rows);
        f.grid.SetCols(cols);
        // Nothing to draw counts as success here. PrintGrid returns false for a grid without rows,
        // as gridprint_settings_test.cpp checks.
        ASSERT_TRUE(f.print());
        EXPECT_TRUE(f.surface.items.isEmpty()) << rows << "x" << cols;
    }
}

TEST(GridPrintBlocks, PageThatCannotStartStopsThePass)
{
    GridFixture f;
    f.shape({5000, 5000}, {1000});
    // The two rows need two blocks, so the only break comes after row 0. Its text stays on the
    // surface, and the false result tells the caller that the output is incomplete.
    f.surface.failNewPage = true;
    EXPECT_FALSE(f.print());
    EXPECT_EQ(f.texts(), QStringList{QStringLiteral("0,0")});
}

TEST(GridPrintCells, NarrowColumnsGetBordersOnly)
{
    GridFixture f;
    // The columns start at 500, 2500, 2500, 2540 and 2581, so the text of the last one is expected
    // at 2581 + 20 = 2601.
    f.shape({1000}, {2000, 0, 40, 41, 200});
    for (int c = 0; c < 5; ++c)
        f.grid.SetTextMatrix(0, c, QStringLiteral("X"));
    ASSERT_TRUE(f.print());
    // Column 0 and the 200-twip column print; 0, 40 and 41 twips do not
    // ("X" is 90 twips and needs 40 to spare).
    EXPECT_EQ(f.surface.texts().size(), 2);
    EXPECT_EQ(Tw(f.surface.texts()[1].x), 500 + 2000 + 40 + 41 + 20);
    // The hidden column's borders lie on top of its neighbours' at x = 2500.
    EXPECT_EQ(f.verticalLinesAt(2500), 4);
    // Each cell draws its own borders, so a shared edge carries two lines. At 2500 they are the
    // right border of column 0, both borders of the zero-width column 1 and the left one of column
    // 2; at 2540 only columns 2 and 3 meet.
    EXPECT_EQ(f.verticalLinesAt(2540), 2);
    for (const auto &l : f.surface.lines())
        EXPECT_EQ(l.penPixels, 5);
}

TEST(GridPrintCells, FittingAndCarriageReturnCut)
{
    struct Case {
        int width;
        // The text is cut at the carriage return, then shortened from the end until it fits. In 9
        // points this surface makes every character 90 twips wide, Chinese ones too. At a width of
        // 939 ten characters would need 940, so nine remain: 9 x 90 + 40 = 850.
        QString text, printed;
    };
    const Case cases[] = {
        {1000, QStringLiteral("ABC\rDEF"), QStringLiteral("ABC")},
        {1000, QStringLiteral("ABC\r\nDEF"), QStringLiteral("ABC")},
        {1000, QStringLiteral("\rABC"), QString()},
        {940, QStringLiteral("ABCDEFGHIJKL"), QStringLiteral("ABCDEFGHIJ")},   // 10 x 90 + 40 = 940 fits
        {939, QStringLiteral("ABCDEFGHIJKL"), QStringLiteral("ABCDEFGHI")},
        {129, QStringLiteral("A"), QString()},                                 // not even one character
        {130, QStringLiteral("A"), QStringLiteral("A")},
        {2000, QStringLiteral("所见：两肺纹理清晰"), QStringLiteral("所见：两肺纹理清晰")},
    };
    for (const Case &c : cases) {
        GridFixture f;
        f.shape({1000}, {c.width});
        f.grid.SetTextMatrix(0, 0, c.text);
        ASSERT_TRUE(f.print());
        EXPECT_EQ(f.texts(), c.printed.isEmpty() ? QStringList() : QStringList{c.printed})
            << c.width << " " << c.text.toStdString();
    }
}

TEST(GridPrintCells, TenAlignmentCodes)
{
    // Cell 2000 x 1000 at (500, 500); "AB" is 180 wide and 180 high.
    struct Case {
        // For codes 0 to 8, code / 3 picks left, centre or right and code % 3 picks top, centre or
        // bottom; 9 equals 1. Code 5 is centred across, 500 + (2000 - 180) / 2 = 1410, and at the
        // bottom, 1500 - 180 - 10 = 1310. The gap is 20 twips at the sides and 10 at top and
        // bottom.
        int code;
        double x, y;
    };
    const Case cases[] = {
        {0, 520, 510},   {1, 520, 910},   {2, 520, 1310},  {3, 1410, 510},  {4, 1410, 910},
        {5, 1410, 1310}, {6, 2300, 510},  {7, 2300, 910},  {8, 2300, 1310}, {9, 520, 910},
        // Another code keeps the first position, measured in the font before
        // the cell's (the surface's own, 10 points: 200 high).
        {12, 520, 900},
    };
    for (const Case &c : cases) {
        GridFixture f;
        f.shape({1000}, {2000});
        f.grid.SetTextMatrix(0, 0, QStringLiteral("AB"));
        f.grid.SetCellAlignment(c.code);
        ASSERT_TRUE(f.print());
        const auto t = f.surface.texts();
        ASSERT_EQ(t.size(), 1) << c.code;
        EXPECT_EQ(Tw(t[0].x), c.x) << "code " << c.code;
        // For code 12 the height of 200 gives 500 + (1000 - 200) / 2 = 900, where codes 1 and 9,
        // measured in the cell's font, give 910.
        EXPECT_EQ(Tw(t[0].y), c.y) << "code " << c.code;
    }
}

TEST(GridPrintCells, FontsOfRowsZeroToThreeAndLater)
{
    GridFixture f;
    f.shape({1000, 1000, 1000, 1000, 1000, 1000}, {3000, 3000});
    QFont gridFont(QStringLiteral("宋体"));
    gridFont.setPointSizeF(9);
    f.grid.SetFont(gridFont);
    f.grid.SetForeColor(0x008000);
    struct Own {
        int row;
        double size;
        bool bold, italic, underline, strike;
        std::uint32_t color;
        int alignment;
    };
    const Own own[] = {{0, 12, true, false, false, false, 0x0000FF, 4},
                       {1, 10, false, true, false, false, 0, 0},
                       {2, 11, false, false, true, true, 0xFF0000, 6}};
    for (const Own &o : own) {
        f.grid.SetRow(o.row);
        f.grid.SetCol(0);
        f.grid.SetCellFontName(QStringLiteral("黑体"));
        f.grid.SetCellFontSize(o.size);
        f.grid.SetCellFontBold(o.bold);
        f.grid.SetCellFontItalic(o.italic);
        f.grid.SetCellFontUnderline(o.underline);
        f.grid.SetCellFontStrikeThrough(o.strike);
        // Row 1 has colour 0 and so sets none. Its texts are still expected in 0 and not in the
        // grid's 0x008000, which counts only from row 3 on.
        if (o.color)
            f.grid.SetCellForeColor(o.color);
        f.grid.SetCellAlignment(o.alignment);
    }
    // A cell of its own font beside the first cell of row 1 is printed in row 1's.
    f.grid.SetRow(1);
    f.grid.SetCol(1);
    f.grid.SetCellFontSize(20);
    f.grid.SetCellAlignment(8);
    f.grid.SetRow(5);
    f.grid.SetCol(1);
    ASSERT_TRUE(f.print());

    for (const Own &o : own)
        for (int c = 0; c < 2; ++c) {
            const auto *t = f.surface.findText(QStringLiteral("%1,%2").arg(o.row).arg(c));
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->font.family, QStringLiteral("黑体"));
            EXPECT_EQ(t->font.pointSize, o.size) << o.row << "," << c;
            EXPECT_EQ(t->font.bold, o.bold);
            EXPECT_EQ(t->font.italic, o.italic);
            EXPECT_EQ(t->font.underline, o.underline);
            EXPECT_EQ(t->font.strikeout, o.strike);
            EXPECT_EQ(std::uint32_t(t->font.color), o.color);
        }
    for (int r = 3; r < 6; ++r) {
        const auto *t = f.surface.findText(QStringLiteral("%1,1").arg(r));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->font.family, QStringLiteral("宋体"));
        EXPECT_EQ(t->font.pointSize, 9);
        // Row 2 turned underline and strikeout on, so the change to the grid's font at row 3 has
        // to switch them off again.
        EXPECT_FALSE(t->font.underline || t->font.strikeout);
        EXPECT_EQ(t->font.color, 0x008000);
        // Rows from 3 on keep the alignment of cell (2, 0): right, top.
        EXPECT_EQ(Tw(t->x), 500 + 3000 + 3000 - 3 * 90 - 20);
        EXPECT_EQ(Tw(t->y), 500 + r * 1000 + 10);
    }
    // Row 0 is centred (its first cell's alignment), in 12 points.
    const auto *title = f.surface.findText(QStringLiteral("0,1"));
    // Three characters in 12 points are 360 twips wide, which puts the text at 3500 + 1320 = 4820.
    EXPECT_EQ(Tw(title->x), 3500 + (3000 - 3 * 120) / 2.0);

    // Rules: 5 pixels wide, in the colour of the text applied last.
    const auto lines = f.surface.lines();
    for (const auto &l : lines)
        EXPECT_EQ(l.penPixels, 5);
    EXPECT_EQ(lines[0].color, 0);              // before any text: the printer's black
    EXPECT_EQ(lines[4].color, 0x0000FF);       // cell (0, 1) after row 0's red text
    EXPECT_EQ(lines.last().color, 0x008000);   // after the grid's green from row 3 on
}

TEST(GridPrintCells, LaterRowsKeepThePrintersFontWhenRowThreeIsEmpty)
{
    GridFixture f;
    f.shape({1000, 1000, 1000, 1000, 1000}, {3000});
    f.grid.SetRow(2);
    f.grid.SetCol(0);
    f.grid.SetCellFontSize(14);
    f.grid.SetTextMatrix(3, 0, QString());
    ASSERT_TRUE(f.print());
    // Row 4 comes out in row 2's 14 points: the grid's font is set when a text of row 3 is drawn
    // and not again for later rows.
    EXPECT_EQ(f.surface.findText(QStringLiteral("4,0"))->font.pointSize, 14);
}

TEST(GridPrintCells, PrintingMovesNeitherCurrentCellNorSelection)
{
    for (Style style : {Style::Radmira, Style::Tavolo}) {
        GridFixture f;
        f.shape({500, 500, 500, 500, 500, 500}, {1500, 1500, 1500});
        f.grid.SetRow(4);
        f.grid.SetCol(1);
        f.grid.SetCellAlignment(7);
        // The selection ends at (5, 2), away from the current cell (4, 1) in both directions, so a
        // print that restored only Row and Col would be caught.
        f.grid.SetRowSel(5);
        f.grid.SetColSel(2);
        ASSERT_TRUE(f.print(style));
        EXPECT_EQ(f.grid.Row(), 4);
        EXPECT_EQ(f.grid.Col(), 1);
        EXPECT_EQ(f.grid.RowSel(), 5);
        EXPECT_EQ(f.grid.ColSel(), 2);
    }
}

TEST(GridPrintCells, AlignmentFromTheUsersCellUntilRowsZeroToTwoPrint)
{
    // Rows 0 to 2 empty: every row takes the alignment of the user's current cell.
    GridFixture f;
    f.shape({500, 500, 500, 500, 500}, {2000});
    for (int r = 0; r < 3; ++r)
        f.grid.SetTextMatrix(r, 0, QString());
    // Only rows 0 to 2 change the alignment, and only when they have text. With those empty, code
    // 6 of cell (4, 0) still holds when row 3 is drawn: 2500 - 270 - 20 = 2210.
    f.grid.SetRow(4);
    f.grid.SetCol(0);
    f.grid.SetCellAlignment(6);
    ASSERT_TRUE(f.print());
    const auto *t = f.surface.findText(QStringLiteral("3,0"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Tw(t->x), 500 + 2000 - 3 * 90 - 20);
}

TEST(GridPrintMerge, TitleOverThreeColumnsAgainstThreeTexts)
{
    for (bool same : {true, false}) {
        GridFixture f;
        f.shape({1000, 1000}, {2000, 2000, 2000});
        // The merge flag alone joins nothing: neighbouring cells must also hold the same text, as
        // the round with three different titles shows. Joined, the title is centred over 6000
        // twips, at 500 + (6000 - 270) / 2 = 3365.
        f.grid.SetMergeRow(0, true);
        const QStringList titles = same ? QStringList{QStringLiteral("统计表"), QStringLiteral("统计表"),
                                                      QStringLiteral("统计表")}
                                        : QStringList{QStringLiteral("甲表"), QStringLiteral("乙表"),
                                                      QStringLiteral("丙表")};
        for (int c = 0; c < 3; ++c)
            f.grid.SetTextMatrix(0, c, titles[c]);
        f.grid.SetRow(0);
        f.grid.SetCol(0);
        f.grid.SetCellAlignment(4);
        ASSERT_TRUE(f.print());
        // Vertical lines of row 0 (y 500 to 1500).
        auto rowZeroVerticals = [&](double x) {
            // Both ends are compared with the top and bottom of row 0, because verticalLinesAt
            // would also count the lines of row 1, which is not merged.
            int n = 0;
            for (const auto &l : f.surface.lines())
                if (Tw(l.x) == x && Tw(l.x2) == x && Tw(l.y) == 500 && Tw(l.y2) == 1500)
                    ++n;
            return n;
        };
        if (same) {
            EXPECT_EQ(f.texts().filter(QStringLiteral("统计表")).size(), 1);
            const auto *t = f.surface.findText(QStringLiteral("统计表"));
            EXPECT_EQ(Tw(t->x), 500 + (6000 - 270) / 2.0);
            EXPECT_EQ(rowZeroVerticals(500), 1);
            EXPECT_EQ(rowZeroVerticals(2500), 0);
            EXPECT_EQ(rowZeroVerticals(4500), 0);
            EXPECT_EQ(rowZeroVerticals(6500), 1);
        } else {
            for (int c = 0; c < 3; ++c) {
                const auto *t = f.surface.findText(titles[c]);
                ASSERT_NE(t, nullptr);
                EXPECT_EQ(Tw(t->x), 500 + c * 2000 + (2000 - 180) / 2.0);
            }
            EXPECT_EQ(rowZeroVerticals(500), 1);
            EXPECT_EQ(rowZeroVerticals(2500), 2);
            EXPECT_EQ(rowZeroVerticals(4500), 2);
            EXPECT_EQ(rowZeroVerticals(6500), 1);
        }
    }
}

TEST(GridPrintMerge, EqualEmptyCellsMergeOnlyInTavolo)
{
    for (Style style : {Style::Radmira, Style::Tavolo}) {
        GridFixture f;
        f.shape({1000}, {2000, 2000, 2000}, false);
        f.grid.SetMergeRow(0, true);
        ASSERT_TRUE(f.print(style));
        // Radmira's variant keeps empty cells apart, so each inner edge is drawn by both
        // neighbours. Tavolo's joins the three into one frame without inner lines.
        const int inner = style == Style::Tavolo ? 0 : 2;
        EXPECT_EQ(f.verticalLinesAt(2500), inner);
        EXPECT_EQ(f.verticalLinesAt(4500), inner);
        EXPECT_EQ(f.verticalLinesAt(500), 1);
        EXPECT_EQ(f.verticalLinesAt(6500), 1);
    }
}

TEST(GridPrintMerge, RunSplitByAColumnBlockEdge)
{
    // Three 4000-twip columns: columns 0 and 1 on page 1, column 2 on page 2.
    for (Style style : {Style::Radmira, Style::Tavolo}) {
        GridFixture f;
        f.shape({1000}, {4000, 4000, 4000});
        f.grid.SetMergeRow(0, true);
        for (int c = 0; c < 3; ++c)
            f.grid.SetTextMatrix(0, c, QStringLiteral("T"));
        // Code 4 goes to the columns and to the cell, because Tavolo's variant reads the column's
        // alignment and Radmira's the cell's.
        f.grid.SetColAlignment(0, 4);
        f.grid.SetColAlignment(1, 4);
        f.grid.SetColAlignment(2, 4);
        f.grid.SetRow(0);
        f.grid.SetCol(0);
        f.grid.SetCellAlignment(4);
        ASSERT_TRUE(f.print(style));
        ASSERT_EQ(f.surface.pageCount(), 2);
        const auto page1 = f.surface.texts(1), page2 = f.surface.texts(2);
        // Radmira's variant treats the part on each page as a run of its own: 8000 wide gives x =
        // 4455 on page 1, 4000 gives 2455 on page 2. Tavolo's centres over all 12000, which gives
        // 6455 and still lies on page 1.
        if (style == Style::Radmira) {
            // Closed at the edge on both pages, its text on both, each centred on its part.
            EXPECT_EQ(f.verticalLinesAt(8500, 1), 1);
            EXPECT_EQ(f.verticalLinesAt(500, 2), 1);
            ASSERT_EQ(page1.size(), 1);
            ASSERT_EQ(page2.size(), 1);
            EXPECT_EQ(Tw(page1[0].x), 500 + (8000 - 90) / 2.0);
            EXPECT_EQ(Tw(page2[0].x), 500 + (4000 - 90) / 2.0);
        } else {
            // Printed once, centred over the whole run; the later part has no text and no left border.
            EXPECT_EQ(f.verticalLinesAt(8500, 1), 0);
            EXPECT_EQ(f.verticalLinesAt(500, 2), 0);
            EXPECT_EQ(f.verticalLinesAt(4500, 2), 1);
            ASSERT_EQ(page1.size(), 1);
            EXPECT_TRUE(page2.isEmpty());
            EXPECT_EQ(Tw(page1[0].x), 500 + (12000 - 90) / 2.0);
        }
    }
}

TEST(GridPrintMerge, RunDownAColumn)
{
    GridFixture f;
    f.shape({1000, 1000, 1000}, {2000});
    f.grid.SetMergeCol(0, true);
    f.grid.SetTextMatrix(0, 0, QStringLiteral("X"));
    f.grid.SetTextMatrix(1, 0, QStringLiteral("X"));
    f.grid.SetTextMatrix(2, 0, QStringLiteral("Y"));
    f.grid.SetRow(0);
    f.grid.SetCol(0);
    // Code 1 centres vertically, so the height of the merged cell shows in y: rows 0 and 1
    // together are 2000 high, and 500 + (2000 - 180) / 2 = 1410. The line between them at 1500
    // goes, while the edge to "Y" at 2500 is drawn by both cells.
    f.grid.SetCellAlignment(1);
    ASSERT_TRUE(f.print());
    EXPECT_EQ(f.texts(), (QStringList{QStringLiteral("X"), QStringLiteral("Y")}));
    EXPECT_EQ(Tw(f.surface.findText(QStringLiteral("X"))->y), 500 + (2000 - 180) / 2.0);
    EXPECT_EQ(f.horizontalLinesAt(1500), 0);
    EXPECT_EQ(f.horizontalLinesAt(2500), 2);
}

TEST(GridPrintTavolo, FixedAndNormalFontsAndColumnAlignment)
{
    GridFixture f;
    f.shape({1000, 1000, 1000, 1000, 1000}, {2000, 2000});
    f.grid.SetFixedRows(1);
    f.grid.SetFixedCols(1);
    QFont fixed(QStringLiteral("黑体"));
    fixed.setPointSizeF(11);
    fixed.setBold(true);
    f.grid.SetFontFixed(fixed);
    f.grid.SetForeColorFixed(0x800000);
    f.grid.SetForeColor(0x000080);
    // Tavolo's variant takes the alignment from the column, in fixed rows too: code 0 is left and
    // top, 8 is right and bottom.
    f.grid.SetColAlignment(0, 0);
    f.grid.SetColAlignment(1, 8);
    // A cell's own font and alignment do not count in Tavolo's variant.
    f.grid.SetRow(4);
    f.grid.SetCol(1);
    f.grid.SetCellFontSize(20);
    f.grid.SetCellAlignment(4);
    ASSERT_TRUE(f.print(Style::Tavolo));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 2; ++c) {
            const auto *t = f.surface.findText(QStringLiteral("%1,%2").arg(r).arg(c));
            ASSERT_NE(t, nullptr);
            const bool isFixed = r < 1 || c < 1;
            EXPECT_EQ(t->font.family, isFixed ? QStringLiteral("黑体") : QStringLiteral("宋体"));
            EXPECT_EQ(t->font.pointSize, isFixed ? 11 : 9) << r << "," << c;
            EXPECT_EQ(t->font.bold, isFixed);
            EXPECT_EQ(t->font.color, isFixed ? 0x800000 : 0x000080);
            const double size = isFixed ? 11 : 9;
            if (c == 0) {
                EXPECT_EQ(Tw(t->x), 520);
                EXPECT_EQ(Tw(t->y), 500 + r * 1000 + 10);
            } else {
                EXPECT_EQ(Tw(t->x), 500 + 4000 - 3 * 10 * size - 20);
                EXPECT_EQ(Tw(t->y), 500 + r * 1000 + 1000 - 20 * size - 10);
            }
        }
}
