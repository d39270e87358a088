#pragma once
// The main window's report actions that open, start, delete and print a
// report of its worklist, and the one report fill that every opener of a
// stored report uses (the list's openers, the query's view).
#include <cstdint>

#include "db.h"

class QWidget;
class WorklistSelection;

// Reads report `ctid` and fills the editor (created and loaded on first
// touch): the fields, the slots' references, pictures and working files, and
// the study's tree when the report came from one (else the tree stays empty).
// The editor's baseline becomes the row. On a failed read nothing is touched
// and the editor is not created; the caller shows the result. `patientUid`
// receives the report's source study, `downloadNeeded` whether a file of its
// tree is missing locally (false without a study).
QueryResult FillReportEditor(const QString &ctid, std::int64_t *patientUid = nullptr,
                             bool *downloadNeeded = nullptr);

// The editor's edit set-up: the 21 editable fields and Addpic enabled, New,
// Modify, Delete and Print disabled.
void EditorEditSetup();

// The editor's members as an opener on `list` sets them: the page ("0"
// report information, "1" images), Savebj, UpdateId, and the list whose rows
// its saves and deletes bring up to date.
void SetEditorMembers(WorklistSelection &list, const QString &page, const QString &savebj, const QString &updateId);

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
