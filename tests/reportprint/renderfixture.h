#pragma once
// A renderer on a recording surface with fixed font metrics: every character
// is 0.35 mm wide per point, a line 0.5 mm high per point.
#include <QDateTime>
#include <QString>

#include "msgbox.h"
#include "pdfprobe.h"
#include "reportrenderer.h"
#include "reportsurface.h"

// While it lives, a message box fails the test instead of waiting for a
// click (a pass that should succeed must show none).
struct NoMessageBoxes {
    NoMessageBoxes();
    ~NoMessageBoxes() { SetMsgBoxResponder(nullptr); }
};


struct RenderFixture {
    RecordingSurface printer;
    RecordingSurface preview{96.0 / 25.4};
    ReportRenderer r;

    // 200 x 280 mm printable area, margins 15 left/right, 10 top/bottom,
    // RowGap 2, LineGap 1, paragraph gaps 3, images 40 mm; fonts: 1 = 16 pt,
    // 2 = 14, 3..4 = 10, 5 = 12, 6 = 10, 7 = 10, 8 = 10, 9 = 8.
    // Slots 1..20 hold items "C<slot>" showing ReportValues(slot), body slot
    // 22 ("所见") shows position 21, signature slots 26..28 show 23, 24, 10.
    // The pages head with `hospital`.
    explicit RenderFixture(const QString &hospital = QString());

    void setSlot(int slot, const QString &caption, const QString &field)
    {
        r.settings.SlotCaption[slot] = caption;
        r.settings.SlotField[slot] = field;
    }
    void clearSlots()
    {
        for (int i = 1; i <= kLayoutSlots; ++i)
            setSlot(i, QString(), QString());
    }
    void renderPrint() { r.RenderReport(RenderTarget::Print, 1); }
    // Line height of a font size on the fixed metrics.
    static double h(double pt) { return pt * 0.5; }
    static double w(const QString &t, double pt) { return t.size() * pt * 0.35; }
};

// Passes the preview paper's drawing on and keeps each page's texts.
class TeeSurface : public ReportSurface {
public:
    explicit TeeSurface(ReportSurface &inner) : inner_(inner) {}
    QList<QStringList> pages;   // a page starts with the picture cleared
    void setFont(const SurfaceFont &f) override { inner_.setFont(f); }
    double textWidth(const QString &t) override { return inner_.textWidth(t); }
    double textHeight(const QString &t) override { return inner_.textHeight(t); }
    void drawText(double x, double y, const QString &t) override
    {
        inner_.drawText(x, y, t);
        if (pages.isEmpty())
            pages.append(QStringList());
        pages.last().append(t);
    }
    void setPen(std::int32_t c, int w) override { inner_.setPen(c, w); }
    void drawLine(double a, double b, double c, double d) override { inner_.drawLine(a, b, c, d); }
    void drawImage(double x, double y, double w, double h, const QImage &i) override
    {
        inner_.drawImage(x, y, w, h, i);
    }
    double dotsPerMm() const override { return inner_.dotsPerMm(); }
    void clear() override
    {
        inner_.clear();
        pages.append(QStringList());
    }
    void setScale(double s) override { inner_.setScale(s); }
    void setPaperLayout(double a, double b, double c, double d, double e, double f) override
    {
        inner_.setPaperLayout(a, b, c, d, e, f);
    }

private:
    ReportSurface &inner_;
};
