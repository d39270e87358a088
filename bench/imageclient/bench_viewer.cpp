// Paging through a study in the viewer panel against a bare DCMTK loop over
// the same files, measured in the same run:
//   files:  300 generated 512 x 512 16-bit MR files stepped with dcmbutn2,
//           each decoded, windowed and painted offscreen, against loadFile,
//           DicomImage, the file's window and getOutputData(8) per file;
//   frames: a 100-frame 512 x 512 16-bit file stepped frame by frame (10
//           rounds), against getOutputData(8) per frame of one DicomImage.
// Each figure is the median of five runs; the target for both ratios is 1.5,
// with the viewer's start settings (nearest-neighbour scaling); the files
// figure with smooth scaling is printed for information.
#include "dicomfiles.h"
#include "median.h"
#include "dicomview.h"
#include "treeview.h"
#include "viewerpanel.h"

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
constexpr int kFiles = 300;
constexpr int kFrames = 100;
constexpr int kFrameRounds = 10;
constexpr int kRuns = 5;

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

volatile unsigned sink;

// The viewer painted into an offscreen canvas of its own size.
void Paint(DicomView *view)
{
    static QImage canvas;
    if (canvas.size() != view->size())
        canvas = QImage(view->size(), QImage::Format_ARGB32_Premultiplied);
    view->render(&canvas);
    sink = sink + canvas.pixel(canvas.width() / 2, canvas.height() / 2);
}

void Consume(const void *data)
{
    if (data)
        sink = sink + *static_cast<const unsigned char *>(data);
}

double BareFiles(const QStringList &files)
{
    QElapsedTimer t;
    t.start();
    for (const QString &f : files) {
        DcmFileFormat ff;
        ff.loadFile(QFile::encodeName(f).constData());
        DicomImage img(&ff, ff.getDataset()->getOriginalXfer());
        if (img.getWindowCount() > 0)
            img.setWindow(0);
        else
            img.setMinMaxWindow();
        Consume(img.getOutputData(8));
    }
    return t.nsecsElapsed() / 1e6;
}

double ViewerFiles(DicomViewPanel &panel)
{
    TreeView *tree = panel.TreeView1();
    DicomView *view = panel.View();
    QElapsedTimer t;
    t.start();
    Node *first = tree->Nodes().Item(3);
    tree->SetSelectedItem(first);
    panel.TreeView1_NodeClick(first);
    Paint(view);
    for (int i = 1; i < kFiles; ++i) {
        panel.dcmbutn2_Click();
        Paint(view);
    }
    return t.nsecsElapsed() / 1e6;
}

double BareFrames(const QString &file)
{
    DcmFileFormat ff;
    ff.loadFile(QFile::encodeName(file).constData());
    DicomImage img(&ff, ff.getDataset()->getOriginalXfer());
    img.setWindow(0);
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < kFrameRounds; ++r)
        for (int f = 0; f < kFrames; ++f)
            Consume(img.getOutputData(8, unsigned(f)));
    return t.nsecsElapsed() / 1e6;
}

double ViewerFrames(DicomViewPanel &panel, const QString &file)
{
    DicomView *view = panel.View();
    view->SetDicomFileName(file);
    Paint(view);
    if (view->FrameCount() != kFrames)
        std::fprintf(stderr, "multi-frame file not shown: %s\n", qPrintable(view->Message()));
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < kFrameRounds; ++r)
        for (int f = 0; f < kFrames; ++f) {
            panel.dcmbutn2_Click();
            Paint(view);
        }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString receive = dir.filePath(QStringLiteral("img"));
    QDir().mkpath(receive + QStringLiteral("/P1"));
    std::printf("writing %d files and a %d-frame file...\n", kFiles, kFrames);
    std::fflush(stdout);

    DicomViewPanel panel;
    panel.resize(690, 540);
    panel.SetReceiveDir(receive);
    TreeNodes &nodes = panel.TreeView1()->Nodes();
    nodes.Add(QStringLiteral("top1"), QStringLiteral("图象信息"), 1);
    nodes.Add(QStringLiteral("top1"), tvwChild, QStringLiteral("root1"), QStringLiteral("序列 1"), 2);
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        const QString key = QStringLiteral("P1\\MR.1.%1").arg(i + 1000);
        const QString path = receive + QStringLiteral("/P1/MR.1.%1.dcm").arg(i + 1000);
        if (!WriteDicom(path, Slice(i))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        files << path;
        nodes.Add(QStringLiteral("root1"), tvwChild, key, QStringLiteral("Image%1").arg(i + 1), 3);
    }
    const QString multi = dir.filePath(QStringLiteral("multi.dcm"));
    if (!WriteDicom(multi, Slice(7, kFrames)))
        return 1;
    panel.show();

    std::vector<double> bareF, viewF, bareM, viewM, smoothF;
    BareFiles(files);   // warm the page cache and the decoders
    ViewerFiles(panel);
    for (int r = 0; r < kRuns; ++r) {
        bareF.push_back(BareFiles(files));
        viewF.push_back(ViewerFiles(panel));
        bareM.push_back(BareFrames(multi));
        viewM.push_back(ViewerFrames(panel, multi));
        panel.View()->SetLineStyleFlag(true);
        smoothF.push_back(ViewerFiles(panel));
        panel.View()->SetLineStyleFlag(false);
    }
    const double bf = Median(bareF), vf = Median(viewF), bm = Median(bareM), vm = Median(viewM);
    const double rf = vf / bf, rm = vm / bm;
    std::printf("files  (%d x 512x512x16): viewer %8.1f ms  bare %8.1f ms  ratio %.2f  (%.2f ms per image)\n",
                kFiles, vf, bf, rf, vf / kFiles);
    std::printf("frames (%d steps):        viewer %8.1f ms  bare %8.1f ms  ratio %.2f  (%.2f ms per frame)\n",
                kFrames * kFrameRounds, vm, bm, rm, vm / (kFrames * kFrameRounds));
    std::printf("files with smooth scaling (dcmbutn3): viewer %8.1f ms  ratio %.2f (not a target)\n",
                Median(smoothF), Median(smoothF) / bf);
    const bool ok = rf <= 1.5 && rm <= 1.5;
    std::printf("target: both ratios at most 1.5: %s\n", ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
