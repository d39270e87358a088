#pragma once
// The report workstation's main window: tool bar, list panel, the worklist grid
// and the status bar; menus and pop-up menus; the enabling of commands by list
// and rights; skin switching, re-login, help and exit.
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QVector>

#include "worklist.h"

class DTPicker;
class HvButton;
class MSHFlexGrid;
class PictureBox;
class QAction;
class QLabel;
#include <QMenu>
class ImageList;
class ucHvmenuBarV2;
class WorklistSelection;

namespace Mmain {
struct Session;
}

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // The window works on `session`, which must outlive it.
    explicit frmMain(Mmain::Session &session, QWidget *parent = nullptr);
    Mmain::Session &Session() const { return session_; }
    ~frmMain() override;

    // The loading steps (maximise, theme, rights, menus, today's list, skin object).
    void Form_Load();

    // --- controls, under their design names ------------------------------
    PictureBox *Pictool = nullptr;
    PictureBox *Picgl = nullptr;
    PictureBox *PicStatusBar = nullptr;
    QWidget *Linetool1 = nullptr;
    QWidget *Linetool2 = nullptr;
    QWidget *Picglline = nullptr;
    HvButton *ButtnNew = nullptr, *buttnview = nullptr, *buttnfix = nullptr, *ButtnDel = nullptr,
             *ButtnPrint = nullptr, *buttnPicview = nullptr, *ButtnPicDel = nullptr, *buttnPicreport = nullptr,
             *ButtnFind = nullptr, *ButtnGraph = nullptr, *ButtnRefresh = nullptr;
    HvButton *BtnList1 = nullptr, *BtnList2 = nullptr, *BtnList3 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *LabUser = nullptr;
    DTPicker *DTPicker1 = nullptr;
    MSHFlexGrid *MSHFlexGrid1 = nullptr;
    QMenu *popupmenut = nullptr;
    QMenu *PopmenuPic = nullptr;
    QMenu *Popmenuyy = nullptr;
    ucHvmenuBarV2 *ucHvmenuBarV21 = nullptr;
    ImageList *Images = nullptr;   // the menu icons (tags match captions)

    // The eleven tool bar buttons in design order, and one by name.
    QVector<HvButton *> ToolbarButtons() const;
    HvButton *Button(const QString &name) const;
    // A menu or pop-up entry by its entry name (e.g. "查看报告m", "yy新建报告").
    QAction *Action(const QString &name) const;
    // The six top-level menus of the bar, in order.
    QVector<QMenu *> TopMenus() const { return topMenus_; }
    // The pop-up menu last shown over the grid (tests).
    QMenu *LastPopup() const { return lastPopup_; }
    // The list as the commands are handed it: the grid's selected row, the
    // day of the date picker, and the changes the features make to the list.
    WorklistSelection &Selection() const { return *selection_; }

    // --- procedures ------------------------------------------------------
    void ApplyTheme();
    void DrawListPanel();
    void DrawStatusBar();
    void SwitchSkin(int skin);
    void ApplyUserRights();
    // List buttons: switch to list 1, 2 or 3 (nothing when already shown).
    void BtnList_Click(int list);
    // Reload the current list for the day in the date picker.
    void ButtnRefresh_Click();
    void ReloadList();
    void LoadReportList(const Worklist::Statement &statement);
    void LoadImageList(const Worklist::Statement &statement);
    void LoadAppointmentList(const Worklist::Statement &statement);
    void MSHFlexGrid1_MouseUp(int button, int shift, int x, int y);
    void OpenPrintSettings();
    void OpenTemplateManager();
    void Relogin();
    void ShowHelp();
    void Exit();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildToolbar(QWidget *client);
    void BuildListPanel(QWidget *client);
    void BuildStatusBar(QWidget *client);
    void BuildMenus();
    void BuildImageList();
    void Form_Resize();
    void Form_Unload();
    void InstallMenus();
    void SetSkinChecks(int skin, bool keepDesignMarks);
    void ApplyListButtonLooks(bool withBorderColor);
    void ApplyListSwitchEnabling(int list);
    void SetGroupEnabled(int group, bool enabled);
    QAction *AddEntry(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &shortcut = {});
    void Run(int command);

    Mmain::Session &session_;
    QWidget *client_ = nullptr;
    QVector<QMenu *> topMenus_;
    QHash<QString, QAction *> actions_;
    QHash<QString, HvButton *> buttons_;
    QPointer<QMenu> lastPopup_;
    WorklistSelection *selection_ = nullptr;
    bool unloaded_ = false;
};

// The loaded main window, or null.
frmMain *MainForm();

// Creates, loads and shows the main window (after a successful log-in).
void OpenMainWindow(Mmain::Session &session);
