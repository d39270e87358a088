/*
 * Renders real Qt menus through the skinning control and checks single pixels of the grabbed
 * images against the colours set on it. A typical test builds a TestHost, sets properties on a
 * ucHvmenuBarV2, calls Convert to attach an engine to the window, grabs the bar or a pop-up, and
 * calls UnloadMenu to detach. Properties must be set before Convert, because an attached engine
 * keeps the values it started with. Other tests cover storing properties in a PropertyBag and the
 * property page that edits a control. Colours are OLE values in blue-green-red order, so 0x0000FF
 * is red.
 */
#include "menutestutil.h"
#include "menudraw.h"
#include "msgbox.h"
#include "propertypagemenu.h"
#include "ucHvmenuBarV2.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QMouseEvent>
#include <cmath>

using HvDraw::GradientColor;

namespace {

// The values differ from one another so that one pixel tells which property painted it. Keep them
// distinct when adding one, or a wrong area could still pass.
constexpr OleColor kLeft = 0x909090, kRight = 0xE0F0FF, kSel = 0x40D0FF, kBorder = 0x404080;
constexpr OleColor kJb = 0xFFFFFF, kLeftSel = 0x00C000, kBarA = 0xC0FFFF, kBarB = 0x008000,
                   kLine = 0x0000FF;

// The pixel offsets in the tests rest on the item height of 24 set here: a 16-pixel image centred
// in a 24-pixel icon cell starts at (24 - 16) / 2 = 4. Selected fill, selected border and text
// colours are not set, so tests get the defaults unless they choose others.
void Skin(ucHvmenuBarV2 &c)
{
    c.setItemHeight(24);
    c.setColorLeft(kLeft);
    c.setColorRight(kRight);
    c.setColorRightSel(kSel);
    c.setBorderColor(kBorder);
    c.setColorjb(kJb);
    c.setColorLeftSel(kLeftSel);
    c.setMenuBarcolA(kBarA);
    c.setMenuBarcolB(kBarB);
    c.setMenuLineCol(kLine);
    c.setMenuFlat(true);
    c.setMenuFrameColA(0x707070);
}

// The tag is only the beginning of the caption 扫描序列(&S), and the tests expect the image on that
// item, so the tag need not equal the whole caption. The solid fill lets any pixel inside the
// image identify it.
ImageList ScanImage()
{
    ImageList il(16);
    QPixmap px(16, 16);
    px.fill(QColor(200, 0, 0));
    il.Add(px, QStringLiteral("扫描序"));
    return il;
}

// Looks for an exact match, which works for text because the test font is drawn without
// antialiasing. QRect's right() and bottom() are the last column and row inside the rectangle,
// hence the <= in both loops. The rectangle must lie within the image; an empty one gives false.
bool ContainsColour(const QImage &img, const QRect &r, OleColor c)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (PixelAt(img, x, y) == c)
                return true;
    return false;
}

} // namespace

TEST(MenuControl, NewInstanceHasTheDefaults)
{
    ucHvmenuBarV2 c;
    const QList<QPair<const char *, QVariant>> defaults = {
        {"BitmapWidth", 16}, {"ItemHeight", 24}, {"ColorLeft", 0x8000000Du}, {"ColorLeftSel", 0x8000000Fu},
        {"ColorRight", 0x8000000Fu}, {"ColorRightSel", 0x80000014u}, {"ColorFore", 0u},
        {"ColorForeSel", 0x80u}, {"BorderColor", 0xC08000u}, {"BorderSytleSel", 1}, {"ColSytleSel", 0},
        {"ColorShadow", 0x808080u}, {"Colorjb", 0xFFFFFFu}, {"SetFont", false}, {"MenuBarcolA", 0xFFFFFFu},
        {"MenuBarcolB", 0x808080u}, {"MenuFrameColA", 0x808080u}, {"MenuFrameColB", 0xFFFFFFu},
        {"MenuFlat", false}, {"MenuBarJB", false}, {"MenuLineCol", 0xFFFFFFu}};
    // Comparing as 64-bit integers puts bool, int and unsigned defaults on one scale: 0x8000000D
    // is compared as 2147483661 and not as a negative number.
    for (const auto &d : defaults)
        EXPECT_EQ(c.property(d.first).toLongLong(), d.second.toLongLong()) << d.first;
    EXPECT_EQ(c.SelIcon().Type, StdPicture::None);
    EXPECT_EQ(ucHvmenuBarV2::HelpText(QStringLiteral("ItemHeight")), QStringLiteral("菜单项高度，大于BitmapWidth"));
    // Whatever size it is given, it stays 915 × 315 twips.
    c.resize(300, 200);
    // At 96 dpi a pixel is 15 twips, so 915 / 15 = 61 and 315 / 15 = 21.
    EXPECT_EQ(c.size(), QSize(61, 21));
    // No engine: unloading fails and changes nothing.
    EXPECT_FALSE(c.UnloadMenu());
}

TEST(MenuControl, StoreUsesStorageKeysAndLeavesDefaultsOut)
{
    ucHvmenuBarV2 c;
    QSignalSpy spy(&c, &ucHvmenuBarV2::PropertyChanged);
    c.setProperty("MenuBarcolA", 0x00FF00u);
    ASSERT_EQ(spy.count(), 1);
    // The signal carries the storage spelling, MenuBarColA, which differs from the property name
    // MenuBarcolA in one capital. The bag lists its keys in lower case.
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("MenuBarColA"));

    PropertyBag bag;
    c.WriteProperties(bag);
    EXPECT_EQ(bag.Keys(), QStringList{QStringLiteral("menubarcola")});
    ucHvmenuBarV2 d;
    d.ReadProperties(bag);
    EXPECT_EQ(d.MenuBarcolA(), 0x00FF00u);

    PropertyBag only;
    // The third argument is the default: 22 differs from 24, so the entry is stored. With 24 the
    // bag would stay empty.
    only.WriteProperty(QStringLiteral("itemheight"), 22, 24);
    ucHvmenuBarV2 e;
    // A value that is neither stored nor the default. Reading a bag without this key must bring it
    // back to 16, which shows that loading resets absent properties and does not merge into the
    // old state.
    e.setBitmapWidth(5);
    e.ReadProperties(only);
    EXPECT_EQ(e.ItemHeight(), 22);
    EXPECT_EQ(e.BitmapWidth(), 16);
    EXPECT_EQ(e.ColorLeft(), 0x8000000Du);
    PropertyBag back;
    e.WriteProperties(back);
    EXPECT_EQ(back.Keys(), QStringList{QStringLiteral("itemheight")});
}

TEST(MenuControl, SelectedItemFillAndBorderStyles)
{
    struct Case { int fill, border; };
    // The pairs cover fill styles 0 to 4 and border styles 0, 1, 2, 3 and 5 in five passes. Border
    // 4 needs an item with an image and is checked in the next test.
    for (const Case k : {Case{0, 1}, Case{2, 0}, Case{3, 3}, Case{1, 2}, Case{4, 5}}) {
        SCOPED_TRACE(QStringLiteral("fill %1 border %2").arg(k.fill).arg(k.border).toStdString());
        TestHost host;
        ucHvmenuBarV2 c;
        Skin(c);
        c.setColSytleSel(k.fill);
        c.setBorderSytleSel(k.border);
        ASSERT_TRUE(c.Convert(&host.window, ImageList(), true));
        const QImage img = host.grabMenu(host.file, host.aNew);
        const QRect g = host.file->actionGeometry(host.aNew);
        const int L = g.left(), T = g.top(), R = g.right();
        const int x = L + 3;   // inside the icon column: no text there
        switch (k.fill) {
        case 0:
            EXPECT_EQ(PixelAt(img, x, T + 10), kSel);
            break;
        case 1:
            // A left-to-right gradient over the item's full width: column 5 takes step 5 of
            // g.width().
            EXPECT_EQ(PixelAt(img, L + 5, T + 10), GradientColor(kSel, kJb, 5, g.width()));
            break;
        case 2:
            // A top-to-bottom gradient over the item height, so row 12 of 24 is halfway between
            // kSel and kJb.
            EXPECT_EQ(PixelAt(img, x, T + 12), GradientColor(kSel, kJb, 12, 24));
            break;
        case 3:
            // Two gradients of 10 steps run from the top and bottom edges and meet in kJb at rows
            // 11 and 12. The lower one mirrors the upper: row 18 lies 23 - 18 = 5 rows from the
            // bottom edge, so it equals row 5.
            EXPECT_EQ(PixelAt(img, x, T + 11), kJb);
            EXPECT_EQ(PixelAt(img, x, T + 12), kJb);
            EXPECT_EQ(PixelAt(img, x, T + 5), GradientColor(kSel, kJb, 5, 10));
            EXPECT_EQ(PixelAt(img, x, T + 18), GradientColor(kSel, kJb, 5, 10));
            break;
        case 4: {
            // n = R(3 × width / 7) columns from each side; the middle keeps Colorjb.
            const int n = int(std::nearbyint(3.0 * g.width() / 7.0));
            // For an item 150 pixels wide, n = 450 / 7 rounded = 64: columns 5 from either edge
            // take step 5 of 64, and column 65 already shows plain kJb.
            EXPECT_EQ(PixelAt(img, L + 5, T + 10), GradientColor(kSel, kJb, 5, n));
            EXPECT_EQ(PixelAt(img, R - 5, T + 10), GradientColor(kSel, kJb, 5, n));
            EXPECT_EQ(PixelAt(img, L + n + 1, T + 3), kJb);
            break;
        }
        }
        // System colour indexes are resolved to real colours first, because a grabbed pixel holds
        // only the resolved value.
        const OleColor shadow = ToVbColor(VbSystemColor(16)), light = ToVbColor(VbSystemColor(20));
        switch (k.border) {
        case 0:
            EXPECT_NE(PixelAt(img, L, T + 10), kBorder);
            break;
        case 1:
            EXPECT_EQ(PixelAt(img, L, T + 10), kBorder);
            EXPECT_EQ(PixelAt(img, R, T + 10), kBorder);
            EXPECT_EQ(PixelAt(img, L + 10, T), kBorder);
            break;
        case 2:
            // Light on the left with shadow on the right makes the item look raised. Style 3 swaps
            // them, so its lower edge, row 23 of 24, is light.
            EXPECT_EQ(PixelAt(img, L, T + 10), light);
            EXPECT_EQ(PixelAt(img, R, T + 10), shadow);
            break;
        case 3:
            EXPECT_EQ(PixelAt(img, L, T + 10), shadow);
            EXPECT_EQ(PixelAt(img, L + 10, T + 23), light);
            break;
        case 5:   // no image: the flat frame goes round the whole item
            EXPECT_EQ(PixelAt(img, L, T + 10), kBorder);
            EXPECT_EQ(PixelAt(img, L + 10, T + 23), kBorder);
            break;
        }
        // Its text takes the selected colour (&H80 by default).
        EXPECT_TRUE(ContainsColour(img, QRect(L + 24 + 4, T, 40, 24), 0x80));
        host.file->hide();
        c.UnloadMenu();
    }
}

TEST(MenuControl, RaisedOrSunkenIconCellWithFlatFrameBeside)
{
    for (int border : {4, 5}) {
        SCOPED_TRACE(border);
        TestHost host;
        ucHvmenuBarV2 c;
        Skin(c);
        c.setBorderSytleSel(border);
        const ImageList il = ScanImage();
        c.Convert(&host.window, il, true);
        const QImage img = host.grabMenu(host.file, host.aScan);
        const QRect g = host.file->actionGeometry(host.aScan);
        const int L = g.left(), T = g.top();
        // 4: a raised cell (light left, shadow right); 5: sunken (the other way round).
        const OleColor light = ToVbColor(VbSystemColor(20)), shadow = ToVbColor(VbSystemColor(16));
        // The icon cell takes columns 0 to 23, so its left and right edges are probed at L and L +
        // 23. Column 24 separates it from the flat frame, which begins at L + 25.
        EXPECT_EQ(PixelAt(img, L, T + 10), border == 4 ? light : shadow);
        EXPECT_EQ(PixelAt(img, L + 23, T + 10), border == 4 ? shadow : light);
        EXPECT_EQ(PixelAt(img, L + 1, T + 1), kLeftSel);                               // cell fill
        EXPECT_EQ(PixelAt(img, L + 25, T + 10), kBorder);                              // S starts at IH + 1
        EXPECT_EQ(PixelAt(img, L + 27, T + 2), kSel);
        // The image stands raised: drawn one pixel up and left of its place.
        const int x0 = L + 12 - 8, y0 = T + 4;
        // x0 and y0 are the centred position, 4 pixels into the cell. Shifted by -1, the 16-pixel
        // image ends at x0 + 14, so the pixel at x0 + 15 is no longer covered by it and shows the
        // shadow.
        EXPECT_EQ(PixelAt(img, x0 - 1, y0 - 1), OleColor(VbRgb(200, 0, 0)));
        EXPECT_EQ(PixelAt(img, x0 + 15, y0 + 15), 0x808080u);   // its shadow
        host.file->hide();
    }
}

TEST(MenuControl, TabbedCaptionDrawsItsTwoPartsAligned)
{
    TestHost host;
    ucHvmenuBarV2 c;
    Skin(c);
    c.Convert(&host.window, ImageList(), true);
    // 新建报告(&N) carries Ctrl+N after a tab: the caption starts 4 pixels
    // right of the icon column, the accelerator ends 8 pixels from the right.
    const QImage img = host.grabMenu(host.file, host.aNew);
    const QRect g = host.file->actionGeometry(host.aNew);
    // Finds the leftmost and rightmost columns holding selected text colour. If no text is drawn,
    // first stays -1 and the lower bound below fails.
    int first = -1, last = -1;
    for (int x = g.left(); x <= g.right(); ++x)
        for (int y = g.top() + 2; y < g.bottom() - 1; ++y)
            if (PixelAt(img, x, y) == 0x80u) {
                if (first < 0)
                    first = x;
                last = x;
            }
    // One past the last column, unlike QRect::right(). Text that ends 8 pixels before it has its
    // last possible pixel at R - 9.
    const int R = g.left() + g.width();
    // The bounds leave one spare pixel at the left and two at the right, since a glyph need not
    // fill its advance width to the edge.
    EXPECT_GE(first, g.left() + 24 + 4);
    EXPECT_LE(first, g.left() + 24 + 5);
    EXPECT_LE(last, R - 8 - 1);
    EXPECT_GE(last, R - 8 - 3);
    host.file->hide();
}

TEST(MenuControl, ImagesGrayedItemAndCheckedItem)
{
    TestHost host;
    ucHvmenuBarV2 c;
    Skin(c);
    const ImageList il = ScanImage();
    c.Convert(&host.window, il, true);
    const QImage img = host.grabMenu(host.file);
    // The image by tag, in the icon column.
    const QRect s = host.file->actionGeometry(host.aScan);
    // In an item that is not selected the image stands at its plain centred place, offset 4,
    // without the raised shift.
    EXPECT_EQ(PixelAt(img, s.left() + 4, s.top() + 4), OleColor(VbRgb(200, 0, 0)));
    EXPECT_EQ(PixelAt(img, s.left() + 1, s.top() + 1), kLeft);
    EXPECT_EQ(PixelAt(img, s.left() + 30, s.top() + 2), kRight);
    // A grayed item: text in grey over a highlight copy; no ordinary text colour.
    const QRect g = host.file->actionGeometry(host.aGray);
    // Leaves out the 24-pixel icon column with its 4-pixel gap on the left and the 8-pixel margin
    // on the right: 28 + 8 = 36.
    const QRect text(g.left() + 28, g.top(), g.width() - 36, g.height());
    EXPECT_TRUE(ContainsColour(img, text, 0x808080));
    EXPECT_TRUE(ContainsColour(img, text, 0xFFFFFF));
    EXPECT_FALSE(ContainsColour(img, text, 0x000000));
    EXPECT_EQ(PixelAt(img, g.left() + 1, g.top() + 1), kLeft);
    // Selecting it changes nothing.
    host.file->setActiveAction(host.aGray);
    QApplication::processEvents();
    const QImage again = host.file->grab().toImage();
    // Compares the item's whole rectangle, so any selection fill, frame or change of text colour
    // would show.
    EXPECT_EQ(again.copy(g), img.copy(g));
    // A checked item without an image, and SelIcon empty: no mark.
    const QRect k = host.file->actionGeometry(host.aCheck);
    EXPECT_FALSE(ContainsColour(img, QRect(k.left(), k.top(), 24, 24), 0x000000));
    // The separator: an etched line at half height across the text part.
    const QRect sep = host.file->actionGeometry(host.aSep);
    const int ys = sep.top() + sep.height() / 2;
    EXPECT_EQ(PixelAt(img, sep.left() + 40, ys), OleColor(ToVbColor(VbSystemColor(16))));
    EXPECT_EQ(PixelAt(img, sep.left() + 40, ys + 1), OleColor(ToVbColor(VbSystemColor(20))));
    // The separator begins right of the icon column: at offset 10 the column colour runs through.
    EXPECT_EQ(PixelAt(img, sep.left() + 10, ys), kLeft);
    host.file->hide();
}

TEST(MenuControl, CheckMarkFromSelIcon)
{
    TestHost host;
    ucHvmenuBarV2 c;
    Skin(c);
    QPixmap mark(16, 16);
    mark.fill(QColor(0, 0, 255));
    c.setSelIcon(StdPicture::FromBitmap(mark));
    c.Convert(&host.window, ImageList(), true);
    const QImage img = host.grabMenu(host.file);
    const QRect k = host.file->actionGeometry(host.aCheck);
    EXPECT_EQ(PixelAt(img, k.left() + 4, k.top() + 4), OleColor(VbRgb(0, 0, 255)));
    // Offset 3 still shows the column colour, so the mark of an unselected item is centred like an
    // image and not shifted.
    EXPECT_EQ(PixelAt(img, k.left() + 3, k.top() + 3), kLeft);
    host.file->hide();
}

TEST(MenuControl, CheckedItemWithAnImageShowsItsCellOrTheMark)
{
    TestHost host;
    ucHvmenuBarV2 c;
    Skin(c);
    QPixmap mark(16, 16);
    mark.fill(QColor(0, 0, 255));
    c.setSelIcon(StdPicture::FromBitmap(mark));
    ImageList il(16);
    QPixmap red(16, 16);
    red.fill(QColor(200, 0, 0));
    il.Add(red, QStringLiteral("显示"));
    c.Convert(&host.window, il, true);
    // Not selected: only the icon cell in ColorLeftSel, neither image nor mark.
    QImage img = host.grabMenu(host.file);
    const QRect k = host.file->actionGeometry(host.aCheck);
    const int x0 = k.left() + 12 - 8, y0 = k.top() + 4;
    // Probes the image's corner, its centre and the cell's own corner. A 16-pixel image or mark at
    // its usual place would cover the first two.
    for (auto [x, y] : {std::pair{x0, y0}, {x0 + 8, y0 + 8}, {k.left() + 1, k.top() + 1}})
        EXPECT_EQ(PixelAt(img, x, y), kLeftSel) << x << "," << y;
    // Selected: the mark, raised, in place of the image.
    img = host.grabMenu(host.file, host.aCheck);
    // Selection shifts the mark by -1 just as it does an image, so the same two corner pixels
    // prove both the shift and the shadow.
    EXPECT_EQ(PixelAt(img, x0 - 1, y0 - 1), OleColor(VbRgb(0, 0, 255)));
    EXPECT_EQ(PixelAt(img, x0 + 15, y0 + 15), 0x808080u);   // its shadow
    EXPECT_FALSE(ContainsColour(img, QRect(k.left(), k.top(), 24, 24), OleColor(VbRgb(200, 0, 0))));
    host.file->hide();
}

TEST(MenuControl, BarFreeAreaLineAndOpenItem)
{
    TestHost host;
    ucHvmenuBarV2 c;
    Skin(c);
    c.Convert(&host.window, ImageList(), true);
    QImage bar = host.grabBar();
    const int W = bar.width(), H = bar.height();
    ASSERT_EQ(H, HvMetrics::CyMenu);
    const int free = c.ActiveMenu()->nBarItemsWidth();
    // The right and bottom values are exclusive: the free area begins at the first column after
    // the items and stops above row H - 1, which belongs to the line.
    EXPECT_EQ(c.ActiveMenu()->BarFreeRect(W, H), (HvRect{free, 0, W, H - 1}));
    EXPECT_EQ(PixelAt(bar, free, 3), kBarA);
    EXPECT_EQ(PixelAt(bar, W - 1, H - 2), kBarA);
    EXPECT_EQ(PixelAt(bar, 1, 1), kBarA);   // an item's own background
    // The line runs under the items as well as the free area, so it is probed at the first column,
    // below the items and at the last column.
    for (int x : {0, free / 2, W - 1})
        EXPECT_EQ(PixelAt(bar, x, H - 1), kLine) << x;

    // A bar item under the mouse: the selection fill from one pixel below
    // its top, framed, its text in ColorForeSel.
    QMenuBar *mb = host.window.menuBar();
    const QRect item = mb->actionGeometry(mb->actions().at(1));
    host.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
    QMouseEvent move(QEvent::MouseMove, QPointF(item.center()), mb->mapToGlobal(QPointF(item.center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Sending the event straight to the bar makes the hover independent of where the real pointer
    // is.
    QApplication::sendEvent(mb, &move);
    QApplication::processEvents();
    bar = host.grabBar();
    EXPECT_EQ(PixelAt(bar, item.left() + 3, 0), kBarA);
    EXPECT_EQ(PixelAt(bar, item.left() + 3, 1), kBorder);
    EXPECT_EQ(PixelAt(bar, item.left() + 3, 3), kSel);
    EXPECT_TRUE(ContainsColour(bar, item, 0x80));

    // The item of the open menu: sunken in MenuBarcolB.
    mb->setActiveAction(mb->actions().at(0));
    // Making a bar item active through QMenuBar also opens its menu, so the item is now drawn as
    // open and no longer as hovered.
    QApplication::processEvents();
    bar = host.grabBar();
    EXPECT_EQ(PixelAt(bar, 0, 5), OleColor(ToVbColor(VbSystemColor(16))));
    EXPECT_EQ(PixelAt(bar, 3, 3), kBarB);
    host.file->hide();
    QApplication::processEvents();
}

TEST(MenuControl, GradientBar)
{
    TestHost host;
    ucHvmenuBarV2 c;
    Skin(c);
    c.setMenuBarJB(true);
    c.Convert(&host.window, ImageList(), true);
    const QImage bar = host.grabBar();
    const int W = bar.width(), H = bar.height();
    // The gradient counts H - 1 rows because the last row is the line. Row H - 2 is therefore step
    // H - 2 of H - 1, just short of the full kBarB. Column W - 3 lies in the free area, clear of
    // captions.
    for (int y : {0, 7, H - 2})
        EXPECT_EQ(PixelAt(bar, W - 3, y), GradientColor(kBarA, kBarB, y, H - 1)) << y;
    EXPECT_EQ(PixelAt(bar, W - 3, H - 1), kLine);
}

TEST(MenuControl, PopupsOnlyPaintsTheWholeBar)
{
    TestHost host;
    ucHvmenuBarV2 c;
    Skin(c);
    c.Convert(&host.window, ImageList(), false);
    const QImage bar = host.grabBar();
    EXPECT_EQ(c.ActiveMenu()->nBarItemsWidth(), 0);
    // Black is the default text colour, so its absence means that no caption is left visible. The
    // last row is excluded because it holds the line.
    EXPECT_FALSE(ContainsColour(bar, QRect(0, 0, bar.width(), bar.height() - 1), 0x000000));
    // Key 0 marks an action the engine does not handle. With the bar items left out, the first
    // pop-up item receives key 1.
    EXPECT_EQ(Chvmenu::ItemKey(host.window.menuBar()->actions().at(0)), 0u);
    host.grabMenu(host.edit);
    EXPECT_EQ(Chvmenu::ItemKey(host.edit->actions().at(0)), 1u);
    host.edit->hide();
}

TEST(MenuControl, FlatAndRaisedFramesOfARealPopup)
{
    for (bool flat : {true, false}) {
        TestHost host;
        ucHvmenuBarV2 c;
        Skin(c);
        c.setItemHeight(22);
        c.setMenuFlat(flat);
        c.setMenuFrameColB(0xFF0000);
        c.Convert(&host.window, ImageList(), true);
        // Three items of 22 pixels need only 66 rows, so most of the 200 is empty menu. The probes
        // near the bottom thus see the pop-up's own background and frame rather than an item.
        host.edit->setFixedSize(150, 200);
        const QImage img = host.grabMenu(host.edit);
        ASSERT_EQ(img.size(), QSize(150, 200));
        EXPECT_EQ(PixelAt(img, 0, 0), 0x707070u);
        EXPECT_EQ(PixelAt(img, 149, 199), 0x707070u);
        if (flat) {
            // The flat frame is one pixel thick. Inside it the left colour covers columns 1 to 24,
            // which is item height 22 plus 2, and the right colour starts at column 25.
            EXPECT_EQ(PixelAt(img, 1, 198), kLeft);
            EXPECT_EQ(PixelAt(img, 24, 198), kLeft);
            EXPECT_EQ(PixelAt(img, 25, 198), kRight);
            EXPECT_EQ(PixelAt(img, 148, 1), kRight);
        } else {
            // The raised frame is three pixels thick: MenuFrameColA outside, then MenuFrameColB.
            // Columns 147 and 148 of 150 are still frame, and the background begins at column 3.
            EXPECT_EQ(PixelAt(img, 1, 198), 0xFF0000u);
            EXPECT_EQ(PixelAt(img, 148, 1), 0xFF0000u);
            EXPECT_EQ(PixelAt(img, 3, 196), kLeft);
            EXPECT_EQ(PixelAt(img, 25, 196), kRight);
            EXPECT_EQ(PixelAt(img, 147, 100), 0xFF0000u);
        }
        host.edit->hide();
    }
}

TEST(MenuControl, UnloadGivesTheOriginalLookBackAndKeepsShortcuts)
{
    TestHost host;
    // The shortcut belongs to the window and fires only while that window is active. Activating
    // before the first grab also gives the before and after pictures the same window state.
    host.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
    const QImage bar0 = host.grabBar();
    const QImage menu0 = host.grabMenu(host.file);
    host.file->hide();

    ucHvmenuBarV2 c;
    Skin(c);
    c.Convert(&host.window, ScanImage(), true);
    EXPECT_NE(host.grabBar(), bar0);
    EXPECT_NE(host.grabMenu(host.file), menu0);
    host.file->hide();
    QTest::keyClick(&host.window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(host.triggeredNew, 1);

    ASSERT_TRUE(c.UnloadMenu());
    // The first call dropped the engine, so a repeated unload has nothing to do and reports false.
    EXPECT_FALSE(c.UnloadMenu());
    EXPECT_EQ(host.grabBar(), bar0);
    EXPECT_EQ(host.grabMenu(host.file), menu0);
    host.file->hide();
    for (QAction *a : host.window.menuBar()->actions())
        EXPECT_EQ(Chvmenu::ItemKey(a), 0u);
    QTest::keyClick(&host.window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(host.triggeredNew, 2);
    // The menu's own mnemonics still work.
    host.grabMenu(host.file);
    // A plain N, without Ctrl, reaches the open pop-up and picks the item through the &N in its
    // caption, a different route from the shortcut tested above.
    QTest::keyClick(host.file, Qt::Key_N);
    EXPECT_EVENTUALLY_EQ(host.triggeredNew, 3);
}

TEST(MenuControl, PropertyChangesShowFromTheNextConvert)
{
    TestHost host;
    ucHvmenuBarV2 c;
    Skin(c);
    c.Convert(&host.window, ImageList(), true);
    c.setColorRight(0x00FFFF);
    QImage img = host.grabMenu(host.edit);
    // The running engine still paints the old colour. Only the unload and new Convert below bring
    // in the changed one.
    EXPECT_EQ(PixelAt(img, 60, 10), kRight);
    host.edit->hide();
    c.UnloadMenu();
    c.Convert(&host.window, ImageList(), true);
    img = host.grabMenu(host.edit);
    EXPECT_EQ(PixelAt(img, 60, 10), 0x00FFFFu);
    host.edit->hide();
}

TEST(MenuControl, SecondConvertOnOneWindowReplacesTheFirst)
{
    TestHost host;
    const QImage bar0 = host.grabBar();
    ucHvmenuBarV2 a, b;
    Skin(a);
    Skin(b);
    b.setMenuBarcolA(0x00FF00);
    a.Convert(&host.window, ImageList(), true);
    a.Convert(&host.window, ImageList(), true);   // the same control again
    QMenuBar *mb = host.window.menuBar();
    // Numbering starts again with each Convert: the second bar item has key 2, where leftover
    // entries from the first run would have pushed it higher. The count of 2 is the two bar items,
    // as no pop-up has been opened yet.
    EXPECT_EQ(Chvmenu::ItemKey(mb->actions().at(1)), 2u);
    EXPECT_EQ(a.ActiveMenu()->ItemDatas()->Count(), 2);
    b.Convert(&host.window, ImageList(), true);   // another control
    EXPECT_EQ(Chvmenu::EngineOf(&host.window), b.ActiveMenu());
    // The displaced engine object still belongs to its control and can be queried, but it is no
    // longer installed on the window.
    EXPECT_FALSE(a.ActiveMenu()->IsInstalled());
    EXPECT_EQ(Chvmenu::ItemKey(mb->actions().at(1)), 2u);
    QImage bar = host.grabBar();
    EXPECT_EQ(PixelAt(bar, bar.width() - 2, 3), 0x00FF00u);
    EXPECT_TRUE(b.UnloadMenu());
    // Unloading the second control leads back to the plain bar, not to the first control's skin.
    EXPECT_EQ(host.grabBar(), bar0);
    // The first control still holds its displaced engine, so unloading succeeds, and it must leave
    // the already restored bar untouched.
    EXPECT_TRUE(a.UnloadMenu());
    EXPECT_EQ(host.grabBar(), bar0);
}

TEST(MenuControl, TwoHostWindowsKeepTheirOwnEngines)
{
    TestHost one, two;
    const QImage bar0 = two.grabBar();
    ucHvmenuBarV2 c1, c2;
    Skin(c1);
    Skin(c2);
    c2.setMenuBarcolA(0x00FF00);
    c1.Convert(&one.window, ImageList(), true);
    c2.Convert(&two.window, ImageList(), true);
    QImage b1 = one.grabBar(), b2 = two.grabBar();
    EXPECT_EQ(PixelAt(b1, b1.width() - 2, 3), kBarA);
    EXPECT_EQ(PixelAt(b2, b2.width() - 2, 3), 0x00FF00u);
    c1.UnloadMenu();
    // Detaching one window's engine must not disturb the other window, neither its bar nor a
    // pop-up opened afterwards.
    b2 = two.grabBar();
    EXPECT_EQ(PixelAt(b2, b2.width() - 2, 3), 0x00FF00u);
    const QImage m2 = two.grabMenu(two.edit);
    EXPECT_EQ(PixelAt(m2, 1, 10), kLeft);
    two.edit->hide();
    c2.UnloadMenu();
    EXPECT_EQ(two.grabBar(), bar0);
}

TEST(MenuPropertyPage, ShowsAndAppliesTheFirstControl)
{
    ucHvmenuBarV2 first, second;
    first.setColSytleSel(3);
    first.setBorderSytleSel(5);
    PropertyPagemenu page;
    EXPECT_EQ(page.txtBorderSytleSel->count(), 6);
    EXPECT_EQ(page.txtColSytleSel->count(), 5);
    // With several controls selected the page shows and edits the first one only, so the second
    // must keep its defaults after ApplyChanges. Filling the fields does not count as a change.
    page.SelectionChanged({&first, &second});
    EXPECT_EQ(page.txtColSytleSel->currentText(), QStringLiteral("3 - 上下到中间渐变填充"));
    EXPECT_EQ(page.txtBorderSytleSel->currentText(), QStringLiteral("5 - 3D凹边框+FLAT边框"));
    EXPECT_EQ(page.txtItemHeight->text(), QStringLiteral("24"));
    EXPECT_FALSE(page.Changed());

    page.txtItemHeight->setText(QStringLiteral("22"));
    EXPECT_TRUE(page.Changed());
    page.chkMenuFlat->click();
    // Created after the edits, so it records only what ApplyChanges writes. The expected list also
    // names properties whose value stayed the same: all seven fields are written, in this fixed
    // order.
    QSignalSpy spy(&first, &ucHvmenuBarV2::PropertyChanged);
    ASSERT_TRUE(page.ApplyChanges());
    EXPECT_EQ(first.ItemHeight(), 22);
    EXPECT_TRUE(first.MenuFlat());
    EXPECT_EQ(second.ItemHeight(), 24);
    EXPECT_FALSE(second.MenuFlat());
    QStringList order;
    for (const auto &args : spy)
        order << args.at(0).toString();
    EXPECT_EQ(order, (QStringList{"MenuBarJB", "MenuFlat", "SetFont", "ColSytleSel", "BorderSytleSel",
                                  "ItemHeight", "BitmapWidth"}));
    PropertyBag bag;
    first.WriteProperties(bag);
    // The lookup ignores case: the bag lists this key as itemheight.
    EXPECT_TRUE(bag.Contains(QStringLiteral("ItemHeight")));
}

TEST(MenuPropertyPage, BadFieldAppliesNothing)
{
    ucHvmenuBarV2 c;
    PropertyPagemenu page;
    page.SelectionChanged({&c});
    // Two valid edits wait beside the bad field. Neither may reach the control, which shows that
    // the fields are checked before the first one is written.
    page.chkMenuBarJB->click();
    page.txtItemHeight->setText(QStringLiteral("30"));
    // Refused are text, a whole number that is too large, a fraction and an empty field.
    for (const QString &bad : {QStringLiteral("abc"), QStringLiteral("40000"), QStringLiteral("1.5"), QString()}) {
        page.txtBitmapWidth->setText(bad);
        // Made anew in each pass, so the request count of 1 below holds for each bad value on its
        // own.
        ScopedMsgBoxAnswers answers;
        QSignalSpy spy(&c, &ucHvmenuBarV2::PropertyChanged);
        QString error;
        EXPECT_FALSE(page.ApplyChanges(&error)) << bad.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("BitmapWidth")));
        EXPECT_EQ(spy.count(), 0);
        EXPECT_FALSE(c.MenuBarJB());
        EXPECT_EQ(c.ItemHeight(), 24);
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_EQ(answers.requests().at(0).icon(), int(Msg::Critical));
    }
    // Surrounding blanks are accepted. The edits held back by the failed attempts are still in the
    // page and go through now.
    page.txtBitmapWidth->setText(QStringLiteral(" 18 "));
    ScopedMsgBoxAnswers answers;
    EXPECT_TRUE(page.ApplyChanges());
    EXPECT_EQ(c.BitmapWidth(), 18);
    EXPECT_TRUE(c.MenuBarJB());
    EXPECT_TRUE(answers.requests().isEmpty());
}

TEST(MenuControl, MenuFontFromTheHostWindow)
{
    TestHost host;
    QFont big = host.window.font();
    big.setPixelSize(20);
    host.window.setFont(big);
    ucHvmenuBarV2 c;
    c.setSetFont(true);
    c.Convert(&host.window, ImageList(), true);
    // Measures the caption as displayed, without the ampersand that marks the mnemonic. The bar
    // item adds 12 pixels of padding to that width.
    const int w = QFontMetrics(big).horizontalAdvance(QStringLiteral("文件(F)"));
    QMenuBar *mb = host.window.menuBar();
    EXPECT_EQ(mb->actionGeometry(mb->actions().at(0)).width(), w + 12);
    c.UnloadMenu();
}

TEST(MenuControl, HostWithoutMenuBarOrGoneBeforeUnload)
{
    QWidget plain;
    ucHvmenuBarV2 c;
    // A window without a menu bar is still a valid host: Convert and the following unload both
    // report success.
    EXPECT_TRUE(c.Convert(&plain, ImageList(), true));
    EXPECT_TRUE(c.UnloadMenu());

    // Allocated on the heap so that the window, with a pop-up still open, can be destroyed before
    // the control lets go of it. The later unload must cope with the missing window and still
    // return true.
    auto *host = new TestHost;
    c.Convert(&host->window, ImageList(), true);
    host->grabMenu(host->file);
    delete host;
    EXPECT_TRUE(c.UnloadMenu());
    TestHost again;
    EXPECT_EQ(Chvmenu::EngineOf(&again.window), nullptr);
}

TEST(MenuControl, ContextMenusOfTheWindowAreDrawnToo)
{
    TestHost host;
    QMenu *before = new QMenu(&host.window);
    before->addAction(QStringLiteral("浏览图像"));
    ucHvmenuBarV2 c;
    Skin(c);
    c.Convert(&host.window, ImageList(), true);
    // Created after Convert, and its menu is a child of the panel, not of the window itself. Menus
    // therefore cannot be collected once at Convert, nor only among the window's direct children.
    QWidget *panel = new QWidget(&host.window);
    QMenu *later = new QMenu(panel);
    later->addAction(QStringLiteral("刷新列表"));
    for (QMenu *m : {before, later}) {
        const QImage img = host.grabMenu(m);
        EXPECT_EQ(PixelAt(img, 0, 0), 0x707070u);
        EXPECT_EQ(PixelAt(img, 2, 5), kLeft);
        EXPECT_NE(Chvmenu::ItemKey(m->actions().at(0)), 0u);
        m->hide();
        // Items of a context menu hold a key only while it is open. The release may come after
        // hide() returns, so the check waits for it.
        EXPECT_EVENTUALLY_EQ(Chvmenu::ItemKey(m->actions().at(0)), 0u);
    }
    // A menu of another window is left alone.
    QMainWindow other;
    QMenu *foreign = new QMenu(&other);
    foreign->addAction(QStringLiteral("x"));
    foreign->popup(QPoint(0, 0));
    // Checked only once the menu is really shown, since that is when an engine would have claimed
    // its items.
    EXPECT_EVENTUALLY_TRUE(foreign->isVisible());
    EXPECT_EQ(Chvmenu::ItemKey(foreign->actions().at(0)), 0u);
    foreign->hide();
}

TEST(MenuControl, SkinSwitchFromAMenuCommand)
{
    TestHost host;
    ucHvmenuBarV2 c;
    Skin(c);
    c.Convert(&host.window, ImageList(), true);
    int switches = 0;
    QAction *skin = host.edit->addAction(QStringLiteral("皮肤选择(&K)"));
    // This handler replaces the engine while the old one may still be handling the key press that
    // triggered it, so that engine must stay alive until the call returns. The counter gives each
    // run its own bar colour: 0x00FF02 after the second.
    QObject::connect(skin, &QAction::triggered, [&] {
        ++switches;
        c.setMenuBarcolA(0x00FF00 + switches);
        c.UnloadMenu();
        c.Convert(&host.window, ImageList(), true);
    });
    // Once by its menu character (answered by the engine that gets replaced),
    // once by the keyboard's Return.
    host.grabMenu(host.edit);
    QTest::keyClick(host.edit, Qt::Key_K);
    EXPECT_EVENTUALLY_EQ(switches, 1);
    host.grabMenu(host.edit, skin);
    QTest::keyClick(host.edit, Qt::Key_Return);
    EXPECT_EVENTUALLY_EQ(switches, 2);
    // Carries out pending deleteLater() calls now, which processEvents() alone may leave waiting.
    // The grabs that follow then run with such objects really gone, and a leftover use of them
    // would show here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QImage bar = host.grabBar();
    EXPECT_EQ(PixelAt(bar, bar.width() - 2, 3), 0x00FF02u);
    const QImage menu = host.grabMenu(host.edit);
    EXPECT_EQ(PixelAt(menu, 2, 5), kLeft);
    host.edit->hide();
}
