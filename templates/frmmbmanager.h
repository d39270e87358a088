#pragma once
// The template manager "模板管理": parts and their classes as a tree, the
// templates of the chosen node in a grid, the chosen template in an edit panel.
// Users with right 6 create, change and delete templates; everyone browses.
// Opened from the main window's menu, and by the report editor as the template
// picker ("载入模板") and to store the report's texts as a new template
// ("设为模板"); see templatehandoff.h.
//
// A template's part and class are chosen in the lists by their ids, never by
// name: namesake parts or classes must not move a template on Update + Save.
#include "loginstate.h"
#include "templatehandoff.h"

#include <QDialog>
#include <QString>
#include <QVector>

class ComboBox;
class HvButton;
class MSHFlexGrid;
class MultiLineTextBox;
class PictureBox;
class QLabel;
class TreeView;

// The manager's public members: what its opener sets, and what the openers
// hand back when it has closed.
struct FrmMBmanagerState {
    QString OpenStatus;   // "load": template picker, ButtnLoad shown; else ""
    QString Savebj;       // edit mode: "insert", "update" or ""
};

class FrmMBmanager : public QDialog {
    Q_OBJECT
public:
    // `session`: the user's right 6, the skin and the form skin; it must
    // outlive the window. `target`: the report editor that ButtnLoad writes
    // into (null: none).
    explicit FrmMBmanager(const Mmain::Session &session, QWidget *parent = nullptr,
                          TemplateLoadTarget *target = nullptr);
    ~FrmMBmanager() override;

    // The public members; they keep their values after the window closes.
    QString OpenStatus;
    QString Savebj;
    FrmMBmanagerState State() const { return {OpenStatus, Savebj}; }

    // --- controls, under their design names --------------------------------
    PictureBox *Pictool = nullptr, *PicTree = nullptr, *Picdata = nullptr;
    HvButton *ButtnNew = nullptr, *ButtnUpdate = nullptr, *ButtnDel = nullptr, *ButtnSave = nullptr,
             *ButtnLoad = nullptr, *ButtnQuit = nullptr;
    QWidget *Linetool1 = nullptr;
    TreeView *TreeView1 = nullptr;
    MSHFlexGrid *MSHFlexGrid1 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    ComboBox *Combopart = nullptr, *Comboassort = nullptr;
    MultiLineTextBox *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr;

    // --- form state ----------------------------------------------------------
    qlonglong SelectedMbid() const { return selectedMbid_; }   // 0: none shown
    const QVector<qlonglong> &PartIds() const { return partIds_; }
    const QVector<qlonglong> &AssortIds() const { return assortIds_; }
    // The five edit controls in the edit look (unlocked, black) or the view
    // look (locked, &H404040); they are never disabled.
    void SetEditLook(bool edit);
    bool EditLook() const;

    // --- procedures (public so that openers and tests drive them) ----------
    void Form_Load();   // once; the openers run it before their settings
    void ApplyTheme();
    void LoadItemCaptions();
    void BuildTemplateTree();
    void InitTemplateGrid();
    void TreeView1_Click();
    void MSHFlexGrid1_SelChange();
    void Combopart_Click();
    void Comboassort_Click();
    void ButtnNew_Click();
    void ButtnUpdate_Click();
    void ButtnSave_Click();
    void ButtnDel_Click();
    void ButtnLoad_Click();
    void ButtnQuit_Click();

    // The openers' settings, after loading. Maintenance and picker: New by
    // right 6, the other four off, OpenStatus as given. From the report: the
    // three texts in the edit look, only Save on, Savebj "insert".
    void ConfigureForBrowsing(const QString &openStatus);
    void ConfigureFromReport(const QString &checkname, const QString &checksymptom, const QString &checkconclusion);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildWindow();
    void ClearPanel();
    void ShowBrowseButtons();   // a template shown: New/Update/Delete by right 6, Load on, Save off
    void ShowEmptyButtons();    // nothing shown: New by right 6, the rest off
    void SetHasRowsLook(bool hasRows);
    void SelectRowWhole(int row);
    bool Allowed() const;       // right 6
    bool ChosenId(ComboBox *box, const QVector<qlonglong> &ids, qlonglong *id) const;

    const Mmain::Session &session_;
    TemplateLoadTarget *target_;
    qlonglong selectedMbid_ = 0;
    QVector<qlonglong> partIds_, assortIds_;
    bool loaded_ = false;
    int quietSelection_ = 0;
};

// The three openers; each creates the manager on `session`, loads it, applies
// its settings and shows it modal over `owner`, then unloads it and hands back
// its members as they were when it closed.
FrmMBmanagerState OpenTemplateManager(QWidget *owner, const Mmain::Session &session);   // menu "模板管理"
FrmMBmanagerState OpenTemplatePicker(QWidget *owner, const Mmain::Session &session,
                                     TemplateLoadTarget *target);                      // "载入模板"
FrmMBmanagerState OpenTemplateFromReport(QWidget *owner, const Mmain::Session &session, const QString &checkname,
                                         const QString &checksymptom,
                                         const QString &checkconclusion);               // "设为模板"
// The main window's command (on the list's session) and the window opener
// "FrmMBmanager" (see templatehandoff.h; on the session handed on in its
// args, none: no user and no skin); called by InstallTemplateCommands().
void InstallTemplateManagerOpeners();
