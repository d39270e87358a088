#pragma once
// DicomView: our own DICOM viewer control (the classic viewer's operations,
// see platform/dicomviewer.h), drawing the frames of a DicomPicture.
#include "dicomviewer.h"

#include <QHash>
#include <QVector>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <memory>

class DicomPicture;
class QTableWidget;

class DicomView : public DicomViewer {
    Q_OBJECT
public:
    explicit DicomView(QWidget *parent = nullptr);
    ~DicomView() override;

    QString DicomFileName() const override { return fileName_; }
    void SetDicomFileName(const QString &path) override;
    int CurrentFrame() const override { return picture_ ? frame_ : 0; }
    void SetCurrentFrame(int frame) override;
    int FrameCount() const override;
    int ZoomPercent() const override { return zoom_; }
    void SetZoomPercent(int percent) override;
    bool FitToWindow() const override { return fit_; }
    void SetFitToWindow(bool fit) override;
    int PaletteMode() const override { return palette_; }
    void SetPaletteMode(int mode) override;
    int MouseMode() const override { return mouseMode_; }
    void SetMouseMode(int mode) override;
    void SetTileLayout(int rows, int columns, int index, int value) override;
    int TileRows() const override { return tileRows_; }
    int TileColumns() const override { return tileColumns_; }
    bool LineStyleFlag() const override { return smooth_; }
    void SetLineStyleFlag(bool on) override;
    bool TableViewFlag() const override { return tableView_; }
    void SetTableViewFlag(bool on) override;
    bool SetExportFileName(const QString &path) override;
    QString LastError() const override { return lastError_; }

    // SetDicomFileName for the file `path` already open as `fd` (taken over
    // and closed), read through that one descriptor.
    void SetDicomFile(const QString &path, int fd);

    // The three start-up settings the hosts make (no effect of their own).
    void SetStartupSettings(int value, bool flagA, bool flagB);

    // What the viewer shows instead of an image ("" with an image shown).
    QString Message() const { return message_; }
    // The loaded picture (null when nothing is shown), for tests.
    const DicomPicture *Picture() const { return picture_.get(); }
    // The current frame as rendered (image size, window and palette), null
    // with nothing shown: what an export writes.
    QImage RenderedFrame() const;
    // Where frame tile `tile` (from 0) is drawn in the widget.
    QRectF ImageRect(int tile = 0) const;
    // The measured line's text ("12.3 mm" or "45.0 px"), "" with none.
    QString MeasureText() const { return measureText_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Open(const QString &path, int fd);
    QImage FrameImage(int frame) const;
    void DropFrames() const;
    void Invalidate();
    void UpdateMeasureText();
    QPointF ToImage(const QPointF &widgetPoint, int tile) const;
    int TileAt(const QPointF &widgetPoint) const;

    std::unique_ptr<DicomPicture> picture_;
    QString fileName_;
    QString message_;
    QString lastError_;
    int frame_ = 1;
    int zoom_ = 100;
    bool fit_ = true;
    int palette_ = 1;
    int mouseMode_ = 1;
    int tileRows_ = 1;
    int tileColumns_ = 1;
    bool smooth_ = false;   // nearest neighbour at start: the file's own pixels
    bool tableView_ = false;
    QPointF pan_;
    QTableWidget *table_ = nullptr;
    // Rendered frames at the image's size (palette and window applied), and
    // what each tile last painted, scaled; `version_` changes with either.
    mutable QHash<int, QImage> cache_;
    // A dropped frame's buffer, rendered into next: stepping through a
    // series touches no new memory.
    mutable QImage recycled_;
    struct Shown {
        int frame = -1;
        QRectF imageRect;
        QRect visible;
        bool smooth = false;
        quint64 version = 0;
        QImage image;
    };
    mutable QVector<Shown> shown_;
    // One tile: the scaled frames already shown at the current geometry, so
    // stepping back and forth through a multi-frame file paints at once;
    // within 64 MB (frames beyond it are scaled each time).
    mutable QHash<int, QImage> scaled_;
    mutable Shown scaledKey_;
    mutable QImage spare_;   // a scaled frame's buffer, reused for the next one
    const QImage &ScaledFrame(int frame, const QImage &source, const QRectF &imageRect, const QRect &visible) const;
    quint64 version_ = 0;

    // Mouse drag state.
    bool pressed_ = false;
    int pressTile_ = 0;
    QPointF pressPos_;
    QPointF lastPos_;
    double pressCenter_ = 0;
    double pressWidth_ = 0;
    QRectF region_;       // widget coordinates of a region being dragged
    QPointF lineA_, lineB_;   // measure line, image coordinates
    bool hasLine_ = false;
    QString measureText_;
};
