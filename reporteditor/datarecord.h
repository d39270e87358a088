#pragma once
// The report editor "报告信息": one MRI report shown, written, changed, saved,
// deleted and handed to printing. An opener makes it with OpenDataRecord(),
// handing it what it opens with (a DataRecordOpening), fills its fields and
// shows it modal with ShowDataRecord(), which hands back the report id it
// ends on.
#include <QDialog>
#include <QPointer>
#include <QVector>
#include <array>
#include <functional>

#include "loginstate.h"
#include "reportrecord.h"
#include "reportstore.h"
#include "templatehandoff.h"
#include "worklistselection.h"

class ComboBox;
class DicomViewer;
class DicomViewerPanel;
class HvButton;
class HvTextBox;
class MultiLineTextBox;
class PictureBox;
class QFrame;
class QLabel;
class QLineEdit;
class TreeView;

// What an opener hands the editor it makes.
struct DataRecordOpening {
    explicit DataRecordOpening(const Mmain::Session &session) : Session(&session) {}

    // The session the editor works in (user, rights, list mode, hospital).
    const Mmain::Session *Session;
    QString Savebj;          // "insert" or "update"
    QString UpdateId;        // ctid of the report shown; "" for an unsaved one
    bool UpdateTable = false;   // opened from the main window's list
    // That list: its rows follow the editor's saves and deletes while
    // UpdateTable holds (null: gone, or never handed).
    QPointer<WorklistSelection> List;
    int ViewSytle = 0;       // the page shown: 0 report information, 1 images
    // yyid of the appointment a new report is started from; "" none. The
    // save marks only this appointment.
    QString SourceAppointmentId;
};

class DataRecord : public QDialog, public TemplateLoadTarget {
    Q_OBJECT
public:
    explicit DataRecord(const DataRecordOpening &opening, QWidget *parent = nullptr);
    ~DataRecord() override;

    // --- what it was opened with and keeps while open ---------------------
    const Mmain::Session &Session() const { return *session_; }
    // The skin it draws in: its session's, read at each use.
    const SkinColors &Colors() const { return session_->Colors(); }
    QString Savebj() const { return savebj_; }
    // The report shown (the preview prints it); "" for an unsaved one.
    QString UpdateIdout() const { return updateId_; }
    bool UpdateTable() const { return updateTable_; }
    WorklistSelection *List() const { return list_; }
    int CurrentPage() const { return page_; }   // 0 report information, 1 images
    QString DicomFolder() const { return dicomFolder_; }   // options.ini [input] dir, read at load
    // The phrase field that last had the focus.
    QString PhraseTarget() const { return phraseTarget_; }
    void SetPhraseTarget(const QString &name) { phraseTarget_ = name; }
    // The row the editor was filled from or last saved: a save that finds
    // the stored row changed since asks before it overwrites it.
    void SetBaseline(const ReportRecord &row);

    // --- field controls (field map order) --------------------------------
    HvTextBox *Text1 = nullptr, *Text2 = nullptr, *Text4 = nullptr, *Text5 = nullptr, *Text8 = nullptr,
              *Text9 = nullptr, *Text10 = nullptr, *Text13 = nullptr, *Text17 = nullptr, *Text18 = nullptr;
    ComboBox *Text3 = nullptr, *ComboAge = nullptr, *Text6 = nullptr, *Text7 = nullptr, *Text11 = nullptr,
             *Text12 = nullptr, *Text14 = nullptr, *Text19 = nullptr, *Combopart = nullptr, *Combojs = nullptr;
    MultiLineTextBox *Text15 = nullptr, *Text16 = nullptr;
    // Captions beside the fields: Label1..Label18 and Label32..Label34 by number.
    QLabel *Label(int number) const;

    // --- tool bar, pages, panels ----------------------------------------
    PictureBox *Pictool = nullptr, *Pictitle = nullptr, *Picdata = nullptr, *Picdata2 = nullptr,
               *Picpic = nullptr, *RptPictureBox = nullptr, *Picbottom = nullptr, *PicmcRect = nullptr,
               *Picdcmtool = nullptr;
    QWidget *Picmc = nullptr, *Piczymc = nullptr;
    QWidget *Linetool1 = nullptr, *Linetool2 = nullptr, *PicdataLine = nullptr, *RptPictureBoxLine = nullptr;
    QWidget *PicpicLine2 = nullptr, *PicpicLine3 = nullptr, *PicpicLine4 = nullptr;
    HvButton *ButtnNew = nullptr, *ButtnEnable = nullptr, *ButtnDel = nullptr, *ButtnPrint = nullptr,
             *ButtnClear = nullptr, *ButtnSave = nullptr, *Buttnmbzr = nullptr, *ButtnSwmb = nullptr,
             *ButtnBack = nullptr;
    HvButton *Buttninfo = nullptr, *Buttnpic = nullptr;
    // Phrase panel (its behaviour is the phrase look-up's).
    std::array<QLabel *, 51> Labelzych{};
    HvButton *butnCKup = nullptr, *butnCKdown = nullptr;
    // Image page: the viewer panel of the image client (its series tree, the
    // viewer, the tool panel and the status badge) and the capture button on
    // its tool panel. Without an installed panel maker the page holds a bare
    // tree and tool panel, and the viewer and badge are null.
    DicomViewerPanel *ViewerPanel = nullptr;
    TreeView *TreeView1 = nullptr;
    DicomViewer *ezDICOMX1 = nullptr;
    HvButton *buttnbz = nullptr;
    HvButton *Addpic = nullptr;
    // Key-image slots 0..3.
    std::array<PictureBox *, ReportPos::kImageSlots> Picload{};
    std::array<QLineEdit *, ReportPos::kImageSlots> Txtdicompic{};
    std::array<QLineEdit *, ReportPos::kImageSlots> Txtdicomxh{};
    std::array<QFrame *, ReportPos::kImageSlots> ShapeSelR{};
    // The slots holding an image its next save stores.
    ImageSlotFlags ImageSlotUsed{};
    // Slots whose stored image could not be written to its working file when
    // the report was opened: saves leave their columns as stored. A capture
    // into the slot clears its mark; so does every report loaded or started
    // anew.
    ImageSlotFlags KeepStoredImage{};
    HvButton *ButtnPicDel = nullptr, *ButtnPicDcm = nullptr;
    // Where the image page's viewer panel and the key-image capture plug in:
    // New report and Delete empty the viewer (and its status button) through
    // the first; the capture button and F9 run the second in edit mode.
    std::function<void()> ViewerPanelClear;
    std::function<void()> CaptureToSlot;

    // The nine tool bar buttons in design order.
    QVector<HvButton *> ToolbarButtons() const;

    // --- fields by their place in the field map --------------------------
    QWidget *FieldWidget(EditorField field) const;
    QString FieldText(EditorField field) const;
    void SetFieldText(EditorField field, const QString &text);
    ReportFields Fields() const;
    // Enables the 21 fields a user may edit (never Text12).
    void SetFieldsEnabled(bool enabled);
    bool EditMode() const;   // Text1 enabled

    // --- procedures ------------------------------------------------------
    void Form_Load();
    void ApplyTheme();
    void PaintDataHeader();
    void PaintImageHeader();
    void PaintBottomBar();
    void ShowPage();
    void Buttninfo_Click();
    void Buttnpic_Click();
    // A slot's picture from its working file (or blank with an empty path).
    void ShowSlotPicture(int slot, const QString &path);
    void ClearSlots();
    // Each tool bar action.
    void ButtnNew_Click();
    void ButtnEnable_Click();
    void ButtnDel_Click();
    void ButtnPrint_Click();
    void ButtnClear_Click();
    void ButtnSave_Click();
    void Buttnmbzr_Click();
    void ButtnSwmb_Click();
    void ButtnBack_Click();
    void Addpic_Click();
    // The editor's defaults in every field (Text12 the current user).
    void SetDefaults();
    // The template picker writes the loaded template through these.
    QString TemplateTargetText(TemplateTargetControl control) const override;
    void SetTemplateTargetText(TemplateTargetControl control, const QString &text) override;
    // Department list choice / typing refill the doctor list.
    void FillDoctors(const QString &departmentId, bool allDoctors);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildToolbar();
    void BuildDataPanel();
    void BuildPages();
    void BuildImagePanel();
    void BuildBottom();
    void LoadLists();
    void LoadFieldCaptions();
    void Form_Resize();
    void ResizePicdata2();
    void ResizePicmcRect();
    void ResizePicpic();
    void ApplyTabColors();
    // After a delete or a New report: slots, tree and (through the viewer
    // panel) the viewer emptied.
    void EmptyImagePart();
    void LockAfterSave();
    void SetEditingButtons();
    void ApplyGridAfterSave(bool inserted, const SaveOutcome &outcome, const ReportFields &fields);
    bool ConfirmClose();
    // A new report or a delete: no baseline row and no source appointment.
    void ForgetSource();

    const Mmain::Session *session_;
    QString savebj_;
    QString updateId_;
    bool updateTable_;
    QPointer<WorklistSelection> list_;
    int page_;
    QString sourceAppointmentId_;
    QString dicomFolder_;
    QString machineName_;   // options.ini [system] machine, read at load
    QString phraseTarget_;
    ReportRecord baseline_;
    bool haveBaseline_ = false;

    QVector<QLabel *> labels_;   // by number, null where there is none
    bool closing_ = false;
    const QEvent *handledKey_ = nullptr;   // the key press whose command ran
};

// Makes the editor an opener hands `opening` (any editor there was is
// dropped first) and runs its load step.
DataRecord *OpenDataRecord(const DataRecordOpening &opening);
// The editor made and not yet closed; null when there is none.
DataRecord *DataRecordForm();
// True while an editor exists.
bool DataRecordLoaded();
// Unloads the editor there is, if any.
void DropDataRecord();
// Shows the editor modal over `owner` and unloads it when it closes; hands
// back the report id it ended on ("" when it shows no stored report).
// Without an editor it shows nothing.
QString ShowDataRecord(QWidget *owner = nullptr);
