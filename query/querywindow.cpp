#include "querywindow.h"

#include <QDialog>

#include "datarecord.h"
#include "frmfind.h"
#include "frmhv.h"
#include "hvbutton.h"
#include "loginstate.h"
#include "maincommands.h"
#include "frmmain.h"
#include "msgbox.h"
#include "reportopeners.h"
#include "windowparts.h"

void ShowQueryWindow(QDialog *form)
{
    form->setWindowModality(Qt::ApplicationModal);
    ShowMaximizedCentred(form);
    form->exec();
    delete form;
}

void ViewFoundReport(QWidget *owner, const QString &reportId)
{
    // Every view starts from a fresh editor.
    if (DataRecordLoaded())
        delete DataRecordForm();
    const QueryResult r = FillReportEditor(reportId);
    if (!r.ok()) {
        MsgBox(r.errorText, Msg::Critical, QStringLiteral("系统错误"), owner);
        return;
    }
    DataRecord *e = DataRecordForm();
    if (!Mmain::UserRights[1])
        for (HvButton *b : {e->ButtnNew, e->ButtnEnable, e->ButtnDel})
            b->setEnabled(false);
    for (HvButton *b : {e->ButtnSave, e->Buttnmbzr, e->ButtnSwmb, e->ButtnClear})
        b->setEnabled(false);
    DataRecordState::SetViewSytle(QStringLiteral("0"));
    DataRecordState::UpdateTable = false;
    DataRecordState::Savebj = QStringLiteral("update");
    DataRecordState::UpdateId = reportId;
    if (!OpenWindowByName(QStringLiteral("DataRecord"), owner))
        ShowDataRecord(owner);
}

void InstallQueryCommands()
{
    SetMainCommandHandler(MainCommand::ReportQuery, [] { ShowFrmfind(MainForm()); });
    SetMainCommandHandler(MainCommand::Statistics, [] { ShowFrmHv(MainForm()); });
}
