/*
 * Prepares report 2 for the benchmarks, prints reports to PDF and redraws recorded passes. The
 * database has to be open before StoreFivePageReport, which writes the pictures and text and then
 * prints trial passes through RenderBenchPdf to find the text length. ReplayPrimitives stands
 * apart from the database and works only from a recording and the pictures handed to it.
 */
#include "benchreport.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <cstdio>

#include "../common/benchsupport.h"
#include "loginstate.h"
#include "printsettings.h"
#include "reportjob.h"
#include "reportrenderer.h"
#include "reportsurface.h"
#include "vbcolor.h"

bool OpenBenchDatabase(const QString &folder)
{
    // The second argument selects the other overload; without it this function would call itself.
    return OpenBenchDatabase(folder, true);
}

QString BenchHospitalName()
{
    Mmain::Session session;
    LoadHospitalName(session);
    return session.HospitalName;
}

int RenderBenchPdf(ReportRenderer &r, const QString &file)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpA4Pdf(printer, file);
    // Reads from the printer just set up, so it has to follow SetUpA4Pdf and precede the pass.
    ReadPrintableArea(r.settings, printer);
    PrinterSurface surface(&printer);
    r.printerSurface = &surface;
    r.RenderReport(RenderTarget::Print, 1);
    // The surface is a local, so the renderer must not keep its address after the return.
    r.printerSurface = nullptr;
    return r.lastPassFailed() ? -1 : r.PageCount;
}

bool StoreFivePageReport(const QString &folder, QList<QImage> *images)
{
    DbParams params;
    for (int n = 0; n < 4; ++n) {
        QImage img(512, 512, QImage::Format_RGB32);
        // Red runs 0, 40, 80, 120, so the four pictures differ.
        img.fill(QColor(40 * n, 90, 160));
        QPainter p(&img);
        p.setPen(Qt::white);
        p.drawEllipse(64, 64, 384, 384);
        p.end();
        QByteArray jpeg;
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPG", 85);
        params << jpeg;
        // The bare loops draw the very pictures the report holds, decoded in advance.
        images->append(QImage::fromData(jpeg));
    }
    QStringList paragraph;
    for (int i = 1; i <= 150; ++i)
        paragraph << QStringLiteral("%1. 脑实质内未见异常信号影，灰白质分界清楚，脑室系统大小、形态正常。").arg(i);
    // The order follows the placeholders: four pictures, the text, then the ctid.
    params << paragraph.join(QStringLiteral("\r\n")) << 2;
    const QueryResult u = ExecuteSql(QStringLiteral("update MR_reports set rptimage1=?, rptimage2=?, rptimage3=?, "
                                                    "rptimage4=?, checksymptom=? where ctid=?"),
                                     params);
    if (!u.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(u.errorText));
        return false;
    }
    // Trim the long text to exactly five pages.
    ReportRenderer five;
    five.HospitalName = BenchHospitalName();
    QString error;
    // Tries 150, 148, 146 lines and so on; the text stored by the last trial stays in the report.
    for (int lines = 150; lines > 0; lines -= 2) {
        const QString text = paragraph.mid(0, lines).join(QStringLiteral("\r\n"));
        ExecuteSql(QStringLiteral("update MR_reports set checksymptom=? where ctid=?"), {text, 2});
        if (!PrepareReportForPrinting(five, QStringLiteral("2"), &error)) {
            std::fprintf(stderr, "report 2: %s\n", qPrintable(error));
            return false;
        }
        if (RenderBenchPdf(five, QDir(folder).filePath(QStringLiteral("probe.pdf"))) <= 5)
            break;
    }
    return true;
}

void ReplayPrimitives(QPainter &p, QPaintDevice *device, double k, const RecordingSurface &rec,
                      const QList<QImage> &images, const std::function<void()> &nextPage)
{
    int imageNo = 0;
    for (const auto &item : rec.items) {
        switch (item.kind) {
        case RecordingSurface::Kind::NewPage:
        case RecordingSurface::Kind::Clear:
            nextPage();
            break;
        case RecordingSurface::Kind::Text: {
            const QFont font = ToQFont(item.font);
            p.setFont(font);
            p.setPen(VbColor(std::uint32_t(item.color)));
            // drawText expects the baseline, so the ascent is added to the recorded y: with k 10,
            // y 20 and an ascent of 30, the baseline is at 230.
            p.drawText(QPointF(item.x * k, item.y * k + QFontMetricsF(font, device).ascent()), item.text);
            break;
        }
        case RecordingSurface::Kind::Line:
            // Only the end points are scaled by k; the pen width is already in pixels.
            p.setPen(QPen(VbColor(std::uint32_t(item.color)), item.penPixels));
            p.drawLine(QPointF(item.x * k, item.y * k), QPointF(item.x2 * k, item.y2 * k));
            break;
        case RecordingSurface::Kind::Image:
            // Here x2 and y2 are width and height, not an end point as for lines. With four
            // pictures the fifth image takes picture 0 again; an empty list gives a null image
            // instead of a division by zero.
            p.drawImage(QRectF(item.x * k, item.y * k, item.x2 * k, item.y2 * k),
                        images.value(imageNo++ % std::max<qsizetype>(1, images.size())));
            break;
        default:
            break;
        }
    }
}
