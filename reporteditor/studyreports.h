#pragma once
// The received-study list's report actions: "图文报告" starts a new report
// filled from the selected study or opens the report made from it, and the
// study's deletion.
#include <QString>

class WorklistSelection;

// The prefill rules of a new report from a study: the sex code (trimmed M, F,
// O) and the age text (digits and a unit letter Y, M or D). `unit` keeps its
// value for another letter; an age whose digits are no number becomes "".
QString StudySexText(const QString &code);
void StudyAgeText(const QString &age, QString *number, QString *unit);

// A new report prefilled from the selected study (state "新").
void NewReportFromImage(WorklistSelection &list);
// The report made from the selected study (state "完成"), read-only, image page.
void OpenReportFromImage(WorklistSelection &list);
// buttnPicreport_Click: the dispatch on the selected row's state.
void ReportFromStudy(WorklistSelection &list);
// Deletes the selected study's Study and Patient rows after the question.
void DeleteImage(WorklistSelection &list);

// Installs ReportFromStudy and DeleteImage on the main window's commands.
void InstallStudyReportCommands();
