#pragma once
// The main window's report actions that open, start, delete and print a
// report of its worklist, and the one report fill that every opener of a
// stored report uses (the list's openers, the query's view).
#include <cstdint>

#include "datarecord.h"
#include "db.h"

class QWidget;
class WorklistSelection;

// Reads stored report `ctid` for an opener: any editor there was is dropped
// first; then the editor is made with `opening`, its UpdateId the row's ctid,
// and filled with FillReportEditor. On a failed read no editor is made and
// null comes back; the caller shows `*read`.
DataRecord *OpenStoredReport(const QString &ctid, DataRecordOpening opening, QueryResult *read,
                             std::int64_t *patientUid = nullptr, bool *downloadNeeded = nullptr);

// Fills editor `e` from the stored report `row`: the fields, the slots'
// references, pictures and working files, and the study's tree when the
// report came from one (else the tree stays empty). The editor's baseline
// becomes the row. `patientUid` receives the report's source study,
// `downloadNeeded` whether a file of its tree is missing locally (false
// without a study).
void FillReportEditor(DataRecord &e, const ReportRecord &row, std::int64_t *patientUid = nullptr,
                      bool *downloadNeeded = nullptr);

// The editor's edit set-up: the 21 editable fields and Addpic enabled, New,
// Modify, Delete and Print disabled.
void EditorEditSetup(DataRecord &e);

// What an opener on `list` hands the editor: the list's session, the page
// (0 report information, 1 images), Savebj, UpdateId, and the list whose rows
// its saves and deletes bring up to date.
DataRecordOpening ListOpening(WorklistSelection &list, int page, const QString &savebj,
                              const QString &updateId = QString());

// Shows the prepared editor over `owner`: through the download window when
// files of the study are missing, else at once; both through the window
// hand-off.
void ShowPreparedEditor(QWidget *owner, bool downloadNeeded, std::int64_t studyId);

// The report list's actions on its selected row.
void ViewReport(WorklistSelection &list);
void ModifyReport(WorklistSelection &list);
void NewReport(WorklistSelection &list);
void NewReportFromAppointment(WorklistSelection &list);
void DeleteReport(WorklistSelection &list);
void PrintReport(WorklistSelection &list);

// Installs the six actions on the main window's commands and the editor's
// opener "DataRecord" in the window hand-off.
void InstallReportEditorCommands();
