#pragma once
// The benchmarks' demo folder and their five-page report: report 2 of the
// demo database with four pictures and a findings text trimmed so that it
// prints on exactly five A4 pages.
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class QPainter;
class QPaintDevice;
class QPrinter;
class RecordingSurface;
class ReportRenderer;

// A demo program folder in `folder`, connected; false after a message.
bool OpenBenchDatabase(const QString &folder);
// The hospital line of the program folder's options.ini, read as the
// workstation reads it at start-up.
QString BenchHospitalName();
// Stores the four pictures and the long text in report 2; the pictures as
// decoded from the stored bytes go into `images`. False after a message.
bool StoreFivePageReport(const QString &folder, QList<QImage> *images);

// One printed pass to `file` on an A4 PDF printer (SetUpA4Pdf); the page
// count, -1 after an error.
int RenderBenchPdf(ReportRenderer &r, const QString &file);

// Draws recorded primitives with a bare painter on `device` (`k` device pixels
// per millimetre), the pictures taken from `images` in turn; `nextPage` runs
// where the pass began a page (a new sheet, a cleared picture).
void ReplayPrimitives(QPainter &p, QPaintDevice *device, double k, const RecordingSurface &rec,
                      const QList<QImage> &images, const std::function<void()> &nextPage);
