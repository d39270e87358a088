#pragma once
// The main window's report actions that open, start, delete and print a
// report of its worklist, and the one report fill that every opener of a
// stored report uses (the list's openers, the query's view).
#include <cstdint>

#include "db.h"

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

// Shows the prepared editor: through the download window when files of the
// study are missing, else at once; both through the window hand-off.
void ShowPreparedEditor(bool downloadNeeded, std::int64_t studyId);

// The text of column `col` in the selected row of the main window's list
// ("" without a main window).
QString SelectedWorklistCell(int col);

void ViewReport();
void ModifyReport();
void NewReport();
void NewReportFromAppointment();
void DeleteReport();
void PrintReport();

// Installs the six actions on the main window's commands and the editor's
// opener "DataRecord" in the window hand-off.
void InstallReportEditorCommands();
