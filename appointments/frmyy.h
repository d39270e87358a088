#pragma once
// Tavolo's appointment window `Frmyy`: tool bar, entry panel, the appointment
// list, status bar and menus; the type and day choice with the reload of the
// list, refresh, clear, Enter navigation, the department and doctor pickers,
// the password and about dialogs and exit. The entry, change, deletion,
// query, user and print commands have their triggers here and their work in
// the methods named after them.
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QVector>
#include <cstdint>
#include <memory>

#include "db.h"
#include "gridprint.h"
#include "tavolostate.h"

class ComboBox;
class DTPicker;
class HvButton;
class HvTextBox;
class ImageList;
class MSHFlexGrid;
class PictureBox;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class ucHvmenuBarV2;

namespace Tavolo {

struct NameList;

class Frmyy : public QMainWindow {
    Q_OBJECT
public:
    // The window works for the user of `session` and hands it on to the
    // dialogs it opens.
    explicit Frmyy(std::shared_ptr<TavoloSession> session, QWidget *parent = nullptr);
    ~Frmyy() override;

    // The loading steps 1 to 11.
    void Form_Load();

    // --- form state shared by the window's commands ------------------------
    QString EditMode;               // "insert", "update" or empty
    qlonglong SelectedYyid = 0;     // yyid of the row shown in the panel; 0 none

    // --- controls, under their design names ------------------------------
    PictureBox *Pictool = nullptr;
    HvButton *ButtnNew = nullptr, *ButtnUpdate = nullptr, *ButtnDel = nullptr, *ButtnClear = nullptr,
             *ButtnSave = nullptr, *ButtnFind = nullptr, *ButtnRefresh = nullptr;
    QWidget *Line1 = nullptr, *Line2 = nullptr;
    QGroupBox *Framedata = nullptr;
    PictureBox *Picdata = nullptr;
    ComboBox *Combolx = nullptr;
    DTPicker *DTPicker1 = nullptr;
    HvTextBox *Text1 = nullptr, *Text2 = nullptr, *Text4 = nullptr, *Text7 = nullptr, *Text8 = nullptr,
              *Text9 = nullptr, *Text10 = nullptr, *Text11 = nullptr, *Text13 = nullptr, *Text14 = nullptr,
              *Text16 = nullptr;
    ComboBox *Text3 = nullptr, *Text5 = nullptr, *Text6 = nullptr, *Text12 = nullptr, *Text15 = nullptr;
    MSHFlexGrid *MSHFlexGrid1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusUser = nullptr, *StatusDate = nullptr, *StatusTime = nullptr;
    ImageList *Images = nullptr;                 // the menu icons, tags in design order
    ucHvmenuBarV2 *ucHvmenuBarV21 = nullptr;

    // A menu entry by its caption's words ("新建", "保存", "退出系统" ...).
    QAction *Action(const QString &name) const { return actions_.value(name); }
    // The four menus of the bar, in order.
    QVector<QMenu *> TopMenus() const { return topMenus_; }
    // The tool bar buttons, left to right.
    QVector<HvButton *> ToolbarButtons() const;
    // The entry fields in tab order, then the grid (Enter and Tab move along it).
    QVector<QWidget *> EntryOrder() const { return entryOrder_; }
    // The label beside a field ("预约类型" for Combolx ...).
    QLabel *LabelOf(QWidget *field) const { return labels_.value(field); }

    // --- list --------------------------------------------------------------
    // The list of the type chosen in Combolx and the day of DTPicker1.
    void ReloadAppointmentList();
    // Fills the grid with the whole yyxx rows of `statement`, resets the
    // panel, EditMode and SelectedYyid (or shows row 1).
    void LoadAppointmentList(const QString &statement, const DbParams &params);
    // The panel from grid row `row`.
    void ShowRowInPanel(int row);
    void MSHFlexGrid1_SelChange();
    void MSHFlexGrid1_MouseUp(int button, int shift, int x, int y);

    // --- commands ----------------------------------------------------------
    void TypeChosen();           // Combolx click
    void DayChanged();           // DTPicker1 change
    void ClearPanel();           // 清空
    void DepartmentChanged();    // Text6 change: all doctors
    void DepartmentPicked();     // Text6 click: the department's doctors
    void NewAppointment();
    void SaveAppointment();
    void ModifyAppointment();
    void DeleteAppointment();
    void FindAppointments();
    void OpenUserManagement();
    void OpenGridPrintSettings();
    void PrintList();
    void OpenPassword();
    void OpenAbout();
    void Exit();

    // The entry fields but Text14 enabled or disabled together.
    void SetPanelEnabled(bool enabled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildToolbar(QWidget *client);
    void BuildPanel(QWidget *client);
    void BuildStatusBar(QWidget *client);
    void BuildMenus();
    void BuildImageList();
    void Form_Resize();
    void UpdateClock();
    void MoveToNextEntry(QWidget *from);
    void FillDoctorList(const NameList &doctors);
    void ResetPanel();
    void EmptyPanelTexts();
    // The fifteen entry fields (not Text14) from grid row `row`.
    void FillPanelFromRow(int row);
    // Save's checks in order; false after the message.
    bool SaveChecks();
    // Selection, owner and status before Modify and Delete.
    bool ChangeChecks(bool forDelete);

    std::shared_ptr<TavoloSession> session_;
    QWidget *client_ = nullptr;
    QTimer *clock_ = nullptr;
    QVector<QMenu *> topMenus_;
    QHash<QString, QAction *> actions_;
    QHash<QWidget *, QLabel *> labels_;
    QVector<QWidget *> entryOrder_;
    QStringList departmentKeys_;   // the ksid text to look doctors up by, per Text6 entry
    bool settingSelection_ = false;
    GridPrintSettings gridPrint_;   // read again before each list print
};

// The loaded appointment window, or null.
Frmyy *AppointmentWindow();
// Creates, loads and shows the window maximised on `session` (after a
// successful log-in).
void OpenAppointmentWindow(std::shared_ptr<TavoloSession> session);

} // namespace Tavolo
