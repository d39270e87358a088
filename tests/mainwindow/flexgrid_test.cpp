// The flex grid control: counts, cells, rows added and removed, the selection
// rules and what the highlight modes paint.
#include "flexgrid.h"
#include "vbcolor.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

TEST(FlexGrid, CountsCellsAndItems)
{
    MSHFlexGrid g;
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.Cols(), 2);
    g.SetCols(3);
    g.SetRows(3);
    g.SetTextMatrix(1, 2, "b");
    g.SetTextMatrix(5, 0, "ignored");
    EXPECT_EQ(g.TextMatrix(1, 2), "b");
    EXPECT_EQ(g.TextMatrix(9, 9), "");
    g.AddItem("x\ty\tz\textra");
    ASSERT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(3, 0), "x");
    EXPECT_EQ(g.TextMatrix(3, 2), "z");
    g.AddItem("first", 1);
    EXPECT_EQ(g.TextMatrix(1, 0), "first");
    EXPECT_EQ(g.TextMatrix(2, 2), "b");
    g.RemoveItem(1);
    EXPECT_EQ(g.TextMatrix(1, 2), "b");
    g.RemoveItem(0);   // a fixed row is not removed
    EXPECT_EQ(g.Rows(), 4);
    // Narrowing keeps the remaining cells.
    g.SetCols(1);
    EXPECT_EQ(g.TextMatrix(3, 0), "x");
    g.SetCols(3);
    EXPECT_EQ(g.TextMatrix(3, 2), "");
    EXPECT_EQ(g.model()->rowCount(), 3);   // the fixed row is the header
    g.Clear();
    EXPECT_EQ(g.TextMatrix(3, 0), "");
    EXPECT_EQ(g.Rows(), 4);
}

TEST(FlexGrid, SelectionRules)
{
    MSHFlexGrid g;
    g.SetCols(4);
    g.SetRows(6);
    g.SetSelectionMode(MSHFlexGrid::flexSelectionByRow);
    g.SetRow(2);
    g.SetRowSel(4);
    EXPECT_TRUE(g.IsCellSelected(3, 0));
    EXPECT_FALSE(g.IsCellSelected(5, 0));
    // Setting Row collapses the selection.
    g.SetRow(3);
    EXPECT_EQ(g.RowSel(), 3);
    EXPECT_FALSE(g.IsCellSelected(2, 1));
    // Row 0 is the fixed row: nothing selected.
    g.SetRowSel(0);
    g.SetRow(0);
    for (int r = 0; r < g.Rows(); ++r)
        EXPECT_FALSE(g.IsCellSelected(r, 1));
    // Out of range values are ignored.
    g.SetRow(99);
    EXPECT_EQ(g.Row(), 0);
    // Shrinking keeps the current row inside the grid.
    g.SetRow(5);
    g.SetRows(3);
    EXPECT_EQ(g.Row(), 2);
}

TEST(FlexGrid, MouseSelectsTheWholeRowUnderTheButton)
{
    MSHFlexGrid g;
    g.SetSelectionMode(MSHFlexGrid::flexSelectionByRow);
    g.SetCols(3);
    g.SetRows(5);
    g.resize(300, 200);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    int ups = 0, lastButton = 0;
    QObject::connect(&g, &MSHFlexGrid::MouseUp, [&](int button, int, int, int) { ++ups; lastButton = button; });
    QPoint p = g.CellRect(3, 1).center() - g.viewport()->mapTo(&g, QPoint(0, 0));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.RowSel(), 3);
    EXPECT_EQ(g.ColSel(), 2);
    EXPECT_EQ(g.MouseRow(), 3);
    EXPECT_EQ(ups, 1);
    // A right click reports the button and leaves the selection.
    QPoint q = g.CellRect(1, 1).center() - g.viewport()->mapTo(&g, QPoint(0, 0));
    QTest::mouseClick(g.viewport(), Qt::RightButton, {}, q);
    EXPECT_EQ(lastButton, 2);
    EXPECT_EQ(g.Row(), 3);
}

TEST(FlexGrid, HighlightAndGridColourArePainted)
{
    MSHFlexGrid g;
    g.SetSelectionMode(MSHFlexGrid::flexSelectionByRow);
    g.SetCols(2);
    g.SetRows(3);
    g.SetColWidth(0, 1500);
    g.SetColWidth(1, 0);
    EXPECT_TRUE(g.isColumnHidden(1));
    EXPECT_EQ(g.ColWidth(1), 0);
    EXPECT_EQ(g.ColWidth(0), 1500);
    g.SetRowHeight(0, 315);
    g.resize(300, 200);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    EXPECT_EQ(g.horizontalHeader()->height(), 21);
    g.SetRow(1);
    g.SetGridColor(0xFFFFFF);
    QRect cell = g.CellRect(1, 0);
    auto pixel = [&](int x, int y) { return g.grab().toImage().pixelColor(x, y); };
    g.SetHighLight(MSHFlexGrid::flexHighlightNever);
    QCoreApplication::processEvents();
    EXPECT_EQ(pixel(cell.center().x(), cell.top() + 2), VbColor(g.BackColor()));
    EXPECT_EQ(pixel(cell.right(), cell.center().y()), QColor(Qt::white));
    g.SetHighLight(MSHFlexGrid::flexHighlightAlways);
    g.SetGridColor(0x80000010);
    QCoreApplication::processEvents();
    EXPECT_EQ(pixel(cell.center().x(), cell.top() + 2), VbColor(g.BackColorSel()));
    EXPECT_EQ(pixel(cell.right(), cell.center().y()), VbColor(0x80000010));
}

TEST(FlexGrid, CellAttributesFollowFillStyle)
{
    MSHFlexGrid g;
    g.SetCols(3);
    g.SetRows(4);
    QFont base(QStringLiteral("Liberation Sans"));
    base.setPointSizeF(9);
    g.SetFont(base);
    g.SetRow(1);
    g.SetCol(0);
    g.SetColSel(2);
    // Single: only the current cell.
    g.SetCellFontBold(true);
    g.SetCellAlignment(MSHFlexGrid::flexAlignRightCenter);
    g.SetCellForeColor(0xFF);
    EXPECT_TRUE(g.CellFontBold());
    EXPECT_EQ(g.CellFontSize(), 9.0);
    EXPECT_EQ(g.CellAlignment(), MSHFlexGrid::flexAlignRightCenter);
    EXPECT_EQ(g.CellForeColor(), 0xFFu);
    EXPECT_FALSE(g.CellFontAt(1, 1).bold());
    EXPECT_EQ(g.CellAlignmentAt(1, 1), MSHFlexGrid::flexAlignGeneral);
    // Repeat: the whole selection.
    g.SetFillStyle(MSHFlexGrid::flexFillRepeat);
    g.SetRow(2);
    g.SetCol(0);
    g.SetColSel(2);
    g.SetRowSel(3);
    g.SetCellFontItalic(true);
    for (int r : {2, 3})
        for (int c : {0, 1, 2})
            EXPECT_TRUE(g.CellFontAt(r, c).italic()) << r << "," << c;
    EXPECT_FALSE(g.CellFontAt(1, 0).italic());
    // Removing a row takes its formats along.
    g.RemoveItem(1);
    EXPECT_TRUE(g.CellFontAt(1, 0).italic());
    EXPECT_FALSE(g.CellFontAt(1, 0).bold());
    // Rebuilding the rows drops every format.
    g.SetRows(0);
    g.SetRows(4);
    EXPECT_FALSE(g.CellFontAt(1, 0).italic());
}

TEST(FlexGrid, MergeRowsShowEqualNeighboursAsOneCell)
{
    MSHFlexGrid g;
    g.SetCols(4);
    g.SetRows(3);
    for (int c = 0; c < 4; ++c)
        g.SetColWidth(c, 900);
    const QStringList texts = {"a", "a", "b", ""};
    for (int c = 0; c < 4; ++c) {
        g.SetTextMatrix(1, c, texts[c]);
        g.SetTextMatrix(2, c, texts[c]);
    }
    g.SetTextMatrix(1, 3, QString());
    g.SetMergeRow(1, true);
    EXPECT_TRUE(g.MergedWithNext(1, 0));
    EXPECT_FALSE(g.MergedWithNext(1, 1));   // "a" and "b"
    EXPECT_FALSE(g.MergedWithNext(1, 3));   // the last column
    EXPECT_FALSE(g.MergedWithNext(2, 0));   // not a merge row
    g.SetTextMatrix(1, 2, QString());
    EXPECT_FALSE(g.MergedWithNext(1, 2));   // empty cells stay apart

    // The run is painted as one: one selection colour across both parts and
    // no grid line between them; the line after the run stays.
    g.SetGridColor(0x000000);
    g.SetRow(1);
    g.SetCol(1);
    g.SetFocusRect(MSHFlexGrid::flexFocusNone);
    g.resize(400, 200);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QCoreApplication::processEvents();
    const QImage shot = g.grab().toImage();
    const QRect first = g.CellRect(1, 0), second = g.CellRect(1, 1);
    EXPECT_EQ(shot.pixelColor(first.left() + 1, first.bottom() - 2), VbColor(g.BackColorSel()));
    EXPECT_EQ(shot.pixelColor(first.right(), first.bottom() - 2), VbColor(g.BackColorSel()));
    EXPECT_EQ(shot.pixelColor(second.right(), second.bottom() - 2), QColor(Qt::black));
    EXPECT_EQ(g.FocusRect(), MSHFlexGrid::flexFocusNone);
}

namespace {

// What the screen holds of the grid's window against what the grid paints
// afresh: a change that repaints too little leaves them apart.
struct PaintWatch : QObject {
    QRegion painted;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(e)->region();
        return false;
    }
};

// The grid's repaint is queued and asks for a paint in turn: two turns.
void Settle()
{
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();
}

QImage OnScreen(QWidget &w)
{
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage Fresh(QWidget &w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Where two pictures of the window differ ("" when they agree).
std::string Difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return "sizes differ";
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    if (box.isNull())
        return {};
    return QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height()).toStdString();
}

}  // namespace

TEST(FlexGrid, RepaintsEveryRowAChangeTouches)
{
    QWidget window;
    window.resize(360, 240);
    auto *g = new MSHFlexGrid(&window);
    g->setGeometry(0, 0, 360, 240);
    g->SetCols(4);
    g->SetRows(6);
    g->SetSelectionMode(MSHFlexGrid::flexSelectionByRow);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c)
            g->SetTextMatrix(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Settle();
    PaintWatch watch;
    g->viewport()->installEventFilter(&watch);
    ASSERT_EQ(Difference(OnScreen(window), Fresh(window)), "");

    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"cell text", [&] { g->SetTextMatrix(2, 1, QStringLiteral("12345")); }},
        {"header text", [&] { g->SetTextMatrix(0, 2, QStringLiteral("caption")); }},
        {"merge row", [&] {
             g->SetMergeRow(3, true);
             g->SetTextMatrix(3, 0, QStringLiteral("same"));
             g->SetTextMatrix(3, 1, QStringLiteral("same"));
         }},
        {"selection moves down", [&] { g->SetRow(4); }},
        {"selection spans rows", [&] { g->SetRowSel(1); }},
        {"rows added below", [&] {
             g->SetRows(8);
             g->SetTextMatrix(7, 0, QStringLiteral("new"));
         }},
        {"row inserted above", [&] { g->AddItem(QStringLiteral("in\tbetween"), 2); }},
        {"row removed", [&] { g->RemoveItem(1); }},
        {"colour of a cell range", [&] {
             g->SetFillStyle(MSHFlexGrid::flexFillRepeat);
             g->SetRow(2);
             g->SetRowSel(3);
             g->SetCellBackColor(0x00FFFF);
         }},
        {"hidden row inside the selection", [&] {
             g->SetRowHeight(3, 0);
             g->SetRow(5);
             g->SetRowSel(2);
         }},
        {"many rows", [&] {
             g->SetRows(60);
             for (int r = 8; r < 60; ++r)
                 g->SetTextMatrix(r, 0, QString::number(r));
         }},
        {"scrolled down", [&] { g->SetTopRow(30); }},
        {"cell text after scrolling", [&] {
             ASSERT_EQ(g->TopRow(), 30);
             g->SetTextMatrix(31, 0, QStringLiteral("scrolled"));
         }},
        {"font of the window with a row added", [&] {
             QFont f = window.font();
             f.setPointSizeF(f.pointSizeF() + 3);
             window.setFont(f);
             g->SetRows(61);
         }},
    };
    for (const auto &[what, change] : changes) {
        change();
        Settle();
        EXPECT_EQ(Difference(OnScreen(window), Fresh(window)), "") << what;
    }

    // Rows added below the visible rows, the selection moving from one such
    // row to the next (as the report list after each save): nothing visible
    // changes, so no cell is painted again.
    g->SetTopRow(1);
    g->SetRow(g->Rows() - 1);
    Settle();
    watch.painted = QRegion();
    const int bottom = g->verticalScrollBar()->maximum();
    for (int k = 0; k < 3; ++k) {
        g->SetRows(g->Rows() + 1);
        g->SetTextMatrix(g->Rows() - 1, 0, QStringLiteral("appended"));
        g->SetRow(g->Rows() - 1);
        Settle();
    }
    EXPECT_TRUE(watch.painted.isEmpty()) << watch.painted.boundingRect().y();
    EXPECT_EQ(g->verticalScrollBar()->maximum(), bottom + 3);   // the new rows can be scrolled to
    EXPECT_EQ(Difference(OnScreen(window), Fresh(window)), "");
}
