/*
 * Loads a JPEG, BMP or DICOM file and turns its frames into images for the screen. Load() works
 * from one open descriptor: the first bytes decide whether Qt decodes a picture into picture_ or
 * DCMTK fills file_ and image_, and the methods test which of these is set. Window settings are
 * kept in image_ and shape what Frame() renders later; Frame() passes its result through
 * ApplyPalette(). ScaleForDisplay() cuts and scales such an image to the visible rectangle as
 * RGB32. Attributes() and PixelSpacing() read the data set that file_ keeps.
 */
#include "dicomimage.h"

#include "dicomcodecs.h"

#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrma.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmimage/diregist.h>   // colour images
#include <dcmtk/dcmimgle/dcmimage.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <vector>
#include <cmath>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MRI_PICK_SIMD 1
#endif

namespace {

QString ReadFailure(const QString &reason)
{
    return QStringLiteral("无法读取DICOM文件：") + reason;
}

QString Unsupported(const QString &syntax)
{
    return QStringLiteral("不支持的图像压缩格式：") + syntax;
}

QString Damaged(const QFileInfo &info)
{
    return QStringLiteral("图像文件已损坏或不完整：") + info.fileName();
}

QString NotDicom(const QFileInfo &info)
{
    return QStringLiteral("不是DICOM图像文件：") + info.fileName();
}

// Transfer syntaxes newer than the DICOM library we build on, which knows
// them only as bare UIDs.
const struct {
    const char *uid;
    const char *name;
} kNewerSyntaxes[] = {
    {"1.2.840.10008.1.2.1.98", "Encapsulated Uncompressed Explicit VR Little Endian"},
    {"1.2.840.10008.1.2.4.100.1", "Fragmentable MPEG2 Main Profile / Main Level"},
    {"1.2.840.10008.1.2.4.101.1", "Fragmentable MPEG2 Main Profile / High Level"},
    {"1.2.840.10008.1.2.4.102.1", "Fragmentable MPEG-4 AVC/H.264 High Profile / Level 4.1"},
    {"1.2.840.10008.1.2.4.103.1", "Fragmentable MPEG-4 AVC/H.264 BD-compatible High Profile / Level 4.1"},
    {"1.2.840.10008.1.2.4.104.1", "Fragmentable MPEG-4 AVC/H.264 High Profile / Level 4.2 For 2D Video"},
    {"1.2.840.10008.1.2.4.105.1", "Fragmentable MPEG-4 AVC/H.264 High Profile / Level 4.2 For 3D Video"},
    {"1.2.840.10008.1.2.4.106.1", "Fragmentable MPEG-4 AVC/H.264 Stereo High Profile / Level 4.2"},
    {"1.2.840.10008.1.2.4.110", "JPEG XL Lossless"},
    {"1.2.840.10008.1.2.4.111", "JPEG XL JPEG Recompression"},
    {"1.2.840.10008.1.2.4.112", "JPEG XL"},
    {"1.2.840.10008.1.2.4.201", "High-Throughput JPEG 2000 Image Compression (Lossless Only)"},
    {"1.2.840.10008.1.2.4.202", "High-Throughput JPEG 2000 with RPCL Options Image Compression (Lossless Only)"},
    {"1.2.840.10008.1.2.4.203", "High-Throughput JPEG 2000 Image Compression"},
    {"1.2.840.10008.1.2.4.204", "JPIP HTJ2K Referenced"},
    {"1.2.840.10008.1.2.4.205", "JPIP HTJ2K Referenced Deflate"},
    {"1.2.840.10008.1.2.7.1", "SMPTE ST 2110-20 Uncompressed Progressive Active Video"},
    {"1.2.840.10008.1.2.7.2", "SMPTE ST 2110-20 Uncompressed Interlaced Active Video"},
    {"1.2.840.10008.1.2.7.3", "SMPTE ST 2110-30 PCM Digital Audio"},
    {"1.2.840.10008.1.2.8.1", "Deflated Image Frame Compression"},
};

// A transfer syntax by its name and UID; by the UID alone when it has no
// known name (a private syntax).
QString SyntaxText(const DcmXfer &xfer, const QString &uid)
{
    QString name, id = uid;
    if (xfer.getXfer() != EXS_Unknown) {
        name = QString::fromLatin1(xfer.getXferName());
        id = QString::fromLatin1(xfer.getXferID());
    } else {
        for (const auto &s : kNewerSyntaxes)
            if (uid == QLatin1String(s.uid))
                name = QString::fromLatin1(s.name);
    }
    if (name.isEmpty())
        return id;
    return name + QStringLiteral("（") + id + QStringLiteral("）");
}

// A file the DICOM library may read: one with the "DICM" mark after its
// 128-byte preamble, a preamble cut short (nothing but zero bytes), or a data
// set without the preamble, which starts with an element of group 0002 or
// 0008 in either byte order. Anything else is some other kind of file.
bool StartsLikeDicom(const QByteArray &head)
{
    if (head.size() >= 132 && head.mid(128, 4) == "DICM")
        return true;
    // An empty head passes as well, 0 zero bytes of 0, and is left for the parser to judge.
    if (head.size() < 132 && head.count('\0') == head.size())
        return true;
    if (head.size() < 2)
        return false;
    // Bytes 08 00 give le = 8 and 00 08 give be = 8. Without the uchar casts a byte of 0x80 or
    // more could be negative where char is signed.
    const int le = uchar(head[0]) | (uchar(head[1]) << 8), be = (uchar(head[0]) << 8) | uchar(head[1]);
    return le == 0x0002 || le == 0x0008 || be == 0x0002 || be == 0x0008;
}

// DCMTK reading a file this program has opened: its own file stream would
// open the file by name once more. As DCMTK's file producer, over stdio.
class OpenFileProducer : public DcmProducer {
public:
    OpenFileProducer(FILE *file, offile_off_t size) : file_(file), size_(size) {}
    OFBool good() const override { return status_.good(); }
    OFCondition status() const override { return status_; }
    // feof() turns true after a read has run past the end, so the position is compared with the
    // size too. A failed producer also reports the end, which stops a reader that loops until
    // then.
    OFBool eos() override { return !good() || std::feof(file_) || ftello(file_) >= size_; }
    offile_off_t avail() override { return good() ? std::max<offile_off_t>(0, size_ - ftello(file_)) : 0; }
    offile_off_t read(void *buf, offile_off_t buflen) override
    {
        if (!good() || buflen <= 0)
            return 0;
        // A short count at the end of the file is no error; a real one is kept in status_, after
        // which the other calls move nothing.
        const size_t n = std::fread(buf, 1, size_t(buflen), file_);
        if (n < size_t(buflen) && std::ferror(file_))
            status_ = EC_InvalidStream;
        return offile_off_t(n);
    }
    offile_off_t skip(offile_off_t skiplen) override
    {
        if (!good() || skiplen <= 0)
            return 0;
        // Seeking past the end would succeed, so the step is limited first: with 100 bytes left, a
        // skip of 150 moves and returns 100.
        const offile_off_t n = std::min(skiplen, avail());
        if (fseeko(file_, n, SEEK_CUR) != 0) {
            status_ = EC_InvalidStream;
            return 0;
        }
        return n;
    }
    void putback(offile_off_t num) override
    {
        if (!good() || num <= 0)
            return;
        // More bytes than lie before the position cannot be put back. A successful seek also
        // clears the end-of-file flag, so eos() depends on the position again.
        if (num > ftello(file_) || fseeko(file_, -num, SEEK_CUR) != 0)
            status_ = EC_PutbackFailed;
    }

private:
    FILE *file_;
    offile_off_t size_;
    OFCondition status_ = EC_Normal;
};

class OpenFileStream : public DcmInputStream {
public:
    // The base class is built before producer_, so its constructor may store this address but not
    // use the object yet.
    OpenFileStream(FILE *file, offile_off_t size) : DcmInputStream(&producer_), producer_(file, size) {}
    // Nothing is left to read later: every value is read now.
    DcmInputStreamFactory *newFactory() const override { return nullptr; }

private:
    OpenFileProducer producer_;
};

// JPEG and BMP pictures are told from DICOM files by their first bytes.
bool IsPicture(const QByteArray &head)
{
    return head.startsWith("\xFF\xD8\xFF") || head.startsWith("BM");
}

// Nearest neighbour from a grey image to RGB32: output pixel (x, y) is source
// pixel (xs[x], ys[y]) widened to grey. An output row from the same source
// row as the one before is a copy. With AVX2, blocks of 16 output pixels
// whose sources lie within 16 bytes (any enlargement) are picked and widened
// with byte shuffles.
struct PickBlocks {
    const int *xs = nullptr;
    int width = 0;                  // output pixels
    std::vector<int> base;          // a block's first source byte, -1: picked one by one
    std::vector<std::array<char, 16>> pick;   // the block's bytes from there
};

// Fills output pixels from up to, not including, to. The product repeats the grey byte in the
// three colours: 0x80 * 0x010101 is 0x808080, and the alpha byte is set to 0xFF.
void PickScalar(const uchar *row, const int *xs, int from, int to, QRgb *dst)
{
    for (int x = from; x < to; ++x)
        dst[x] = 0xFF000000u | (uint(row[xs[x]]) * 0x010101u);
}

void PickRowScalar(const uchar *row, const PickBlocks &b, QRgb *dst)
{
    PickScalar(row, b.xs, 0, b.width, dst);
}

#ifdef MRI_PICK_SIMD
// The attribute allows AVX2 instructions in this function alone, so it may be called just on a
// processor that has them; PickRows() checks.
__attribute__((target("avx2"))) void PickRowAvx2(const uchar *row, const PickBlocks &b, QRgb *dst)
{
    // Shuffles taking picked byte i to the three colour bytes of pixel i
    // (alpha zero): pixels 8q..8q+3 in the low lanes, 8q+4..8q+7 in the high.
    __m256i widen[2];
    for (int q = 0; q < 2; ++q) {
        alignas(32) char m[32];
        for (int i = 0; i < 8; ++i) {
            // For q = 1 and i = 2 the three colour bytes take index 10, the block's picked byte
            // 10. The alpha index has its top bit set, which makes the shuffle write zero.
            m[i * 4] = m[i * 4 + 1] = m[i * 4 + 2] = char(q * 8 + i);
            m[i * 4 + 3] = char(0x80);
        }
        widen[q] = _mm256_load_si256(reinterpret_cast<const __m256i *>(m));
    }
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    const int blocks = int(b.base.size());
    for (int k = 0; k < blocks; ++k) {
        if (b.base[k] < 0) {
            PickScalar(row, b.xs, k * 16, k * 16 + 16, dst);
            continue;
        }
        const __m128i g = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + b.base[k])),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i *>(b.pick[k].data())));
        // The 256-bit shuffle looks up within each 128-bit half, so both halves need the 16 picked
        // bytes.
        const __m256i gg = _mm256_broadcastsi128_si256(g);
        auto *d = reinterpret_cast<__m256i *>(dst + k * 16);
        for (int q = 0; q < 2; ++q)
            _mm256_storeu_si256(d + q, _mm256_or_si256(_mm256_shuffle_epi8(gg, widen[q]), alpha));
    }
    PickScalar(row, b.xs, blocks * 16, b.width, dst);
}
#endif

// Expects 8-bit grey rows in source, RGB32 in out, positions inside source and xs not decreasing,
// because a block's span is judged from its first and last entry.
void PickRows(const QImage &source, const std::vector<int> &xs, const std::vector<int> &ys, QImage *out)
{
    const int ow = out->width(), sw = source.width();
    PickBlocks b;
    b.xs = xs.data();
    b.width = ow;
    void (*pickRow)(const uchar *, const PickBlocks &, QRgb *) = PickRowScalar;
#ifdef MRI_PICK_SIMD
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        pickRow = PickRowAvx2;
        const int blocks = ow / 16;
        b.base.resize(blocks);
        b.pick.resize(blocks);
        for (int k = 0; k < blocks; ++k) {
            const int *x = b.xs + k * 16;
            // Two limits: the 16 sources must lie within 16 bytes, and loading 16 bytes must not
            // run past the row. In a row of 100, x[0] = 84 loads bytes 84 to 99, while 85 goes to
            // the scalar path; so does halving, where 16 pixels span 30.
            if (x[15] - x[0] >= 16 || x[0] + 16 > sw) {
                b.base[k] = -1;
                continue;
            }
            for (int i = 0; i < 16; ++i)
                b.pick[k][i] = char(x[i] - x[0]);
            b.base[k] = x[0];
        }
    }
#endif
    for (int y = 0; y < out->height(); ++y) {
        auto *dst = reinterpret_cast<QRgb *>(out->scanLine(y));
        if (y > 0 && ys[y] == ys[y - 1])
            std::memcpy(dst, out->constScanLine(y - 1), size_t(ow) * 4);
        else
            pickRow(source.constScanLine(ys[y]), b, dst);
    }
}

} // namespace

DicomPicture::DicomPicture() = default;
DicomPicture::~DicomPicture() = default;

std::unique_ptr<DicomPicture> DicomPicture::Load(const QString &path, QString *error)
{
    // Only a regular file is opened (opening a device can act on it).
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    int fd = -1;
    // A name that is empty, missing or not a regular file leaves fd at -1, and the other Load()
    // turns that into its message.
    if (!path.isEmpty() && ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        // The name may stand for something else by now: O_NONBLOCK keeps the open from waiting on
        // a pipe, and the other Load() checks the descriptor itself.
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (error)
                *error = ReadFailure(qt_error_string(errno));
            return nullptr;
        }
    }
    return Load(path, fd, error);
}

// Takes over fd and closes it whatever the outcome: by hand until fdopen() succeeds, through
// closer from then on. The path just supplies the name in messages.
std::unique_ptr<DicomPicture> DicomPicture::Load(const QString &path, int fd, QString *error)
{
    QString dummy;
    QString &why = error ? *error : dummy;
    why.clear();
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        why = QStringLiteral("图像文件不存在");
        return nullptr;
    }
    FILE *file = fdopen(fd, "rb");
    if (!file) {
        why = ReadFailure(qt_error_string(errno));
        ::close(fd);
        return nullptr;
    }
    const std::unique_ptr<FILE, int (*)(FILE *)> closer(file, &std::fclose);
    const QFileInfo info(path);   // for the name in messages
    QByteArray head(132, Qt::Uninitialized);
    head.resize(qsizetype(std::fread(head.data(), 1, size_t(head.size()), file)));
    if (std::ferror(file) || std::fseek(file, 0, SEEK_SET) != 0) {
        why = ReadFailure(qt_error_string(errno));
        return nullptr;
    }
    auto pic = std::make_unique<DicomPicture>();

    if (IsPicture(head)) {
        QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
        bytes.resize(qsizetype(std::fread(bytes.data(), 1, size_t(bytes.size()), file)));
        QImage image = QImage::fromData(bytes);
        if (image.isNull()) {
            why = ReadFailure(QStringLiteral("图片无法解码"));
            return nullptr;
        }
        pic->monochrome_ = image.isGrayscale();
        pic->picture_ = image.convertToFormat(pic->monochrome_ ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        pic->width_ = image.width();
        pic->height_ = image.height();
        // file_ and image_ stay null for a picture, and the methods below go by that.
        pic->frames_ = 1;
        return pic;
    }

    if (!StartsLikeDicom(head)) {
        why = NotDicom(info);
        return nullptr;
    }

    RegisterDicomCodecs();
    pic->file_ = std::make_unique<DcmFileFormat>();
    OpenFileStream stream(file, offile_off_t(st.st_size));
    pic->file_->transferInit();
    OFCondition cond = pic->file_->read(stream, EXS_Unknown, EGL_noChange, DCM_MaxReadLength);
    pic->file_->transferEnd();
    // The UID as written in the file is kept, since DCMTK's own value for an unknown syntax no
    // longer tells which one it was.
    QString uid;
    {
        OFString s;
        if (pic->file_->getMetaInfo()->findAndGetOFString(DCM_TransferSyntaxUID, s).good())
            uid = QString::fromLatin1(s.c_str()).trimmed();
    }
    // named comes from the UID in the file's header, xfer below from the data set as it was read;
    // a file without a header has an empty uid and is judged by xfer.
    const DcmXfer named(uid.toLatin1().constData());
    if (cond.bad()) {
        // The library's own text ("I/O suspension or premature end of
        // stream") says nothing to a user: a file cut short or spoilt.
        if (!uid.isEmpty() && named.getXfer() == EXS_Unknown)
            why = Unsupported(SyntaxText(named, uid));
        else
            why = Damaged(info);
        return nullptr;
    }
    DcmDataset *ds = pic->file_->getDataset();
    const E_TransferSyntax xferId = ds->getOriginalXfer();
    const DcmXfer xfer(xferId);
    // A transfer syntax this library does not know (the data set may still
    // parse, but its pixel data cannot be decoded).
    if (!uid.isEmpty() && named.getXfer() == EXS_Unknown) {
        why = Unsupported(SyntaxText(named, uid));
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
        // Item 0 of the sequence is the offset table, so card() - 1 is the number of fragments: 10
        // frames need a card() of at least 11.
        if (pd->getEncapsulatedRepresentation(xferId, nullptr, seq).bad() || !seq || seq->card() < 2
            || Sint32(seq->card() - 1) < frames) {
            why = ReadFailure(QStringLiteral("压缩图像数据不完整"));
            return nullptr;
        }
        // Decoders allocate the whole decoded image from the header's sizes:
        // a size far beyond anything the compressed bytes can hold is refused
        // (no codec here packs more than about 4096 samples' bytes into one).
        quint64 compressed = 0;
        for (unsigned long i = 1; i < seq->card(); ++i) {
            DcmPixelItem *item = nullptr;
            if (seq->getItem(item, i).good() && item)
                compressed += item->getLength();
        }
        // Adding 7 rounds bits up to whole bytes: 3 x 3 samples of 1 bit are 9 bits, so 2 bytes.
        const quint64 decoded = (quint64(rows) * cols * samples * quint64(frames) * bitsAllocated + 7) / 8;
        // The first bound stays below the largest 32-bit length. The second grants 16 MiB plus
        // 4096 bytes for each compressed byte: 1000 of them allow 20,873,216, plenty for 512 x 512
        // samples of 16 bits (524,288).
        if (decoded > 0xFFFFFFF0ull || decoded > (16ull << 20) + compressed * 4096) {
            why = ReadFailure(QStringLiteral("图像尺寸与压缩数据不符（%1 × %2，%3 帧，压缩数据 %4 字节）")
                                  .arg(cols).arg(rows).arg(frames).arg(compressed));
            return nullptr;
        }
        // This is where decoding happens; from here on the data set's current syntax is explicit
        // little endian, which the length test and DicomImage rely on.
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

    // The current syntax is passed, not the original, because the pixels may have been decoded
    // above. The zeros stand for no flags, first frame 0 and a count of 0, which means all frames.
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
        // Values 0 to 4095 give centre 2047.5 and width 4096; the 1 counts both ends of the range.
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
    // normalized() accepts a rectangle dragged up or to the left, and the cut keeps it within the
    // image; if nothing is left, the window stays as it was.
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

// The first value of Pixel Spacing is the distance between rows, the second between columns.
// Writing the test as !(r > 0) also turns away NaN, which a comparison with <= would let through.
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

// reuse is a buffer handed back by the caller to save an allocation; a null image is returned for
// a frame out of range or a failed rendering.
QImage DicomPicture::Frame(int frame, int palette, QImage reuse) const
{
    if (frame < 0 || frame >= frames_)
        return QImage();
    // The shared copy is detached when ApplyPalette() writes, so picture_ keeps its values.
    if (!image_)
        return ApplyPalette(picture_, palette);
    // Rendered straight into the image's own rows when they are packed.
    const int bpp = monochrome_ ? 1 : 3;
    const QImage::Format format = monochrome_ ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
    QImage out;
    // The buffer is taken over just when size and format fit and no other QImage shares it;
    // otherwise writing to it would first copy the old pixels.
    if (reuse.size() == QSize(width_, height_) && reuse.format() == format && reuse.isDetached())
        out = std::move(reuse);
    else
        out = QImage(width_, height_, format);
    if (out.isNull())
        return QImage();
    const unsigned long size = static_cast<unsigned long>(width_) * height_ * bpp;
    // Rows of a QImage are padded to 4 bytes: a grey row of 512 is packed, one of 510 takes 512
    // bytes, and then the output goes through a packed buffer and is copied row by row.
    if (out.bytesPerLine() == qsizetype(width_) * bpp) {
        if (!image_->getOutputData(out.bits(), size, 8, unsigned(frame), 0))
            return QImage();
    } else {
        std::vector<uchar> rows(size);
        if (!image_->getOutputData(rows.data(), size, 8, unsigned(frame), 0))
            return QImage();
        for (int y = 0; y < height_; ++y)
            std::memcpy(out.scanLine(y), rows.data() + size_t(y) * width_ * bpp, size_t(width_) * bpp);
    }
    return ApplyPalette(std::move(out), palette);
}

// Palette 2 equalises, 255 inverts, 254 does both and other numbers leave the image as it is. The
// image comes by value: an unshared one moved in is changed in place, a shared one is detached at
// the first write.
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
        // The count of the lowest value present, subtracted so that this value maps to 0. For
        // pixels 10, 10, 20, 30 it is 2 of 4: 10 becomes 0, 20 becomes (3 - 2) * 255 / 2, rounded
        // to 128, and 30 becomes 255.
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
    // Texts in the file's own character set (GB18030 and the like) are shown
    // as UTF-8; pixel data is not touched.
    if (!utf8_ && file_->getDataset()->tagExists(DCM_SpecificCharacterSet))
        file_->convertToUTF8();
    // Set even if there was nothing to convert, so the conversion, which changes file_ in place,
    // is tried once.
    utf8_ = true;
    // Lists the top-level elements; a sequence is shown by its number of items and not entered.
    auto add = [&rows](DcmItem *item) {
        for (unsigned long i = 0; i < item->card(); ++i) {
            DcmElement *e = item->getElement(i);
            if (!e)
                continue;
            DcmTag tag = e->getTag();
            DicomAttribute a;
            // Four hexadecimal digits with leading zeros: group 0x7FE0, element 0x10 reads
            // (7FE0,0010).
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

// imageRect is where the whole source would lie on the screen, visible the part to draw; out gets
// the size of visible. source must be 8-bit grey or RGB888. Display pixels beyond the image repeat
// its edge, as positions are clamped.
void ScaleForDisplay(const QImage &source, const QRectF &imageRect, const QRect &visible, bool smooth, QImage *out)
{
    if (source.isNull() || visible.isEmpty() || imageRect.width() <= 0 || imageRect.height() <= 0) {
        *out = QImage();
        return;
    }
    const int sw = source.width(), sh = source.height();
    const int ow = visible.width(), oh = visible.height();
    const bool rgb = source.format() == QImage::Format_RGB888;
    if (out->size() != visible.size() || out->format() != QImage::Format_RGB32)
        *out = QImage(ow, oh, QImage::Format_RGB32);
    const double kx = sw / imageRect.width(), ky = sh / imageRect.height();
    // Source position of each output column and row, 8 fractional bits.
    std::vector<int> x0(ow), x1(ow), y0(oh), y1(oh);
    std::vector<uint> fx(ow), fy(oh);
    // Fills the tables for one axis: a is the source pixel at or before the position, b its
    // neighbour and f the weight of b in 256ths.
    auto axis = [smooth](int n, double start, double k, int size, std::vector<int> &a, std::vector<int> &b,
                         std::vector<uint> &f) {
        for (int i = 0; i < n; ++i) {
            // Samples at the centre of the display pixel. With k = 0.5 and start 0, pixels 0, 1
            // and 2 fall at 0.25, 0.75 and 1.25, so nearest neighbour picks 0, 0 and 1.
            double s = (start + i + 0.5) * k;
            int i0 = 0;
            uint frac = 0;
            if (smooth) {
                // Source centres lie at half positions, so this makes whole numbers fall on them:
                // display pixel 1 goes from 0.75 to 0.25, that is pixel 0 with weight 64 for pixel
                // 1.
                s -= 0.5;
                const double fl = std::floor(s);
                i0 = int(fl);
                frac = uint((s - fl) * 256);
                // Before the first centre or from the last one on there is no second neighbour to
                // blend: display pixel 0 at -0.25 becomes pixel 0 with weight 0.
                if (i0 < 0 || i0 >= size - 1) {
                    i0 = std::clamp(i0, 0, size - 1);
                    frac = 0;
                }
            } else {
                i0 = std::clamp(int(std::floor(s)), 0, size - 1);
            }
            a[i] = i0;
            b[i] = std::min(i0 + 1, size - 1);
            f[i] = frac;
        }
    };
    axis(ow, visible.left() - imageRect.left(), kx, sw, x0, x1, fx);
    axis(oh, visible.top() - imageRect.top(), ky, sh, y0, y1, fy);

    // Colour without smoothing takes the bilinear path as well; its weights are then 0, which
    // gives nearest neighbour.
    if (!rgb && !smooth) {
        PickRows(source, x0, y0, out);
        return;
    }
    // Bilinear: each source row is interpolated across once (values x 256),
    // then output rows blend two of them.
    const int channels = rgb ? 3 : 1;
    const int n = ow * channels;
    std::vector<uint> rowA(n), rowB(n);
    int rowAIndex = -1, rowBIndex = -1;
    // The weights add up to 256, so a result is at most 255 * 256 = 65,280.
    auto across = [&](int srcRow, std::vector<uint> &dst) {
        const uchar *r = source.constScanLine(srcRow);
        if (channels == 1) {
            for (int x = 0; x < ow; ++x)
                dst[x] = r[x0[x]] * (256 - fx[x]) + r[x1[x]] * fx[x];
        } else {
            for (int x = 0; x < ow; ++x) {
                const uchar *a = r + x0[x] * 3, *b = r + x1[x] * 3;
                const uint w = fx[x];
                dst[x * 3] = a[0] * (256 - w) + b[0] * w;
                dst[x * 3 + 1] = a[1] * (256 - w) + b[1] * w;
                dst[x * 3 + 2] = a[2] * (256 - w) + b[2] * w;
            }
        }
    };
    std::vector<uint> blended(n);
    for (int y = 0; y < oh; ++y) {
        // When enlarging, the next upper row is often the lower row just used: going from rows 3
        // and 4 to 4 and 5, the buffers are swapped and just row 5 is interpolated.
        if (rowAIndex != y0[y]) {
            if (rowBIndex == y0[y]) {
                std::swap(rowA, rowB);
                std::swap(rowAIndex, rowBIndex);
            } else {
                across(y0[y], rowA);
                rowAIndex = y0[y];
            }
        }
        if (rowBIndex != y1[y]) {
            across(y1[y], rowB);
            rowBIndex = y1[y];
        }
        const uint wy = fy[y], wa = 256 - wy;
        const uint *a = rowA.data(), *b = rowB.data();
        uint *v = blended.data();
        // Both weights carry a factor of 256, so the sum is divided by 65,536, with half of that
        // added to round. The largest sum, 65,280 * 256 + 32,768, fits 32 bits and gives 255.
        for (int i = 0; i < n; ++i)
            v[i] = (a[i] * wa + b[i] * wy + 32768) >> 16;
        auto *dst = reinterpret_cast<QRgb *>(out->scanLine(y));
        if (channels == 1) {
            for (int x = 0; x < ow; ++x)
                dst[x] = 0xFF000000u | (v[x] * 0x010101u);
        } else {
            for (int x = 0; x < ow; ++x)
                dst[x] = 0xFF000000u | (v[x * 3] << 16) | (v[x * 3 + 1] << 8) | v[x * 3 + 2];
        }
    }
}
