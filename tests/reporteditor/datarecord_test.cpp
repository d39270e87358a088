// The report editor on the demo database, opened from the real main window:
// its load step, the openers, saving and deleting with their grid effects,
// another desk, the commands' states, closing and the painted chrome.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "clock.h"
#include "combobox.h"
#include "datarecord.h"
#include "datepicker.h"
#include "db.h"
#include "demodb.h"
#include "demofixture.h"
#include "editortesthelpers.h"
#include "dicomtree.h"
#include "flexgrid.h"
#include "frmmain.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "localcups.h"
#include "loginstate.h"
#include "maincommands.h"
#include "msgbox.h"
#include "multilinetextbox.h"
#include "picturebox.h"
#include "reportopeners.h"
#include "reportprinter.h"
#include "theme.h"
#include "treeview.h"
#include "worklist.h"

#include "bareconnection.h"

namespace {

using F = EditorField;

// Rights are told apart by position. The tests that clear them show index 2 to be the right over
// reports made by others and index 5 the template right. Those tests pass their own array of eight
// instead.
const bool kAll[8] = {true, true, true, true, true, true, true, true};


// Runs the editor against a real main window and demo database, with the modal windows replaced by
// recorders. A test opens a list with Open, picks a row with Select, runs a main command and then
// inspects DataRecordForm(). answers_ supplies and records the message boxes. The windows work on
// session_, so TearDown has to end them while the members still exist.
class EditorTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body but not TearDown, which is why TearDown copes with
    // a main window that was never opened.
    void SetUp() override
    {
        ASSERT_TRUE(db_.connected());
        // Runs before the recording openers are set, so those are the last ones registered under
        // their names.
        InstallReportEditorCommands();
        // The editor is not shown modal here: each hand-off is recorded.
        SetWindowOpener(QStringLiteral("DataRecord"), [this](QWidget *, const WindowArgs &) { ++shown_; });
        // The arguments are copied into the lists, so a test can still read them after the command
        // has returned.
        SetWindowOpener(QStringLiteral("FrmDcmdownload"),
                        [this](QWidget *, const WindowArgs &args) { downloads_ << args; });
        SetWindowOpener(QStringLiteral("Frmreport"),
                        [this](QWidget *, const WindowArgs &args) { previews_ << args; });
    }
    // The order matters: failures off, editor, main window, pending deletions, and then the
    // registrations that point back into this fixture.
    void TearDown() override
    {
        // A test that stops at an ASSERT between arming a failure and disarming it leaves the
        // injector set. Without this line the failure would carry over into the next test.
        SetFailureInjector(nullptr);
        // The editor holds a pointer to the main window's selection, as List() shows, so it goes
        // before the window that owns it.
        DropDataRecord();
        if (MainForm())
            MainForm()->close();
        // Qt runs deleteLater only from an event loop, and none runs between tests. Delivering the
        // deletions here ends those windows while session_ and db_ are still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The recorders capture this, and the registry outlives the fixture. An opener left behind
        // would write into a destroyed object.
        for (const char *name : {"DataRecord", "FrmDcmdownload", "Frmreport"})
            SetWindowOpener(QString::fromLatin1(name), nullptr);
        ClearTestPrinters();
    }

    // Fills the session before the window is opened on it, so the window starts with its user,
    // list and skin. List 1 holds reports, 2 studies and 3 appointments. The rights parameter is
    // really a pointer, so the compiler does not check its length and callers must pass eight
    // values.
    frmMain *Open(int list, const QString &user = QStringLiteral("系统管理员"), const bool rights[8] = kAll)
    {
        SetLoggedInUser(session_, QStringLiteral("u1"), user, rights);
        session_.ListMode = list;
        session_.SkinId = 1;
        OpenMainWindow(session_);
        return MainForm();
    }
    // The helpers from here on dereference MainForm() without a check, so they may be called only
    // after Open or OpenMainWindow.
    MSHFlexGrid *Grid() { return MainForm()->MSHFlexGrid1; }
    // The list the main window hands its commands.
    WorklistSelection &List() { return MainForm()->Selection(); }
    // An editor made in the main window's session, tied to no list.
    DataRecord *MakeEditor() { return OpenDataRecord(DataRecordOpening(List().Session())); }
    // Selects the list row whose column `col` reads `text`; false if none.
    bool Select(int col, const QString &text)
    {
        // Row 0 is the heading, so a list of three reports has four rows and the search starts at
        // 1. The first match wins.
        for (int r = 1; r < Grid()->Rows(); ++r)
            if (Grid()->TextMatrix(r, col) == text) {
                // Both ends of the selection are set, which leaves exactly one row selected. The
                // tests read the chosen row back through RowSel.
                Grid()->SetRow(r);
                Grid()->SetRowSel(r);
                return true;
            }
        return false;
    }
    // Gives the editor values that pass the checks made on saving; the remaining fields keep their
    // load defaults. Tests call it first and then spoil one field, so that the message they expect
    // can come from that field alone. Text15 has two lines to show that a CR LF survives storing.
    void FillValid(DataRecord *e)
    {
        e->SetFieldText(F::Text1, QStringLiteral("MR7001"));
        e->SetFieldText(F::Text2, QStringLiteral("新病人"));
        e->SetFieldText(F::Text4, QStringLiteral("30"));
        e->SetFieldText(F::Combopart, QStringLiteral("头颅"));
        e->SetFieldText(F::Text15, QStringLiteral("所见\r\n第二行"));
        e->SetFieldText(F::Text16, QStringLiteral("诊断"));
    }

    // Declared first and therefore destroyed last, after the database and the answers.
    Mmain::Session session_;   // the program's session, as main makes it
    DemoDatabase db_;
    ScopedMsgBoxAnswers answers_;
    int shown_ = 0;
    QList<WindowArgs> downloads_, previews_;
};

}  // namespace

TEST_F(EditorTest, LoadStepFillsListsCaptionsAndDefaults)
{
    // Two rights are off: index 2, over reports made by others, and index 5, for templates. The
    // second shows below as a disabled ButtnSwmb.
    bool rights[8] = {true, true, false, true, true, false, true, true};
    Open(1, QStringLiteral("王建国"), rights);
    DataRecord *e = MakeEditor();
    EXPECT_EQ(e->windowTitle(), QStringLiteral("报告信息"));
    EXPECT_TRUE(answers_.requests().isEmpty());
    EXPECT_EQ(e->Text3->ListCount(), 2);
    EXPECT_EQ(e->Text3->Text(), QStringLiteral("男"));
    EXPECT_EQ(e->ComboAge->ListCount(), 3);
    EXPECT_EQ(e->Text12->Text(), QStringLiteral("王建国"));
    EXPECT_EQ(e->Text9->Text(), CurrentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(e->Text10->Text(), QStringLiteral("1"));
    EXPECT_EQ(e->Text6->ListCount(), 5);
    // The item data carries the department's ksid, here 2 for the second entry. Choosing that
    // entry narrows the doctors to that number, as the next test shows.
    EXPECT_EQ(e->Text6->ItemData(1), 2);
    EXPECT_EQ(e->Text11->ListCount(), 3);
    EXPECT_EQ(e->Text12->ListCount(), 3);
    EXPECT_EQ(e->Text7->ListCount(), 5);
    EXPECT_EQ(e->Combojs->ListCount(), 4);
    EXPECT_EQ(e->Text14->ListCount(), 5);
    EXPECT_EQ(e->Combopart->ListCount(), 5);
    EXPECT_EQ(e->Text19->ListCount(), 3);
    EXPECT_EQ(e->Label(1)->text(), QStringLiteral("MR号"));
    EXPECT_FALSE(e->ButtnSwmb->isEnabled());   // no template right
    // An editor that was made but not yet filled or put into edit mode starts with its whole field
    // map locked.
    for (int i = 0; i < kEditorFieldCount; ++i)
        EXPECT_FALSE(e->FieldWidget(EditorField(i))->isEnabled()) << i;
    EXPECT_EQ(e->ToolbarButtons().size(), 9);
    delete e;

    // 22 caption rows: the message on every opening, design captions kept;
    // failing lists: only the first failure is shown, the rest still load and
    // the defaults apply.
    ExecuteSql(QStringLiteral("delete from MR_bgxm where xmid='23'"));
    ExecuteSql(QStringLiteral("drop table doctor"));
    ExecuteSql(QStringLiteral("drop table MR_checkjs"));
    e = MakeEditor();
    // Three things are broken but two messages appear: one for the caption rows and one for the
    // first failing list, doctor. The failure of MR_checkjs that follows stays silent, though its
    // list is empty as well.
    ASSERT_EQ(answers_.requests().size(), 2);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("打印项目设置错误"));
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(answers_.requests()[1].title, QStringLiteral("错误"));
    EXPECT_TRUE(answers_.requests()[1].text.contains(QStringLiteral("doctor")));
    EXPECT_EQ(e->Label(1)->text(), QStringLiteral("CT   号"));
    EXPECT_EQ(e->Text7->ListCount(), 0);
    EXPECT_EQ(e->Combojs->ListCount(), 0);
    EXPECT_EQ(e->Text19->ListCount(), 3);
    EXPECT_EQ(e->Text12->Text(), QStringLiteral("王建国"));
    EXPECT_EQ(e->Text10->Text(), QStringLiteral("1"));
}

// Covers two combo boxes whose change has a side effect: Text6 resets and filters the doctors in
// Text7, and Combopart adds each choice to its text instead of replacing it.
TEST_F(EditorTest, DoctorsFollowTheDepartmentAndPartsAccumulate)
{
    Open(1);
    DataRecord *e = MakeEditor();
    e->Text7->SetText(QStringLiteral("某医生"));
    // Typed text that matches no department still clears the chosen doctor, because that doctor
    // may not belong to the new one. The list keeps all five doctors, since there is no ksid to
    // filter by.
    e->Text6->SetText(QStringLiteral("神"));
    EXPECT_EQ(e->Text7->Text(), QString());
    EXPECT_EQ(e->Text7->ListCount(), 5);
    e->Text6->SetListIndex(1);   // 神经内科, ksid 2
    ASSERT_EQ(e->Text7->ListCount(), 2);
    EXPECT_EQ(e->Text7->List(0), QStringLiteral("张明"));
    EXPECT_EQ(e->Text7->List(1), QStringLiteral("刘洋"));

    e->Combopart->SetListIndex(0);
    e->Combopart->SetListIndex(1);
    // Choosing the same entry twice counts twice. The text grows from 头颅 to 头颅,颈椎 and then to
    // 头颅,颈椎,颈椎, so duplicates are kept.
    e->Combopart->SetListIndex(1);
    EXPECT_EQ(e->Combopart->Text(), QStringLiteral("头颅,颈椎,颈椎"));
    // Text set by hand becomes the new base, and the next choice is appended to 手写 rather than to
    // the parts collected before it.
    e->Combopart->SetText(QStringLiteral("手写"));
    e->Combopart->SetListIndex(0);
    EXPECT_EQ(e->Combopart->Text(), QStringLiteral("手写,头颅"));
}

TEST_F(EditorTest, ViewAndModifyFillTheEditor)
{
    // Fractions on purpose: times is shown with two decimals, so 12.5 becomes 12.50, while the age
    // keeps its own form, 1.5.
    ExecuteSql(QStringLiteral("update MR_reports set times=12.5, age=1.5 where ctid=2"));
    Open(1, QStringLiteral("王建国"), kAll);
    // In the report list column 10 holds the ctid, which makes it the dependable key for picking a
    // report.
    ASSERT_TRUE(Select(10, QStringLiteral("2")));
    RunMainCommand(MainCommand::ViewReport, List());
    ASSERT_EQ(shown_, 1);
    // This report has no study to fetch, so the editor is shown directly, and its tree is still
    // empty at the end of the view checks.
    EXPECT_TRUE(downloads_.isEmpty());
    DataRecord *e = DataRecordForm();
    EXPECT_EQ(e->Text13->Text(), QStringLiteral("12.50"));
    EXPECT_EQ(e->Text4->Text(), QStringLiteral("1.5"));
    // A change of Text6 empties Text7, so an opener that filled the doctor first would lose him
    // again.
    EXPECT_EQ(e->Text6->Text(), QStringLiteral("神经内科"));
    EXPECT_EQ(e->Text7->Text(), QStringLiteral("刘洋"));   // set after Text6
    EXPECT_EQ(e->Text9->Text(), CurrentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(e->Text12->Text(), QStringLiteral("王建国"));
    EXPECT_EQ(e->Combopart->Text(), QStringLiteral("头颅,颈椎"));
    EXPECT_TRUE(e->Text15->Text().contains(QStringLiteral("\r\n")));
    EXPECT_EQ(e->Text17->Text(), QStringLiteral("21"));
    EXPECT_FALSE(e->EditMode());
    for (HvButton *b : {e->ButtnSave, e->Buttnmbzr, e->ButtnSwmb, e->ButtnClear})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(e->ButtnEnable->isEnabled());
    // View mode already holds the update mark and the report's id. Switching to edit mode later
    // therefore needs no second look at the list to know which row to write.
    EXPECT_EQ(e->Savebj(), QStringLiteral("update"));
    EXPECT_EQ(e->UpdateIdout(), QStringLiteral("2"));
    EXPECT_TRUE(e->UpdateTable());
    EXPECT_EQ(e->List(), &List());
    EXPECT_EQ(e->CurrentPage(), 0);
    EXPECT_EQ(e->TreeView1->Nodes().Count(), 0);

    RunMainCommand(MainCommand::ModifyReport, List());
    // Fetched anew after the second command, because the test does not rely on the earlier pointer
    // still naming the current editor.
    e = DataRecordForm();
    EXPECT_TRUE(e->EditMode());
    // The author stays locked even in edit mode, so it cannot be changed by hand.
    EXPECT_FALSE(e->Text12->isEnabled());
    EXPECT_TRUE(e->ButtnSave->isEnabled());
    // Printing is off while there may be unsaved changes, since the print works from a saved
    // report.
    EXPECT_FALSE(e->ButtnPrint->isEnabled());
    EXPECT_TRUE(e->Addpic->isEnabled());
}

TEST_F(EditorTest, OwnerTestEmptyListsAndAReportDeletedMeanwhile)
{
    bool noOthers[8] = {true, true, false, true, true, true, true, true};
    // The trailing space makes the stored name differ from the user's. Report 4 therefore counts
    // as someone else's and is refused, which shows that the comparison does not trim.
    ExecuteSql(QStringLiteral("update MR_reports set rpdr='王建国 ' where ctid=4"));
    Open(1, QStringLiteral("王建国"), noOthers);
    struct Case {
        const char *ctid;
        bool allowed;
    };
    // Report 1 belongs to another author, 2 to the user and 4 to the name with the space. Each
    // goes through both modify and delete, which must agree on who may act.
    for (const Case &c : {Case{"1", false}, Case{"2", true}, Case{"4", false}}) {
        answers_.clear();
        shown_ = 0;
        ASSERT_TRUE(Select(10, QString::fromLatin1(c.ctid)));
        RunMainCommand(MainCommand::ModifyReport, List());
        EXPECT_EQ(shown_, c.allowed ? 1 : 0) << c.ctid;
        if (!c.allowed) {
            ASSERT_EQ(answers_.requests().size(), 1);
            EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("你没有修改其他人所建报告的权限，操作取消"));
            EXPECT_EQ(answers_.requests()[0].icon(), Msg::Information);
        }
        // Delete from the list refuses the same reports.
        answers_.clear();
        // Cancel answers the confirmation of the permitted report, so it survives for the steps
        // below. Either way there is one message, and its text tells a refusal from a
        // confirmation.
        answers_.push(Msg::Cancel);
        RunMainCommand(MainCommand::DeleteReport, List());
        ASSERT_EQ(answers_.requests().size(), 1);
        EXPECT_EQ(answers_.requests()[0].text == QStringLiteral("你没有删除其他人所建报告的权限，操作取消"), !c.allowed);
    }

    // A report deleted on another desk after the list was loaded.
    DropDataRecord();
    ExecuteSql(QStringLiteral("delete from MR_reports where ctid=2"));
    // The row can still be selected because the list has not been reloaded since the report was
    // deleted. The opener has to find out from the database.
    ASSERT_TRUE(Select(10, QStringLiteral("2")));
    answers_.clear();
    shown_ = 0;
    RunMainCommand(MainCommand::ViewReport, List());
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("没有符合条件的数据返回"));
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("系统错误"));
    EXPECT_EQ(shown_, 0);
    // A failed opening must not leave a half-filled editor behind. The editor was dropped before
    // this step so that the check means something.
    EXPECT_FALSE(DataRecordLoaded());

    // Empty lists: each action's own text, and no editor.
    MainForm()->DTPicker1->SetValue(QDate(2001, 1, 1));
    MainForm()->ReloadList();
    ASSERT_TRUE(Worklist::IsEmptyList(*Grid()));
    // With a printer present, the message in the print case can come only from the empty list and
    // not from a missing printer.
    SetTestPrinters({QStringLiteral("PDF")});
    struct Empty {
        MainCommand command;
        const char *text;
    };
    for (const Empty &c : {Empty{MainCommand::ViewReport, "当前数据记录为空，不能进行查看操作"},
                           Empty{MainCommand::ModifyReport, "当前数据记录为空，不能进行修改操作"},
                           Empty{MainCommand::DeleteReport, "当前数据记录为空，不能进行删除操作"},
                           Empty{MainCommand::PrintReport, "当前记录集为空，没有需要打印的报告"}}) {
        answers_.clear();
        RunMainCommand(c.command, List());
        ASSERT_EQ(answers_.requests().size(), 1) << c.text;
        EXPECT_EQ(answers_.requests()[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("错误"));
        EXPECT_FALSE(DataRecordLoaded()) << c.text;
    }
    EXPECT_TRUE(previews_.isEmpty());
    // The appointment list has an empty message of its own, so the check is repeated there with a
    // date that has no entries.
    MainForm()->BtnList_Click(3);
    MainForm()->DTPicker1->SetValue(QDate(2001, 1, 1));
    MainForm()->ReloadList();
    answers_.clear();
    RunMainCommand(MainCommand::NewReportFromAppointment, List());
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("当前数据记录为空，不能进行新建报告操作"));
    EXPECT_FALSE(DataRecordLoaded());
}

TEST_F(EditorTest, AStudyReportGoesThroughTheDownloadWindowWithItsPatientUid)
{
    // A study whose files are not on this desk, with a PatientUID above 32767.
    ExecuteSql(QStringLiteral("insert into Patient (PatientID, PatientUID, PatientsSex, PatientsName) values ('P40000', 40000, 'M', '甲')"));
    // The tree needs the whole chain: the study points to the patient by PatientUID, the series to
    // the study and the image to both.
    ExecuteSql(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID, AccessDate) values ('9.9', 40000, 'P40000', '2026-01-01')"));
    ExecuteSql(QStringLiteral("insert into Series (SeriesInstanceUID, ReferencedStudyComponent, SeriesNumber) values ('9.9.1', '9.9', 1)"));
    ExecuteSql(QStringLiteral("insert into dcmImage (SOPInstanceUID, SeriesInstanceUID, StudyInstanceUID, Modality) values ('9.9.1.1', '9.9.1', '9.9', 'MR')"));
    // obligate6 is what ties a report to a study. The number does not fit a signed 16-bit integer,
    // so a narrow conversion on the way to the download window would show.
    ExecuteSql(QStringLiteral("update MR_reports set obligate6=40000 where ctid=2"));
    Open(1);
    ASSERT_TRUE(Select(10, QStringLiteral("2")));
    RunMainCommand(MainCommand::ViewReport, List());
    // The editor is not shown yet. It is named as nextForm and waits, already filled, while the
    // download window gets its turn.
    EXPECT_EQ(shown_, 0);
    ASSERT_EQ(downloads_.size(), 1);
    EXPECT_EQ(downloads_[0].value(QStringLiteral("studyID")).toString(), QStringLiteral("40000"));
    EXPECT_EQ(downloads_[0].value(QStringLiteral("nextForm")).toString(), QStringLiteral("DataRecord"));
    DataRecord *e = DataRecordForm();
    // Node items count from 1, and the root's key is "top" followed by the PatientUID. The ASSERT
    // keeps Item(1) from being asked of an empty tree.
    ASSERT_GE(e->TreeView1->Nodes().Count(), 1);
    EXPECT_EQ(e->TreeView1->Nodes().Item(1)->Key(), QStringLiteral("top40000"));

    // Without a download window the editor is shown at once.
    SetWindowOpener(QStringLiteral("FrmDcmdownload"), nullptr);
    RunMainCommand(MainCommand::ViewReport, List());
    EXPECT_EQ(shown_, 1);
}

TEST_F(EditorTest, ImagesAndReferencesOfAStoredReport)
{
    // Slot 1 has a well-formed reference, a path and a number parted by one bar. Slot 3 has two
    // bars, which does not split into such a pair. Slots 2 and 4 have no stored image.
    ExecuteSql(QStringLiteral("update MR_reports set dicompic1='\\MR1\\MR.1|2', rptimage1=?, dicompic3='a|b|c', "
                              "rptimage3=? where ctid=2"),
               {QByteArray("first-image"), QByteArray("3")});
    Open(1);
    ASSERT_TRUE(Select(10, QStringLiteral("2")));
    RunMainCommand(MainCommand::ViewReport, List());
    // The whole opening gives a single message, and it does not stop the remaining fields and
    // slots from being filled.
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("图像数据调入出错，一副图象未能打开"));
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("提示"));
    DataRecord *e = DataRecordForm();
    EXPECT_EQ(e->Txtdicompic[0]->text(), QStringLiteral("\\MR1\\MR.1"));
    EXPECT_EQ(e->Txtdicomxh[0]->text(), QStringLiteral("2"));
    EXPECT_EQ(e->Txtdicompic[2]->text(), QString());
    // A slot counts as used because of its stored image, not its reference: slot 3 is used
    // although its reference was dropped. The arrays count from 0 and the working files from 1, so
    // element 0 belongs to ImageWorkingFile(1).
    EXPECT_EQ(e->ImageSlotUsed, (std::array<bool, 4>{true, false, true, false}));
    EXPECT_EQ(ReadFileBytes(ImageWorkingFile(1)), QByteArray("first-image"));
    EXPECT_EQ(e->Picload[0]->property("Tag").toString(), ImageWorkingFile(1));
    EXPECT_EQ(e->Picload[1]->property("Tag").toString(), QString());
    EXPECT_FALSE(QFile::exists(ImageWorkingFile(2)));
}

// Loading an image writes it to a working file first. When that fails, the editor has nothing to
// save for the slot, and the stored image must survive all the same.
TEST_F(EditorTest, AnImageThatCannotBeWrittenIsKeptBySaves)
{
    ExecuteSql(QStringLiteral("update MR_reports set dicompic1='a|1', rptimage1=?, rptimage2=? where ctid=2"),
               {QByteArray("one"), QByteArray("two")});
    // A folder in the way of slot 1's working file.
    QDir().mkpath(ImageWorkingFile(1));
    Open(1, QStringLiteral("王建国"));
    ASSERT_TRUE(Select(10, QStringLiteral("2")));
    RunMainCommand(MainCommand::ModifyReport, List());
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_TRUE(answers_.requests()[0].text.contains(QStringLiteral("报告图像1")));
    DataRecord *e = DataRecordForm();
    // Slot 1 is not used, since its image never reached the desk, but it is marked to be kept.
    // That mark sets it apart from slots 3 and 4, which are simply empty. Slot 2 loads normally
    // beside it.
    EXPECT_EQ(e->ImageSlotUsed, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(e->KeepStoredImage, (std::array<bool, 4>{true, false, false, false}));
    e->SetFieldText(F::Text16, QStringLiteral("改"));
    answers_.clear();
    e->ButtnSave_Click();
    EXPECT_TRUE(answers_.requests().isEmpty());
    // The reference and the image belong together, so both are kept. Slot 2 is checked as well, to
    // show that an image which did load is stored again unchanged.
    EXPECT_EQ(Text(QStringLiteral("select dicompic1 from MR_reports where ctid=2")), QStringLiteral("a|1"));
    EXPECT_EQ(Text(QStringLiteral("select rptimage1 from MR_reports where ctid=2")), QStringLiteral("one"));
    EXPECT_EQ(Text(QStringLiteral("select rptimage2 from MR_reports where ctid=2")), QStringLiteral("two"));
    // And so does every later save of this report, until the slot is captured anew.
    e->ButtnEnable_Click();
    e->ButtnSave_Click();
    EXPECT_TRUE(answers_.requests().isEmpty());
    EXPECT_EQ(Text(QStringLiteral("select rptimage1 from MR_reports where ctid=2")), QStringLiteral("one"));
}

// Follows a report from each list through saving to three places: the MR_reports row, the mark on
// the appointment or study it came from, and the list row on screen.
TEST_F(EditorTest, SaveRoundTripsOverOpenersAndLists)
{
    // List 1, new report: stored, added as the selected last row.
    Open(1);
    const int rowsBefore = Grid()->Rows();
    RunMainCommand(MainCommand::NewReport, List());
    DataRecord *e = DataRecordForm();
    EXPECT_TRUE(e->EditMode());
    EXPECT_EQ(e->Savebj(), QStringLiteral("insert"));
    FillValid(e);
    // Two blanks in an optional field are stored exactly as typed, not trimmed to an empty text.
    e->SetFieldText(F::Text5, QStringLiteral("  "));
    e->ButtnSave_Click();
    EXPECT_TRUE(answers_.requests().isEmpty());
    EXPECT_FALSE(e->EditMode());
    // The id is empty until the insert succeeds and is then the new ctid. The queries below use it
    // to find the row.
    const QString id = e->UpdateIdout();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(Grid()->Rows(), rowsBefore + 1);
    const int last = Grid()->Rows() - 1;
    EXPECT_EQ(Grid()->RowSel(), last);
    EXPECT_EQ(Grid()->TextMatrix(last, 0), QStringLiteral("MR7001"));
    // The list joins the age with its unit: 30 and the default 岁 give 30岁.
    EXPECT_EQ(Grid()->TextMatrix(last, 3), QStringLiteral("30岁"));
    EXPECT_EQ(Grid()->TextMatrix(last, 5), CurrentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(Grid()->TextMatrix(last, 10), id);
    EXPECT_EQ(Text(QStringLiteral("select bedid from MR_reports where ctid=?"), {id.toLongLong()}), QStringLiteral("  "));
    // Text13 was left empty, and the database gets 0 for it. obligate6 likewise becomes 0 for a
    // report without a study.
    EXPECT_EQ(Scalar(QStringLiteral("select times from MR_reports where ctid=?"), {id.toLongLong()}), 0);
    EXPECT_EQ(Text(QStringLiteral("select checksymptom from MR_reports where ctid=?"), {id.toLongLong()}),
              QStringLiteral("所见\r\n第二行"));
    EXPECT_EQ(Scalar(QStringLiteral("select obligate6 from MR_reports where ctid=?"), {id.toLongLong()}), 0);
    EXPECT_TRUE(e->ButtnPrint->isEnabled());

    // Modify and save again: the row is refreshed in place.
    e->ButtnEnable_Click();
    e->SetFieldText(F::Text16, QStringLiteral("改后"));
    e->ButtnSave_Click();
    EXPECT_TRUE(answers_.requests().isEmpty());
    EXPECT_EQ(Grid()->TextMatrix(last, 7), QStringLiteral("改后"));
    // Still a single added row: the first save turned the editor from insert to update, so saving
    // again neither stores nor lists a second report.
    EXPECT_EQ(Grid()->Rows(), rowsBefore + 1);
    delete e;

    // List 3, from an appointment: the appointment is marked; a second report
    // after New report marks nothing.
    MainForm()->BtnList_Click(3);
    ASSERT_TRUE(Select(2, QStringLiteral("MR0003")));
    // Column 1 of the appointment list is the yyid. It is read before the command runs, so the
    // later queries do not depend on what saving does to the grid.
    const QString yyid = Grid()->TextMatrix(Grid()->RowSel(), 1);
    RunMainCommand(MainCommand::NewReportFromAppointment, List());
    e = DataRecordForm();
    EXPECT_EQ(e->Text1->Text(), QStringLiteral("MR0003"));
    EXPECT_EQ(e->Text4->Text(), QStringLiteral("35"));
    EXPECT_EQ(e->ComboAge->Text(), QStringLiteral("岁"));
    EXPECT_EQ(e->Text6->Text(), QStringLiteral("骨科"));
    EXPECT_EQ(e->Text7->Text(), QStringLiteral("赵强"));
    EXPECT_EQ(e->Text13->Text(), QStringLiteral("650"));
    // Only what the appointment cannot supply is typed. FillValid would overwrite the number, name
    // and age that were just taken over.
    e->SetFieldText(F::Combopart, QStringLiteral("腰椎"));
    e->SetFieldText(F::Text15, QStringLiteral("所见"));
    e->SetFieldText(F::Text16, QStringLiteral("诊断"));
    e->ButtnSave_Click();
    EXPECT_TRUE(answers_.requests().isEmpty());
    const QString firstId = e->UpdateIdout();
    // The save marks the appointment as done and stores the report's id in it, and the list shows
    // the same in column 17.
    EXPECT_EQ(Scalar(QStringLiteral("select zt from yyxx where yyid=?"), {yyid.toLongLong()}), 1);
    EXPECT_EQ(Text(QStringLiteral("select ctid from yyxx where yyid=?"), {yyid.toLongLong()}), firstId);
    EXPECT_EQ(Grid()->TextMatrix(Grid()->RowSel(), 17), QStringLiteral("完成"));
    // New within the same editor has to let go of the appointment. If the link stayed, the second
    // save would replace firstId in yyxx with its own id.
    e->ButtnNew_Click();
    FillValid(e);
    e->ButtnSave_Click();
    EXPECT_NE(e->UpdateIdout(), firstId);
    EXPECT_EQ(Text(QStringLiteral("select ctid from yyxx where yyid=?"), {yyid.toLongLong()}), firstId);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from yyxx where ctid=?"), {e->UpdateIdout().toLongLong()}), 0);
    delete e;

    // List 2: a report made with a study's tree marks that study.
    MainForm()->BtnList_Click(2);
    ASSERT_TRUE(Select(0, QStringLiteral("1001")));
    // Opened step by step instead of through a command, so that a study's tree can be loaded
    // between the opening and edit mode.
    e = OpenDataRecord(ListOpening(List(), 0, QStringLiteral("insert")));
    // The tree is where the save gets its study from: 1001 ends up in obligate6, and the report's
    // id goes into the Status of that study.
    LoadDicomTree(e->TreeView1, 1001);
    EditorEditSetup(*e);
    FillValid(e);
    e->ButtnSave_Click();
    EXPECT_EQ(Text(QStringLiteral("select Status from Study where PatientUID=1001")), e->UpdateIdout());
    EXPECT_EQ(Scalar(QStringLiteral("select obligate6 from MR_reports where ctid=?"), {e->UpdateIdout().toLongLong()}), 1001);
    EXPECT_EQ(Grid()->TextMatrix(Grid()->RowSel(), 8), QStringLiteral("完成"));
    EXPECT_EQ(Grid()->TextMatrix(Grid()->RowSel(), 9), e->UpdateIdout());
    // On the study list New stays off after a save, whereas on the report list the same save
    // switches it on, as CommandStates shows.
    EXPECT_FALSE(e->ButtnNew->isEnabled());
}

TEST_F(EditorTest, ShowingHandsBackTheReportItEndsOn)
{
    Open(1);
    DataRecord *e = OpenDataRecord(ListOpening(List(), 0, QStringLiteral("insert")));
    EditorEditSetup(*e);
    FillValid(e);
    QString saved;
    // ShowDataRecord does not return until the editor is closed, so the steps are queued
    // beforehand and run inside its event loop. Saving comes before closing, because closing in
    // edit mode would ask a question.
    QTimer::singleShot(0, [&saved] {
        DataRecord *shown = DataRecordForm();
        shown->ButtnSave_Click();
        saved = shown->UpdateIdout();
        shown->close();
    });
    // The id has to be taken from the editor before it is destroyed: by the time the call returns,
    // no editor is loaded.
    const QString id = ShowDataRecord(MainForm());
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(id, saved);
    EXPECT_FALSE(DataRecordLoaded());
    // Without an editor nothing is shown.
    EXPECT_EQ(ShowDataRecord(MainForm()), QString());
}

TEST_F(EditorTest, NewReportBringsTheListBackToToday)
{
    Open(1);
    MainForm()->DTPicker1->SetValue(QDate(2001, 1, 1));
    // Starts from an empty list on a past date. A report made today would not appear there, so the
    // command has to move the date before it opens the editor.
    MainForm()->ReloadList();
    ASSERT_TRUE(Worklist::IsEmptyList(*Grid()));
    RunMainCommand(MainCommand::NewReport, List());
    EXPECT_EQ(MainForm()->DTPicker1->Value(), CurrentDate());
    // One heading row and three reports.
    EXPECT_EQ(Grid()->Rows(), 4);   // today's three demo reports
    EXPECT_EQ(shown_, 1);
    DataRecord *e = DataRecordForm();
    EXPECT_EQ(e->Text3->Text(), QStringLiteral("男"));
    EXPECT_EQ(e->ComboAge->Text(), QStringLiteral("岁"));
    EXPECT_EQ(e->Text12->Text(), QStringLiteral("系统管理员"));
    EXPECT_TRUE(e->EditMode());
    EXPECT_FALSE(e->Text12->isEnabled());
}

TEST_F(EditorTest, ValidationFocusesTheField)
{
    Open(1);
    RunMainCommand(MainCommand::NewReport, List());
    DataRecord *e = DataRecordForm();
    // Qt gives focus only within an active window, so the editor is really shown here and the test
    // waits for its activation before looking at focusWidget.
    e->show();
    QApplication::setActiveWindow(e);
    ASSERT_TRUE(QTest::qWaitForWindowActive(e));
    FillValid(e);
    // Not empty but not a number either. The whole entry is then selected, so typing replaces it.
    e->SetFieldText(F::Text4, QStringLiteral("4x"));
    e->ButtnSave_Click();
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("年龄应该为数字"));
    EXPECT_EQ(QApplication::focusWidget(), e->Text4);
    EXPECT_EQ(e->Text4->selectedText(), QStringLiteral("4x"));
    EXPECT_TRUE(e->EditMode());

    e->SetFieldText(F::Text4, QStringLiteral("4"));
    e->SetFieldText(F::Text16, QString());
    // Moves to the image page, where the diagnosis field is hidden. A hidden widget cannot take
    // focus, so the check has to return to page 0 first.
    e->Buttnpic_Click();
    ASSERT_EQ(e->CurrentPage(), 1);
    answers_.clear();
    e->ButtnSave_Click();
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("诊断意见不能为空"));
    EXPECT_EQ(e->CurrentPage(), 0);
    EXPECT_TRUE(e->Picdata2->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), e->Text16);
    EXPECT_TRUE(e->UpdateIdout().isEmpty());
}

// A save from an appointment takes several statements that must succeed or fail together, and so
// does a delete. Failing them one at a time shows that nothing is left half done.
TEST_F(EditorTest, InjectedFailuresKeepTheEditorInEditMode)
{
    Open(3);
    ASSERT_TRUE(Select(2, QStringLiteral("MR0004")));
    RunMainCommand(MainCommand::NewReportFromAppointment, List());
    DataRecord *e = DataRecordForm();
    FillValid(e);
    const QString reports = Text(QStringLiteral("select count(*) from MR_reports"));
    // The three steps of one save, in order. When the second or third fails the insert has already
    // run, so an unchanged report count proves that it was rolled back.
    for (const char *step : {"insert into MR_reports", "update yyxx set zt=1", "update MR_reports set dicompic1"}) {
        FailStatement(QString::fromLatin1(step));
        answers_.clear();
        e->ButtnSave_Click();
        // Switched off before the checks, because they query the same database.
        SetFailureInjector(nullptr);
        ASSERT_EQ(answers_.requests().size(), 1) << step;
        EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("错误"));
        EXPECT_TRUE(e->EditMode()) << step;
        EXPECT_TRUE(e->ButtnSave->isEnabled()) << step;
        EXPECT_EQ(e->Text1->Text(), QStringLiteral("MR7001"));
        // The id stays empty after a rollback. If the editor kept the id of the undone insert, the
        // next try would update a row that does not exist.
        EXPECT_TRUE(e->UpdateIdout().isEmpty());
        EXPECT_EQ(Grid()->TextMatrix(Grid()->RowSel(), 17), QString());
        EXPECT_EQ(Text(QStringLiteral("select count(*) from MR_reports")), reports);
        EXPECT_EQ(Scalar(QStringLiteral("select zt from yyxx where brid='MR0004'")), 0);
    }
    // Then it saves.
    answers_.clear();
    // The same editor and entries, now without a failure: the three failed attempts left nothing
    // behind that hinders the save.
    e->ButtnSave_Click();
    EXPECT_TRUE(answers_.requests().isEmpty());
    EXPECT_FALSE(e->EditMode());
    EXPECT_EQ(Grid()->TextMatrix(Grid()->RowSel(), 17), QStringLiteral("完成"));

    // A failed delete keeps the report, its marks and the editor.
    FailStatement(QStringLiteral("update yyxx set zt=0"));
    answers_.clear();
    answers_.push(Msg::OK);
    const QString id = e->UpdateIdout();
    e->ButtnDel_Click();
    SetFailureInjector(nullptr);
    EXPECT_EQ(e->UpdateIdout(), id);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from MR_reports where ctid=?"), {id.toLongLong()}), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select zt from yyxx where brid='MR0004'")), 1);
    EXPECT_EQ(e->Text1->Text(), QStringLiteral("MR7001"));
    EXPECT_EQ(Grid()->TextMatrix(Grid()->RowSel(), 17), QStringLiteral("完成"));

    // A delete that goes through opens the appointment again in the list.
    answers_.clear();
    answers_.push(Msg::OK);
    e->ButtnDel_Click();
    // With the report gone the editor holds no id, and the appointment is open again both in yyxx
    // and in the list.
    EXPECT_TRUE(e->UpdateIdout().isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("select zt from yyxx where brid='MR0004'")), 0);
    EXPECT_EQ(Grid()->TextMatrix(Grid()->RowSel(), 17), QString());
}

TEST_F(EditorTest, AnotherDeskChangesOrDeletesTheOpenReport)
{
    Open(1, QStringLiteral("王建国"));
    ASSERT_TRUE(Select(10, QStringLiteral("2")));
    RunMainCommand(MainCommand::ModifyReport, List());
    DataRecord *e = DataRecordForm();
    e->SetFieldText(F::Text16, QStringLiteral("本台诊断"));
    // A connection of its own, apart from the program's, plays the other workstation. Its change
    // is committed without the editor hearing of it.
    BareConnection other(kDemoDsn);
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(other.exec("update MR_reports set checkconclusion='他台诊断' where ctid=2"));

    // No leaves the other desk's text in place and the editor in edit mode, so the user's own
    // entries are not lost.
    answers_.push(Msg::No);
    e->ButtnSave_Click();
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("此报告已被其他工作站修改，保存将覆盖其修改，是否保存？"));
    EXPECT_TRUE(e->EditMode());
    EXPECT_EQ(Text(QStringLiteral("select checkconclusion from MR_reports where ctid=2")), QStringLiteral("他台诊断"));

    answers_.clear();
    answers_.push(Msg::Yes);
    // The question comes again, since declining did not make the editor accept the other version
    // as its starting point. Yes then overwrites it.
    e->ButtnSave_Click();
    EXPECT_EQ(answers_.requests().size(), 1);
    EXPECT_FALSE(e->EditMode());
    EXPECT_EQ(Text(QStringLiteral("select checkconclusion from MR_reports where ctid=2")), QStringLiteral("本台诊断"));

    // Gone meanwhile: refused, nothing written, still editing.
    e->ButtnEnable_Click();
    ASSERT_TRUE(other.exec("delete from MR_reports where ctid=2"));
    answers_.clear();
    // An update without a row to hit must not turn into an insert, so the count stays 0 and the
    // save ends with an error.
    e->ButtnSave_Click();
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("此报告已被删除，不能保存"));
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("错误"));
    EXPECT_TRUE(e->EditMode());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from MR_reports where ctid=2")), 0);
}

TEST_F(EditorTest, CommandStates)
{
    bool noTemplates[8] = {true, true, true, true, true, false, true, true};
    Open(1, QStringLiteral("系统管理员"), noTemplates);
    ASSERT_TRUE(Select(10, QStringLiteral("1")));
    RunMainCommand(MainCommand::ViewReport, List());
    DataRecord *e = DataRecordForm();
    // Set by hand so that the later reset by New can be seen without capturing a real image.
    e->ImageSlotUsed = {true, false, false, false};
    // on / off per button after New, Modify, Delete: New Enable Del Print Save mbzr Swmb Clear Addpic.
    auto states = [e] {
        QString s;
        for (QWidget *w : {static_cast<QWidget *>(e->ButtnNew), static_cast<QWidget *>(e->ButtnEnable),
                           static_cast<QWidget *>(e->ButtnDel), static_cast<QWidget *>(e->ButtnPrint),
                           static_cast<QWidget *>(e->ButtnSave), static_cast<QWidget *>(e->Buttnmbzr),
                           static_cast<QWidget *>(e->ButtnSwmb), static_cast<QWidget *>(e->ButtnClear),
                           static_cast<QWidget *>(e->Addpic)})
            s += w->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    e->ButtnEnable_Click();
    // Save, mbzr, Clear and Addpic are on. The 0 between them is Swmb, which edit mode would
    // enable but the missing template right keeps off.
    EXPECT_EQ(states(), QStringLiteral("000011011"));
    EXPECT_EQ(e->Savebj(), QStringLiteral("update"));
    e->ButtnClear_Click();
    EXPECT_EQ(e->Text1->Text(), QString());
    // Clear is not a plain wipe: the patient's number goes, but the author returns to its default.
    EXPECT_EQ(e->Text12->Text(), QStringLiteral("系统管理员"));
    e->ButtnNew_Click();
    EXPECT_EQ(states(), QStringLiteral("000011011"));
    EXPECT_EQ(e->Savebj(), QStringLiteral("insert"));
    EXPECT_TRUE(e->UpdateIdout().isEmpty());
    EXPECT_EQ(e->ImageSlotUsed, (std::array<bool, 4>{false, false, false, false}));
    answers_.clear();
    // Calls the handler directly although the button is disabled, since the handler makes its own
    // check for a report that was not saved yet.
    e->ButtnDel_Click();
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("新建状态下不能删除报告记录"));
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("系统错误"));
    FillValid(e);
    e->ButtnSave_Click();
    // The mirror image of edit mode: New, Enable, Del and Print are on and the editing buttons are
    // off.
    EXPECT_EQ(states(), QStringLiteral("111100000"));
    // Delete: the list row goes, the editor is empty and locked.
    const int rows = Grid()->Rows();
    answers_.clear();
    answers_.push(Msg::Cancel);
    e->ButtnDel_Click();
    EXPECT_EQ(Grid()->Rows(), rows);
    answers_.push(Msg::OK);
    e->ButtnDel_Click();
    EXPECT_EQ(Grid()->Rows(), rows - 1);
    // After a delete there is no report to modify, delete or print, so New is the one way on.
    EXPECT_EQ(states(), QStringLiteral("100000000"));
    EXPECT_FALSE(e->EditMode());
    EXPECT_EQ(e->Text9->Text(), CurrentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // Clear while locked does nothing.
    e->Text1->SetText(QStringLiteral("x"));
    e->ButtnClear_Click();
    EXPECT_EQ(e->Text1->Text(), QStringLiteral("x"));
}

TEST_F(EditorTest, DeletingTheLastListRowLeavesTheEmptyLook)
{
    // Leaves MR0001 as the single report of the list: one heading and one row.
    ExecuteSql(QStringLiteral("delete from MR_reports where ctid in (2, 4)"));
    Open(1);
    ASSERT_EQ(Grid()->Rows(), 2);
    answers_.push(Msg::OK);
    RunMainCommand(MainCommand::DeleteReport, List());
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("你将删除MR号为 MR0001 的报告,删除后将不能恢复,请确认是否删除?"));
    EXPECT_EQ(answers_.requests()[0].buttons(), Msg::OKCancel);
    // The last row is blanked instead of removed, so the grid keeps two rows. Code that counts
    // rows must ask IsEmptyList to tell this from one real report.
    EXPECT_TRUE(Worklist::IsEmptyList(*Grid()));
    // White lines on the white ground make the blank row invisible.
    EXPECT_EQ(Grid()->GridColor(), 0xFFFFFFu);
    EXPECT_EQ(Scalar(QStringLiteral("select zt from yyxx where brid='MR0001'")), 0);
    // A new report then takes the blank row.
    RunMainCommand(MainCommand::NewReport, List());
    DataRecord *e = DataRecordForm();
    FillValid(e);
    e->ButtnSave_Click();
    // Still two rows: the report fills the blank row instead of being added below it.
    EXPECT_EQ(Grid()->Rows(), 2);
    EXPECT_FALSE(Worklist::IsEmptyList(*Grid()));
    EXPECT_EQ(Grid()->TextMatrix(1, 0), QStringLiteral("MR7001"));
}

TEST_F(EditorTest, RightsAndPrintHandOffs)
{
    // With viewing alone allowed, making reports is refused, yet both print paths below still
    // work.
    bool viewOnly[8] = {true, false, false, false, false, false, false, false};
    Open(3, QStringLiteral("李淑芬"), viewOnly);
    RunMainCommand(MainCommand::NewReportFromAppointment, List());
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("你没有新建报告的权限，操作取消"));
    EXPECT_EQ(answers_.requests()[0].icon(), Msg::Information);
    EXPECT_FALSE(DataRecordLoaded());

    MainForm()->BtnList_Click(1);
    // The reports are there but no printer is, so the printer check stops the command before a
    // preview opens.
    SetTestPrinters(QStringList());
    answers_.clear();
    RunMainCommand(MainCommand::PrintReport, List());
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("没有安装打印机，请安装后再进行此操作"));
    SetTestPrinters({QStringLiteral("PDF")});
    RunMainCommand(MainCommand::PrintReport, List());
    ASSERT_EQ(previews_.size(), 1);
    EXPECT_EQ(previews_[0].value(QStringLiteral("OpenStatus")).toString(), QStringLiteral("frmmain"));

    // The editor's print: the printer first, then a saved report in view mode.
    RunMainCommand(MainCommand::ViewReport, List());
    DataRecord *e = DataRecordForm();
    EXPECT_FALSE(e->ButtnNew->isEnabled());   // no right to edit own reports
    e->ButtnPrint_Click();
    ASSERT_EQ(previews_.size(), 2);
    EXPECT_EQ(previews_[1].value(QStringLiteral("OpenStatus")).toString(), QStringLiteral("datarecord"));
    // Puts the fields into edit state without going through ButtnEnable, which is enough for the
    // print to refuse.
    e->SetFieldsEnabled(true);
    answers_.clear();
    e->ButtnPrint_Click();
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("新建状态或修改状态下不能进行此操作，请保存报告后打印"));
    // Now both conditions fail at once. The message about the printer shows that it is checked
    // before the edit state.
    SetTestPrinters(QStringList());
    answers_.clear();
    e->ButtnPrint_Click();
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("未打印机，安装打印机后才能使用打印设置功能。"));
}

// A main window on a session of its own, the program's left empty: the
// editor's author, its template right and the hospital line of both previews
// come from the session the list hands on.
TEST_F(EditorTest, TheEditorAndItsPreviewsTakeTheListsSession)
{
    // The fixture's session_ stays empty here. A window that read it instead of the session it was
    // handed would show an empty author or hospital.
    Mmain::Session own;
    bool noTemplates[8] = {true, true, true, true, true, false, true, true};
    SetLoggedInUser(own, QStringLiteral("u9"), QStringLiteral("王建国"), noTemplates);
    own.HospitalName = QStringLiteral("会话医院");
    own.ListMode = Worklist::Reports;
    // Differs from the skin 1 that the other tests use, so the form colour shows which session was
    // read.
    own.SkinId = 2;
    OpenMainWindow(own);
    ASSERT_NE(MainForm(), nullptr);
    SetTestPrinters({QStringLiteral("PDF")});

    RunMainCommand(MainCommand::NewReport, List());
    DataRecord *e = DataRecordForm();
    EXPECT_EQ(e->Text12->Text(), QStringLiteral("王建国"));
    EXPECT_FALSE(e->ButtnSwmb->isEnabled());
    EXPECT_EQ(e->palette().color(QPalette::Window), QColor(0xBA, 0xD8, 0xEE));   // skin 2's form colour

    RunMainCommand(MainCommand::PrintReport, List());
    ASSERT_EQ(previews_.size(), 1);
    EXPECT_EQ(previews_[0].value(QStringLiteral("HospitalName")).toString(), QStringLiteral("会话医院"));
    // Compares addresses: the preview gets this very session, not a copy of equal content.
    EXPECT_EQ(SessionArg(previews_[0]), &own);
    RunMainCommand(MainCommand::ViewReport, List());
    DataRecordForm()->ButtnPrint_Click();
    ASSERT_EQ(previews_.size(), 2);
    EXPECT_EQ(previews_[1].value(QStringLiteral("OpenStatus")).toString(), QStringLiteral("datarecord"));
    EXPECT_EQ(previews_[1].value(QStringLiteral("HospitalName")).toString(), QStringLiteral("会话医院"));
    EXPECT_EQ(SessionArg(previews_[1]), &own);

    // Both windows go before the session they were handed.
    delete DataRecordForm();
    // own is local and ends with this body, before TearDown runs, so the closing and the pending
    // deletions cannot be left to TearDown here.
    MainForm()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(EditorTest, PrintWithoutThePrintingServiceSaysSo)
{
    LocalCups cups;
    if (!cups.skipReason().isEmpty())
        GTEST_SKIP() << cups.skipReason().toStdString();
    ASSERT_TRUE(cups.AddRawQueue(QStringLiteral("Raw")));
    // Without test printers the program asks the real scheduler, which is the private one started
    // above.
    ClearTestPrinters();
    Open(1);
    RunMainCommand(MainCommand::ViewReport, List());
    DataRecord *e = DataRecordForm();
    ASSERT_NE(e, nullptr);
    // Stopped after the editor has opened, so both print paths meet a scheduler that answered
    // earlier and is now gone.
    cups.Stop();
    // Not "no printer installed": the scheduler does not answer.
    answers_.clear();
    RunMainCommand(MainCommand::PrintReport, List());
    e->ButtnPrint_Click();
    ASSERT_EQ(answers_.requests().size(), 2);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("无法连接打印服务"));
    EXPECT_EQ(answers_.requests()[1].text, QStringLiteral("无法连接打印服务"));
    EXPECT_TRUE(previews_.isEmpty());
}

TEST_F(EditorTest, TemplateHandOffs)
{
    QList<WindowArgs> calls;
    QList<QWidget *> owners;
    // Stands in for the template window. The lambda refers to local lists, so it has to be
    // unregistered before the test ends.
    SetWindowOpener(QStringLiteral("FrmMBmanager"), [&](QWidget *owner, const WindowArgs &args) {
        owners << owner;
        calls << args;
        // The picker appends as the manager does, through the editor's interface.
        if (args.value(QStringLiteral("OpenStatus")).toString() == QLatin1String("load"))
            if (auto *target = dynamic_cast<TemplateLoadTarget *>(owner)) {
                // Reads the part and writes it back with an addition, as a caller must who wants
                // to append: setting the text replaces it.
                const QString part = target->TemplateTargetText(TemplateTargetControl::Combopart);
                target->SetTemplateTargetText(TemplateTargetControl::Combopart, part + QStringLiteral(",腰椎"));
                target->SetTemplateTargetText(TemplateTargetControl::Text15, QStringLiteral("甲\r\n乙"));
            }
    });
    Open(1);
    ASSERT_TRUE(Select(10, QStringLiteral("1")));
    RunMainCommand(MainCommand::ViewReport, List());
    DataRecord *e = DataRecordForm();
    e->ButtnEnable->setEnabled(true);
    // F8's own check first: not in edit mode.
    e->Buttnmbzr_Click();
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("请在可编辑状态载入模板"));
    EXPECT_TRUE(calls.isEmpty());

    e->ButtnEnable_Click();
    e->Buttnpic_Click();
    ASSERT_EQ(e->CurrentPage(), 1);
    e->Buttnmbzr_Click();
    // One call, with page 0 in front again although the picker was started from the image page, so
    // the loaded text can be seen.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(owners[0], e);
    EXPECT_EQ(e->CurrentPage(), 0);
    EXPECT_EQ(e->Combopart->Text(), QStringLiteral("头颅,腰椎"));
    // The Tag has to follow the text even when a template sets it, not just when an entry is
    // chosen from the list.
    EXPECT_EQ(e->Combopart->Tag(), QStringLiteral("头颅,腰椎"));
    EXPECT_EQ(e->Text15->Text(), QStringLiteral("甲\r\n乙"));
    EXPECT_EQ(e->Text15->SelStart(), 0);

    // Saving as a template goes the other way: the editor passes Text14 and the findings as
    // arguments, and the window opens for an insert.
    e->ButtnSwmb_Click();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].value(QStringLiteral("Savebj")).toString(), QStringLiteral("insert"));
    EXPECT_EQ(calls[1].value(QStringLiteral("Text1")).toString(), e->Text14->Text());
    EXPECT_EQ(calls[1].value(QStringLiteral("Text2")).toString(), QStringLiteral("甲\r\n乙"));
    // TearDown does not clear this name, and calls and owners are about to go out of scope.
    SetWindowOpener(QStringLiteral("FrmMBmanager"), nullptr);
}

TEST_F(EditorTest, ClosingInEditModeAsks)
{
    Open(1);
    RunMainCommand(MainCommand::NewReport, List());
    DataRecord *e = DataRecordForm();
    e->show();
    FillValid(e);
    // A missing name makes the save behind Yes fail, which must cancel the closing as well.
    // Otherwise the entries would be lost.
    e->SetFieldText(F::Text2, QString());
    // Yes with a field that fails: the check's message, still open and editing.
    answers_.push(Msg::Yes);
    e->close();
    ASSERT_EQ(answers_.requests().size(), 2);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("报告未保存，是否保存？"));
    EXPECT_EQ(answers_.requests()[0].buttons(), Msg::YesNo);
    EXPECT_EQ(answers_.requests()[1].text, QStringLiteral("病人姓名不能为空"));
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(e->EditMode());
    // Escape takes the same road; No closes without saving.
    answers_.clear();
    answers_.push(Msg::No);
    QTest::keyClick(e, Qt::Key_Escape);
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("报告未保存，是否保存？"));
    EXPECT_FALSE(e->isVisible());
}

TEST_F(EditorTest, FunctionKeysRunOnlyWhileTheirButtonIsEnabled)
{
    Open(1);
    ASSERT_TRUE(Select(10, QStringLiteral("1")));
    RunMainCommand(MainCommand::ViewReport, List());
    DataRecord *e = DataRecordForm();
    e->show();
    QTest::keyClick(e->Text1, Qt::Key_F5);   // view mode: nothing
    EXPECT_TRUE(answers_.requests().isEmpty());
    // Sent to a button, not a field: the function keys belong to the window, whichever control has
    // the focus. F2 acts as New and F5 as Save.
    QTest::keyClick(e->ButtnBack, Qt::Key_F2);
    EXPECT_TRUE(e->EditMode());
    EXPECT_EQ(e->Savebj(), QStringLiteral("insert"));
    FillValid(e);
    QTest::keyClick(e->Text2, Qt::Key_F5);
    EXPECT_FALSE(e->EditMode());
    EXPECT_FALSE(e->UpdateIdout().isEmpty());
    // A key the focused control ignores reaches the window once more on its
    // way up: its command still runs once.
    int captures = 0, pickers = 0;
    // Replaces the real capture with a counter, so the key can be tested without an image source.
    e->CaptureToSlot = [&captures] { ++captures; };
    SetWindowOpener(QStringLiteral("FrmMBmanager"), [&pickers](QWidget *, const WindowArgs &) { ++pickers; });
    e->ButtnEnable_Click();
    // Capturing belongs to the image page, so F9 does nothing on page 0 even in edit mode.
    QTest::keyClick(e->Text2, Qt::Key_F9);   // page 0: nothing
    EXPECT_EQ(captures, 0);
    QTest::keyClick(e->Text2, Qt::Key_F8);
    EXPECT_EQ(pickers, 1);
    e->Buttnpic_Click();
    QTest::keyClick(e->Addpic, Qt::Key_F9);
    QTest::keyClick(e->Addpic, Qt::Key_F9);
    // Two presses and two captures. A key handled at both stops on its way up would give four.
    EXPECT_EQ(captures, 2);
    // The lambda refers to the local counter, and TearDown does not clear this name.
    SetWindowOpener(QStringLiteral("FrmMBmanager"), nullptr);
    e->Buttninfo_Click();
    // Enter moves to the next field of the field map.
    e->ButtnEnable_Click();
    // Enter is checked by where the focus goes, which needs an active window.
    QApplication::setActiveWindow(e);
    ASSERT_TRUE(QTest::qWaitForWindowActive(e));
    e->Text1->setFocus();
    QTest::keyClick(e->Text1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), e->Text2);
}

TEST_F(EditorTest, ThemedChromePixelRows)
{
    Open(1);
    DataRecord *e = MakeEditor();
    e->resize(1000, 700);
    PictureBox *bar = e->Picbottom;
    // The rows below are counted for a bar of this height; with another one the gradient steps
    // would not fit.
    ASSERT_EQ(bar->ScaleHeight(), 33);
    const QImage img = bar->Image();
    // Packs red into the lowest byte, the order used by the theme's colour numbers. The form
    // colour BA, D8, EE would read 0xEED8BA, so these constants are not in the usual RRGGBB order.
    auto rgb = [](const QImage &im, int x, int y) {
        const QColor c = im.pixelColor(x, y);
        return c.red() | (c.green() << 8) | (c.blue() << 16);
    };
    for (int y = 0; y <= 3; ++y)
        EXPECT_EQ(rgb(img, 10, y), 0xC8C8C8) << y;
    EXPECT_EQ(rgb(img, 10, 4), 0x404040);
    EXPECT_EQ(rgb(img, 10, 5), 0xF0F0F0);
    // The bottom row lies 27 rows below row 5, which makes it the last of 28 steps counted from 0.
    EXPECT_EQ(rgb(img, 10, 32), BandGradientColor(session_.Colors().StatusColorB, session_.Colors().StatusColorA, 27, 28));

    const QImage panel = e->RptPictureBox->Image();
    const int x = panel.width() / 2;
    EXPECT_EQ(rgb(panel, x, 0), session_.Colors().LineColor);
    // The heading band runs from row 1 to row 20 between two border lines at 0 and 21. Here the
    // step equals the row, so row 20 is step 20 of 20, the end colour itself.
    EXPECT_EQ(rgb(panel, 5, 1), BandGradientColor(session_.Colors().BandColorB, session_.Colors().BandColorA, 1, 20));
    EXPECT_EQ(rgb(panel, 5, 20), BandGradientColor(session_.Colors().BandColorB, session_.Colors().BandColorA, 20, 20));
    EXPECT_EQ(rgb(panel, 5, 21), session_.Colors().LineColor);
    // A grey line closes the area under the band, and the white ground starts right below it.
    EXPECT_EQ(rgb(panel, 5, 43), 0xC0C0C0);
    EXPECT_EQ(rgb(panel, 5, 44), 0xFFFFFF);
    EXPECT_EQ(rgb(panel, 0, 100), session_.Colors().LineColor);   // side line
}
