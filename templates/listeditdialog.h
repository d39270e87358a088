#pragma once
// The list-and-edit dialog of the maintenance windows (parts, classes, phrase
// bank, item captions, dictionaries, doctors, users): a grid on the left lists
// every row of one table, an edit panel on the right shows the selected row,
// and a tool bar (New, Update, Delete, Save, Quit) drives three states:
// browsing, inserting, updating. The table is read once, when the dialog
// opens; Save and Delete change the grid in place.
//
// One class holds every step. An instance is a ListEditDescription (its table
// store, grid columns, edit boxes and texts) plus overrides of the hooks below
// for what it does differently; it repeats no step of the pattern. Extra
// controls (on Picdata) are made by the instance's constructor. The rows are
// read and written by the table store (listeditstore.h); the dialog runs no
// statement of its own.
//
// Shared with the other list windows (the template manager):
//   - MSHFlexGrid::SelectDragEndRow, the grid's MouseUp;
//   - FillListWithIds and ChooseListEntryById: a list whose entries keep ids,
//     an entry chosen by the id kept with a row, never by its name;
//     SyncComboIndex, the choice by text.
#include "listeditstore.h"
#include "loginstate.h"
#include "msgbox.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

class ComboBox;
class HvButton;
class MSHFlexGrid;
class PictureBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QWidget;

struct MessageStyle {
    int icon = Msg::Critical;
    QString title = QStringLiteral("错误");
};
MessageStyle CriticalError();    // critical, "错误"
MessageStyle InformationHint();  // information, "提示"

struct GridColumnDescription {
    QString header;
    int widthTwips = 1000;       // 0: hidden (kept with the row, not shown)
    int alignment = 4;           // of the cells: 4 centred, 1 left
};

enum class BoxKind {
    Line,
    MultiLine,   // stored with CR LF line ends
    List         // an editable combo box whose chosen entry gives an id
};

struct EditBoxDescription {
    QString name;                 // "Text1"
    QString labelName;            // "Label1"
    QString label;                // its caption
    int left = 1200, top = 240, width = 2055, height = 360;   // twips, in the panel
    int labelLeft = 240, labelTop = 300, labelWidth = 0;      // 0: as wide as the caption
    int gridColumn = 1;           // the cell it shows
    QString column;               // the table column it writes; empty: none
    BoxKind kind = BoxKind::Line;
    bool editable = true;         // false: never enabled
    bool songFont = true;         // 宋体 10.5; false: the form's font
    // Save's check of this box (compared with the empty text only, so blanks
    // pass); no message: optional, an empty box is stored as Null.
    QString emptyMessage;
    MessageStyle emptyStyle;

    // List boxes: entries from listEntries, read once on loading; the shown
    // row's id is kept in grid column idGridColumn (hidden) and its entry
    // chosen by that id, never by name. Save writes the chosen entry's id (as
    // decimal text when idAsText) and refuses a text that no chosen entry
    // backs with notChosenMessage.
    IdEntriesReader listEntries;
    // Fixed entries (id, text) in place of listEntries.
    IdEntries entries;
    int idGridColumn = -1;
    bool idAsText = false;
    QString notChosenMessage;
    bool clearWhenNotChosen = false;  // the typed text is emptied with the message
};

// A box at the layout's left edge (1200) with its label at 240, 60 lower.
EditBoxDescription EditBox(const char *name, const char *labelName, const QString &label, int top, int gridColumn,
                    const QString &column);

struct ListEditDescription {
    QString formName;             // object name, e.g. "FrmMBpart"
    QString caption;
    bool centreOnOwner = false;   // else on the screen
    int widthTwips = 8115, heightTwips = 5235;   // outer size
    int gridHeightTwips = 4060;
    // The grid is widened to show every column whole beside a vertical
    // scroll bar; the edit panel, the Quit button and the window move along.
    bool gridHoldsColumns = false;

    // The table: its store, or, without one, a plain ListTableStore of
    // family, table, keyColumn and query. With a store the dialog takes these
    // four from the store's table.
    std::shared_ptr<const ListTableStore> store;
    KeyFamily family = KeyFamily::Identity;
    QString table;
    QString keyColumn;
    QVector<GridColumnDescription> columns;   // column 0 is the key
    QString query;                      // what FillGrid reads; field c goes to column c
    QVector<EditBoxDescription> boxes;         // Text1, Text2, ... in focus order

    // Tool bar: a button is left out when its left edge is negative.
    int newLeft = 120, updateLeft = 1005, deleteLeft = 1890, saveLeft = 2775, quitLeft = 7200;

    // A saved new row becomes the selection; false: the selection stays.
    bool selectInserted = true;
    // The buttons are enabled and disabled by the state (browsing, inserting,
    // updating); false: every button stays enabled and Save answers
    // "数据已经保存" outside New and Update.
    bool buttonsFollowState = true;

    MessageStyle savedStyle = CriticalError();      // "数据已经保存"
    MessageStyle noRecordStyle = CriticalError();   // "没有符合条件的数据记录"
    QString deleteNoSelection;                      // critical, "系统错误"
    std::function<QString(const QString &key)> deleteConfirmation;   // OK/Cancel, "提示"
};

class ListEditDialog : public QDialog {
    Q_OBJECT
public:
    // Drawn in `skin`'s colours, attached to its form skin while loaded.
    ListEditDialog(const ListEditDescription &desc, const WindowSkin &skin, QWidget *parent = nullptr);
    ~ListEditDialog() override;

    const ListEditDescription &Description() const { return desc_; }

    // --- controls, under their design names ------------------------------
    PictureBox *Pictool = nullptr;
    PictureBox *Picdata = nullptr;
    MSHFlexGrid *MSHFlexGrid1 = nullptr;
    HvButton *ButtnNew = nullptr, *ButtnUpdate = nullptr, *ButtnDel = nullptr, *ButtnSave = nullptr,
             *ButtnQuit = nullptr;   // a button the instance lacks is null
    // Edit box i (0 = Text1) as a widget, its text and its label.
    QWidget *Box(int i) const;
    QString BoxText(int i) const;
    void SetBoxText(int i, const QString &text);
    QLabel *BoxLabel(int i) const;
    int BoxCount() const;
    // List box i: the combo box and the ids of its entries (entry k has ids[k]).
    ComboBox *ListBox(int i) const;
    const QVector<qlonglong> &ListIds(int i) const;

    // --- form-level state -------------------------------------------------
    QString EditMode() const { return editMode_; }   // "insert", "update" or empty
    // The shown row's key: identity family SelectedId (0 none), typed family
    // SelectedKey (empty none). SelectedKey gives the identity as digits too.
    qlonglong SelectedId() const { return selectedId_; }
    QString SelectedKey() const;

    // --- the steps (public so that tests and openers can drive them) ------
    void Form_Load();     // ApplyTheme, FillGrid, AttachForm, then AfterLoad
    void ApplyTheme();
    void FillGrid();
    void SelChange();
    void ButtnNew_Click();
    void ButtnUpdate_Click();
    void ButtnSave_Click();
    void ButtnDel_Click();
    void ButtnQuit_Click();

protected:
    // --- hooks for an instance's differences (defaults: none) -------------
    // Loading, after ApplyTheme, FillGrid and AttachForm.
    virtual void AfterLoad() {}
    // FillGrid, while the first record is current.
    virtual void OnFirstRecord(const Recordset &rs) { (void)rs; }
    // SelChange: fills the boxes from row `row` (default ShowRowFromGrid).
    // Returning false stops SelChange there (nothing further changes).
    virtual bool ShowRow(int row);
    // Update: also fills the boxes from row `row`.
    virtual void FillBoxesForUpdate(int row);
    // Extra controls follow the boxes' enabled state.
    virtual void SetExtrasEnabled(bool enabled) { (void)enabled; }
    // New (forNew) or the last row deleted: the extras' start values.
    virtual void ResetExtras(bool forNew) { (void)forNew; }
    // Refusals before Update's and Delete's steps; false stops.
    virtual bool MayUpdate() { return true; }
    virtual bool MayDelete() { return true; }
    // Save's check after box `i`'s empty check; false stops (the hook has
    // shown its message and put the focus).
    virtual bool CheckBox(int i) { (void)i; return true; }
    // The text stored and shown for box `i` (default: as typed).
    virtual QString StoredText(int i, const QString &typed) const { (void)i; return typed; }
    // Columns beyond the boxes' (insert or update), with their values.
    virtual void AddValues(bool insert, QStringList *columns, DbParams *values) const
    {
        (void)insert; (void)columns; (void)values;
    }
    // Writes the typed values into grid row `row` (default: each box's cell).
    virtual void WriteGridRow(int row);

    // For the hooks.
    void ShowRowFromGrid(int row);   // each box from its cell of row `row`
    void ShowMessage(const QString &text, const MessageStyle &style);
    void FocusBox(int i, bool selectAll = false);
    bool Loaded() const { return loaded_; }
    // The row's key as shown in grid column 0 of row `row`.
    QString GridKey(int row) const;
    // SelectedKey (or SelectedId) from grid column 0 of row `row`.
    void TakeSelectedKey(int row);
    // Box i's text as it is stored (StoredText of the typed text).
    QString BoxValue(int i) const;

private:
    struct BoxParts;
    void BuildWindow();
    HvButton *MakeButton(const char *name, const QString &caption, const QString &key, int left);
    void SetBoxesEnabled(bool enabled);
    void SetButtons(bool browsing);
    void SetEmptyButtons();   // the empty grid's: New only
    void SetHasRowsLook(bool hasRows);
    void SelectRowWhole(int row);
    bool RunChecks();
    void FillLists();
    QVariant BoundValue(int i) const;
    QVariant BoundKey() const;

    ListEditDescription desc_;
    const SkinColors &colors_;
    FormSkin *formSkin_;
    QVector<BoxParts *> boxes_;
    QString editMode_;
    QString selectedKey_;
    qlonglong selectedId_ = 0;
    bool loaded_ = false;
    int quietSelection_ = 0;   // selections made in code raise no SelChange
    int selChanges_ = 0;          // SelChange raised by the grid so far
    int selChangesAtPress_ = 0;   // ... when the last mouse press began

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Shows a maintenance dialog modal over the main window (when loaded) and
// deletes it on close.
void ShowListEditDialog(ListEditDialog *dialog);

// Fills a list with the entries `read` gives and `ids` with the entries' ids,
// in the order read, in place of the entries they held (a box without entries
// keeps its text). Returns the read's result (1000: no rows, the list empty);
// a failed read leaves list and ids as they were.
QueryResult FillListWithIds(ComboBox *box, QVector<qlonglong> *ids, const IdEntriesReader &read);

// Chooses the entry whose id is `id` (ids[k] belongs to entry k); with no such
// entry none is chosen. Returns the chosen index or -1.
int ChooseListEntryById(ComboBox *box, const QVector<qlonglong> &ids, qlonglong id);

// The grid's look with rows (HighLight 1, button-shadow lines) or without
// (HighLight 0, white lines); HighLight is the flag that the grid lists rows.
void SetGridHasRowsLook(MSHFlexGrid *grid, bool hasRows);
// Escape and Enter do nothing in these windows (no cancel or default button
// is designed): true when the key was one of them and is used up.
bool SwallowDialogKey(QKeyEvent *event);

// A tool bar button of these windows: 870 x 870 twips at (left, 60), a
// 32-pixel picture over the caption, 宋体 9 point, Alt+key.
HvButton *MakeToolbarButton(QWidget *toolbar, const char *name, const QString &caption, const QString &key, int left,
                            const QString &tip);

// Chooses the first entry whose text equals the box's text exactly; nothing
// changes when none does or the list is empty.
void SyncComboIndex(ComboBox *box);
