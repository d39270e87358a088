// The DICOM viewer control on files the tests write: every transfer syntax
// decodes, the window and palettes render as they say, and files that cannot
// be shown say why and leave nothing shown.
#include "dicomfiles.h"
#include "dicomimage.h"
#include "dicomview.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cmath>

namespace {

QString TempFile(const TempProgramFolder &folder, const QString &name)
{
    return folder.file(name);
}

// DICOM's linear window for 8-bit output.
int LinearWindow(double x, double c, double w)
{
    // With centre 2048 and width 4096 the ramp runs from 0 to 4095. For a width of 1 the two tests
    // meet at c - 0.5 and catch every x, so the division by w - 1 below is not reached with zero.
    if (x <= c - 0.5 - (w - 1) / 2)
        return 0;
    if (x > c - 0.5 + (w - 1) / 2)
        return 255;
    // 512 in that window gives (512 - 2047.5) / 4095 + 0.5 = 0.125, and times 255 that is 31.9,
    // rounded to 32.
    return int(std::lround(((x - (c - 0.5)) / (w - 1) + 0.5) * 255));
}

// The view gets its size before the file loads and stays hidden; tests that need it on screen show
// it themselves. A load that fails still returns a view, so callers have to look at its state.
std::unique_ptr<DicomView> LoadedView(const QString &path)
{
    auto view = std::make_unique<DicomView>();
    view->resize(400, 400);
    view->SetDicomFileName(path);
    return view;
}

} // namespace

TEST(DicomViewTest, LosslessSyntaxesDecodeToTheOriginalSamples)
{
    TempProgramFolder folder;
    struct Case {
        const char *name;
        TestImage image;
        Syntax syntax;
    };
    // Only syntaxes that lose nothing belong here, because the decoded samples are compared for
    // equality. The set covers 16-bit grey, several frames and colour.
    const Case cases[] = {
        {"ramp16-native", Ramp16(), Syntax::Native},
        {"ramp16-deflate", Ramp16(), Syntax::Deflate},
        {"ramp16-jpeg-lossless", Ramp16(), Syntax::JpegLossless},
        {"ramp16-jpeg-ls", Ramp16(), Syntax::JpegLs},
        {"ramp16-rle", Ramp16(), Syntax::Rle},
        {"ramp16-j2k", Ramp16(), Syntax::J2kLossless},
        {"frames8-j2k", Frames8(5), Syntax::J2kLossless},
        {"frames8-rle", Frames8(5), Syntax::Rle},
        {"rgb-j2k", Rgb8(), Syntax::J2kLossless},
        {"rgb-jpeg-ls", Rgb8(), Syntax::JpegLs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case name is also the file name, so each case has its own file in the shared folder.
        const QString path = TempFile(folder, QString::fromLatin1(c.name) + QStringLiteral(".dcm"));
        ASSERT_TRUE(WriteDicom(path, c.image, c.syntax));
        std::vector<std::uint16_t> decoded;
        ASSERT_TRUE(ReadSamples(path, &decoded));
        // More samples than were written are accepted, for instance where an odd byte count is
        // padded to the even length DICOM asks for. The surplus is cut off before the comparison;
        // too few samples end the test here.
        ASSERT_GE(decoded.size(), c.image.samples.size());
        decoded.resize(c.image.samples.size());
        EXPECT_EQ(decoded, c.image.samples);

        // The samples above were read without the control, which now gets the same file. An empty
        // DicomFileName() means that the load failed, and the message is printed with the failure.
        auto view = LoadedView(path);
        EXPECT_EQ(view->DicomFileName(), path) << qPrintable(view->Message());
        EXPECT_EQ(view->FrameCount(), c.image.frames);
        EXPECT_FALSE(view->RenderedFrame().isNull());
    }
}

TEST(DicomViewTest, LossyCopiesShowCloseToTheOriginal)
{
    TempProgramFolder folder;
    const QString original = TempFile(folder, QStringLiteral("o.dcm"));
    ASSERT_TRUE(WriteDicom(original, Frames8(1, 128, 128)));
    // The picture is copied out of a temporary view, which is gone at the end of this statement.
    const QImage reference = LoadedView(original)->RenderedFrame();
    for (Syntax s : {Syntax::JpegBaseline, Syntax::J2kLossy}) {
        const QString path = TempFile(folder, QStringLiteral("lossy%1.dcm").arg(int(s)));
        ASSERT_TRUE(WriteDicom(path, Frames8(1, 128, 128), s));
        const QImage shown = LoadedView(path)->RenderedFrame();
        // The loop reads both pictures at the same coordinates, so a size mismatch has to end the
        // test before it.
        ASSERT_EQ(shown.size(), reference.size());
        double diff = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                diff += std::abs(qGray(shown.pixel(x, y)) - qGray(reference.pixel(x, y)));
        // Mean grey difference per pixel. For 128 by 128 pixels the summed differences must stay
        // below 16384 * 8 = 131072, so single pixels may be further off as long as the whole stays
        // close.
        EXPECT_LT(diff / (shown.width() * shown.height()), 8.0) << int(s);
    }
}

// One view of the ramp steps through the palettes, with the plain grey picture taken first as the
// yardstick. Polarity, the missing window and colour each use a file of their own.
TEST(DicomViewTest, WindowPalettesPolarityAndColour)
{
    TempProgramFolder folder;
    const QString ramp = TempFile(folder, QStringLiteral("ramp.dcm"));
    ASSERT_TRUE(WriteDicom(ramp, Ramp16()));
    auto view = LoadedView(ramp);
    const QImage grey = view->RenderedFrame();
    ASSERT_EQ(grey.format(), QImage::Format_Grayscale8);
    ASSERT_EQ(grey.size(), QSize(512, 512));
    // The ramp's value is eight times its column: column 64 holds 512 and shows as 32, column 256
    // holds 2048 and shows as 128. One grey level is allowed for rounding.
    for (int x : {0, 64, 200, 256, 300, 511}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(qGray(grey.pixel(x, 100)), LinearWindow(x * 8, 2048, 4096), 1);
    }

    // The inverse is exact, without a tolerance: a pixel shown as 32 must now show as 223.
    view->SetPaletteMode(255);
    const QImage inverted = view->RenderedFrame();
    for (int x : {0, 100, 300, 511})
        EXPECT_EQ(qGray(inverted.pixel(x, 7)), 255 - qGray(grey.pixel(x, 7)));

    // Mode 2 has to change the picture, and mode 254 has to be its exact inverse, as 255 is for
    // plain grey. The file is not loaded again between the modes.
    view->SetPaletteMode(2);
    const QImage enhanced = view->RenderedFrame();
    EXPECT_NE(enhanced, grey);
    EXPECT_EQ(qGray(enhanced.pixel(511, 0)), 255);   // equalised values span the range
    view->SetPaletteMode(254);
    const QImage enhancedInverted = view->RenderedFrame();
    for (int x : {0, 100, 300, 511})
        EXPECT_EQ(qGray(enhancedInverted.pixel(x, 3)), 255 - qGray(enhanced.pixel(x, 3)));

    // MONOCHROME1: low values show white.
    TestImage mono1 = Ramp16();
    // Only the photometric value changes, the samples stay those of the ramp. The tolerance of 1
    // leaves room for inverting before or after rounding.
    mono1.photometric = QStringLiteral("MONOCHROME1");
    const QString m1 = TempFile(folder, QStringLiteral("mono1.dcm"));
    ASSERT_TRUE(WriteDicom(m1, mono1));
    const QImage m1Shown = LoadedView(m1)->RenderedFrame();
    for (int x : {0, 100, 300, 511})
        EXPECT_NEAR(qGray(m1Shown.pixel(x, 9)), 255 - qGray(grey.pixel(x, 9)), 1);

    // Without a window the pixel range is used: 0 black, the largest white.
    TestImage noWindow = Ramp16();
    noWindow.withWindow = false;
    const QString nw = TempFile(folder, QStringLiteral("nowindow.dcm"));
    ASSERT_TRUE(WriteDicom(nw, noWindow));
    const QImage nwShown = LoadedView(nw)->RenderedFrame();
    EXPECT_EQ(qGray(nwShown.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(nwShown.pixel(511, 0)), 255);

    const QString rgb = TempFile(folder, QStringLiteral("rgb.dcm"));
    ASSERT_TRUE(WriteDicom(rgb, Rgb8()));
    const QImage colour = LoadedView(rgb)->RenderedFrame();
    ASSERT_EQ(colour.format(), QImage::Format_RGB888);
    // The two corners exchange full red and full green while blue stays at 77, so swapped channels
    // or swapped rows and columns would fail.
    EXPECT_EQ(colour.pixelColor(63, 0), QColor(255, 0, 77));
    EXPECT_EQ(colour.pixelColor(0, 63), QColor(0, 255, 77));
}

TEST(DicomViewTest, MouseToolsChangeWhatIsShown)
{
    TempProgramFolder folder;
    const QString ramp = TempFile(folder, QStringLiteral("ramp.dcm"));
    ASSERT_TRUE(WriteDicom(ramp, Ramp16()));
    auto view = LoadedView(ramp);
    view->show();
    const QImage before = view->RenderedFrame();

    // Window level: dragging across narrows or widens, down moves the centre.
    view->SetMouseMode(1);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(200, 200));
    // 80 pixels to the left and 60 down, so the drag moves along both axes. Only a change is asked
    // for, not its amount.
    QTest::mouseMove(view.get(), QPoint(120, 260));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(120, 260));
    EXPECT_NE(view->RenderedFrame(), before);

    // A region: the window becomes the region's value range.
    view->SetDicomFileName(ramp);
    view->SetMouseMode(2);
    // The mouse works in widget coordinates and RenderedFrame() in image pixels, so the corners of
    // the region are derived from where the image lies in the widget.
    const QRectF r = view->ImageRect();
    const QPoint a(int(r.left() + r.width() * 0.25), int(r.top() + 10));
    const QPoint b(int(r.left() + r.width() * 0.5), int(r.top() + 60));
    QTest::mousePress(view.get(), Qt::LeftButton, {}, a);
    QTest::mouseMove(view.get(), b);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, b);
    const QImage region = view->RenderedFrame();
    // The region runs from a quarter to half of the width, columns 128 to 256, with values of
    // about 1024 to 2048. Column 100 holds 800 and turns black, column 400 holds 3200 and turns
    // white.
    EXPECT_EQ(qGray(region.pixel(100, 50)), 0);     // below the region
    EXPECT_EQ(qGray(region.pixel(400, 50)), 255);   // above it

    // Measure: 0.5 mm pixels.
    view->SetMouseMode(5);
    // From edge to edge the line covers 512 columns of 0.5 mm, which is 256 mm. Mouse points are
    // whole widget pixels, hence the tolerance of 3 mm below.
    const QPoint m1(int(r.left()), int(r.top() + 20)), m2(int(r.right()), int(r.top() + 20));
    QTest::mousePress(view.get(), Qt::LeftButton, {}, m1);
    QTest::mouseMove(view.get(), m2);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, m2);
    // The number stands before the first space. Text without a number converts to 0 and fails the
    // comparison below.
    const double mm = view->MeasureText().section(QLatin1Char(' '), 0, 0).toDouble();
    EXPECT_TRUE(view->MeasureText().endsWith(QStringLiteral("mm")));
    EXPECT_NEAR(mm, 256.0, 3.0);
}

// Derives the broken and foreign files first, most of them from one good file, then runs them all
// through a single view and checks name, message, frame count, picture and export together.
TEST(DicomViewTest, FilesThatCannotBeShownSayWhy)
{
    TempProgramFolder folder;
    const QString good = TempFile(folder, QStringLiteral("good.dcm"));
    ASSERT_TRUE(WriteDicom(good, Ramp16(64, 64)));
    const QByteArray goodBytes = ReadFileBytes(good);

    TestImage noBits = Ramp16(64, 64);
    const QString zeroBits = TempFile(folder, QStringLiteral("bits0.dcm"));
    ASSERT_TRUE(WriteDicom(zeroBits, noBits));
    {
        // BitsAllocated 0, patched in the written file.
        QByteArray b = ReadFileBytes(zeroBits);
        // An element in explicit little endian form: group 0028, element 0100, VR "US", length 2,
        // value 16. The size is passed because the bytes contain zeros, at which a plain C string
        // would end.
        const QByteArray tag("\x28\x00\x00\x01US\x02\x00\x10\x00", 10);
        const int at = int(b.indexOf(tag));
        ASSERT_GE(at, 0);
        // The value follows 4 bytes of tag, 2 of VR and 2 of length. Clearing its low byte turns
        // 16 into 0 and leaves the file's layout alone.
        b[at + 8] = 0;
        WriteFileBytes(zeroBits, b);
    }
    TestImage shortImage = Ramp16(64, 64);
    // Rows and Columns stay 64, so the header still promises 64 * 64 * 2 = 8192 bytes while 4096
    // are there. The expected message quotes both numbers.
    shortImage.samples.resize(shortImage.samples.size() / 2);   // half the pixels
    const QString shortPixels = TempFile(folder, QStringLiteral("short.dcm"));
    ASSERT_TRUE(WriteDicom(shortPixels, shortImage));
    // Cut short: in the pixel data, in the file meta header, in the preamble
    // and before the first byte.
    const struct {
        // The preamble takes 128 bytes and the DICM mark 4 more, so 100 ends inside the preamble.
        // The first meta element fills bytes 132 to 143, so 150 ends inside the one after it.
        const char *name;
        int bytes;
    } cuts[] = {{"half.dcm", int(goodBytes.size() / 2)}, {"meta.dcm", 150}, {"preamble.dcm", 100}, {"empty.dcm", 0}};
    for (const auto &cut : cuts)
        WriteFileBytes(TempFile(folder, QLatin1String(cut.name)), goodBytes.left(cut.bytes));
    // A data set without preamble and meta header is still DICOM: whole it
    // shows, cut short it is damaged.
    const quint32 metaLength = quint32(uchar(goodBytes[140])) | quint32(uchar(goodBytes[141])) << 8;
    // Confirms that the group length element stands where the offsets above assume it, before its
    // value is used.
    ASSERT_EQ(goodBytes.mid(132, 8), QByteArray("\x02\x00\x00\x00UL\x04\x00", 8));
    // The group length counts the bytes after its own element, so the data set starts at 144 plus
    // that length.
    const QByteArray dataSet = goodBytes.mid(144 + int(metaLength));
    ASSERT_TRUE(dataSet.startsWith(QByteArray("\x08\x00", 2)));
    const QString bare = TempFile(folder, QStringLiteral("bare.dcm"));
    WriteFileBytes(bare, dataSet);
    WriteFileBytes(TempFile(folder, QStringLiteral("bare-cut.dcm")), dataSet.left(dataSet.size() - 100));
    // Other kinds of file.
    WriteFileBytes(TempFile(folder, QStringLiteral("text.dcm")),
                   QByteArray("This is a plain text file, not an image.\r\n").repeated(20));
    WriteFileBytes(TempFile(folder, QStringLiteral("zeros.dcm")), QByteArray(2000, '\0'));
    QImage png(20, 20, QImage::Format_RGB32);
    png.fill(Qt::gray);
    ASSERT_TRUE(png.save(TempFile(folder, QStringLiteral("image.png")), "PNG"));
    // Transfer syntaxes without a decoder: one the DICOM library names, ones
    // newer than it and a private one, patched into a video file's meta header.
    const QString video = TempFile(folder, QStringLiteral("video.dcm"));
    ASSERT_TRUE(WriteDicom(video, Frames8(1, 16, 16), Syntax::Mpeg2));
    const QByteArray mpeg2("1.2.840.10008.1.2.4.100");
    for (const char *uid : {"1.2.840.10008.1.2.4.201", "1.2.840.10008.1.2.4.203", "1.2.276.0.7230010.3.9.9"}) {
        // Read afresh for each UID, since the previous round's replacement has removed the text
        // being searched for.
        QByteArray b = ReadFileBytes(video);
        ASSERT_GE(b.indexOf(mpeg2), 0);
        // Old and new UIDs are all 23 characters long, so neither the element's length nor the
        // group length has to be adjusted.
        b.replace(mpeg2, QByteArray(uid));
        WriteFileBytes(TempFile(folder, QLatin1String(uid) + QStringLiteral(".dcm")), b);
    }

    // Messages are compared whole. Damaged and foreign files are named without their folder;
    // unsupported syntaxes appear with name and UID, or with the UID alone for the private one. No
    // file is written for missing.dcm.
    const struct {
        QString file;
        QString message;   // what the viewer says
    } cases[] = {
        {QStringLiteral("missing.dcm"), QStringLiteral("图像文件不存在")},
        {QStringLiteral("half.dcm"), QStringLiteral("图像文件已损坏或不完整：half.dcm")},
        {QStringLiteral("meta.dcm"), QStringLiteral("图像文件已损坏或不完整：meta.dcm")},
        {QStringLiteral("preamble.dcm"), QStringLiteral("图像文件已损坏或不完整：preamble.dcm")},
        {QStringLiteral("empty.dcm"), QStringLiteral("图像文件已损坏或不完整：empty.dcm")},
        {QStringLiteral("bare-cut.dcm"), QStringLiteral("图像文件已损坏或不完整：bare-cut.dcm")},
        {QStringLiteral("short.dcm"), QStringLiteral("无法读取DICOM文件：像素数据不完整（应有 8192 字节，只有 4096 字节）")},
        {QStringLiteral("bits0.dcm"),
         QStringLiteral("无法读取DICOM文件：图像参数不正确（Rows 64，Columns 64，BitsAllocated 0，SamplesPerPixel 1）")},
        {QStringLiteral("text.dcm"), QStringLiteral("不是DICOM图像文件：text.dcm")},
        {QStringLiteral("zeros.dcm"), QStringLiteral("不是DICOM图像文件：zeros.dcm")},
        {QStringLiteral("image.png"), QStringLiteral("不是DICOM图像文件：image.png")},
        {QStringLiteral("video.dcm"),
         QStringLiteral("不支持的图像压缩格式：MPEG2 Main Profile @ Main Level（1.2.840.10008.1.2.4.100）")},
        {QStringLiteral("1.2.840.10008.1.2.4.201.dcm"),
         QStringLiteral("不支持的图像压缩格式：High-Throughput JPEG 2000 Image Compression (Lossless Only)"
                        "（1.2.840.10008.1.2.4.201）")},
        {QStringLiteral("1.2.840.10008.1.2.4.203.dcm"),
         QStringLiteral("不支持的图像压缩格式：High-Throughput JPEG 2000 Image Compression（1.2.840.10008.1.2.4.203）")},
        {QStringLiteral("1.2.276.0.7230010.3.9.9.dcm"), QStringLiteral("不支持的图像压缩格式：1.2.276.0.7230010.3.9.9")},
    };
    DicomView view;
    view.resize(300, 300);
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.file));
        // A good image is loaded before each case, so the empty state checked below proves that
        // the failed load removed it, not that there was nothing to begin with.
        view.SetDicomFileName(good);
        ASSERT_EQ(view.DicomFileName(), good);
        view.SetDicomFileName(TempFile(folder, c.file));
        EXPECT_EQ(view.DicomFileName(), QString());
        EXPECT_EQ(view.Message(), c.message) << qPrintable(view.Message());
        EXPECT_EQ(view.FrameCount(), 0);
        EXPECT_TRUE(view.RenderedFrame().isNull());
        // With nothing shown there is nothing to export, and the call has to report that by
        // returning false.
        EXPECT_FALSE(view.SetExportFileName(folder.file(QStringLiteral("x.bmp"))));
        view.grab();   // paints the message without an image
    }
    // The view still carries the last failure here, so this also checks that a good load clears
    // the message. The bare file has no meta header and therefore names no transfer syntax.
    for (const QString &path : {good, bare}) {
        view.SetDicomFileName(path);
        EXPECT_EQ(view.DicomFileName(), path);
        EXPECT_EQ(view.Message(), QString());
        EXPECT_EQ(view.RenderedFrame().size(), QSize(64, 64));
    }
}

// A file handed over open is read through that descriptor alone: it shows
// although its name is gone, and under the name given.
TEST(DicomViewTest, AFileHandedOverOpenIsReadThroughItsDescriptor)
{
    TempProgramFolder folder;
    const QString path = TempFile(folder, QStringLiteral("open.dcm"));
    ASSERT_TRUE(WriteDicom(path, Ramp16(48, 40), Syntax::JpegLossless));
    // Opened before the file is removed: the data stays readable through the descriptor after the
    // name has gone, and the path can no longer be opened in its place.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(QFile::remove(path));
    DicomView view;
    view.resize(200, 200);
    view.SetDicomFile(path, fd);
    EXPECT_EQ(view.Message(), QString());
    EXPECT_EQ(view.DicomFileName(), path);
    // Ramp16 takes rows before columns and QSize takes width before height, so 48 rows of 40
    // columns are expected as 40 by 48. Unequal sides reveal a mix-up.
    EXPECT_EQ(view.RenderedFrame().size(), QSize(40, 48));
    // A descriptor of no regular file is no image file.
    const int dirFd = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    // The view still shows the image from the first descriptor, so this call must also take that
    // away. The message is the one for a missing file.
    view.SetDicomFile(path, dirFd);
    EXPECT_EQ(view.Message(), QStringLiteral("图像文件不存在"));
    EXPECT_EQ(view.DicomFileName(), QString());
}

TEST(DicomViewTest, CompressedHeaderClaimingAHugeImageIsRefusedBeforeDecoding)
{
    TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("huge.dcm"));
    ASSERT_TRUE(WriteDicom(path, Frames8(1, 32, 32), Syntax::Rle));
    // Rows and Columns 32 become 65535: 4 GB announced for a few bytes.
    QByteArray b = ReadFileBytes(path);
    for (const char element : {'\x10', '\x11'}) {
        // Elements 0010 and 0011 of group 0028 differ in one byte, which is put between the two
        // halves. The value searched for is 0x20, the 32 rows or columns written above.
        const QByteArray tag = QByteArray("\x28\x00", 2) + element + QByteArray("\x00US\x02\x00\x20\x00", 7);
        const int at = int(b.indexOf(tag));
        ASSERT_GE(at, 0);
        // Both value bytes become 0xFF, which reads as 65535. The RLE data is untouched and still
        // describes the small frame.
        b[at + 8] = '\xFF';
        b[at + 9] = '\xFF';
    }
    WriteFileBytes(path, b);
    DicomView view;
    view.SetDicomFileName(path);
    EXPECT_EQ(view.DicomFileName(), QString());
    // Only the start of the message is fixed here; what follows is left open.
    EXPECT_TRUE(view.Message().startsWith(QStringLiteral("无法读取DICOM文件：图像尺寸与压缩数据不符")))
        << qPrintable(view.Message());
}

TEST(DicomViewTest, EncapsulatedHeaderClaimingMoreFramesThanFragmentsIsRefused)
{
    TempProgramFolder folder;
    TestImage im = Frames8(2, 32, 32);
    const QString path = folder.file(QStringLiteral("frames.dcm"));
    ASSERT_TRUE(WriteDicom(path, im, Syntax::J2kLossless));
    // "2 " becomes "9 ": nine frames announced, two in the file.
    QByteArray b = ReadFileBytes(path);
    // The literal is split because a hex escape takes in every hex digit after it: joined, \x00
    // and the character 2 would become a single byte.
    const QByteArray tag("\x28\x00\x08\x00IS\x02\x00" "2 ", 10);
    const int at = int(b.indexOf(tag));
    ASSERT_GE(at, 0);
    // One digit replaces another and the padding space stays, so the value keeps its length of 2
    // and the rest of the file its place.
    b[at + 8] = '9';
    WriteFileBytes(path, b);
    DicomView view;
    view.SetDicomFileName(path);
    EXPECT_EQ(view.DicomFileName(), QString());
    EXPECT_TRUE(view.Message().startsWith(QStringLiteral("无法读取DICOM文件："))) << qPrintable(view.Message());
}

TEST(DicomViewTest, PicturesAndTableView)
{
    TempProgramFolder folder;
    const QString jpg = folder.file(QStringLiteral("image1.jpg"));
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(QColor(200, 10, 10));
    ASSERT_TRUE(picture.save(jpg, "JPG"));
    DicomView view;
    view.resize(200, 200);
    view.SetDicomFileName(jpg);
    EXPECT_EQ(view.DicomFileName(), jpg);
    EXPECT_EQ(view.FrameCount(), 1);
    EXPECT_EQ(view.RenderedFrame().size(), QSize(40, 30));

    const QString ramp = folder.file(QStringLiteral("ramp.dcm"));
    ASSERT_TRUE(WriteDicom(ramp, Ramp16(32, 32)));
    view.SetDicomFileName(ramp);
    view.SetTableViewFlag(true);
    // Looked up once and used to the end of the test, so the same table has to serve the next file
    // too.
    auto *table = view.findChild<QTableWidget *>();
    ASSERT_NE(table, nullptr);
    // The view itself is never shown, so isVisible() would be false in either state. isVisibleTo()
    // tells whether the table would appear along with the view.
    EXPECT_TRUE(table->isVisibleTo(&view));
    // Column 1 of the table holds an element's name and column 3 its value. The flag stays false
    // both when there is no such row and when its value differs.
    bool sawRows = false;
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 1)->text() == QStringLiteral("Rows"))
            sawRows = table->item(r, 3)->text() == QStringLiteral("32");
    EXPECT_TRUE(sawRows);
    view.SetTableViewFlag(false);
    EXPECT_FALSE(table->isVisibleTo(&view));

    // A name stored in GB18030 reads in Chinese.
    QByteArray b = ReadFileBytes(ramp);
    const QByteArray latin("Test^Patient");
    ASSERT_GE(b.indexOf(latin), 0);
    QByteArray name("\xd5\xc5\xc8\xfd", 4);   // 张三 in GB18030
    // Spaces fill the four bytes up to the twelve of the old name, so the element's length stays
    // right.
    name += QByteArray(latin.size() - name.size(), ' ');
    b.replace(latin, name);
    const QByteArray sop("\x08\x00\x16\x00", 4);   // SOP Class UID: the charset goes before it
    // The search starts behind the preamble and the DICM mark, which take the first 132 bytes.
    const int at = int(b.indexOf(sop, 132));
    ASSERT_GE(at, 0);
    // Tag, VR "CS", length 8 and the value padded to eight bytes, 16 in all. "CS" is a literal of
    // its own because C is a hex digit and would be drawn into the escape before it. The element
    // goes into the data set, which the meta header's group length does not count.
    b.insert(at, QByteArray("\x08\x00\x05\x00" "CS" "\x08\x00" "GB18030 ", 16));
    const QString gb = folder.file(QStringLiteral("gb.dcm"));
    WriteFileBytes(gb, b);
    view.SetDicomFileName(gb);
    ASSERT_EQ(view.DicomFileName(), gb) << qPrintable(view.Message());
    view.SetTableViewFlag(true);
    QString patient;
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 1)->text() == QStringLiteral("PatientName"))
            patient = table->item(r, 3)->text();
    // The spaces added as filling must not show up in the table.
    EXPECT_EQ(patient, QStringLiteral("张三"));
}

TEST(DicomViewTest, DisplayScaling)
{
    // Two pixels, 0 and 200, drawn 1:1 and four times as wide.
    QImage two(2, 1, QImage::Format_Grayscale8);
    two.scanLine(0)[0] = 0;
    two.scanLine(0)[1] = 200;
    // For the smooth row of eight, output pixel 2 has its centre at 2.5 / 4 - 0.5 = 0.125 between
    // the two source centres, which gives 25; pixel 3 gives 75. Pixels beyond the outer centres
    // keep the edge values 0 and 200.
    const struct {
        QRectF imageRect;
        bool smooth;
        QList<int> row;   // grey values of the output row
    } cases[] = {
        {QRectF(0, 0, 2, 1), false, {0, 200}},
        {QRectF(0, 0, 2, 1), true, {0, 200}},
        {QRectF(0, 0, 8, 1), false, {0, 0, 0, 0, 200, 200, 200, 200}},
        {QRectF(0, 0, 8, 1), true, {0, 0, 25, 75, 125, 175, 200, 200}},
        {QRectF(-2, 0, 8, 1), false, {0, 0, 200, 200, 200, 200}},   // only what shows in the 6 visible pixels
    };
    for (const auto &c : cases) {
        // The expected row also sets the visible width. In the last case that is 6 pixels of an
        // image that starts 2 pixels to the left.
        const int w = int(c.row.size());
        QImage out;
        ScaleForDisplay(two, c.imageRect, QRect(0, 0, w, 1), c.smooth, &out);
        ASSERT_EQ(out.size(), QSize(w, 1));
        QList<int> got;
        for (int x = 0; x < w; ++x)
            got << qGray(out.pixel(x, 0));
        EXPECT_EQ(got, c.row) << c.smooth << " " << c.imageRect.width();
    }
}

TEST(DicomViewTest, NearestScalingShowsThePixelUnderEachCentre)
{
    // Wide images are picked 16 pixels at a time where the sources lie close
    // together: every output pixel, including the blocks that run to the end
    // of a row or spread too far, shows the source pixel under its centre.
    QImage source(531, 7, QImage::Format_Grayscale8);
    // Neighbours in a row differ by 7, or by 244 where the remainder wraps, and neighbours in a
    // column by 31 or 220, so picking the pixel next to the right one is noticed. Values stay
    // below 251 and fit a byte.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.scanLine(y)[x] = uchar((x * 7 + y * 31) % 251);
    const struct {
        QRectF imageRect;
        QRect visible;
    } cases[] = {
        {QRectF(0, 0, 531, 7), QRect(0, 0, 531, 7)},            // 1:1
        {QRectF(0, 0, 545.3, 9), QRect(0, 0, 545, 9)},          // slightly enlarged
        {QRectF(-40.5, 3.25, 1593, 21), QRect(0, 5, 700, 15)},  // three times, partly off the left
        {QRectF(2, 0, 300, 4), QRect(2, 0, 300, 4)},            // shrunk
        {QRectF(0, 0, 1062, 14), QRect(1000, 0, 62, 14)},       // the right end only
    };
    for (const auto &c : cases) {
        QImage out;
        ScaleForDisplay(source, c.imageRect, c.visible, false, &out);
        ASSERT_EQ(out.size(), c.visible.size());
        // Source pixels per output pixel. In the third case this is 531 / 1593, a third, so output
        // column 0 takes source column floor((40.5 + 0.5) / 3) = 13.
        const double kx = source.width() / c.imageRect.width(), ky = source.height() / c.imageRect.height();
        int wrong = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const int sx = std::clamp(int(std::floor((c.visible.left() - c.imageRect.left() + x + 0.5) * kx)), 0,
                                          source.width() - 1);
                const int sy = std::clamp(int(std::floor((c.visible.top() - c.imageRect.top() + y + 0.5) * ky)), 0,
                                          source.height() - 1);
                const int v = source.constScanLine(sy)[sx];
                // Mismatches are counted and reported once per case instead of once per pixel. The
                // comparison includes alpha, so the output has to be opaque.
                wrong += out.pixel(x, y) != qRgb(v, v, v);
            }
        EXPECT_EQ(wrong, 0) << c.imageRect.width() << " x " << c.imageRect.height();
    }
}

TEST(DicomViewTest, PanMovesTheImageWhenNotFitting)
{
    TempProgramFolder folder;
    const QString ramp = folder.file(QStringLiteral("ramp.dcm"));
    ASSERT_TRUE(WriteDicom(ramp, Ramp16(64, 64)));
    auto view = LoadedView(ramp);
    view->show();
    // With fitting off the zoom alone sets the size: 64 pixels at 200 percent are 128.
    view->SetFitToWindow(false);
    view->SetZoomPercent(200);
    const QRectF before = view->ImageRect();
    EXPECT_EQ(before.size(), QSizeF(128, 128));
    view->SetMouseMode(4);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(view.get(), QPoint(230, 190));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(230, 190));
    // The image follows the mouse one to one, by the difference between release and press. Its
    // size plays no part.
    EXPECT_EQ(view->ImageRect().topLeft(), before.topLeft() + QPointF(30, -10));
    // The magnifier draws while pressed and leaves the picture as it was.
    view->SetMouseMode(3);
    // Taken after the change of mode, so the only thing that differs in the next picture is the
    // pressed button.
    const QImage plain = view->grab().toImage();
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_NE(view->grab().toImage(), plain);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(view->grab().toImage(), plain);
}
