#pragma once
// A picture box in pixel scale with a persistent image: drawing goes into the
// box's own QImage and painting just shows that image. The drawing is redone
// only when the box is resized or when its owner applies a theme (the redraw
// hook), never on each paint. Child widgets (labels) lie on top of it.
#include <QFont>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    // Back colour (colour value, system colours allowed). Setting it erases the
    // drawing, as the classic control did: set it before drawing chrome.
    void SetBackColor(std::uint32_t color);
    std::uint32_t BackColor() const { return backColor_; }

    // Drawing colour used by Line and PrintText.
    void SetForeColor(std::uint32_t color) { foreColor_ = color; }
    std::uint32_t ForeColor() const { return foreColor_; }

    // Inner size in pixels (the widget's current size, also before it is shown).
    int ScaleWidth() const { SyncImage(); return image_.width(); }
    int ScaleHeight() const { SyncImage(); return image_.height(); }

    // Fills the image with the back colour.
    void Cls();
    // A line from (x1, y1) to (x2, y2) in the drawing colour, the end point
    // itself not drawn (the classic line rule).
    void Line(int x1, int y1, int x2, int y2);
    void Line(int x1, int y1, int x2, int y2, std::uint32_t color);
    // Text with its top-left corner at (x, y) in the box's font, drawing colour.
    void PrintText(int x, int y, const QString &text);
    int TextWidth(const QString &text) const;
    int TextHeight(const QString &text) const;

    // The persistent image (for tests and for drawing with a QPainter).
    QImage &Image() { SyncImage(); return image_; }
    const QImage &Image() const { SyncImage(); return image_; }

    // Called after every resize (the image already has the new size: what was
    // drawn stays, new area in the back colour) and by Redraw(). Owners draw
    // their chrome here.
    void SetRedrawHandler(std::function<void(PictureBox *)> handler);
    void Redraw();

signals:
    void Resize();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Brings the image to the widget's size (a hidden widget gets its resize
    // event only when shown); what was drawn stays unless `keepDrawing` is false.
    void SyncImage(bool keepDrawing = true) const;
    mutable QImage image_;
    std::uint32_t backColor_ = 0x8000000F;   // button face
    std::uint32_t foreColor_ = 0;
    std::function<void(PictureBox *)> redraw_;
};
