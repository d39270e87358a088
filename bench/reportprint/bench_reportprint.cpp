// Renders demo reports to PDF 100 times (a one-page report, and a five-page
// report with four images) and prints pages per second next to a bare QPainter
// loop that writes the same texts, lines and pictures to PDF in the same run.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "../common/devicemetrics.h"
#include "benchreport.h"
#include "db.h"
#include "demodb.h"
#include "ini.h"
#include "odbcconfig.h"
#include "printsettings.h"
#include "reportjob.h"
#include "reportrenderer.h"
#include "reportsurface.h"
#include "vbcolor.h"

namespace {
constexpr int kRuns = 100;

// The pass's primitives, recorded with the printer's real font metrics.
RecordingSurface record(ReportRenderer &r, const QString &file)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpA4Pdf(printer, file);
    ReadPrintableArea(r.settings, printer);
    const double dpmm = printer.resolution() / 25.4;
    RecordingSurface rec(dpmm);
    MeasureOnDevice(rec, &printer, dpmm);
    r.printerSurface = &rec;
    r.RenderReport(RenderTarget::Print, 1);
    r.printerSurface = nullptr;
    return rec;
}

// The same pages written with a bare painter: no layout, no measuring.
void replay(const RecordingSurface &rec, const QList<QImage> &images, const QString &file)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpA4Pdf(printer, file);
    const double k = printer.resolution() / 25.4;
    QPainter p(&printer);
    ReplayPrimitives(p, &printer, k, rec, images, [&] { printer.newPage(); });
    p.end();
}

void measure(const char *name, ReportRenderer &r, const QList<QImage> &images, const QString &dir)
{
    const QString file = dir + QStringLiteral("/bench.pdf");
    const int pages = RenderBenchPdf(r, file);
    if (pages <= 0) {
        std::fprintf(stderr, "%s: render failed\n", name);
        std::exit(1);
    }
    const RecordingSurface rec = record(r, file);

    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kRuns; ++i)
        RenderBenchPdf(r, file);
    const double renderSec = t.nsecsElapsed() / 1e9;

    t.restart();
    for (int i = 0; i < kRuns; ++i)
        replay(rec, images, file);
    const double bareSec = t.nsecsElapsed() / 1e9;

    const double total = double(pages) * kRuns;
    std::printf("%-28s %d page(s) x %d: renderer %8.1f pages/s (%6.2f s)   bare QPainter %8.1f pages/s "
                "(%6.2f s)   renderer/bare time %.2f\n",
                name, pages, kRuns, total / renderSec, renderSec, total / bareSec, bareSec,
                renderSec / bareSec);
}
} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QString error;
    QList<QImage> images;
    if (!OpenBenchDatabase(dir.path()) || !StoreFivePageReport(dir.path(), &images))
        return 1;

    ReportRenderer one, five;
    one.HospitalName = five.HospitalName = BenchHospitalName();
    if (!PrepareReportForPrinting(one, QStringLiteral("1"), &error)) {
        std::fprintf(stderr, "report 1: %s\n", qPrintable(error));
        return 1;
    }
    if (!PrepareReportForPrinting(five, QStringLiteral("2"), &error)) {
        std::fprintf(stderr, "report 2: %s\n", qPrintable(error));
        return 1;
    }
    measure("one page", one, {}, dir.path());
    measure("five pages, four images", five, images, dir.path());
    CloseDatabase();
    return 0;
}
