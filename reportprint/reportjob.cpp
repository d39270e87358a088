/*
 * Puts a report's data and print settings in place before it is drawn. The load functions fill r
 * first and set up the printer second, since the printer step reads r.settings. The print variants
 * skip the printer step when printer is null, while the preview variants apply it to the current
 * printer. SetUpA4Pdf stands apart and needs no report.
 */
#include "reportjob.h"

#include <QCoreApplication>
#include <QPrinter>

#include "printsettings.h"
#include "reportprinter.h"
#include "reportrenderer.h"

void LoadPrintSettings(ReportRenderer &r, QPrinter *printer)
{
    ReadReportPrintSettings(r);
    if (printer)
        ApplyPrintSettingsToPrinter(r.settings, *printer);
}

void LoadPreviewSettings(ReportRenderer &r)
{
    ReadReportPrintSettings(r);
    ApplyPrintSettingsToCurrentPrinter(r.settings);
}

bool PrepareReportForPrinting(ReportRenderer &r, const QString &ctid, QString *error, QPrinter *printer)
{
    if (!LoadReportForLayout(r, ctid, error, nullptr))
        return false;
    if (printer)
        ApplyPrintSettingsToPrinter(r.settings, *printer);
    return true;
}

bool PrepareReportForPreview(ReportRenderer &r, const QString &ctid, QString *error,
                             QStringList *imageErrors)
{
    if (!LoadReportForLayout(r, ctid, error, imageErrors))
        return false;
    ApplyPrintSettingsToCurrentPrinter(r.settings);
    return true;
}

void SetUpA4Pdf(QPrinter &printer, const QString &file)
{
    printer.setResolution(kPrintResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setCreator(QCoreApplication::applicationName());
    printer.setPageSize(QPageSize(QPageSize::A4));
    // With full page on, drawing starts at the sheet's corner rather than at the corner of a
    // printable area.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}
