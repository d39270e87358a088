#pragma once
// The report preview as the main window's print command and the editor's
// print button open it (window name "Frmreport", member OpenStatus): the id
// of the report to show comes from the opener's side.
#include <QString>

class DataRecord;
class WorklistSelection;

// "frmmain": the selected report row of `list`, column 10 ("序号", the
// report's ctid; "" without a list); "datarecord": the UpdateIdout of
// `editor`, the one that opened the preview ("" without one); else "".
QString PreviewReportId(const QString &openStatus, const DataRecord *editor, const WorklistSelection *list);

// Installs the "Frmreport" window opener: the preview shown modal over its
// owner, reading its report id with PreviewReportId from the list handed on
// in its arguments or from the editor that owns it.
void InstallReportPreviewOpener();
