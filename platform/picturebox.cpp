#include "picturebox.h"
#include "vbcolor.h"

#include <QMutex>
#include <QPainter>
#include <QResizeEvent>
#include <cstdlib>
#include <map>

namespace {
// The image memory of closed boxes, kept for the boxes of the next window:
// windows are created and closed all day, and memory handed back to the
// system costs a page fault per page when the next window takes it again.
struct BufferPool {
    QMutex lock;
    std::multimap<size_t, void *> free;   // by size
    size_t bytes = 0;
};
constexpr size_t kPoolLimit = size_t(32) << 20;
constexpr size_t kHeader = 16;   // the buffer's size, ahead of the pixels

BufferPool &Pool()
{
    static BufferPool *pool = new BufferPool;   // outlives every image
    return *pool;
}

void ReturnBuffer(void *block)
{
    const size_t size = *static_cast<size_t *>(block);
    BufferPool &pool = Pool();
    QMutexLocker locker(&pool.lock);
    if (pool.bytes + size > kPoolLimit) {
        std::free(block);
        return;
    }
    pool.free.emplace(size, block);
    pool.bytes += size;
}

// An RGB32 image on pooled memory (contents undefined).
QImage PooledImage(const QSize &size)
{
    const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
    void *block = nullptr;
    {
        BufferPool &pool = Pool();
        QMutexLocker locker(&pool.lock);
        auto it = pool.free.find(bytes);
        if (it != pool.free.end()) {
            block = it->second;
            pool.free.erase(it);
            pool.bytes -= bytes;
        }
    }
    if (!block) {
        block = std::malloc(kHeader + bytes);
        if (!block)
            return QImage(size, QImage::Format_RGB32);
        *static_cast<size_t *>(block) = bytes;
    }
    return QImage(static_cast<uchar *>(block) + kHeader, size.width(), size.height(), size.width() * 4,
                  QImage::Format_RGB32, ReturnBuffer, block);
}
}  // namespace

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_ = PooledImage(QSize(qMax(1, width()), qMax(1, height())));
    image_.fill(VbColor(backColor_));
}

void PictureBox::SetBackColor(std::uint32_t color)
{
    backColor_ = color;
    Cls();
}

void PictureBox::SyncImage(bool keepDrawing) const
{
    const QSize size(qMax(1, width()), qMax(1, height()));
    if (size == image_.size())
        return;
    QImage next = PooledImage(size);
    next.fill(VbColor(backColor_));
    if (keepDrawing) {
        QPainter p(&next);
        p.drawImage(0, 0, image_);
    }
    image_ = next;
}

void PictureBox::Cls()
{
    const QSize size(qMax(1, width()), qMax(1, height()));
    if (size == image_.size())
        image_.fill(VbColor(backColor_));
    else
        SyncImage(false);   // everything is erased: nothing to carry over
    update();
}

void PictureBox::Line(int x1, int y1, int x2, int y2)
{
    Line(x1, y1, x2, y2, foreColor_);
}

void PictureBox::Line(int x1, int y1, int x2, int y2, std::uint32_t color)
{
    SyncImage();
    const QRgb rgb = VbColor(color).rgb();
    const int w = image_.width(), h = image_.height();
    // Level and upright lines (all the chrome) straight into the scan lines.
    if (y1 == y2 || x1 == x2) {
        if (x1 == x2 && y1 == y2) {
            update();
            return;
        }
        const bool level = y1 == y2;
        const int fixed = level ? y1 : x1;
        // The points drawn: from the start towards the end, the end excluded.
        int from = level ? x1 : y1, to = level ? x2 : y2;
        to += from < to ? -1 : 1;
        if (from > to)
            std::swap(from, to);
        const int limit = level ? w : h;
        if (fixed < 0 || fixed >= (level ? h : w) || to < 0 || from >= limit) {
            update();
            return;
        }
        from = std::max(from, 0);
        to = std::min(to, limit - 1);
        if (level) {
            auto *line = reinterpret_cast<QRgb *>(image_.scanLine(fixed));
            std::fill(line + from, line + to + 1, rgb);
        } else {
            for (int y = from; y <= to; ++y)
                reinterpret_cast<QRgb *>(image_.scanLine(y))[fixed] = rgb;
        }
        update();
        return;
    }
    auto plot = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            image_.setPixel(x, y, rgb);
    };
    // Bresenham, stopping one short of the end point.
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    while (!(x == x2 && y == y2)) {
        plot(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
    update();
}

void PictureBox::PrintText(int x, int y, const QString &text)
{
    SyncImage();
    QPainter p(&image_);
    p.setFont(font());
    p.setPen(VbColor(foreColor_));
    const QFontMetrics fm(font());
    p.drawText(x, y + fm.ascent(), text);
    update();
}

int PictureBox::TextWidth(const QString &text) const
{
    return QFontMetrics(font()).horizontalAdvance(text);
}

int PictureBox::TextHeight(const QString &) const
{
    return QFontMetrics(font()).height();
}

void PictureBox::SetRedrawHandler(std::function<void(PictureBox *)> handler)
{
    redraw_ = std::move(handler);
}

void PictureBox::Redraw()
{
    if (redraw_)
        redraw_(this);
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    SyncImage();
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    SyncImage();
    emit Resize();
    Redraw();
}
