/*
 * Carries the worklist's report commands through to the editor, a deletion or the print preview.
 * Stored reports and new ones take the same route: an opening is built from the list, the editor
 * is made and filled, its buttons are set, and only then is it shown through the window hand-off.
 * Where a command checks for an empty list or for rights, it does so before making the editor,
 * because opening a stored report drops the current one. Failures end in a message box, and the
 * command returns.
 */
#include "reportopeners.h"

#include <QLineEdit>

#include "celltext.h"
#include "clock.h"
#include "combobox.h"
#include "datarecord.h"
#include "dicomtree.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "loginstate.h"
#include "maincommands.h"
#include "msgbox.h"
#include "reportprinter.h"
#include "studyreports.h"
#include "treeview.h"
#include "worklistselection.h"

namespace {
using F = EditorField;

// True (after its message) when the list shows nothing to act on.
bool ListIsEmpty(const WorklistSelection &list, const QString &message)
{
    if (!list.IsEmpty())
        return false;
    MsgBox(message, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"));
    return true;
}

// What a new report on `list` is opened with: insert, tied to no row but the
// appointment it is started from (if any). Its four slots start free.
DataRecordOpening NewReportOpening(WorklistSelection &list, const QString &appointmentId)
{
    // UpdateId stays empty here, and the insert mode goes with that: there is no stored row for a
    // save to refer to.
    DataRecordOpening opening = ListOpening(list, 0, QStringLiteral("insert"));
    opening.SourceAppointmentId = appointmentId;
    return opening;
}

// A new report in edit mode, shown.
void StartNewReport(DataRecord &e, WorklistSelection &list)
{
    // Edit set-up comes before showing, so the window appears with its fields already enabled. A
    // new report has no source study, hence no download and study 0.
    EditorEditSetup(e);
    ShowPreparedEditor(list.Window(), false, 0);
}

// The user right at index 2 covers whatever report is selected. Without it the logged-in user's
// name must equal the row's report doctor cell exactly, including case. The name comes from the
// list, not from a fresh read of the database.
bool OwnsSelectedReport(const WorklistSelection &list)
{
    return list.Session().UserRights[2]
           || list.Session().CurrentUserName == list.SelectedCell(Worklist::ReportColumn::ReportDoctor);
}
}  // namespace

DataRecord *OpenStoredReport(const QString &ctid, DataRecordOpening opening, QueryResult *read,
                             std::int64_t *patientUid, bool *downloadNeeded)
{
    // The old editor goes before the read, so a failed read leaves no editor at all, not the
    // previous one.
    DropDataRecord();
    ReportRecord row;
    *read = LoadReportRecord(ctid, &row);
    if (!read->ok())
        return nullptr;
    // Taken from the row, not from the ctid argument, which may carry blanks that the look-up
    // trims off.
    opening.UpdateId = row.text(ReportPos::Ctid);
    DataRecord *e = OpenDataRecord(opening);
    FillReportEditor(*e, row, patientUid, downloadNeeded);
    return e;
}

void FillReportEditor(DataRecord &editor, const ReportRecord &rec, std::int64_t *patientUid, bool *downloadNeeded)
{
    DataRecord *e = &editor;
    using namespace ReportPos;
    // Text6 before Text7: a new department refills the doctors and empties Text7.
    const struct {
        F field;
        QString text;
    } fill[] = {
        {F::Text1, rec.text(Obligate5)},        {F::Text2, rec.text(Brname)},
        {F::Text3, rec.text(Sex)},              {F::Text4, NumberText(rec.values[Age])},
        {F::ComboAge, rec.text(Ageunit)},       {F::Text5, rec.text(Bedid)},
        {F::Text6, rec.text(Sectionoffice)},    {F::Text7, rec.text(Utpatientid)},
        {F::Text8, rec.text(Inpatientid)},      {F::Text9, DateText(rec.values[Pgdate])},
        {F::Text10, NumberText(rec.values[Obligate1])}, {F::Text11, rec.text(Pgdr)},
        {F::Text12, rec.text(Rpdr)},            {F::Text13, FeeText(rec.values[Times])},
        {F::Combopart, rec.text(Part)},         {F::Combojs, rec.text(Checktechnique)},
        {F::Text14, rec.text(Checkname)},       {F::Text15, rec.text(Checksymptom)},
        {F::Text16, rec.text(Checkconclusion)}, {F::Text17, rec.text(Obligate2)},
        {F::Text18, rec.text(Obligate3)},       {F::Text19, rec.text(Obligate4)},
    };
    // Runs in array order, which the Text6 and Text7 rule above depends on. Columns read through
    // text() give "" for Null, so they overwrite whatever the field held.
    for (const auto &f : fill)
        e->SetFieldText(f.field, f.text);

    // The source study's tree.
    bool ok = false;
    // Only a positive whole number counts as a study: " 42 " gives 42, while "", "0", "-3" and
    // "abc" all give 0, meaning no source study.
    const qlonglong uid = rec.text(Obligate6).trimmed().toLongLong(&ok);
    const std::int64_t study = ok && uid > 0 ? uid : 0;
    bool missing = false;
    if (study > 0)
        missing = LoadDicomTree(e->TreeView1, study);
    else
        e->TreeView1->Nodes().Clear();
    // Both outputs are optional and default to null, so each is tested before it is written.
    if (patientUid)
        *patientUid = study;
    if (downloadNeeded)
        *downloadNeeded = missing;

    // Image references, then the pictures and their working files.
    for (int i = 0; i < kImageSlots; ++i) {
        // Record slots count from 1 and the editor's arrays from 0: i = 0 reads slot 1 and fills
        // element 0.
        const QString ref = rec.imageReference(i + 1);
        if (ref.isEmpty())
            continue;
        const QStringList parts = ref.split(QLatin1Char('|'));
        // Exactly one bar is required: "a.dcm|3" puts "a.dcm" in the path box and "3" in the frame
        // box. A reference with no bar or with two brings up the message, and the loop goes on to
        // the next slot.
        if (parts.size() == 2) {
            e->Txtdicompic[i]->setText(parts[0]);
            e->Txtdicomxh[i]->setText(parts[1]);
        } else {
            MsgBox(QStringLiteral("图像数据调入出错，一副图象未能打开"), Msg::OKOnly | Msg::Critical,
                   QStringLiteral("提示"));
        }
    }
    QList<int> failed;
    // This clears the shared working files first, then sets ImageSlotUsed for the slots it could
    // write. Slots that have bytes but could not be written come back in failed.
    const auto paths = LoadReportImagesForEditor(rec, e->ImageSlotUsed, &failed);
    for (int i = 0; i < kImageSlots; ++i) {
        e->ShowSlotPicture(i, paths[i]);
        // A failed slot has an empty path and a cleared flag, just like a slot with no image. This
        // flag tells the two apart: with failed = {3}, only element 2 becomes true, and the
        // message below promises the user that saving keeps that image.
        e->KeepStoredImage[i] = failed.contains(i + 1);
    }
    if (!failed.isEmpty()) {
        QStringList slotNames;
        for (int n : failed)
            slotNames << QString::number(n);
        // Passing both values in one arg call fills %1 and %2 in a single pass, so a percent sign
        // in the slot list or folder path is not taken for a placeholder.
        MsgBox(QStringLiteral("报告图像%1无法写入图像文件夹（%2），暂不能显示；保存报告时将保留原图像。")
                   .arg(slotNames.join(QStringLiteral("、")), ImageFolder()),
               Msg::OKOnly | Msg::Exclamation, QStringLiteral("提示"));
    }
    e->SetBaseline(rec);
}

void EditorEditSetup(DataRecord &e)
{
    // Only the controls named here change. ButtnSave, for one, keeps the state it had, so call
    // this on an editor whose save is still enabled.
    e.SetFieldsEnabled(true);
    e.Addpic->setEnabled(true);
    for (HvButton *b : {e.ButtnNew, e.ButtnEnable, e.ButtnDel, e.ButtnPrint})
        b->setEnabled(false);
}

DataRecordOpening ListOpening(WorklistSelection &list, int page, const QString &savebj, const QString &updateId)
{
    DataRecordOpening opening(list.Session());
    opening.ViewSytle = page;
    opening.UpdateTable = true;
    // Stores the address of the caller's list, not a copy, so the editor's updates reach the list
    // the user sees.
    opening.List = &list;
    opening.Savebj = savebj;
    opening.UpdateId = updateId;
    return opening;
}

void ShowPreparedEditor(QWidget *owner, bool downloadNeeded, std::int64_t studyId)
{
    // The study id travels as decimal text. nextForm names the window that follows the download.
    WindowArgs args{{QStringLiteral("studyID"), QString::number(studyId)},
                    {QStringLiteral("nextForm"), QStringLiteral("DataRecord")}};
    // The download window works in the session of the editor it leads to.
    if (const DataRecord *e = DataRecordForm())
        SetSessionArg(&args, e->Session());
    // The download window is tried only when files are missing. If it opens, it takes over leading
    // to the editor; if OpenWindowByName returns false, control falls through and the editor is
    // shown directly.
    if (downloadNeeded && OpenWindowByName(QStringLiteral("FrmDcmdownload"), owner, args))
        return;
    // Falls back to a direct call when no opener answers to this name.
    if (!OpenWindowByName(QStringLiteral("DataRecord"), owner))
        ShowDataRecord(owner);
}

// Opens the selected report of list 1 for viewing or changing.
static void OpenSelectedReport(WorklistSelection &list, bool modify)
{
    if (ListIsEmpty(list, modify ? QStringLiteral("当前数据记录为空，不能进行修改操作")
                                 : QStringLiteral("当前数据记录为空，不能进行查看操作")))
        return;
    // The rights test stands before OpenStoredReport, so a refusal leaves an editor that is
    // already there untouched.
    if (modify && !OwnsSelectedReport(list)) {
        MsgBox(QStringLiteral("你没有修改其他人所建报告的权限，操作取消"), Msg::OKOnly | Msg::Information,
               QStringLiteral("提示"));
        return;
    }
    std::int64_t study = 0;
    bool downloadNeeded = false;
    QueryResult r;
    DataRecord *e = OpenStoredReport(list.SelectedCell(Worklist::ReportColumn::ReportId),
                                     ListOpening(list, 0, QStringLiteral("update")), &r, &study, &downloadNeeded);
    // A null editor means the read failed, and r then carries the error text to show.
    if (!e) {
        MsgBox(r.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("系统错误"));
        return;
    }
    if (modify) {
        EditorEditSetup(*e);
    } else {
        // When viewing, a user without the right at index 1 loses New, Modify and Delete. With
        // that right the three buttons keep their state.
        if (!list.Session().UserRights[1])
            for (HvButton *b : {e->ButtnNew, e->ButtnEnable, e->ButtnDel})
                b->setEnabled(false);
        // These are switched off for every viewer, whatever the rights, so a report opened for
        // viewing cannot be saved from this state.
        for (HvButton *b : {e->ButtnSave, e->Buttnmbzr, e->ButtnSwmb, e->ButtnClear})
            b->setEnabled(false);
    }
    ShowPreparedEditor(list.Window(), downloadNeeded, study);
}

void ViewReport(WorklistSelection &list) { OpenSelectedReport(list, false); }

void ModifyReport(WorklistSelection &list) { OpenSelectedReport(list, true); }

void NewReport(WorklistSelection &list)
{
    // The list moves to the current day before the opening is built from it, so the new report
    // starts from today's list.
    if (list.Day() != CurrentDate())
        list.ShowDay(CurrentDate());
    StartNewReport(*OpenDataRecord(NewReportOpening(list, QString())), list);
}

void NewReportFromAppointment(WorklistSelection &list)
{
    if (!list.Session().UserRights[1]) {
        MsgBox(QStringLiteral("你没有新建报告的权限，操作取消"), Msg::OKOnly | Msg::Information, QStringLiteral("提示"));
        return;
    }
    if (ListIsEmpty(list, QStringLiteral("当前数据记录为空，不能进行新建报告操作")))
        return;
    namespace A = Worklist::AppointmentColumn;
    const auto cell = [&list](int column) { return list.SelectedCell(column); };
    // The cell holds number and unit together, and the last character is taken as the unit: "35岁"
    // splits into "35" and "岁". For an empty cell, max keeps the length at 0 instead of -1, and
    // both parts are empty.
    const QString age = cell(A::Age);
    // All cells are copied into strings before the editor is made. Text6 comes before Text7 here
    // too, because setting the department empties the doctor.
    const struct {
        F field;
        QString text;
    } fill[] = {
        {F::Text1, cell(A::ExamNumber)},
        {F::Text2, cell(A::PatientName)},
        {F::Text3, cell(A::Sex)},
        {F::Text4, age.left(std::max<int>(0, age.size() - 1))},
        {F::ComboAge, age.right(age.isEmpty() ? 0 : 1)},
        {F::Text17, cell(A::Bed)},
        {F::Text6, cell(A::Department)},
        {F::Text8, cell(A::InpatientNumber)},
        {F::Text18, cell(A::OutpatientNumber)},
        {F::Text5, cell(A::Contact)},
        {F::Text13, cell(A::Fee)},
        {F::Text7, cell(A::RequestingDoctor)},
    };
    DataRecord *e = OpenDataRecord(NewReportOpening(list, cell(A::AppointmentId).trimmed()));
    for (const auto &f : fill)
        e->SetFieldText(f.field, f.text);
    StartNewReport(*e, list);
}

void DeleteReport(WorklistSelection &list)
{
    if (ListIsEmpty(list, QStringLiteral("当前数据记录为空，不能进行删除操作")))
        return;
    if (!OwnsSelectedReport(list)) {
        MsgBox(QStringLiteral("你没有删除其他人所建报告的权限，操作取消"), Msg::OKOnly | Msg::Information,
               QStringLiteral("提示"));
        return;
    }
    // Any answer but OK, including closing the box, leaves the report alone.
    if (MsgBox(QStringLiteral("你将删除MR号为 ") + list.SelectedCell(Worklist::ReportColumn::ExamNumber)
                   + QStringLiteral(" 的报告,删除后将不能恢复,请确认是否删除?"),
               Msg::OKCancel, QStringLiteral("提示"))
        != Msg::OK)
        return;
    // The row leaves the list only after the deletion reports success, so a failed one stays
    // visible.
    if (!DeleteReportRows(list.SelectedCell(Worklist::ReportColumn::ReportId)))
        return;
    list.RemoveSelectedRow();
}

void PrintReport(WorklistSelection &list)
{
    // The printer test precedes the empty-list test, so with both problems the user sees only the
    // printer message.
    if (InstalledPrinters().isEmpty()) {
        // A printing service that does not answer lists no printer either.
        MsgBox(NoPrinterText(QStringLiteral("没有安装打印机，请安装后再进行此操作")), Msg::OKOnly | Msg::Information,
               QStringLiteral("提示"));
        return;
    }
    if (list.IsEmpty()) {
        MsgBox(QStringLiteral("当前记录集为空，没有需要打印的报告"), Msg::OKOnly | Msg::Critical, QStringLiteral("错误"));
        return;
    }
    // The "frmmain" status makes the preview opener read the report id from the list passed below,
    // not from an editor.
    WindowArgs args{{QStringLiteral("OpenStatus"), QStringLiteral("frmmain")},
                    {QStringLiteral("HospitalName"), list.Session().HospitalName}};
    SetWorklistArg(&args, &list);
    SetSessionArg(&args, list.Session());
    OpenWindowByName(QStringLiteral("Frmreport"), list.Window(), args);
}

void InstallReportEditorCommands()
{
    SetMainCommandHandler(MainCommand::ViewReport, ViewReport);
    SetMainCommandHandler(MainCommand::ModifyReport, ModifyReport);
    SetMainCommandHandler(MainCommand::NewReport, NewReport);
    SetMainCommandHandler(MainCommand::NewReportFromAppointment, NewReportFromAppointment);
    SetMainCommandHandler(MainCommand::DeleteReport, DeleteReport);
    SetMainCommandHandler(MainCommand::PrintReport, PrintReport);
    InstallStudyReportCommands();
    // The arguments are ignored because the editor has already been prepared by the time this name
    // is opened.
    SetWindowOpener(QStringLiteral("DataRecord"), [](QWidget *owner, const WindowArgs &) { ShowDataRecord(owner); });
}
