/*
 * Turns the text values of an ini file into the typed print settings, and derives page measures
 * and margin checks from them. Each value is fetched as text and passed through a tolerant
 * converter, so a malformed entry yields a usable default instead of an error. ReadPrintSettings
 * drives the load: it fills the struct section by section, then corrects values that depend on
 * others, such as the first font. It resolves slot captions through ItemCaptions, so the caller
 * must fill that list beforehand. The printable area is set separately, by ReadPrintableArea.
 */
#include "printoptions.h"

#include <QPageLayout>
#include <QRectF>
#include <cmath>

#include "ini.h"

namespace {
// The default is an empty string, which the number converters below fail to parse and so replace
// with their own fallback.
QString key(const QString &file, const QString &section, const QString &name)
{
    return ReadIniString(section, name, QString(), file);
}

float toSingle(const QString &text, float fallback = 0)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return fallback;
    return float(v);
}

std::int32_t toLong(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // The range is checked before the cast, because converting an out-of-range double to an
    // integer is undefined: "4294967295" gives 0.
    if (!ok || !std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0)
        return 0;
    // Rounds to nearest instead of cutting off: "2.6" gives 3.
    return std::int32_t(std::nearbyint(v));
}

} // namespace

bool ReadTruth(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t.isEmpty())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Any nonzero number counts as true, so "-1" does too; text that is neither word nor number is
    // false.
    return ok && v != 0;
}

PrintFont ReadPrintFont(const QString &file, int n)
{
    const QString sec = QStringLiteral("font%1").arg(n);
    PrintFont f;
    f.mFontname = key(file, sec, QStringLiteral("mFontname"));
    f.mFontsize = toSingle(key(file, sec, QStringLiteral("mFontsize")), 10);
    // The fallback above covers only missing or unreadable text; a stored "0" or "-3" parses well
    // and is caught here.
    if (f.mFontsize <= 0)
        f.mFontsize = 10;
    f.mforecolor = toLong(key(file, sec, QStringLiteral("mforecolor")));
    f.mFontBold = ReadTruth(key(file, sec, QStringLiteral("mFontBold")));
    f.mFontItalic = ReadTruth(key(file, sec, QStringLiteral("mFontItalic")));
    f.mFontStrikethru = ReadTruth(key(file, sec, QStringLiteral("mFontStrikethru")));
    f.mFontUnderline = ReadTruth(key(file, sec, QStringLiteral("mFontUnderline")));
    return f;
}

std::int32_t ReadIniLong(const QString &file, const QString &section, const QString &name)
{
    return toLong(key(file, section, name));
}

void ReadPrintSettings(PrintSettings &s, const QString &file)
{
    const QString printer = QStringLiteral("printer");
    s.mPrinter = key(file, printer, QStringLiteral("mPrinter"));
    s.mPaper = toLong(key(file, printer, QStringLiteral("mPaper")));
    s.mColor = key(file, printer, QStringLiteral("mColor"));
    s.mDirection = key(file, printer, QStringLiteral("mDirection"));
    s.mQuality = key(file, printer, QStringLiteral("mQuality"));

    const QString par = QStringLiteral("parameter");
    auto num = [&](const char *name, float fallback = 0) {
        return toSingle(key(file, par, QString::fromLatin1(name)), fallback);
    };
    s.bTop = num("bTop");
    s.bBotton = num("bBotton");
    s.bLeft = num("bLeft");
    s.bRight = num("bRight");
    s.hjj = num("hjj");
    s.hjj2 = num("hjj2");
    s.djj1 = num("djj1");
    s.djj2 = num("djj2");
    s.djj3 = num("djj3");
    s.djj4 = num("djj4");
    s.PicWidth = num("PicWidth");
    s.Zoom = num("Zoom", 1);
    // 5 itself is kept, while 5.5 or 0 becomes 1.
    if (!(s.Zoom > 0 && s.Zoom <= 5))
        s.Zoom = 1;
    s.bpic = ReadTruth(key(file, par, QStringLiteral("bpic")));
    s.LineColor = toLong(key(file, par, QStringLiteral("LineColor")));
    s.rpthead = key(file, par, QStringLiteral("rpthead"));
    s.rptfoot = key(file, par, QStringLiteral("rptfoot"));

    for (int n = 1; n <= kReportFonts; ++n)
        s.fonts[n] = ReadPrintFont(file, n);
    // The hospital name is always printed dark and at least 12 points.
    if (s.fonts[1].mforecolor > 0xFF0000)
        s.fonts[1].mforecolor = 0;
    // Runs after the fonts are read, so a missing size, read as 10, also ends up as 12.
    if (s.fonts[1].mFontsize < 12)
        s.fonts[1].mFontsize = 12;

    const QString xm = QStringLiteral("rptxm");
    for (int i = 1; i <= kLayoutSlots; ++i) {
        const QString v = key(file, xm, QStringLiteral("xm%1").arg(i));
        if (v.isEmpty()) {
            s.SlotCaption[i].clear();
        } else {
            bool ok = false;
            const double d = v.trimmed().toDouble(&ok);
            if (ok && std::isfinite(d)) {
                // Cuts the fraction off, unlike toLong: "3.9" is position 3 and takes ItemCaptions
                // entry 2, while "0.5" becomes 0 and is turned down. A position past the end of
                // the list gives an empty caption, since value() checks its index.
                const double k = std::trunc(d);
                if (k >= 1 && k <= 23)
                    s.SlotCaption[i] = s.ItemCaptions.value(int(k) - 1);
            }
        }
        s.SlotField[i] = key(file, xm, QStringLiteral("id%1").arg(i));
    }
}

QString MarginsBeyondPaperText() { return QStringLiteral("380：页边距超出纸张范围"); }

bool MarginsOnSheet(double width, double height, double top, double bottom, double left, double right)
{
    // A negative margin reaches past the printable edge; written as "not
    // below" so that a margin that is no number is refused too.
    const bool noneNegative = top >= 0 && bottom >= 0 && left >= 0 && right >= 0;
    // Strictly below: on a width of 200, margins of 100 and 100 are refused, 100 and 99 pass.
    return noneNegative && left + right < width && top + bottom < height;
}

void ReadPrintableArea(PrintSettings &s, const QPageLayout &layout)
{
    if (!layout.isValid()) {
        // No page to lay out on: the renderer refuses rather than draw on
        // the page of a printer chosen before.
        s.PrintableWidth = s.PrintableHeight = s.PrinterOffsetX = s.PrinterOffsetY = 0;
        return;
    }
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    if (paint.width() <= 0 || paint.height() <= 0)
        return;
    s.PrintableWidth = float(paint.width());
    s.PrintableHeight = float(paint.height());
    // The border is taken as equal on both sides: a full width of 210 and a paint width of 200
    // give an offset of 5.
    s.PrinterOffsetX = float((full.width() - paint.width()) / 2);
    s.PrinterOffsetY = float((full.height() - paint.height()) / 2);
}

QString NoPapersText() { return QStringLiteral("该打印机无有效的打印纸张大小"); }

QString PrinterErrorText(const QString &reason)
{
    return reason.isEmpty() ? QStringLiteral("打印机错误") : QStringLiteral("打印机错误\n") + reason;
}
