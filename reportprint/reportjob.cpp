#include "reportjob.h"

#include <QCoreApplication>
#include <QDir>
#include <QPrinter>
#include <functional>

#include "ini.h"
#include "printsettings.h"
#include "reportrecord.h"
#include "reportprinter.h"
#include "reportrenderer.h"

namespace {
bool prepare(ReportRenderer &r, const QString &ctid, QString *error, QStringList *imageErrors,
             const std::function<void()> &loadSettings)
{
    ReportRecord record;
    const QueryResult report = LoadReportRecord(ctid, &record);
    if (!report.ok()) {
        if (error)
            *error = report.errorText;
        return false;
    }
    r.ReportValues = BuildReportValues(record);

    QList<int> failed;
    QStringList reasons;
    const auto paths = LoadReportImagesForPrint(record, &failed, &reasons);
    r.ImagePath.fill(QString());
    for (int n = 1; n <= 4; ++n)
        r.ImagePath[n] = paths[n - 1];
    if (imageErrors) {
        for (int i = 0; i < failed.size(); ++i)
            imageErrors->append(QStringLiteral("报告图像无法写入文件：%1\n%2")
                                    .arg(QDir::toNativeSeparators(ImageWorkingFile(failed[i])),
                                         reasons.value(i)));
    }

    QStringList captions;
    const QueryResult items = LoadReportItemCaptions(&captions);
    if (!items.ok() && items.errorNumber != kErrNoRows) {
        if (error)
            *error = items.errorText;
        return false;
    }
    r.settings.ItemCaptions = captions;
    loadSettings();
    return true;
}
} // namespace

void LoadPrintSettings(ReportRenderer &r, QPrinter *printer)
{
    ReadPrintSettings(r.settings, ProgramFile(QStringLiteral("options.ini")));
    if (printer)
        ApplyPrintSettingsToPrinter(r.settings, *printer);
    r.ResetPageState();
}

void LoadPreviewSettings(ReportRenderer &r)
{
    ReadPrintSettings(r.settings, ProgramFile(QStringLiteral("options.ini")));
    ApplyPrintSettingsToCurrentPrinter(r.settings);
    r.ResetPageState();
}

bool PrepareReportForPrinting(ReportRenderer &r, const QString &ctid, QString *error, QPrinter *printer)
{
    return prepare(r, ctid, error, nullptr, [&] { LoadPrintSettings(r, printer); });
}

bool PrepareReportForPreview(ReportRenderer &r, const QString &ctid, QString *error,
                             QStringList *imageErrors)
{
    return prepare(r, ctid, error, imageErrors, [&] { LoadPreviewSettings(r); });
}

void SetUpA4Pdf(QPrinter &printer, const QString &file)
{
    printer.setResolution(kPrintResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setCreator(QCoreApplication::applicationName());
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}
