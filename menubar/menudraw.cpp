#include "menudraw.h"
#include "menudraw_p.h"
#include "hvimagelist.h"
#include "vbcolor.h"
#include <QPainter>
#include <QImage>
#include <cmath>

namespace HvDraw {

OleColor TranslateColor(OleColor color)
{
    if (IsSystemColor(color))
        return OleColor(ToVbColor(VbColor(color)));
    return color;
}

QColor RgbAsIs(OleColor color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

static void fill(QPainter &dc, int x, int y, int w, int h, OleColor rgb)
{
    if (w > 0 && h > 0)
        dc.fillRect(QRect(x, y, w, h), RgbAsIs(rgb));
}

void FillRectOle(QPainter &dc, const HvRect &r, OleColor &color)
{
    color = TranslateColor(color);
    fill(dc, r.left, r.top, r.width(), r.height(), color);
}

SplitRgb SplitColor(OleColor c)
{
    const qint32 v = qint32(c);
    SplitRgb s;
    s.red = qint16(v & 255);
    s.green = qint16((v & 65535) / 256);
    s.blue = qint16(v / 65536);   // toward zero, also for a negative value
    return s;
}

OleColor GradientColor(OleColor start, OleColor end, int i, int n)
{
    const SplitRgb s = SplitColor(start);
    const SplitRgb e = SplitColor(end);
    const qint16 dr = qint16(e.red - s.red), dg = qint16(e.green - s.green), db = qint16(e.blue - s.blue);
    // An empty span has a single line: the end colour.
    const double f = n != 0 ? double(i) / double(n) : 1.0;
    const int r = s.red + int(std::nearbyint(f * dr));
    const int g = s.green + int(std::nearbyint(f * dg));
    const int b = s.blue + int(std::nearbyint(f * db));
    return OleColor(r + 256 * g + 65536 * b);
}

// The gradients split their colours as RGB values; a system colour that no
// fill has translated yet is resolved through the fixed table first.
void GradientLeftRight(QPainter &dc, const HvRect &r, OleColor start, OleColor end)
{
    start = TranslateColor(start);
    end = TranslateColor(end);
    const int n = r.width();
    for (int i = 0; i < n; ++i)
        fill(dc, r.left + i, r.top, 1, r.height(), GradientColor(start, end, i, n));
}

void GradientTopBottom(QPainter &dc, const HvRect &r, OleColor start, OleColor end)
{
    start = TranslateColor(start);
    end = TranslateColor(end);
    const int n = r.height();
    for (int i = 0; i < n; ++i)
        fill(dc, r.left, r.top + i, r.width(), 1, GradientColor(start, end, i, n));
}

void GradientTopBottomToMiddle(QPainter &dc, const HvRect &r, OleColor start, OleColor end)
{
    start = TranslateColor(start);
    end = TranslateColor(end);
    const int n = int(std::nearbyint(3.0 * r.height() / 7.0));
    for (int i = 0; i <= n; ++i) {
        const OleColor c = GradientColor(start, end, i, n);
        fill(dc, r.left, r.top + i, r.width(), 1, c);
        fill(dc, r.left, r.bottom - i - 1, r.width(), 1, c);
    }
}

void GradientLeftRightToMiddle(QPainter &dc, const HvRect &r, OleColor start, OleColor end)
{
    start = TranslateColor(start);
    end = TranslateColor(end);
    const int n = int(std::nearbyint(3.0 * r.width() / 7.0));
    for (int i = 0; i <= n; ++i) {
        const OleColor c = GradientColor(start, end, i, n);
        fill(dc, r.left + i, r.top, 1, r.height(), c);
        fill(dc, r.right - i - 1, r.top, 1, r.height(), c);
    }
}

void PaintBarGradient(QPainter &dc, const HvRect &r, OleColor colA, OleColor colB)
{
    GradientTopBottom(dc, r, colA, colB);
}

HvRect OffsetRectBy(HvRect r, int dx, int dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

void FrameRect(QPainter &dc, const HvRect &r, OleColor rgb)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    fill(dc, r.left, r.top, r.width(), 1, rgb);
    fill(dc, r.left, r.bottom - 1, r.width(), 1, rgb);
    fill(dc, r.left, r.top, 1, r.height(), rgb);
    fill(dc, r.right - 1, r.top, 1, r.height(), rgb);
}

static void edgeRing(QPainter &dc, const HvRect &r, int sides, OleColor tl, OleColor br)
{
    if (sides & 1) fill(dc, r.left, r.top, 1, r.height(), tl);
    if (sides & 2) fill(dc, r.left, r.top, r.width(), 1, tl);
    if (sides & 4) fill(dc, r.right - 1, r.top, 1, r.height(), br);
    if (sides & 8) fill(dc, r.left, r.bottom - 1, r.width(), 1, br);
}

void DrawEdge(QPainter &dc, const HvRect &r, int edge, int sides)
{
    const OleColor shadow = TranslateColor(0x80000010);     // button shadow
    const OleColor light = TranslateColor(0x80000014);      // button highlight
    const OleColor dark = TranslateColor(0x80000015);       // dark 3D shadow
    const OleColor light3d = TranslateColor(0x80000016);    // light 3D edge
    HvRect ring = r;
    // Outer ring.
    if (edge & 1) edgeRing(dc, ring, sides, light3d, dark);
    else if (edge & 2) edgeRing(dc, ring, sides, shadow, light);
    if (edge & 3) {
        if (sides & 1) ring.left += 1;
        if (sides & 2) ring.top += 1;
        if (sides & 4) ring.right -= 1;
        if (sides & 8) ring.bottom -= 1;
    }
    // Inner ring.
    if (edge & 4) edgeRing(dc, ring, sides, light, shadow);
    else if (edge & 8) edgeRing(dc, ring, sides, dark, light3d);
}

void MaskBlit(QPainter &dc, const QImage &source, int x, int y, const QColor &brush)
{
    QImage out(source.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const QRgb b = brush.rgba();
    for (int yy = 0; yy < source.height(); ++yy) {
        const QRgb *s = reinterpret_cast<const QRgb *>(source.constScanLine(yy));
        QRgb *o = reinterpret_cast<QRgb *>(out.scanLine(yy));
        for (int xx = 0; xx < source.width(); ++xx)
            if ((s[xx] & 0xFFFFFF) != 0xFFFFFF)
                o[xx] = b;   // black in the mask: the brush; white: the destination stays
    }
    dc.drawImage(x, y, out);
}

// The image drawn on white, reduced to black (ink) and white: the mask.
// Classic 16-colour pictures mark their light details in pure white, so
// "not white" was enough; smoothed pictures (a coloured tile with a white,
// anti-aliased glyph) have hardly a pure white pixel, and that rule turned
// them into a blank box. A pixel is ink when it is darker than halfway from
// the picture's mean ink tone to white, which keeps a classic picture's shape
// and a smoothed picture's light glyph alike.
static QImage imageMask(const ImageList &il, int index)
{
    const QSize sz = il.ImageSize();
    QImage mem(sz.isValid() ? sz : QSize(0, 0), QImage::Format_RGB32);
    mem.fill(Qt::white);
    {
        QPainter p(&mem);
        il.Draw(p, index, 0, 0);
    }
    qint64 sum = 0, count = 0;
    for (int y = 0; y < mem.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(mem.constScanLine(y));
        for (int x = 0; x < mem.width(); ++x)
            if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
                sum += qGray(row[x]);
                ++count;
            }
    }
    if (count == 0)
        return mem;
    const int threshold = int((sum / count + 255 + 1) / 2);
    for (int y = 0; y < mem.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(mem.scanLine(y));
        for (int x = 0; x < mem.width(); ++x)
            row[x] = qGray(row[x]) < threshold ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    return mem;
}

void DrawDisabledImage(QPainter &dc, const ImageList &il, int index, int x, int y, bool colorFlag)
{
    Q_UNUSED(colorFlag);
    const QImage mask = imageMask(il, index);
    MaskBlit(dc, mask, x + 1, y + 1, VbSystemColor(20));   // button highlight
    MaskBlit(dc, mask, x, y, VbSystemColor(16));           // button shadow
}

void DrawImageShadow(QPainter &dc, const ImageList &il, int index, int x, int y, bool colorFlag,
                     OleColor shadow)
{
    Q_UNUSED(colorFlag);
    MaskBlit(dc, imageMask(il, index), x + 1, y + 1, RgbAsIs(shadow));
}

} // namespace HvDraw
