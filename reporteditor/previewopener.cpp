#include "previewopener.h"

#include "datarecord.h"
#include "flexgrid.h"
#include "frmmain.h"
#include "frmreport.h"
#include "maincommands.h"
#include "worklist.h"

QString PreviewReportId(const QString &openStatus)
{
    if (openStatus == QLatin1String("datarecord"))
        return DataRecordState::UpdateIdout();
    if (openStatus == QLatin1String("frmmain")) {
        const frmMain *main = MainForm();
        if (!main || !main->MSHFlexGrid1)
            return QString();
        const MSHFlexGrid *grid = main->MSHFlexGrid1;
        return grid->TextMatrix(grid->RowSel(), Worklist::ReportColumn::ReportId);
    }
    return QString();
}

void InstallReportPreviewOpener()
{
    SetWindowOpener(QStringLiteral("Frmreport"), [](QWidget *owner, const WindowArgs &args) {
        const QString status = args.value(QStringLiteral("OpenStatus")).toString();
        ShowFrmreport(owner, status, [status] { return PreviewReportId(status); });
    });
}
