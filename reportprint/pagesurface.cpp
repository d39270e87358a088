/*
 * Provides the surfaces a report is drawn on, with positions given in millimetres and converted by
 * dpmm_ to device dots. Font and pen are kept apart from the QPainter, so beginOn can put them
 * onto each new painter and text can be measured without one. Paged surfaces open their painter at
 * the first drawing call and close it in endDocument, while the preview opens one on its in-memory
 * image in clear or setPaperLayout. The recording surface draws nothing and lists the calls for
 * later queries.
 */
#include "pagesurface.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>

#include "pdftext.h"
#include "vbcolor.h"

QFont ToQFont(const SurfaceFont &f)
{
    QFont font(f.family);
    // QFont refuses sizes of zero or less, so such a font becomes 1 point.
    font.setPointSizeF(f.pointSize > 0 ? f.pointSize : 1.0);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setStrikeOut(f.strikeout);
    font.setUnderline(f.underline);
    // Same metrics on screen, on paper and in PDF files: no hinting.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

// ---------------------------------------------------------------- painter

PainterSurface::PainterSurface() : qfont_(ToQFont(font_)) {}

PainterSurface::~PainterSurface() = default;

// Starts a fresh painter and restores the kept font and pen. On failure painter_ is left null,
// which the other methods take as not painting.
bool PainterSurface::beginOn(QPaintDevice *device, double scale)
{
    endPainting();
    device_ = device;
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(device)) {
        painter_.reset();
        return false;
    }
    if (scale != 1)
        painter_->scale(scale, scale);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
    applyPainterState();
    return true;
}

// Must run while the paint device still exists. Derived destructors therefore call it themselves,
// before the members that own the device are destroyed.
void PainterSurface::endPainting()
{
    if (painter_) {
        if (painter_->isActive())
            painter_->end();
        painter_.reset();
    }
}

QPen PainterSurface::rulePen() const
{
    QPen pen(VbColor(std::uint32_t(penColor_)));
    pen.setWidth(penWidth_);
    pen.setCapStyle(Qt::FlatCap);
    // A cosmetic pen ignores the painter's scale. The preview uses it so that rules keep their
    // width in pixels when the page is scaled down to the screen.
    pen.setCosmetic(cosmeticRules_);
    return pen;
}

void PainterSurface::applyPainterState()
{
    // Without a painter nothing is lost: beginOn calls this again once there is one.
    if (!painter_)
        return;
    painter_->setFont(qfont_);
    painter_->setPen(rulePen());
}

// Metrics of one font on one device, with the widths found so far, so that text built up character
// by character isn't measured afresh each time.
struct PainterSurface::MeasuredFont {
    MeasuredFont(const QFont &font, const QPaintDevice *device) : metrics(font, device) {}

    qreal advance(QChar c)
    {
        auto it = advances.find(c.unicode());
        if (it == advances.end())
            it = advances.insert(c.unicode(), metrics.horizontalAdvance(QString(c)));
        return *it;
    }

    // True when the two characters side by side are as wide as each alone:
    // no kerning, ligature or tab stop joins them. Widths are whole 64ths of
    // a pixel, so the comparison is exact.
    bool addsPlainly(QChar a, QChar b)
    {
        auto plain = [](QChar c) {
            // Control characters and halves of surrogate pairs have no dependable width of their
            // own, so they are left to a full measurement.
            return c.unicode() >= 0x20 && (c.unicode() < 0x7F || c.unicode() > 0x9F) && !c.isSurrogate();
        };
        if (!plain(a) || !plain(b))
            return false;
        // Both 16-bit codes fit side by side in one key, and order counts: "AB" is 0x00410042,
        // "BA" 0x00420041.
        const quint32 key = (quint32(a.unicode()) << 16) | b.unicode();
        auto it = pairs.find(key);
        if (it == pairs.end()) {
            const QChar both[2] = {a, b};
            it = pairs.insert(key, metrics.horizontalAdvance(QString(both, 2)) == advance(a) + advance(b));
        }
        return *it;
    }

    QFontMetricsF metrics;
    QHash<char16_t, qreal> advances;
    QHash<quint32, bool> pairs;
    // The text measured last and its width in device pixels.
    QString last;
    qreal lastWidth = 0;
};

PainterSurface::MeasuredFont &PainterSurface::measured()
{
    // Metrics depend on the device's resolution, so another device empties the cache. The preview
    // replaces the contents of one image object at a fixed resolution, so its cache outlives each
    // new layout.
    if (measuredDevice_ != device_) {
        fonts_.clear();
        current_ = nullptr;
        measuredDevice_ = device_;
    }
    if (!current_) {
        // Seventeen digits tell any two sizes apart, and the family goes last as the one free
        // text: bold 10.5 point gives "10.5b---" and the family name. Colour is left out because
        // it doesn't affect widths.
        const QString key = QString::number(font_.pointSize, 'g', 17) + QLatin1Char(font_.bold ? 'b' : '-')
                            + QLatin1Char(font_.italic ? 'i' : '-') + QLatin1Char(font_.strikeout ? 's' : '-')
                            + QLatin1Char(font_.underline ? 'u' : '-') + font_.family;
        std::unique_ptr<MeasuredFont> &f = fonts_[key];
        if (!f)
            f = std::make_unique<MeasuredFont>(qfont_, device_);
        current_ = f.get();
    }
    return *current_;
}

void PainterSurface::setFont(const SurfaceFont &font)
{
    // The renderer puts the same font on again before every body line.
    if (font == font_)
        return;
    font_ = font;
    qfont_ = ToQFont(font_);
    // Only the current choice is dropped; the measured font stays in fonts_ and is found again
    // when the same font returns.
    current_ = nullptr;
    if (painter_)
        painter_->setFont(qfont_);
}

// Returns millimetres. After "ab", measuring "abc" adds just the width of "c", provided that "b"
// and "c" don't affect each other.
double PainterSurface::textWidth(const QString &text)
{
    MeasuredFont &m = measured();
    if (text != m.last) {
        // A line that grew by one character grows by that character's
        // width, unless it joins its neighbour (then the line is measured).
        const qsizetype n = text.size();
        // The length test comes first because the character before the last is read below.
        if (n >= 2 && n == m.last.size() + 1 && text.startsWith(m.last)
            && m.addsPlainly(text.at(n - 2), text.at(n - 1)))
            m.lastWidth += m.advance(text.at(n - 1));
        else
            m.lastWidth = m.metrics.horizontalAdvance(text);
        m.last = text;
    }
    return m.lastWidth / dpmm_;
}

// The height of a line in the current font, whatever the text, so an empty string has the same
// height.
double PainterSurface::textHeight(const QString &)
{
    return measured().metrics.height() / dpmm_;
}

void PainterSurface::drawText(double x, double y, const QString &text)
{
    if (!ensurePainter())
        return;
    // Callers give the top of the text but QPainter expects the baseline, so the ascent is added.
    const double ascent = measured().metrics.ascent();
    painter_->setPen(QPen(VbColor(std::uint32_t(font_.color))));
    painter_->drawText(QPointF(x * dpmm_, y * dpmm_ + ascent), text);
    // Text and rules share the painter's one pen, so the rule pen is put back for the next
    // drawLine.
    painter_->setPen(rulePen());
}

void PainterSurface::setPen(std::int32_t color, int widthPixels)
{
    penColor_ = color;
    penWidth_ = widthPixels;
    applyPainterState();
}

void PainterSurface::drawLine(double x1, double y1, double x2, double y2)
{
    if (!ensurePainter())
        return;
    painter_->drawLine(QPointF(x1 * dpmm_, y1 * dpmm_), QPointF(x2 * dpmm_, y2 * dpmm_));
}

void PainterSurface::drawImage(double x, double y, double w, double h, const QImage &image)
{
    if (!ensurePainter())
        return;
    painter_->drawImage(QRectF(x * dpmm_, y * dpmm_, w * dpmm_, h * dpmm_), image);
}

// ---------------------------------------------------------------- paged

PagedSurface::PagedSurface(QPagedPaintDevice *device, double dotsPerInch) : paged_(device)
{
    device_ = device;
    // At 600 dots an inch this is about 23.6 dots a millimetre.
    dpmm_ = dotsPerInch / 25.4;
}

PagedSurface::~PagedSurface()
{
    endPainting();
}

bool PagedSurface::painting() const
{
    return painter_ && painter_->isActive();
}

bool PagedSurface::ensurePainter()
{
    // The start is tried once per document: if it fails, later calls return false without another
    // try, until endDocument clears the flag.
    if (!started_) {
        started_ = true;
        beginOn(paged_);
    }
    return painting();
}

// Collects characters beyond U+FFFF, which take two QChars, so that endDocument can add their text
// to the finished PDF.
void PagedSurface::drawText(double x, double y, const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate())
            rare_.insert(QChar::surrogateToUcs4(text.at(i), text.at(i + 1)));
    PainterSurface::drawText(x, y, text);
}

bool PagedSurface::newPage()
{
    // The device can only break a page while a painter is active on it, so one is started even if
    // nothing has been drawn yet.
    if (!ensurePainter())
        return false;
    if (paged_->newPage())
        return true;
    error_ = QStringLiteral("无法开始新的一页");
    return false;
}

bool PagedSurface::endDocument()
{
    if (!ensurePainter()) {
        error_ = startError();
        return false;
    }
    // Ending the painter completes the file, so this has to come before AddTextOfRareGlyphs works
    // on it.
    const bool ok = painter_->end();
    painter_.reset();
    started_ = false;
    // Every PDF we print, to a file or through a job, reads back in full.
    const QString file = pdfFile();
    if (ok && !rare_.isEmpty() && !file.isEmpty())
        AddTextOfRareGlyphs(file, rare_);
    // Cleared on failure too, so that the next document doesn't inherit these characters.
    rare_.clear();
    return handOver(ok);
}

// ---------------------------------------------------------------- PDF file

PdfSurface::PdfSurface(const QString &file, const QPageLayout &page, int dotsPerInch)
    : PdfSurface(file, page, dotsPerInch, std::make_unique<QPdfWriter>(file))
{
}

PdfSurface::PdfSurface(const QString &file, const QPageLayout &page, int dotsPerInch,
                       std::unique_ptr<QPdfWriter> writer)
    : PagedSurface(writer.get(), dotsPerInch), file_(file), writer_(std::move(writer))
{
    // Must equal the resolution given to the base class, which has derived dpmm_ from it.
    writer_->setResolution(dotsPerInch);
    writer_->setPageLayout(page);
    writer_->setCreator(QCoreApplication::applicationName());
}

PdfSurface::~PdfSurface()
{
    // A pass that failed leaves no half-drawn file behind.
    const bool unfinished = painting();
    // The writer is destroyed before the base destructor runs, so the painter has to end here.
    endPainting();
    if (unfinished)
        QFile::remove(file_);
}

// ---------------------------------------------------------------- preview

namespace {
// A picture whose fonts and lengths are those of the printer: it is drawn
// on with a painter scaled down to the screen.
QImage printerScaledImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Qt turns point sizes into dots by this setting, given per metre, hence the division by
    // 0.0254 metres an inch.
    image.setDotsPerMeterX(qRound(kPrintResolution / 0.0254));
    image.setDotsPerMeterY(qRound(kPrintResolution / 0.0254));
    image.fill(Qt::white);
    return image;
}
} // namespace

PreviewSurface::PreviewSurface(double dotsPerInch) : screenDpmm_(dotsPerInch / 25.4)
{
    // Lengths are measured at the printer's resolution, so lines break as on paper; the screen's
    // resolution enters only through the painter's scale.
    dpmm_ = kPrintResolution / 25.4;
    cosmeticRules_ = true;
    // A one-pixel image gives text measurement a device before the first layout is known.
    image_ = printerScaledImage(1, 1);
    device_ = &image_;
}

PreviewSurface::~PreviewSurface()
{
    endPainting();
}

void PreviewSurface::clear()
{
    // The scale cancels dpmm_ and leaves screen pixels: 10 mm at zoom 1.5 on a 96-dot screen come
    // to about 57 pixels.
    if (!painter_)
        beginOn(&image_, scale_ * screenDpmm_ / dpmm_);
    image_.fill(Qt::white);
}

void PreviewSurface::setPaperLayout(double fw, double fh, double left, double top, double width,
                                    double height)
{
    frameWidth = fw * scale_;
    frameHeight = fh * scale_;
    paperLeft = left * scale_;
    paperTop = top * scale_;
    // The painter refers to the old image, so it must end before that image is replaced.
    endPainting();
    const double k = scale_ * screenDpmm_;
    // At least one pixel each way, because an image of zero size cannot be painted on. A 210 mm
    // width at zoom 0.55 and 96 dots an inch gives 437.
    image_ = printerScaledImage(std::max(1, int(std::lround(width * k))), std::max(1, int(std::lround(height * k))));
    device_ = &image_;
    beginOn(&image_, k / dpmm_);
}

// ---------------------------------------------------------------- recording

RecordingSurface::RecordingSurface(double dotsPerMm) : dpmm_(dotsPerMm)
{
    width_ = [](const SurfaceFont &f, const QString &t) { return t.size() * f.pointSize * 0.35; };
    height_ = [](const SurfaceFont &f, const QString &) { return f.pointSize * 0.5; };
}

void RecordingSurface::drawText(double x, double y, const QString &text)
{
    Primitive p{Kind::Text, page};
    p.x = x;
    p.y = y;
    p.text = text;
    p.font = font_;
    p.color = font_.color;
    items.append(p);
}

void RecordingSurface::drawLine(double x1, double y1, double x2, double y2)
{
    Primitive p{Kind::Line, page};
    p.x = x1;
    p.y = y1;
    p.x2 = x2;
    p.y2 = y2;
    p.color = penColor_;
    p.penPixels = penWidth_;
    items.append(p);
}

// For pictures x2 and y2 hold the width and height, not an end point as they do for lines, and
// only the image's size is kept.
void RecordingSurface::drawImage(double x, double y, double w, double h, const QImage &image)
{
    Primitive p{Kind::Image, page};
    p.x = x;
    p.y = y;
    p.x2 = w;
    p.y2 = h;
    p.imageSize = image.size();
    items.append(p);
}

void RecordingSurface::clear()
{
    // The first clear of a pass opens page 1; every later one the next page.
    const bool drawn = !items.isEmpty() && items.last().kind != Kind::PaperLayout;
    if (drawn)
        ++page;
    items.append(Primitive{Kind::Clear, page});
}

void RecordingSurface::setPaperLayout(double fw, double fh, double left, double top, double w,
                                      double h)
{
    Primitive p{Kind::PaperLayout, page};
    p.x = left;
    p.y = top;
    p.x2 = w;
    p.y2 = h;
    // The frame's size has no fields of its own and is kept as text, such as "210x297".
    p.text = QStringLiteral("%1x%2").arg(fw).arg(fh);
    items.append(p);
}

bool RecordingSurface::newPage()
{
    // Lets a caller play through a failed page break: neither the page number nor the list
    // changes.
    if (failNewPage)
        return false;
    ++page;
    items.append(Primitive{Kind::NewPage, page});
    return true;
}

bool RecordingSurface::endDocument()
{
    items.append(Primitive{Kind::EndDocument, page});
    return true;
}

// Page 0 stands for all pages; matches come back as copies in drawing order.
QList<RecordingSurface::Primitive> RecordingSurface::ofKind(Kind k, int onPage) const
{
    QList<Primitive> out;
    for (const Primitive &p : items)
        if (p.kind == k && (onPage == 0 || p.page == onPage))
            out.append(p);
    return out;
}

QList<RecordingSurface::Primitive> RecordingSurface::texts(int onPage) const { return ofKind(Kind::Text, onPage); }
QList<RecordingSurface::Primitive> RecordingSurface::lines(int onPage) const { return ofKind(Kind::Line, onPage); }
QList<RecordingSurface::Primitive> RecordingSurface::images(int onPage) const { return ofKind(Kind::Image, onPage); }

// Finds the first exact match, or null. The pointer leads into items, so it holds only until that
// list changes.
const RecordingSurface::Primitive *RecordingSurface::findText(const QString &text, int onPage) const
{
    for (const Primitive &p : items)
        if (p.kind == Kind::Text && p.text == text && (onPage == 0 || p.page == onPage))
            return &p;
    return nullptr;
}
