#pragma once
// The report preview as the main window's print command and the editor's
// print button open it (window name "Frmreport", member OpenStatus): the id
// of the report to show comes from the opener's side.
#include <QString>

// "frmmain": the main window's selected report row, column 10 ("序号", the
// report's ctid); "datarecord": the editor's UpdateIdout; else "".
QString PreviewReportId(const QString &openStatus);

// Installs the "Frmreport" window opener: the preview shown modal over its
// owner, reading its report id with PreviewReportId.
void InstallReportPreviewOpener();
