/*
 * Fills a renderer in a fixed order: record, printed values, image files, item captions, then
 * settings. An unreadable record ends the load before r is touched, unreadable captions only after
 * the values and image paths are already in it. A failed image just adds a message.
 */
#include "reportload.h"

#include <QDir>

#include "ini.h"
#include "printoptions.h"
#include "reportrecord.h"
#include "reportrenderer.h"
#include "templatestore.h"

void ReadReportPrintSettings(ReportRenderer &r)
{
    ReadPrintSettings(r.settings, ProgramFile(QStringLiteral("options.ini")));
    r.ResetPageState();
}

bool LoadReportForLayout(ReportRenderer &r, const QString &ctid, QString *error, QStringList *imageErrors)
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
    // paths counts from 0 and ImagePath from 1, so paths[0] becomes ImagePath[1].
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
    // A result without rows is no failure here; the load goes on.
    if (!items.ok() && items.errorNumber != kErrNoRows) {
        if (error)
            *error = items.errorText;
        return false;
    }
    // Set before the settings are read, because that step needs the captions.
    r.settings.ItemCaptions = captions;
    ReadReportPrintSettings(r);
    return true;
}
