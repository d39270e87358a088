/*
 * Registers how the window name "Frmreport" opens and settles which report it shows. The opener
 * hands ShowFrmreport a callback instead of a fixed id, so the id is worked out when the callback
 * runs. The status string picks the source: the owning editor or the worklist's selected row.
 */
#include "previewopener.h"

#include <QPointer>

#include "datarecord.h"
#include "frmreport.h"
#include "loginstate.h"
#include "maincommands.h"
#include "worklistselection.h"

QString PreviewReportId(const QString &openStatus, const DataRecord *editor, const WorklistSelection *list)
{
    if (openStatus == QLatin1String("datarecord"))
        return editor ? editor->UpdateIdout() : QString();
    if (openStatus == QLatin1String("frmmain"))
        return list ? list->SelectedCell(Worklist::ReportColumn::ReportId) : QString();
    return QString();
}

void InstallReportPreviewOpener()
{
    SetWindowOpener(QStringLiteral("Frmreport"), [](QWidget *owner, const WindowArgs &args) {
        const QString status = args.value(QStringLiteral("OpenStatus")).toString();
        const QPointer<WorklistSelection> list = WorklistArg(args);
        const Mmain::Session *session = SessionArg(args);
        // The editor's print hands itself as the owner.
        const QPointer<DataRecord> editor = qobject_cast<DataRecord *>(owner);
        // Both captures are QPointers: an editor or list destroyed before the callback runs reads
        // as null and yields an empty id.
        ShowFrmreport(owner, status, [status, editor, list] { return PreviewReportId(status, editor.data(), list.data()); },
                      args.value(QStringLiteral("HospitalName")).toString(),
                      session ? session->Colors() : ColorsOfSkin(0));
    });
}
