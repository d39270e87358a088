#pragma once
// One loaded image file as the viewer shows it, without any widget: a DICOM
// file (any transfer syntax a registered decoder reads) or a JPEG/BMP
// picture. Frames are rendered to 8 bits with the current window and a
// palette; the same rendering is what the viewer paints and what an export
// writes.
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <memory>

class DcmFileFormat;
class DicomImage;

struct DicomAttribute {
    QString tag;    // "(0028,0010)"
    QString name;   // "Rows"
    QString vr;
    QString value;
};

class DicomPicture {
public:
    DicomPicture();
    ~DicomPicture();
    DicomPicture(const DicomPicture &) = delete;
    DicomPicture &operator=(const DicomPicture &) = delete;

    // Loads the file; nullptr with `error` set to the text the viewer shows
    // ("图像文件不存在", "不是DICOM图像文件：" or "图像文件已损坏或不完整：" and the
    // file's name, "无法读取DICOM文件：" and the reason, "不支持的图像压缩格式："
    // and the transfer syntax's name and UID). Nothing is allocated from header
    // sizes beyond what the file holds.
    static std::unique_ptr<DicomPicture> Load(const QString &path, QString *error);
    // The same for the file `path` already open as `fd` (taken over and
    // closed), which must be a regular file: the file is read through that
    // one descriptor.
    static std::unique_ptr<DicomPicture> Load(const QString &path, int fd, QString *error);

    bool IsDicom() const { return image_ != nullptr; }
    bool IsMonochrome() const { return monochrome_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int FrameCount() const { return frames_; }

    // The window (monochrome DICOM images only; false otherwise).
    bool Window(double *center, double *width) const;
    void SetWindow(double center, double width);
    // The window of the pixel values inside `rect` (image pixels) of `frame`.
    void SetRegionWindow(const QRect &rect, int frame);
    // The range of the stored values (after the modality transform).
    bool ValueRange(double *min, double *max) const;

    // Pixel Spacing in mm (row spacing, column spacing); false when absent.
    bool PixelSpacing(double *rowMm, double *columnMm) const;

    // Frame `frame` (0-based) rendered at the image's own size: Grayscale8 for
    // grey images, RGB888 for colour ones; palette 1 grey, 2 enhanced, 255 grey
    // inverted, 254 enhanced inverted. A null image when the frame is out of
    // range or rendering fails. `reuse`, when it has the frame's size and
    // format and nothing else holds it, is rendered into instead of new memory.
    QImage Frame(int frame, int palette, QImage reuse = QImage()) const;

    // The file's attributes, meta header first, for the table view.
    QList<DicomAttribute> Attributes() const;

private:
    std::unique_ptr<DcmFileFormat> file_;
    std::unique_ptr<DicomImage> image_;
    QImage picture_;   // JPEG or BMP
    bool monochrome_ = true;
    int width_ = 0;
    int height_ = 0;
    int frames_ = 0;
    mutable bool utf8_ = false;   // texts converted for the table view
};

// `image` (Grayscale8 or RGB888) with a palette applied (see Frame).
QImage ApplyPalette(QImage image, int palette);

// The part of `source` (Grayscale8 or RGB888) that shows in `visible` when the
// whole image is drawn over `imageRect` (both in widget pixels), as an RGB32
// image of visible's size in `out` (reused when it has that size already):
// nearest neighbour, or bilinear when `smooth`.
void ScaleForDisplay(const QImage &source, const QRectF &imageRect, const QRect &visible, bool smooth, QImage *out);
