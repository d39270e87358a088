#include "dicomimage.h"

#include "dicomcodecs.h"

#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmimage/diregist.h>   // colour images
#include <dcmtk/dcmimgle/dcmimage.h>

#include <QFile>
#include <QFileInfo>
#include <array>
#include <cmath>

namespace {

QString ReadFailure(const QString &reason)
{
    return QStringLiteral("无法读取DICOM文件：") + reason;
}

QString Unsupported(const QString &syntax)
{
    return QStringLiteral("不支持的图像压缩格式：") + syntax;
}

QString SyntaxText(const DcmXfer &xfer, const QString &uid)
{
    const QString name = QString::fromLatin1(xfer.getXferName());
    if (xfer.getXfer() == EXS_Unknown || name.isEmpty())
        return uid;
    return name + QStringLiteral(" (") + QString::fromLatin1(xfer.getXferID()) + QLatin1Char(')');
}

// JPEG and BMP pictures are told from DICOM files by their first bytes.
bool IsPicture(const QByteArray &head)
{
    return head.startsWith("\xFF\xD8\xFF") || head.startsWith("BM");
}

} // namespace

DicomPicture::DicomPicture() = default;
DicomPicture::~DicomPicture() = default;

std::unique_ptr<DicomPicture> DicomPicture::Load(const QString &path, QString *error)
{
    QString dummy;
    QString &why = error ? *error : dummy;
    why.clear();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile()) {
        why = QStringLiteral("图像文件不存在");
        return nullptr;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        why = ReadFailure(f.errorString());
        return nullptr;
    }
    const QByteArray head = f.read(4);
    f.close();
    auto pic = std::make_unique<DicomPicture>();

    if (IsPicture(head)) {
        QImage image(path);
        if (image.isNull()) {
            why = ReadFailure(QStringLiteral("图片无法解码"));
            return nullptr;
        }
        pic->monochrome_ = image.isGrayscale();
        pic->picture_ = image.convertToFormat(pic->monochrome_ ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        pic->width_ = image.width();
        pic->height_ = image.height();
        pic->frames_ = 1;
        return pic;
    }

    RegisterDicomCodecs();
    pic->file_ = std::make_unique<DcmFileFormat>();
    const QByteArray native = QFile::encodeName(path);
    OFCondition cond = pic->file_->loadFile(native.constData());
    QString uid;
    {
        OFString s;
        if (pic->file_->getMetaInfo()->findAndGetOFString(DCM_TransferSyntaxUID, s).good())
            uid = QString::fromLatin1(s.c_str()).trimmed();
    }
    if (cond.bad()) {
        if (!uid.isEmpty() && DcmXfer(uid.toLatin1().constData()).getXfer() == EXS_Unknown)
            why = Unsupported(uid);
        else if (info.size() == 0)
            why = ReadFailure(QStringLiteral("文件为空"));
        else
            why = ReadFailure(QString::fromLatin1(cond.text()));
        return nullptr;
    }
    DcmDataset *ds = pic->file_->getDataset();
    const E_TransferSyntax xferId = ds->getOriginalXfer();
    const DcmXfer xfer(xferId);
    if (xferId == EXS_Unknown && !uid.isEmpty()) {
        why = Unsupported(uid);
        return nullptr;
    }

    DcmElement *pixel = nullptr;
    if (ds->findAndGetElement(DCM_PixelData, pixel).bad() || !pixel) {
        why = ReadFailure(QStringLiteral("文件中没有图像"));
        return nullptr;
    }
    Uint16 rows = 0, cols = 0, bitsAllocated = 0, samples = 1;
    Sint32 frames = 1;
    ds->findAndGetUint16(DCM_Rows, rows);
    ds->findAndGetUint16(DCM_Columns, cols);
    ds->findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
    if (ds->findAndGetUint16(DCM_SamplesPerPixel, samples).bad())
        samples = 1;
    if (ds->findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1)
        frames = 1;
    if (rows == 0 || cols == 0 || bitsAllocated == 0 || bitsAllocated > 32 || samples == 0 || samples > 4) {
        why = ReadFailure(QStringLiteral("图像参数不正确（Rows %1，Columns %2，BitsAllocated %3，SamplesPerPixel %4）")
                              .arg(rows).arg(cols).arg(bitsAllocated).arg(samples));
        return nullptr;
    }

    if (xfer.isEncapsulated()) {
        if (!DcmCodecList::canChangeCoding(xferId, EXS_LittleEndianExplicit)) {
            why = Unsupported(SyntaxText(xfer, uid));
            return nullptr;
        }
        // Each frame has at least one fragment: a header that claims more
        // frames than the file holds is refused before decoding allocates them.
        DcmPixelSequence *seq = nullptr;
        auto *pd = static_cast<DcmPixelData *>(pixel);
        if (pd->getEncapsulatedRepresentation(xferId, nullptr, seq).bad() || !seq || seq->card() < 2
            || Sint32(seq->card() - 1) < frames) {
            why = ReadFailure(QStringLiteral("压缩图像数据不完整"));
            return nullptr;
        }
        cond = ds->chooseRepresentation(EXS_LittleEndianExplicit, nullptr);
        if (cond.bad() || !ds->canWriteXfer(EXS_LittleEndianExplicit)) {
            why = ReadFailure(QStringLiteral("图像解码失败：") + QString::fromLatin1(cond.text()));
            return nullptr;
        }
    }
    // The pixel data must hold every sample the header announces.
    const quint64 need = (quint64(rows) * cols * samples * quint64(frames) * bitsAllocated + 7) / 8;
    const quint64 have = static_cast<DcmPixelData *>(pixel)->getLength(EXS_LittleEndianExplicit);
    if (have < need) {
        why = ReadFailure(QStringLiteral("像素数据不完整（应有 %1 字节，只有 %2 字节）").arg(need).arg(have));
        return nullptr;
    }

    pic->image_ = std::make_unique<DicomImage>(static_cast<DcmObject *>(ds), ds->getCurrentXfer(), 0UL, 0UL, 0UL);
    const EI_Status status = pic->image_->getStatus();
    if (status != EIS_Normal) {
        why = ReadFailure(QString::fromLatin1(DicomImage::getString(status)));
        return nullptr;
    }
    pic->monochrome_ = pic->image_->isMonochrome();
    pic->width_ = int(pic->image_->getWidth());
    pic->height_ = int(pic->image_->getHeight());
    pic->frames_ = int(pic->image_->getFrameCount());
    if (pic->frames_ < 1 || pic->width_ < 1 || pic->height_ < 1) {
        why = ReadFailure(QStringLiteral("文件中没有图像"));
        return nullptr;
    }
    if (pic->monochrome_) {
        if (pic->image_->getWindowCount() > 0)
            pic->image_->setWindow(0);
        else
            pic->image_->setMinMaxWindow();
    }
    return pic;
}

bool DicomPicture::Window(double *center, double *width) const
{
    if (!image_ || !monochrome_)
        return false;
    double c = 0, w = 0;
    if (!image_->getWindow(c, w)) {
        // A min-max window keeps no explicit values: report the value range.
        double lo = 0, hi = 0;
        if (!image_->getMinMaxValues(lo, hi))
            return false;
        c = (lo + hi) / 2;
        w = hi - lo + 1;
    }
    if (center)
        *center = c;
    if (width)
        *width = w;
    return true;
}

void DicomPicture::SetWindow(double center, double width)
{
    if (image_ && monochrome_)
        image_->setWindow(center, std::max(1.0, width));
}

void DicomPicture::SetRegionWindow(const QRect &rect, int frame)
{
    if (!image_ || !monochrome_)
        return;
    const QRect r = rect.normalized().intersected(QRect(0, 0, width_, height_));
    if (r.width() < 1 || r.height() < 1)
        return;
    image_->setRoiWindow(r.left(), r.top(), r.width(), r.height(), frame);
}

bool DicomPicture::ValueRange(double *min, double *max) const
{
    if (!image_ || !monochrome_)
        return false;
    double lo = 0, hi = 0;
    if (!image_->getMinMaxValues(lo, hi))
        return false;
    *min = lo;
    *max = hi;
    return true;
}

bool DicomPicture::PixelSpacing(double *rowMm, double *columnMm) const
{
    if (!file_)
        return false;
    Float64 r = 0, c = 0;
    DcmDataset *ds = file_->getDataset();
    if (ds->findAndGetFloat64(DCM_PixelSpacing, r, 0).bad() || ds->findAndGetFloat64(DCM_PixelSpacing, c, 1).bad()
        || !(r > 0) || !(c > 0))
        return false;
    *rowMm = r;
    *columnMm = c;
    return true;
}

QImage DicomPicture::Frame(int frame, int palette) const
{
    if (frame < 0 || frame >= frames_)
        return QImage();
    if (!image_)
        return ApplyPalette(picture_, palette);
    const void *data = image_->getOutputData(8, unsigned(frame), 0);
    if (!data)
        return QImage();
    const auto *bytes = static_cast<const uchar *>(data);
    QImage out;
    if (monochrome_) {
        out = QImage(bytes, width_, height_, width_, QImage::Format_Grayscale8).copy();
    } else {
        out = QImage(bytes, width_, height_, width_ * 3, QImage::Format_RGB888).copy();
    }
    return ApplyPalette(std::move(out), palette);
}

QImage ApplyPalette(QImage image, int palette)
{
    if (image.isNull() || palette == 1)
        return image;
    const bool invert = palette == 255 || palette == 254;
    const bool enhance = palette == 2 || palette == 254;
    if (!invert && !enhance)
        return image;
    const int bpp = image.format() == QImage::Format_RGB888 ? 3 : 1;
    const int rowBytes = image.width() * bpp;
    std::array<uchar, 256> lut;
    for (int v = 0; v < 256; ++v)
        lut[v] = uchar(v);
    if (enhance) {
        // Histogram equalisation of the windowed values.
        std::array<quint64, 256> hist{};
        for (int y = 0; y < image.height(); ++y) {
            const uchar *p = image.constScanLine(y);
            for (int i = 0; i < rowBytes; ++i)
                ++hist[p[i]];
        }
        const quint64 total = quint64(rowBytes) * image.height();
        quint64 cdfMin = 0;
        for (quint64 h : hist)
            if (h) {
                cdfMin = h;
                break;
            }
        quint64 cdf = 0;
        for (int v = 0; v < 256; ++v) {
            cdf += hist[v];
            lut[v] = total > cdfMin ? uchar(std::lround(double(cdf - cdfMin) * 255.0 / double(total - cdfMin)))
                                    : uchar(v);
        }
    }
    if (invert)
        for (auto &v : lut)
            v = uchar(255 - v);
    for (int y = 0; y < image.height(); ++y) {
        uchar *p = image.scanLine(y);
        for (int i = 0; i < rowBytes; ++i)
            p[i] = lut[p[i]];
    }
    return image;
}

QList<DicomAttribute> DicomPicture::Attributes() const
{
    QList<DicomAttribute> rows;
    if (!file_)
        return rows;
    auto add = [&rows](DcmItem *item) {
        for (unsigned long i = 0; i < item->card(); ++i) {
            DcmElement *e = item->getElement(i);
            if (!e)
                continue;
            DcmTag tag = e->getTag();
            DicomAttribute a;
            a.tag = QStringLiteral("(%1,%2)")
                        .arg(tag.getGroup(), 4, 16, QLatin1Char('0'))
                        .arg(tag.getElement(), 4, 16, QLatin1Char('0'))
                        .toUpper();
            a.name = QString::fromLatin1(tag.getTagName());
            a.vr = QString::fromLatin1(tag.getVRName());
            if (e->ident() == EVR_SQ) {
                a.value = QStringLiteral("%1 项").arg(static_cast<DcmSequenceOfItems *>(e)->card());
            } else if (tag == DCM_PixelData || e->ident() == EVR_OB || e->ident() == EVR_OW
                       || e->ident() == EVR_UN || e->ident() == EVR_pixelSQ) {
                a.value = QStringLiteral("%1 字节").arg(e->getLength());
            } else {
                OFString s;
                e->getOFStringArray(s);
                a.value = QString::fromUtf8(s.c_str()).left(256);
            }
            rows.append(a);
        }
    };
    add(file_->getMetaInfo());
    add(file_->getDataset());
    return rows;
}
