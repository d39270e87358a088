#pragma once
// The drawing surfaces the report renderer draws on, all on Qt Gui alone: a
// paint device, a PDF file, the preview paper and a recording for tests. The
// printer's surface is in reportsurface.h. All lengths are millimetres of the
// page; (0, 0) is the top-left corner of the printable area (printer) or of
// the paper picture (preview). The preview lays out with the printer's
// metrics and shows the page scaled by its zoom.
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QPen>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "printoptions.h"

class QPageLayout;
class QPagedPaintDevice;
class QPainter;
class QPaintDevice;
class QPdfWriter;

// One report font as put on a surface (size already zoomed where needed).
struct SurfaceFont {
    QString family;
    double pointSize = 10;
    std::int32_t color = 0;   // &HBBGGRR
    bool bold = false;
    bool italic = false;
    bool strikeout = false;
    bool underline = false;

    bool operator==(const SurfaceFont &o) const
    {
        return family == o.family && pointSize == o.pointSize && color == o.color && bold == o.bold
               && italic == o.italic && strikeout == o.strikeout && underline == o.underline;
    }
};

// The QFont a surface draws a report font with (no hinting, outlines only).
QFont ToQFont(const SurfaceFont &font);

class ReportSurface {
public:
    virtual ~ReportSurface() = default;
    virtual void setFont(const SurfaceFont &font) = 0;
    // Width of `text` in the current font.
    virtual double textWidth(const QString &text) = 0;
    // Height of one line of the current font (any single-line text).
    virtual double textHeight(const QString &text) = 0;
    // Draws `text` with its top-left corner at (x, y).
    virtual void drawText(double x, double y, const QString &text) = 0;
    // Pen for rules: colour &HBBGGRR and a width in whole device pixels.
    virtual void setPen(std::int32_t color, int widthPixels) = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2) = 0;
    virtual void drawImage(double x, double y, double w, double h, const QImage &image) = 0;
    // Device pixels (printer dots) per millimetre.
    virtual double dotsPerMm() const = 0;

    // Preview only: erase the picture.
    virtual void clear() {}
    // Preview only: the page is shown `scale` times its size (the zoom); the
    // renderer's lengths and measures stay those of the page. Set before
    // setPaperLayout.
    virtual void setScale(double scale) { (void)scale; }
    // Preview only: the sheet (frame) and the picture inside it, millimetres of the page.
    virtual void setPaperLayout(double frameWidth, double frameHeight, double left, double top,
                                double width, double height)
    {
        (void)frameWidth; (void)frameHeight; (void)left; (void)top; (void)width; (void)height;
    }
    // Printer only: go on to the next sheet / hand the job over. False on failure.
    virtual bool newPage() { return true; }
    virtual bool endDocument() { return true; }
    // Printer only: why the last newPage or endDocument failed ("" when unknown).
    virtual QString errorString() const { return QString(); }
};

// Draws through a QPainter on any paint device, converting millimetres to
// device pixels. Base of the printer and the preview surfaces.
class PainterSurface : public ReportSurface {
public:
    PainterSurface();
    ~PainterSurface() override;
    void setFont(const SurfaceFont &font) override;
    double textWidth(const QString &text) override;
    double textHeight(const QString &text) override;
    void drawText(double x, double y, const QString &text) override;
    void setPen(std::int32_t color, int widthPixels) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void drawImage(double x, double y, double w, double h, const QImage &image) override;
    double dotsPerMm() const override { return dpmm_; }

protected:
    // Called before every drawing: true when a painter is ready.
    virtual bool ensurePainter() { return painter_ != nullptr; }
    // Starts painting on `device` (ends any earlier painter first), `scale`
    // times the page's size.
    bool beginOn(QPaintDevice *device, double scale = 1);
    void endPainting();
    void applyPainterState();
    QPen rulePen() const;
    // Device units per millimetre of the page: the device's resolution.
    double dpmm_ = 96.0 / 25.4;
    // Rule widths are screen pixels whatever the scale (the preview).
    bool cosmeticRules_ = false;
    std::unique_ptr<QPainter> painter_;
    QPaintDevice *device_ = nullptr;
    SurfaceFont font_;
    std::int32_t penColor_ = 0;
    int penWidth_ = 1;

private:
    // Metrics of one font on the device, kept for the surface's life: the
    // renderer measures a body line again after every character it adds.
    struct MeasuredFont;
    MeasuredFont &measured();
    QFont qfont_;
    std::map<QString, std::unique_ptr<MeasuredFont>> fonts_;
    MeasuredFont *current_ = nullptr;
    const QPaintDevice *measuredDevice_ = nullptr;
};

// A paged device (a PDF file, a printer): painting starts with the first
// drawing, newPage goes on to the next sheet and endDocument ends the
// painting. A PDF file the device writes is given the text of the characters
// above the basic plane it printed (pdftext.h) when it is ended.
class PagedSurface : public PainterSurface {
public:
    ~PagedSurface() override;
    void drawText(double x, double y, const QString &text) override;
    bool newPage() override;
    bool endDocument() override;
    QString errorString() const override { return error_; }

protected:
    PagedSurface(QPagedPaintDevice *device, double dotsPerInch);
    bool ensurePainter() override;
    // True while painting is open: in a destructor, a pass that failed before
    // endDocument.
    bool painting() const;
    // The PDF file the device writes; "" when it writes none.
    virtual QString pdfFile() const = 0;
    // Once the painting has ended (`painted`: without a fault): hands the
    // document on. False, with error_ set, when that fails.
    virtual bool handOver(bool painted) { return painted; }
    // Why nothing could be painted ("" when unknown).
    virtual QString startError() const { return QString(); }

    QString error_;

private:
    QPagedPaintDevice *paged_;
    bool started_ = false;
    // Characters above the basic plane the document printed: the PDF writer
    // gives them no text, the file is given it when it is ended.
    QSet<char32_t> rare_;
};

// A PDF file of its own, written by Qt's PDF writer on a page handed in (no
// printer and no widgets needed), at `dotsPerInch`, naming the program as its
// creator. A document not ended (a pass that failed) leaves no file.
class PdfSurface : public PagedSurface {
public:
    PdfSurface(const QString &file, const QPageLayout &page, int dotsPerInch = kPrintResolution);
    ~PdfSurface() override;

protected:
    QString pdfFile() const override { return file_; }

private:
    PdfSurface(const QString &file, const QPageLayout &page, int dotsPerInch, std::unique_ptr<QPdfWriter> writer);
    QString file_;
    std::unique_ptr<QPdfWriter> writer_;
};

// The preview paper: a QImage holding the page drawn last, `dotsPerInch`
// pixels to the inch at scale 1. It measures text as the printer does (at
// kPrintResolution), so the page breaks where the printout breaks, and draws
// that page scaled; rules keep their width in screen pixels.
class PreviewSurface : public PainterSurface {
public:
    explicit PreviewSurface(double dotsPerInch = 96.0);
    ~PreviewSurface() override;
    void clear() override;
    void setScale(double scale) override { scale_ = scale > 0 ? scale : 1; }
    void setPaperLayout(double frameWidth, double frameHeight, double left, double top,
                        double width, double height) override;
    const QImage &image() const { return image_; }
    // The layout last set, as shown (millimetres of the screen, the scale
    // applied): frame size and picture place.
    double frameWidth = 0, frameHeight = 0, paperLeft = 0, paperTop = 0;

private:
    QImage image_;
    double screenDpmm_;
    double scale_ = 1;
};

// Keeps every primitive with its coordinates in millimetres (tests). Font
// metrics come from a provider that tests can fix.
class RecordingSurface : public ReportSurface {
public:
    enum class Kind { Text, Line, Image, Clear, NewPage, EndDocument, PaperLayout };
    struct Primitive {
        Kind kind;
        int page;              // 1-based; Clear and NewPage start the next page
        double x = 0, y = 0, x2 = 0, y2 = 0;   // text/image: x, y (and w, h in x2, y2)
        QString text{};
        SurfaceFont font{};    // text: its font
        std::int32_t color = 0;   // line: pen colour; text: font colour
        int penPixels = 0;     // line: pen width in device pixels
        QSize imageSize{};     // image: the source picture's size
    };
    // Width and height of a single-line text in millimetres.
    using Metrics = std::function<double(const SurfaceFont &, const QString &)>;

    // Default metrics: every character is 0.35 mm wide per point of size, a
    // line 0.5 mm high per point. `dotsPerMm` fixes the pen's device pixels.
    explicit RecordingSurface(double dotsPerMm = 600.0 / 25.4);
    void setMetrics(Metrics width, Metrics height) { width_ = std::move(width); height_ = std::move(height); }

    void setFont(const SurfaceFont &font) override { font_ = font; }
    double textWidth(const QString &text) override { return width_(font_, text); }
    double textHeight(const QString &text) override { return height_(font_, text); }
    void drawText(double x, double y, const QString &text) override;
    void setPen(std::int32_t color, int widthPixels) override { penColor_ = color; penWidth_ = widthPixels; }
    void drawLine(double x1, double y1, double x2, double y2) override;
    void drawImage(double x, double y, double w, double h, const QImage &image) override;
    double dotsPerMm() const override { return dpmm_; }
    void clear() override;
    void setScale(double s) override { scale = s; }
    void setPaperLayout(double frameWidth, double frameHeight, double left, double top,
                        double width, double height) override;
    bool newPage() override;
    bool endDocument() override;

    QList<Primitive> items;
    double scale = 1;           // the preview scale last set
    int page = 1;
    bool failNewPage = false;   // makes newPage fail (printer failure)
    const SurfaceFont &currentFont() const { return font_; }

    // Helpers for tests.
    QList<Primitive> texts(int onPage = 0) const;
    QList<Primitive> lines(int onPage = 0) const;
    QList<Primitive> images(int onPage = 0) const;
    const Primitive *findText(const QString &text, int onPage = 0) const;
    int pageCount() const { return page; }

private:
    QList<Primitive> ofKind(Kind k, int onPage) const;
    double dpmm_;
    Metrics width_, height_;
    SurfaceFont font_;
    std::int32_t penColor_ = 0;
    int penWidth_ = 1;
};
