#pragma once
// What the query and statistics windows share: their modal showing, the view
// of a found report, and the main window's two commands.
#include <QDialog>
#include <QString>
#include <initializer_list>

class HvButton;
class QWidget;

namespace Mmain {
struct Session;
}

// The two windows' common ground: no default or cancel button is designed,
// so Enter and Escape do nothing.
class QueryDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A toolbar button of the two windows: 870 twips square at (left, top), the
// picture above the caption, the tip and the access letter.
struct ToolbarButtonSpec {
    HvButton **member;
    const char *name, *caption, *tip, *keys, *icon;   // icon: the caption it is looked up by
    int left;                                         // twips
};
void MakeToolbarButtons(QWidget *toolbar, int topTwips, std::initializer_list<ToolbarButtonSpec> specs);

// Shows a loaded window modal and maximised over its parent and unloads it
// when it closes.
void ShowQueryWindow(QDialog *form);

// 查看报告 of the query: the report `reportId` in a fresh report editor, for
// reading: filled by the editor's own report fill (fields, references,
// pictures and working files, the study's tree), its commands limited by
// rights 1 and 2, UpdateTable false, then shown over `owner` without the
// download window. A report that cannot be read shows the layer's text
// ("系统错误") and nothing opens.
void ViewFoundReport(QWidget *owner, const Mmain::Session &session, const QString &reportId);

// Installs 查询报告 and 统计报告 on the main window's commands.
void InstallQueryCommands();
