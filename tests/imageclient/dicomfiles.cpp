/*
 * Makes small synthetic images, writes them as DICOM files in a chosen transfer syntax and reads
 * decoded samples back. Samples are held as 16-bit values at either depth and are narrowed to
 * bytes only when an 8-bit image is stored. Writing takes one of two ways: JPEG 2000 and MPEG-2
 * frames are wrapped into a pixel sequence by hand, while for the other syntaxes the native pixels
 * go into the data set and DCMTK converts them. The codecs must be registered before either
 * writing or reading, so both entry points begin with that.
 */
#include "dicomfiles.h"

#include "dicomcodecs.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/dcmjpeg/djrploss.h>
#include <dcmtk/dcmjpls/djencode.h>
#include <dcmtk/dcmjpls/djrparam.h>
#include <openjpeg.h>

#include <QFile>
#include <cstring>
#include <mutex>

namespace {

// DCMTK keeps one codec list for the whole process, and chooseRepresentation can only compress to
// a syntax whose encoder is in it. The once flag lets every WriteDicom call come through here.
void RegisterEncoders()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DJEncoderRegistration::registerCodecs();
        DJLSEncoderRegistration::registerCodecs();
        DcmRLEEncoderRegistration::registerCodecs();
    });
}

// Memory target for the OpenJPEG stream callbacks. The position is kept apart from the size
// because the encoder may seek back and overwrite what it has written.
struct Sink {
    std::vector<unsigned char> bytes;
    size_t pos = 0;
};

// Grows the buffer only when the write passes its end. With 100 bytes held and pos 20, writing 4
// bytes replaces bytes 20 to 23, leaves the size at 100 and moves pos to 24.
OPJ_SIZE_T SinkWrite(void *buffer, OPJ_SIZE_T n, void *user)
{
    auto *s = static_cast<Sink *>(user);
    if (s->bytes.size() < s->pos + n)
        s->bytes.resize(s->pos + n);
    std::memcpy(s->bytes.data() + s->pos, buffer, n);
    s->pos += n;
    return n;
}
OPJ_OFF_T SinkSkip(OPJ_OFF_T n, void *user)
{
    auto *s = static_cast<Sink *>(user);
    s->pos += size_t(n);
    // Skipped bytes must exist in the result, so the gap is filled with zeros.
    if (s->bytes.size() < s->pos)
        s->bytes.resize(s->pos);
    return n;
}
// Takes an absolute position and leaves the size alone; a later write past the end does the
// growing.
OPJ_BOOL SinkSeek(OPJ_OFF_T n, void *user)
{
    static_cast<Sink *>(user)->pos = size_t(n);
    return OPJ_TRUE;
}

// One frame as a JPEG 2000 code stream.
std::vector<unsigned char> EncodeJ2k(const TestImage &im, int frame, bool lossless)
{
    const int spp = im.samplesPerPixel();
    std::vector<opj_image_cmptparm_t> parms(spp);
    for (auto &p : parms) {
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = 1;
        p.w = im.columns;
        p.h = im.rows;
        p.prec = im.bits;
        p.sgnd = 0;
    }
    opj_image_t *image = opj_image_create(spp, parms.data(), spp == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    // opj_image_create does not set the image's extent from the component sizes, and the encoder
    // needs it.
    image->x1 = im.columns;
    image->y1 = im.rows;
    const size_t n = size_t(im.rows) * im.columns;
    // OpenJPEG wants one plane per component, while the samples are interleaved. For an 8 x 8 RGB
    // image, frame 1, pixel 2, green is read from (64 + 2) * 3 + 1 = 199.
    for (int c = 0; c < spp; ++c)
        for (size_t i = 0; i < n; ++i)
            image->comps[c].data[i] = im.samples[(size_t(frame) * n + i) * spp + c];
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.cp_disto_alloc = 1;
    // Rate 0 means no loss, 8 asks for about 8:1. The irreversible wavelet must be off for the
    // lossless case, or rounding would change samples.
    params.tcp_rates[0] = lossless ? 0 : 8;
    params.irreversible = lossless ? 0 : 1;
    // The colour transform works on three components, so it stays off for grey images.
    params.tcp_mct = spp == 3 ? 1 : 0;
    opj_codec_t *codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &params, image);
    Sink sink;
    opj_stream_t *stream = opj_stream_default_create(OPJ_FALSE);
    // No free function is passed: the sink is a local that outlives the stream.
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, SinkWrite);
    opj_stream_set_skip_function(stream, SinkSkip);
    opj_stream_set_seek_function(stream, SinkSeek);
    bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    // The empty vector is the failure signal that WriteDicom checks for.
    return ok ? sink.bytes : std::vector<unsigned char>();
}

// Wraps finished code streams as encapsulated pixel data, one item per frame after the offset
// table. Each insert hands its object to the container, ending with the data set, so nothing is
// deleted here.
bool Encapsulate(DcmDataset *ds, E_TransferSyntax xfer, const std::vector<std::vector<unsigned char>> &frames)
{
    auto *seq = new DcmPixelSequence(DCM_PixelSequenceTag);
    seq->insert(new DcmPixelItem(DCM_PixelItemTag));   // empty offset table
    for (const auto &f : frames) {
        auto *item = new DcmPixelItem(DCM_PixelItemTag);
        std::vector<unsigned char> even = f;
        // DICOM values have even length, so a 7-byte stream gets one zero byte more.
        if (even.size() & 1)
            even.push_back(0);
        item->putUint8Array(even.data(), Uint32(even.size()));
        seq->insert(item);
    }
    auto *pd = new DcmPixelData(DCM_PixelData);
    // Marks the sequence as already being in this syntax, so saving under the same syntax needs no
    // encoder.
    pd->putOriginalRepresentation(xfer, nullptr, seq);
    return ds->insert(pd, true).good();
}

} // namespace

// The bits stay at 16, which WriteDicom declares as 12 stored bits, so values must stay below
// 4096. At 512 columns the last one is 511 * 8 = 4088; a column 512 would give 4096.
TestImage Ramp16(int rows, int columns)
{
    TestImage im;
    im.rows = rows;
    im.columns = columns;
    im.samples.resize(size_t(rows) * columns);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            im.samples[size_t(y) * columns + x] = std::uint16_t(x * 8);
    im.withWindow = true;
    im.center = 2048;
    im.width = 4096;
    im.spacing = 0.5;
    return im;
}

// Frame 1 at x 3, y 2 holds 3 + 2 + 40 = 45. The remainder keeps values within 8 bits, and makes
// frame 32 equal to frame 0, as 32 * 40 is a multiple of 256.
TestImage Frames8(int frames, int rows, int columns)
{
    TestImage im;
    im.rows = rows;
    im.columns = columns;
    im.frames = frames;
    im.bits = 8;
    im.samples.resize(size_t(rows) * columns * frames);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                im.samples[(size_t(f) * rows + y) * columns + x] = std::uint16_t((x + y + f * 40) % 256);
    return im;
}

TestImage Rgb8(int rows, int columns)
{
    TestImage im;
    im.rows = rows;
    im.columns = columns;
    im.bits = 8;
    im.photometric = QStringLiteral("RGB");
    im.samples.resize(size_t(rows) * columns * 3);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            auto *p = &im.samples[(size_t(y) * columns + x) * 3];
            // The divisor is at least 1, so a single column does not divide by zero. With 64
            // columns red runs from 0 to 63 * 255 / 63 = 255.
            p[0] = std::uint16_t(x * 255 / std::max(1, columns - 1));
            p[1] = std::uint16_t(y * 255 / std::max(1, rows - 1));
            p[2] = 77;
        }
    return im;
}

bool WriteDicom(const QString &path, const TestImage &im, Syntax syntax)
{
    RegisterDicomCodecs();
    RegisterEncoders();
    DcmFileFormat file;
    DcmDataset *ds = file.getDataset();
    char uid[100];
    ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    // The one buffer can serve all three UIDs because the data set copies each string on
    // insertion.
    ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    ds->putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
    ds->putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
    ds->putAndInsertString(DCM_Modality, "MR");
    ds->putAndInsertString(DCM_PatientID, "P1");
    ds->putAndInsertString(DCM_PatientName, "Test^Patient");
    const int spp = im.samplesPerPixel();
    ds->putAndInsertUint16(DCM_Rows, Uint16(im.rows));
    ds->putAndInsertUint16(DCM_Columns, Uint16(im.columns));
    ds->putAndInsertUint16(DCM_SamplesPerPixel, Uint16(spp));
    ds->putAndInsertString(DCM_PhotometricInterpretation, im.photometric.toLatin1().constData());
    // 0 means colour by pixel, which is how the samples are interleaved; the attribute belongs
    // only to images with several samples per pixel.
    if (spp > 1)
        ds->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    ds->putAndInsertUint16(DCM_BitsAllocated, Uint16(im.bits));
    ds->putAndInsertUint16(DCM_BitsStored, Uint16(im.bits == 16 ? 12 : 8));
    ds->putAndInsertUint16(DCM_HighBit, Uint16(im.bits == 16 ? 11 : 7));
    ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
    if (im.frames > 1)
        ds->putAndInsertString(DCM_NumberOfFrames, QByteArray::number(im.frames).constData());
    if (im.withWindow) {
        ds->putAndInsertString(DCM_WindowCenter, QByteArray::number(im.center).constData());
        ds->putAndInsertString(DCM_WindowWidth, QByteArray::number(im.width).constData());
    }
    if (im.spacing > 0) {
        const QByteArray s = QByteArray::number(im.spacing) + "\\" + QByteArray::number(im.spacing);
        ds->putAndInsertString(DCM_PixelSpacing, s.constData());
    }

    E_TransferSyntax xfer = EXS_LittleEndianExplicit;
    if (syntax == Syntax::J2kLossless || syntax == Syntax::J2kLossy || syntax == Syntax::Mpeg2) {
        std::vector<std::vector<unsigned char>> frames;
        for (int f = 0; f < im.frames; ++f) {
            // Nothing is encoded for MPEG-2: each frame is 64 filler bytes, so such a file carries
            // the syntax but no picture.
            if (syntax == Syntax::Mpeg2)
                frames.push_back(std::vector<unsigned char>(64, 0x11));
            else
                frames.push_back(EncodeJ2k(im, f, syntax == Syntax::J2kLossless));
            if (frames.back().empty())
                return false;
        }
        xfer = syntax == Syntax::J2kLossless ? EXS_JPEG2000LosslessOnly
             : syntax == Syntax::J2kLossy    ? EXS_JPEG2000
                                             : EXS_MPEG2MainProfileAtMainLevel;
        if (!Encapsulate(ds, xfer, frames))
            return false;
    } else {
        if (im.bits == 16) {
            ds->putAndInsertUint16Array(DCM_PixelData, im.samples.data(), Uint32(im.samples.size()));
        } else {
            std::vector<Uint8> bytes(im.samples.begin(), im.samples.end());
            ds->putAndInsertUint8Array(DCM_PixelData, bytes.data(), Uint32(bytes.size()));
        }
        // Stays normal for the native and deflated cases, which leave the pixel data as it is.
        OFCondition c = EC_Normal;
        switch (syntax) {
        case Syntax::JpegLossless: {
            DJ_RPLossless p(6, 0);
            xfer = EXS_JPEGProcess14SV1;
            c = ds->chooseRepresentation(xfer, &p);
            break;
        }
        case Syntax::JpegBaseline: {
            DJ_RPLossy p(90);
            xfer = EXS_JPEGProcess1;
            c = ds->chooseRepresentation(xfer, &p);
            break;
        }
        case Syntax::JpegLs: {
            DJLSRepresentationParameter p(0, OFTrue);
            xfer = EXS_JPEGLSLossless;
            c = ds->chooseRepresentation(xfer, &p);
            break;
        }
        // Deflate packs the whole data set as a byte stream, which happens in saveFile, so the
        // pixels need no conversion here.
        case Syntax::Deflate:
            xfer = EXS_DeflatedLittleEndianExplicit;
            break;
        case Syntax::Rle:
            xfer = EXS_RLELossless;
            c = ds->chooseRepresentation(xfer, nullptr);
            break;
        default:
            break;
        }
        if (c.bad() || !ds->canWriteXfer(xfer))
            return false;
    }
    return file.saveFile(QFile::encodeName(path).constData(), xfer).good();
}

// Returns false on a file that cannot be loaded or decoded, or has no pixel data. Until the
// clear() below the caller's vector is untouched.
bool ReadSamples(const QString &path, std::vector<std::uint16_t> *samples)
{
    RegisterDicomCodecs();
    DcmFileFormat file;
    if (file.loadFile(QFile::encodeName(path).constData()).bad())
        return false;
    DcmDataset *ds = file.getDataset();
    // The arrays below can be fetched only from uncompressed pixel data, so decoding comes first.
    if (ds->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad())
        return false;
    Uint16 bits = 0;
    ds->findAndGetUint16(DCM_BitsAllocated, bits);
    DcmElement *e = nullptr;
    if (ds->findAndGetElement(DCM_PixelData, e).bad())
        return false;
    samples->clear();
    if (bits == 16) {
        Uint16 *w = nullptr;
        if (e->getUint16Array(w).bad() || !w)
            return false;
        // The array belongs to the data set, which ends with this function, hence the copy. The
        // length is in bytes, two to a sample.
        samples->assign(w, w + e->getLength() / 2);
    } else {
        Uint8 *b = nullptr;
        if (e->getUint8Array(b).bad() || !b)
            return false;
        // The length includes any padding to an even size: 3 x 3 pixels of 8 bits come back as 10
        // samples.
        samples->assign(b, b + e->getLength());
    }
    return true;
}
