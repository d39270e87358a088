#pragma once
// What the query and statistics windows share: their modal showing, the view
// of a found report, and the main window's two commands.
#include <QString>

class QDialog;
class QWidget;

// Shows a loaded window modal and maximised over its parent and unloads it
// when it closes.
void ShowQueryWindow(QDialog *form);

// 查看报告 of the query: the report `reportId` in a fresh report editor, for
// reading: filled by the editor's own report fill (fields, references,
// pictures and working files, the study's tree), its commands limited by
// rights 1 and 2, UpdateTable false, then shown over `owner` without the
// download window. A report that cannot be read shows the layer's text
// ("系统错误") and nothing opens.
void ViewFoundReport(QWidget *owner, const QString &reportId);

// Installs 查询报告 and 统计报告 on the main window's commands.
void InstallQueryCommands();
