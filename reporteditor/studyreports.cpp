/*
 * Opens a report editor for the study selected in the received list, or removes that study.
 * ReportFromStudy chooses by the row's state: "新" reads the study and prefills a new editor, "完成"
 * opens the stored report for viewing. Both ways prepare the editor completely and end in
 * ShowPreparedEditor. A database error is shown and ends the action.
 */
#include "studyreports.h"

#include <cmath>

#include "celltext.h"
#include "combobox.h"
#include "datarecord.h"
#include "dicomtree.h"
#include "hvbutton.h"
#include "maincommands.h"
#include "msgbox.h"
#include "reportopeners.h"
#include "studystore.h"
#include "worklistselection.h"
#include "workliststore.h"

namespace {
using F = EditorField;

void SystemError(const QueryResult &r)
{
    MsgBox(r.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("系统错误"));
}
}  // namespace

QString StudySexText(const QString &code)
{
    const QString c = code.trimmed();
    if (c == QLatin1String("M"))
        return QStringLiteral("男");
    if (c == QLatin1String("F"))
        return QStringLiteral("女");
    // Gives empty text, so the user has to fill in the sex before check 3 of ValidateReportFields
    // passes.
    if (c == QLatin1String("O"))
        return QString();
    return code;
}

void StudyAgeText(const QString &age, QString *number, QString *unit)
{
    *number = age;
    if (age.isEmpty())
        return;
    // The last character is taken as the unit, the rest as the number: "045Y" gives 45 and "岁",
    // "010M" gives 10 and "月". Another letter leaves *unit alone, so the caller must set it
    // beforehand.
    const QChar letter = age.back();
    if (letter == QLatin1Char('Y'))
        *unit = QStringLiteral("岁");
    else if (letter == QLatin1Char('M'))
        *unit = QStringLiteral("月");
    else if (letter == QLatin1Char('D'))
        *unit = QStringLiteral("天");
    bool ok = false;
    const double value = age.left(age.size() - 1).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) >= 1e15) {
        number->clear();
        return;
    }
    *number = QString::number(static_cast<qlonglong>(std::trunc(value)));
}

void NewReportFromImage(WorklistSelection &list)
{
    std::int64_t uid = 0;
    if (!SelectedPatientUid(list, &uid))
        return;
    ReceivedStudy study;
    // Read before the editor is opened, so a failure here leaves no half-filled window behind.
    const QueryResult r = ReadReceivedStudy(uid, &study);
    if (!r.ok()) {
        SystemError(r);
        return;
    }

    DataRecord *e = OpenDataRecord(ListOpening(list, 1, QStringLiteral("insert")));
    e->SetFieldText(F::Text1, study.patientId);
    e->SetFieldText(F::Text2, study.patientName);
    e->SetFieldText(F::Text3, StudySexText(study.sexCode));
    // Starts from the combo's own text, which therefore survives an empty age or an unknown unit
    // letter.
    QString age, unit = e->ComboAge->Text();
    StudyAgeText(study.age, &age, &unit);
    e->SetFieldText(F::ComboAge, unit);
    e->SetFieldText(F::Text4, age);
    e->SetFieldText(F::Text9, DateText(study.studyDate));

    // The tree ties the new report to the study: the save reads its top key.
    const bool downloadNeeded = LoadDicomTree(e->TreeView1, uid);
    EditorEditSetup(*e);
    ClearImageCache(e->ImageSlotUsed);
    ShowPreparedEditor(list.Window(), downloadNeeded, uid);
}

void OpenReportFromImage(WorklistSelection &list)
{
    std::int64_t uid = 0;
    SelectedPatientUid(list, &uid);
    bool downloadNeeded = false;
    QueryResult r;
    DataRecord *e = OpenStoredReport(list.SelectedCell(Worklist::StudyColumn::ReportId),
                                     ListOpening(list, 1, QStringLiteral("update")), &r, nullptr, &downloadNeeded);
    if (!e) {
        SystemError(r);
        return;
    }
    // The report is opened in "update" mode although this path is for viewing, so these buttons
    // are switched off before the window is shown.
    for (HvButton *b : {e->ButtnNew, e->ButtnSave, e->Buttnmbzr, e->ButtnSwmb, e->ButtnClear})
        b->setEnabled(false);
    ShowPreparedEditor(list.Window(), downloadNeeded, uid);
}

void ReportFromStudy(WorklistSelection &list)
{
    if (!ReceivedStudySelected(list, QStringLiteral("提示")))
        return;
    // A row in another state than these two is left alone, without a message.
    const QString state = list.SelectedCell(Worklist::StudyColumn::State);
    if (state == QStringLiteral("新"))
        NewReportFromImage(list);
    else if (state == QStringLiteral("完成"))
        OpenReportFromImage(list);
}

void DeleteImage(WorklistSelection &list)
{
    if (!ReceivedStudySelected(list, QStringLiteral("提示")))
        return;
    if (MsgBox(QStringLiteral("你将删除编号为") + list.SelectedCell(Worklist::StudyColumn::PatientUid)
                   + QStringLiteral("的DICOM图像,请确认是否删除?"),
               Msg::YesNo | Msg::Information, QStringLiteral("提示"))
        != Msg::Yes)
        return;
    std::int64_t uid = 0;
    if (!SelectedPatientUid(list, &uid))
        return;
    const QueryResult r = Worklist::DeleteReceivedStudy(uid);
    if (!r.ok()) {
        SystemError(r);
        return;
    }
    // The row leaves the list only after the database delete succeeded, so a study that is still
    // stored stays visible.
    list.RemoveSelectedRow();
}

void InstallStudyReportCommands()
{
    SetMainCommandHandler(MainCommand::ReportFromStudy, ReportFromStudy);
    SetMainCommandHandler(MainCommand::DeleteImage, DeleteImage);
}
