// The report preview window on the five-page report with four images, at
// 100 %: "下一页" from page 4 to page 5 (pages 1 to 5 drawn again and shown)
// and "放大" on page 1, each against a bare QPainter replay of the same
// primitives onto a picture of the same size, shown in a plain widget.
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "benchreport.h"
#include "combobox.h"
#include "db.h"
#include "frmreport.h"
#include "hvbutton.h"
#include "reportprinter.h"
#include "reportsurface.h"
#include "theme.h"
#include "vbcolor.h"

namespace {
constexpr int kRuns = 200;

// A plain widget that shows one picture.
class PictureWidget : public QWidget {
public:
    QImage image;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, image);
    }
};

// The primitives of one preview pass, measured as the preview paper measures.
RecordingSurface record(ReportRenderer &r, int wantedPage)
{
    PreviewSurface metrics(96);
    RecordingSurface rec(metrics.dotsPerMm());
    rec.setMetrics(
        [&](const SurfaceFont &f, const QString &t) {
            metrics.setFont(f);
            return metrics.textWidth(t);
        },
        [&](const SurfaceFont &f, const QString &t) {
            metrics.setFont(f);
            return metrics.textHeight(t);
        });
    ReportSurface *own = r.previewSurface;
    r.previewSurface = &rec;
    r.RenderReport(RenderTarget::Preview, wantedPage);
    r.previewSurface = own;
    return rec;
}

// The same pages drawn with a bare painter onto `image`, scaled from the
// printer's resolution to the screen as the preview draws: no layout, no measuring.
void replay(const RecordingSurface &rec, const QList<QImage> &images, QImage &image, double zoom)
{
    QPainter p(&image);
    const double scale = zoom * 96.0 / kPrintResolution;
    p.scale(scale, scale);
    ReplayPrimitives(p, &image, rec.dotsPerMm(), rec, images, [&] { image.fill(Qt::white); });
}

double bare(const RecordingSurface &rec, const QList<QImage> &images, QSize size, double zoom)
{
    PictureWidget shown;
    shown.image = QImage(size, QImage::Format_RGB32);
    shown.image.setDotsPerMeterX(qRound(kPrintResolution / 0.0254));
    shown.image.setDotsPerMeterY(qRound(kPrintResolution / 0.0254));
    shown.resize(size);
    shown.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kRuns; ++i) {
        shown.image.fill(Qt::white);
        replay(rec, images, shown.image, zoom);
        shown.update();
        QApplication::processEvents();
    }
    return t.nsecsElapsed() / 1e9;
}

void report(const char *name, double previewSec, double bareSec, double target)
{
    const double ratio = previewSec / bareSec;
    std::printf("%-34s x %d: preview %7.2f ms each (%6.2f s)   bare QPainter %7.2f ms each (%6.2f s)   "
                "preview/bare %.2f (target %.0f) %s\n",
                name, kRuns, previewSec * 1e3 / kRuns, previewSec, bareSec * 1e3 / kRuns, bareSec, ratio, target,
                ratio <= target ? "ok" : "ABOVE TARGET");
}
} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QList<QImage> images;
    if (!OpenBenchDatabase(dir.path()) || !StoreFivePageReport(dir.path(), &images))
        return 1;
    // One PDF printer, the program's current one: the page the renderer benchmark prints on.
    TestPrinter pdf;
    pdf.name = QStringLiteral("PDF");
    pdf.papers = {StandardPaper(QPageSize::A4, 0)};
    pdf.outputFolder = dir.path();
    SetTestPrinters({pdf});

    Frmreport f(ColorsOfSkin(1));
    f.OpenStatus = QStringLiteral("frmmain");
    f.ReportId = [] { return QStringLiteral("2"); };
    f.Renderer().HospitalName = BenchHospitalName();
    f.Form_Load();
    f.show();
    QApplication::processEvents();
    ReportRenderer &r = f.Renderer();
    if (!f.Loaded() || r.PageCount < 5) {
        std::fprintf(stderr, "preview: %d page(s)\n", r.PageCount);
        return 1;
    }
    std::printf("preview of report 2: %d pages, picture %dx%d\n", r.PageCount, f.Paper().image().width(),
                f.Paper().image().height());

    // "下一页" from page 4: pages 1 to 5 drawn again and shown.
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kRuns; ++i) {
        r.PreviewPage = 4;
        f.Cpagedown->setEnabled(true);
        f.PageDown();
        QApplication::processEvents();
    }
    const double pagingSec = t.nsecsElapsed() / 1e9;
    if (r.PreviewPage != 5) {
        std::fprintf(stderr, "paging ended on page %d\n", r.PreviewPage);
        return 1;
    }
    const double pagingBare = bare(record(r, 5), images, f.Paper().image().size(), r.settings.Zoom);
    report("下一页, page 4 to 5", pagingSec, pagingBare, 2);

    // "放大" on page 1: 100 % to 105 %.
    r.PreviewPage = 1;
    t.restart();
    for (int i = 0; i < kRuns; ++i) {
        f.Combosf->SetText(QStringLiteral("100%"));
        f.Cmdup_Click();
        QApplication::processEvents();
    }
    const double zoomSec = t.nsecsElapsed() / 1e9;
    if (f.Combosf->Text() != QLatin1String("105%")) {
        std::fprintf(stderr, "zoom ended at %s\n", qPrintable(f.Combosf->Text()));
        return 1;
    }
    const double zoomBare = bare(record(r, 1), images, f.Paper().image().size(), r.settings.Zoom);
    report("放大, page 1, 100% to 105%", zoomSec, zoomBare, 3);

    f.close();
    ClearTestPrinters();
    CloseDatabase();
    return 0;
}
