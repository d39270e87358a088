// Paging through a study in the shown viewer panel against a bare decode-
// and-paint loop over the same files, measured in the same run:
//   series: three series of 512 x 512 16-bit MR slices, uncompressed, JPEG
//           lossless and JPEG 2000 lossless; the first image's node clicked,
//           then dcmbutn2 to the series' last image, each step shown (the
//           view, the tree following the selection, the badge: whatever the
//           step repaints, painted offscreen), against a loop that reads
//           each file with DCMTK (the same decoders), renders it with its
//           window to 8 bits and paints it fitted into a plain widget of the
//           viewer's size;
//   frames: a 100-frame file stepped frame by frame (10 rounds) against
//           rendering and painting each frame of one DicomImage.
// Figures are medians of five alternating runs in the main thread's CPU time
// (the machine is shared), wall time shown too. Qt may convert the bare
// loop's picture on its worker threads for the paint: that time is left out,
// in the bare loop's favour. Target for every ratio 1.25, with the viewer's
// start settings (nearest-neighbour scaling); the series with smooth scaling
// (dcmbutn3) are printed for information.
#include "dicomcodecs.h"
#include "dicomfiles.h"
#include "dicomview.h"
#include "median.h"
#include "stealtime.h"
#include "threadcpu.h"
#include "treeview.h"
#include "viewerpanel.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QVector>
#include <QWidget>
#include <cstdio>

namespace {
constexpr int kFrames = 100;
constexpr int kFrameRounds = 10;
constexpr int kRuns = 5;
constexpr double kTarget = 1.25;

struct Series {
    const char *name;
    Syntax syntax;
    int files;
    QString uid;           // "root" + uid is its node's key
    QStringList keys;      // its image nodes
    QStringList paths;
};

// An MR-like slice: a bright disc on a dark ground with a gradient, 12 bits.
TestImage Slice(int seed, int frames = 1)
{
    TestImage im;
    im.frames = frames;
    im.samples.resize(size_t(im.rows) * im.columns * frames);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < im.rows; ++y)
            for (int x = 0; x < im.columns; ++x) {
                const int dx = x - 256, dy = y - 256 - (seed + f) % 40;
                const int v = dx * dx + dy * dy < 200 * 200 ? 1800 + (x * 3 + y + seed * 7 + f * 11) % 900
                                                             : (x + y) % 64;
                im.samples[(size_t(f) * im.rows + y) * im.columns + x] = std::uint16_t(v);
            }
    im.withWindow = true;
    im.center = 1600;
    im.width = 3000;
    im.spacing = 0.45;
    return im;
}

// The bare side: a widget that paints one picture fitted into itself.
class BareCanvas : public QWidget {
public:
    QImage picture;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (picture.isNull())
            return;
        QSize s = picture.size().scaled(size(), Qt::KeepAspectRatio);
        QRect r(QPoint(0, 0), s);
        r.moveCenter(rect().center());
        p.drawImage(r, picture);
    }
};

// One DicomImage's frame `frame` rendered to 8 bits with the file's window.
QImage Render(DicomImage &img, int frame)
{
    QImage out(int(img.getWidth()), int(img.getHeight()), QImage::Format_Grayscale8);
    if (out.bytesPerLine() != out.width() || !img.getOutputData(out.bits(), out.sizeInBytes(), 8, unsigned(frame)))
        return QImage();
    return out;
}

void Show(BareCanvas &canvas, QImage picture)
{
    canvas.picture = std::move(picture);
    canvas.update();
    QCoreApplication::processEvents();
}

SectionTimer BareSeries(BareCanvas &canvas, const Series &s, int *shown)
{
    SectionTimer t;
    *shown = 0;
    for (const QString &path : s.paths) {
        DcmFileFormat ff;
        if (ff.loadFile(QFile::encodeName(path).constData()).bad())
            continue;
        DcmDataset *ds = ff.getDataset();
        ds->chooseRepresentation(EXS_LittleEndianExplicit, nullptr);
        DicomImage img(ds, EXS_LittleEndianExplicit);
        if (img.getWindowCount() > 0)
            img.setWindow(0);
        else
            img.setMinMaxWindow();
        QImage picture = Render(img, 0);
        *shown += !picture.isNull();
        Show(canvas, std::move(picture));
    }
    return t;
}

SectionTimer ViewerSeries(DicomViewPanel &panel, const Series &s, int *shown)
{
    TreeView *tree = panel.TreeView1();
    DicomView *view = panel.View();
    SectionTimer t;
    Node *first = tree->Nodes().Item(s.keys.first());
    tree->SetSelectedItem(first);
    panel.TreeView1_NodeClick(first);
    QCoreApplication::processEvents();
    *shown = view->Picture() != nullptr;
    for (int i = 1; i < s.keys.size(); ++i) {
        panel.dcmbutn2_Click();
        QCoreApplication::processEvents();
        *shown += view->Picture() != nullptr && view->DicomFileName() == QDir::toNativeSeparators(s.paths[i]);
    }
    return t;
}

SectionTimer BareFrames(BareCanvas &canvas, const QString &file)
{
    DcmFileFormat ff;
    ff.loadFile(QFile::encodeName(file).constData());
    DicomImage img(ff.getDataset(), ff.getDataset()->getOriginalXfer());
    img.setWindow(0);
    SectionTimer t;
    for (int r = 0; r < kFrameRounds; ++r)
        for (int f = 0; f < kFrames; ++f)
            Show(canvas, Render(img, f));
    return t;
}

SectionTimer ViewerFrames(DicomViewPanel &panel, const QString &file)
{
    DicomView *view = panel.View();
    view->SetDicomFileName(file);
    QCoreApplication::processEvents();
    if (view->FrameCount() != kFrames)
        std::fprintf(stderr, "multi-frame file not shown: %s\n", qPrintable(view->Message()));
    SectionTimer t;
    for (int r = 0; r < kFrameRounds; ++r)
        for (int f = 0; f < kFrames; ++f) {
            panel.dcmbutn2_Click();
            QCoreApplication::processEvents();
        }
    return t;
}

struct Figures {
    QVector<double> cpu, wall;
    void add(const SectionTimer &t)
    {
        cpu << t.cpuMs();
        wall << t.wallMs();
    }
};

bool Report(const QByteArray &name, int steps, const Figures &viewer, const Figures &bare, bool target = true)
{
    const double ratio = Median(viewer.cpu) / Median(bare.cpu);
    std::printf("%-22s viewer %8.1f ms  bare %8.1f ms  ratio %.2f (%.2f ms a step)%s   wall %8.1f / %8.1f ms, ratio %.2f\n",
                name.constData(), Median(viewer.cpu), Median(bare.cpu), ratio, Median(viewer.cpu) / steps,
                target ? (ratio <= kTarget ? "  ok  " : "  OVER") : "  info", Median(viewer.wall), Median(bare.wall),
                Median(viewer.wall) / Median(bare.wall));
    std::fflush(stdout);
    return !target || ratio <= kTarget;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterDicomCodecs();
    QTemporaryDir dir;
    const QString receive = dir.filePath(QStringLiteral("img"));
    Series series[] = {
        {"uncompressed", Syntax::Native, 300, {}, {}, {}},
        {"JPEG lossless", Syntax::JpegLossless, 200, {}, {}, {}},
        {"JPEG 2000 lossless", Syntax::J2kLossless, 100, {}, {}, {}},
    };

    DicomViewPanel panel;
    panel.resize(690, 540);
    panel.SetReceiveDir(receive);
    TreeNodes &nodes = panel.TreeView1()->Nodes();
    nodes.Add(QStringLiteral("top1"), QStringLiteral("图象信息"), 1);
    // Series nodes first, then every image node, series after series.
    int number = 0;
    for (int s = 0; s < 3; ++s) {
        Series &se = series[s];
        se.uid = QStringLiteral("1.2.%1").arg(s + 1);
        nodes.Add(QStringLiteral("top1"), tvwChild, QStringLiteral("root") + se.uid,
                  QStringLiteral("序列 %1").arg(s + 1), 2);
        const QString patient = QStringLiteral("P%1").arg(s + 1);
        QDir().mkpath(receive + QLatin1Char('/') + patient);
        std::printf("writing %d %s files...\n", se.files, se.name);
        std::fflush(stdout);
        for (int i = 0; i < se.files; ++i) {
            const QString name = QStringLiteral("MR.%1.%2").arg(se.uid).arg(i + 1000);
            const QString path = receive + QLatin1Char('/') + patient + QLatin1Char('/') + name + QStringLiteral(".dcm");
            if (!WriteDicom(path, Slice(i), se.syntax)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            se.keys << patient + QLatin1Char('\\') + name;
            se.paths << path;
        }
    }
    for (Series &se : series)
        for (const QString &key : se.keys)
            nodes.Add(QStringLiteral("root") + se.uid, tvwChild, key, QStringLiteral("Image%1").arg(++number), 3);
    const QString multi = dir.filePath(QStringLiteral("multi.dcm"));
    if (!WriteDicom(multi, Slice(7, kFrames)))
        return 1;
    panel.show();
    BareCanvas canvas;
    canvas.resize(panel.View()->size());
    canvas.show();
    QCoreApplication::processEvents();

    const StealTime steal;
    bool ok = true;
    for (Series &se : series) {
        Figures viewer, bare, smooth;
        int shown = 0;
        ViewerSeries(panel, se, &shown);   // the page cache and the decoders warm
        BareSeries(canvas, se, &shown);
        for (int r = 0; r < kRuns; ++r) {
            bare.add(BareSeries(canvas, se, &shown));
            if (shown != se.files)
                std::fprintf(stderr, "%s: the bare loop showed %d of %d\n", se.name, shown, se.files);
            viewer.add(ViewerSeries(panel, se, &shown));
            if (shown != se.files) {
                std::fprintf(stderr, "%s: the viewer showed %d of %d\n", se.name, shown, se.files);
                return 1;
            }
            panel.View()->SetLineStyleFlag(true);
            smooth.add(ViewerSeries(panel, se, &shown));
            panel.View()->SetLineStyleFlag(false);
        }
        ok = Report(se.name, se.files, viewer, bare) && ok;
        Report(QByteArray(se.name) + " smooth", se.files, smooth, bare, false);
    }
    Figures viewerM, bareM;
    for (int r = 0; r < kRuns; ++r) {
        bareM.add(BareFrames(canvas, multi));
        viewerM.add(ViewerFrames(panel, multi));
    }
    ok = Report("frames", kFrames * kFrameRounds, viewerM, bareM) && ok;
    std::printf("CPU time taken by the host for others meanwhile (steal): %.1f %%\n", steal.percent());
    std::printf("target: every ratio at most %.2f: %s\n", kTarget, ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
