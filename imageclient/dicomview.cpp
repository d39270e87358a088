/*
 * Shows one loaded picture in a widget, as a single frame, a grid of consecutive frames or a table
 * of attributes, and turns mouse drags into window, region, magnifier, pan and measuring actions.
 * Opening a file replaces the picture and resets the per-file state; setters then change the state
 * and request a repaint. Painting takes each frame through two stages: rendered at its own size
 * and cached, then scaled to the visible area and cached again. Changes to palette or window must
 * drop the rendered frames and raise the shared version counter, or scaled copies of the old
 * pixels would still match their keys.
 */
#include "dicomview.h"

#include "dicomimage.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QTableWidget>
#include <cmath>

namespace {
// Side of the square lens in widget pixels; at 2x it shows an 80 by 80 area.
constexpr int kMagnifierSize = 160;
}

DicomView::DicomView(QWidget *parent) : DicomViewer(parent)
{
    setObjectName(QStringLiteral("ezDICOMX1"));
    // Qt no longer clears the background, so paintEvent has to fill whatever the image leaves
    // uncovered.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, which is all the drag
    // modes need.
    setMouseTracking(false);
    table_ = new QTableWidget(this);
    table_->setColumnCount(4);
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("标记"), QStringLiteral("名称"), QStringLiteral("VR"), QStringLiteral("值")});
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->hide();
}

DicomView::~DicomView() = default;

void DicomView::SetStartupSettings(int, bool, bool) {}

void DicomView::SetDicomFileName(const QString &path)
{
    Open(path, -1);
}

// `fd` is handed on to the loader, which takes it over and closes it; the caller must not use it
// afterwards.
void DicomView::SetDicomFile(const QString &path, int fd)
{
    Open(path, fd);
}

// Loads `path` (read through `fd` when it is open) and shows it.
void DicomView::Open(const QString &path, int fd)
{
    // Whatever happens, the previous image is gone first.
    picture_.reset();
    DropFrames();
    // The new file may have the same size and start at the same frame, so only the version tells
    // its scaled copies from the old ones.
    ++version_;
    fileName_.clear();
    frame_ = 1;
    pan_ = QPointF();
    hasLine_ = false;
    measureText_.clear();
    message_.clear();
    lastError_.clear();
    // An empty path without a descriptor just closes the current picture and leaves no error.
    if (fd >= 0 || !path.isEmpty()) {
        QString error;
        picture_ = fd >= 0 ? DicomPicture::Load(path, fd, &error) : DicomPicture::Load(path, &error);
        if (picture_)
            fileName_ = path;
        else
            message_ = lastError_ = error;
    }
    // Refills the table from the new picture, or empties it when loading failed.
    if (tableView_)
        SetTableViewFlag(true);
    update();
}

int DicomView::FrameCount() const
{
    return picture_ ? picture_->FrameCount() : 0;
}

// `frame` counts from 1 here, while FrameImage and the picture count from 0. Out-of-range numbers
// are ignored, not clamped.
void DicomView::SetCurrentFrame(int frame)
{
    if (!picture_ || frame < 1 || frame > picture_->FrameCount() || frame == frame_)
        return;
    frame_ = frame;
    update();
}

// Keeps the percentage even while fitting to the window, where ImageRect ignores it until fitting
// is switched off. The image is centred again because the old offset belonged to the old scale.
void DicomView::SetZoomPercent(int percent)
{
    if (percent < 1 || percent > 1600)
        return;
    zoom_ = percent;
    pan_ = QPointF();
    update();
}

void DicomView::SetFitToWindow(bool fit)
{
    fit_ = fit;
    pan_ = QPointF();
    update();
}

void DicomView::SetPaletteMode(int mode)
{
    if (mode != 1 && mode != 2 && mode != 255 && mode != 254)
        return;
    palette_ = mode;
    Invalidate();
}

// 1 drags the window, 2 selects a region for it, 3 magnifies, 4 pans, 5 measures. Leaving mode 5
// removes the measured line.
void DicomView::SetMouseMode(int mode)
{
    if (mode < 1 || mode > 5)
        return;
    mouseMode_ = mode;
    if (mode != 5 && hasLine_) {
        hasLine_ = false;
        measureText_.clear();
        update();
    }
}

void DicomView::SetTileLayout(int rows, int columns, int index, int value)
{
    Q_UNUSED(index);
    Q_UNUSED(value);
    if (rows < 1 || columns < 1 || rows > 8 || columns > 8)
        return;
    tileRows_ = rows;
    tileColumns_ = columns;
    update();
}

void DicomView::SetLineStyleFlag(bool on)
{
    smooth_ = on;
    update();
}

// Each call with `on` rebuilds all rows, so Open uses it to refresh the table. The row count is
// set before the cells because an item needs an existing row; the table owns the items and deletes
// the ones it replaces.
void DicomView::SetTableViewFlag(bool on)
{
    tableView_ = on;
    table_->setVisible(on);
    table_->setGeometry(rect());
    if (on) {
        const QList<DicomAttribute> rows = picture_ ? picture_->Attributes() : QList<DicomAttribute>();
        table_->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            const DicomAttribute &a = rows[r];
            const QString cells[4] = {a.tag, a.name, a.vr, a.value};
            for (int c = 0; c < 4; ++c)
                table_->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
        table_->resizeColumnsToContents();
    }
    update();
}

QImage DicomView::RenderedFrame() const
{
    return picture_ ? FrameImage(frame_ - 1) : QImage();
}

// Writes the file at once: the current frame at its own size with window and palette, without zoom
// or the measured line. Any ending but .bmp produces a JPEG. On failure the reason is left in
// lastError_.
bool DicomView::SetExportFileName(const QString &path)
{
    lastError_.clear();
    const QImage image = RenderedFrame();
    if (image.isNull()) {
        lastError_ = QStringLiteral("没有显示的图像");
        return false;
    }
    const bool bmp = path.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive);
    QImageWriter writer(path, bmp ? "BMP" : "JPG");
    if (!bmp)
        writer.setQuality(90);
    if (path.isEmpty() || !writer.write(image)) {
        lastError_ = writer.errorString();
        return false;
    }
    return true;
}

// Returns a rendered frame (0-based), from the cache when possible. A null result of a failed
// rendering is cached as well, so it is not retried until the frames are dropped.
QImage DicomView::FrameImage(int frame) const
{
    if (!picture_ || frame < 0 || frame >= picture_->FrameCount())
        return QImage();
    auto it = cache_.constFind(frame);
    if (it != cache_.constEnd())
        return *it;
    // Frames of a multi-frame file stay rendered for stepping, within 64 MB;
    // at least one screen of tiles.
    const qsizetype frameBytes = std::max<qsizetype>(1, qsizetype(picture_->Width()) * picture_->Height()
                                                            * (picture_->IsMonochrome() ? 1 : 3));
    // A 512x512 grey frame takes 262144 bytes, so 256 fit in 64 MB. A 3000x2000 colour frame takes
    // 18000000, so 3 would fit, but a 2x2 layout raises that to 5; otherwise one repaint would
    // evict its own tiles.
    const qsizetype keep = std::max<qsizetype>(tileRows_ * tileColumns_ + 1, (64 << 20) / frameBytes);
    if (cache_.size() >= keep)
        DropFrames();
    // The buffer saved by DropFrames is moved in so that nothing else holds it, the condition for
    // rendering into it.
    const QImage image = picture_->Frame(frame, palette_, std::move(recycled_));
    recycled_ = QImage();
    cache_.insert(frame, image);
    return image;
}

// Returns `source` scaled for the single-tile view. All cached copies share one geometry,
// smoothing and version, and differ only by frame. The reference may point to spare_, which the
// next call can overwrite, so draw it before calling again.
const QImage &DicomView::ScaledFrame(int frame, const QImage &source, const QRectF &imageRect,
                                    const QRect &visible) const
{
    if (scaledKey_.imageRect != imageRect || scaledKey_.visible != visible || scaledKey_.smooth != smooth_
        || scaledKey_.version != version_) {
        // One old buffer is kept for reuse, since after a window change the visible size is
        // usually the same.
        if (!scaled_.isEmpty())
            spare_ = std::move(scaled_.begin().value());
        scaled_.clear();
        scaledKey_.imageRect = imageRect;
        scaledKey_.visible = visible;
        scaledKey_.smooth = smooth_;
        scaledKey_.version = version_;
    }
    auto it = scaled_.find(frame);
    if (it != scaled_.end())
        return *it;
    const qsizetype frameBytes = std::max<qsizetype>(1, qsizetype(visible.width()) * visible.height() * 4);
    // With a visible area of 1920x1080 a copy takes 8294400 bytes, so 8 are kept.
    const qsizetype keep = std::max<qsizetype>(1, (64 << 20) / frameBytes);
    // Nearest-neighbour grey scales faster than a cached copy comes back
    // from memory: it is scaled into the one warm buffer every time.
    const bool cheap = !smooth_ && source.format() == QImage::Format_Grayscale8;
    if (cheap || scaled_.size() >= keep) {
        // Full: the frames cached stay (stepping round a long file keeps
        // hitting them); this one is scaled into the spare buffer.
        ScaleForDisplay(source, imageRect, visible, smooth_, &spare_);
        return spare_;
    }
    QImage &out = scaled_[frame];
    // Writing to a buffer that is still shared would first copy its pixels, so such a spare is let
    // go instead.
    if (spare_.size() == visible.size() && !spare_.isDetached())
        spare_ = QImage();
    if (spare_.size() == visible.size())
        out = std::move(spare_);
    spare_ = QImage();
    ScaleForDisplay(source, imageRect, visible, smooth_, &out);
    return out;
}

// Empties the rendered frames but saves one buffer for the next rendering. It leaves scaled copies
// alone, so it is enough by itself only when the pixels stay valid, as when the cache is full.
void DicomView::DropFrames() const
{
    if (!cache_.isEmpty())
        recycled_ = std::move(cache_.begin().value());
    cache_.clear();
}

// For changes that alter the pixels themselves: the new version makes both ScaledFrame and the
// tile copies in paintEvent scale again.
void DicomView::Invalidate()
{
    DropFrames();
    ++version_;
    update();
}

// Where the whole image lies in widget pixels for one tile, possibly reaching beyond its cell.
// Fitting a 512x512 image into an 800x600 cell gives the scale min(1.56, 1.17), so a 600x600
// rectangle starting at x = 100. Panning counts only when not fitting.
QRectF DicomView::ImageRect(int tile) const
{
    if (!picture_)
        return QRectF();
    const double tw = double(width()) / tileColumns_, th = double(height()) / tileRows_;
    const QRectF cell((tile % tileColumns_) * tw, (tile / tileColumns_) * th, tw, th);
    const double iw = picture_->Width(), ih = picture_->Height();
    double scale = zoom_ / 100.0;
    if (fit_)
        scale = std::min(cell.width() / iw, cell.height() / ih);
    QRectF r(0, 0, iw * scale, ih * scale);
    r.moveCenter(cell.center() + (fit_ ? QPointF() : pan_));
    return r;
}

// Inverse of the mapping in ImageRect. The result is not clamped: a point beside the image gives
// coordinates below 0 or past its size.
QPointF DicomView::ToImage(const QPointF &p, int tile) const
{
    const QRectF r = ImageRect(tile);
    if (r.isEmpty())
        return QPointF();
    return QPointF((p.x() - r.left()) * picture_->Width() / r.width(),
                   (p.y() - r.top()) * picture_->Height() / r.height());
}

// With 2 rows and 3 columns in a 900x600 widget, point (650, 350) falls in column 2, row 1, so
// tile 5. Clamping keeps a pointer on or past the edge in the nearest tile.
int DicomView::TileAt(const QPointF &p) const
{
    const int c = std::clamp(int(p.x() * tileColumns_ / std::max(1, width())), 0, tileColumns_ - 1);
    const int r = std::clamp(int(p.y() * tileRows_ / std::max(1, height())), 0, tileRows_ - 1);
    return r * tileColumns_ + c;
}

void DicomView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (tableView_)
        return;
    // Black around the image only: the image covers the rest.
    QRegion ground(rect());
    // The aligned rectangle is rounded outwards, so it is shrunk by a pixel to keep black under
    // edges the image covers only partly.
    if (picture_ && tileRows_ * tileColumns_ == 1)
        ground -= ImageRect(0).toAlignedRect().adjusted(1, 1, -1, -1);
    for (const QRect &r : ground)
        p.fillRect(r, Qt::black);
    if (!picture_) {
        if (!message_.isEmpty()) {
            p.setPen(QColor(255, 255, 0));
            p.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, message_);
        }
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
    const int tiles = tileRows_ * tileColumns_;
    const double tw = double(width()) / tileColumns_, th = double(height()) / tileRows_;
    for (int t = 0; t < tiles; ++t) {
        const QImage image = FrameImage(frame_ - 1 + t);
        if (image.isNull())
            continue;   // tiles past the last frame stay empty
        const QRectF cell((t % tileColumns_) * tw, (t / tileColumns_) * th, tw, th);
        const QRectF r = ImageRect(t);
        // Limits scaling to what can be seen: at high zoom the full image rectangle would be far
        // larger than the widget.
        const QRect visible = r.toAlignedRect() & cell.toAlignedRect() & rect();
        if (tiles == 1) {
            const QImage &scaled = ScaledFrame(frame_ - 1, image, r, visible);
            if (!scaled.isNull())
                p.drawImage(visible.topLeft(), scaled);
            continue;
        }
        if (shown_.size() < tiles)
            shown_.resize(tiles);
        Shown &s = shown_[t];
        // Each tile keeps its own scaled copy and redoes it only when one of these inputs changed,
        // so repaints during a drag stay cheap.
        if (s.frame != frame_ - 1 + t || s.imageRect != r || s.visible != visible || s.smooth != smooth_
            || s.version != version_) {
            s.frame = frame_ - 1 + t;
            s.imageRect = r;
            s.visible = visible;
            s.smooth = smooth_;
            s.version = version_;
            ScaleForDisplay(image, r, visible, smooth_, &s.image);
        }
        if (!s.image.isNull())
            p.drawImage(visible.topLeft(), s.image);
        if (tiles > 1) {
            p.setPen(QColor(80, 80, 80));
            p.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }
    // The ends are stored in image pixels and converted at each paint, so the line follows zoom,
    // pan and resizing.
    if (hasLine_) {
        const QRectF r = ImageRect(0);
        auto toWidget = [&](const QPointF &ip) {
            return QPointF(r.left() + ip.x() * r.width() / picture_->Width(),
                           r.top() + ip.y() * r.height() / picture_->Height());
        };
        const QPointF a = toWidget(lineA_), b = toWidget(lineB_);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(255, 255, 0), 1));
        p.drawLine(a, b);
        p.drawText(b + QPointF(6, -6), measureText_);
    }
    if (pressed_ && mouseMode_ == 2 && !region_.isNull()) {
        p.setPen(QPen(QColor(0, 255, 0), 1, Qt::DashLine));
        p.drawRect(region_.normalized());
    }
    if (pressed_ && mouseMode_ == 3) {
        // A 2x magnifier centred at the pointer.
        const QRectF r = ImageRect(pressTile_);
        const QImage image = FrameImage(frame_ - 1 + pressTile_);
        if (!image.isNull() && !r.isEmpty()) {
            QRectF lens(0, 0, kMagnifierSize, kMagnifierSize);
            lens.moveCenter(lastPos_);
            p.save();
            // The clip is set before the transform, so the lens keeps its size while the image
            // inside is enlarged.
            p.setClipRect(lens);
            p.fillRect(lens, Qt::black);
            QTransform t;
            // Scales about the pointer: a point 10 pixels to its right is drawn 20 pixels to its
            // right, and the spot under the pointer stays put.
            t.translate(lastPos_.x(), lastPos_.y());
            t.scale(2, 2);
            t.translate(-lastPos_.x(), -lastPos_.y());
            p.setTransform(t);
            p.drawImage(r, image);
            p.restore();
            p.setPen(QColor(255, 255, 255));
            p.drawRect(lens);
        }
    }
}

void DicomView::resizeEvent(QResizeEvent *event)
{
    table_->setGeometry(rect());
    DicomViewer::resizeEvent(event);
}

void DicomView::mousePressEvent(QMouseEvent *event)
{
    if (!picture_ || event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    pressPos_ = lastPos_ = event->position();
    pressTile_ = TileAt(pressPos_);
    // The window at the press is the base for the whole drag; mouseMoveEvent adds the total
    // distance to it, so rounding cannot pile up.
    picture_->Window(&pressCenter_, &pressWidth_);
    region_ = QRectF();
    if (mouseMode_ == 5) {
        lineA_ = lineB_ = ToImage(pressPos_, 0);
        hasLine_ = true;
        UpdateMeasureText();
    }
    update();
}

void DicomView::mouseMoveEvent(QMouseEvent *event)
{
    if (!pressed_ || !picture_)
        return;
    const QPointF pos = event->position();
    const QPointF d = pos - pressPos_;
    switch (mouseMode_) {
    case 1: {
        double lo = 0, hi = 0;
        if (picture_->ValueRange(&lo, &hi)) {
            // One screen width of dragging spans the whole value range.
            const double step = std::max(hi - lo, 1.0) / std::max(width(), 1);
            picture_->SetWindow(pressCenter_ + d.y() * step, std::max(1.0, pressWidth_ + d.x() * step));
            Invalidate();
        }
        break;
    }
    case 2:
        region_ = QRectF(pressPos_, pos);
        update();
        break;
    case 3:
        update();
        break;
    case 4:
        if (!fit_) {
            // Panning adds up the movement since the last event, unlike mode 1, so lastPos_ must
            // be updated after the switch.
            pan_ += pos - lastPos_;
            update();
        }
        break;
    case 5:
        lineB_ = ToImage(pos, 0);
        UpdateMeasureText();
        update();
        break;
    }
    lastPos_ = pos;
}

void DicomView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pressed_ || event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    if (picture_ && mouseMode_ == 2) {
        // Both corners go through the tile where the drag began, even if it ended over another
        // one.
        const QPointF a = ToImage(pressPos_, pressTile_), b = ToImage(event->position(), pressTile_);
        const QRect r = QRectF(a, b).normalized().toAlignedRect();
        if (r.width() > 0 && r.height() > 0) {
            picture_->SetRegionWindow(r, frame_ - 1 + pressTile_);
            // The same steps as Invalidate; the repaint comes from the update below, which also
            // removes the dashed rectangle.
            DropFrames();
            ++version_;
        }
    }
    region_ = QRectF();
    update();
}

// Row spacing is the distance between rows, so it scales dy, and column spacing scales dx. A line
// of 30 by 40 pixels at 0.5 mm both ways reads 25.0 mm, or 50.0 px without a spacing.
void DicomView::UpdateMeasureText()
{
    if (!picture_ || !hasLine_) {
        measureText_.clear();
        return;
    }
    const double dx = lineB_.x() - lineA_.x(), dy = lineB_.y() - lineA_.y();
    double rowMm = 0, colMm = 0;
    if (picture_->PixelSpacing(&rowMm, &colMm))
        measureText_ = QString::number(std::hypot(dx * colMm, dy * rowMm), 'f', 1) + QStringLiteral(" mm");
    else
        measureText_ = QString::number(std::hypot(dx, dy), 'f', 1) + QStringLiteral(" px");
}
