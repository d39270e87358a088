#include "previewopener.h"

#include <QPointer>

#include "datarecord.h"
#include "frmreport.h"
#include "maincommands.h"
#include "worklistselection.h"

QString PreviewReportId(const QString &openStatus, const WorklistSelection *list)
{
    if (openStatus == QLatin1String("datarecord"))
        return DataRecordState::UpdateIdout();
    if (openStatus == QLatin1String("frmmain"))
        return list ? list->SelectedCell(Worklist::ReportColumn::ReportId) : QString();
    return QString();
}

void InstallReportPreviewOpener()
{
    SetWindowOpener(QStringLiteral("Frmreport"), [](QWidget *owner, const WindowArgs &args) {
        const QString status = args.value(QStringLiteral("OpenStatus")).toString();
        const QPointer<WorklistSelection> list = WorklistArg(args);
        ShowFrmreport(owner, status, [status, list] { return PreviewReportId(status, list.data()); },
                      args.value(QStringLiteral("HospitalName")).toString());
    });
}
