// The received-study list's report actions on the demo database, from the
// real main window: "图文报告" (new report from a study, or its report) and
// the deletion of a study.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>

#include "clock.h"
#include "combobox.h"
#include "datarecord.h"
#include "db.h"
#include "demofixture.h"
#include "editortesthelpers.h"
#include "flexgrid.h"
#include "frmmain.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "loginstate.h"
#include "maincommands.h"
#include "msgbox.h"
#include "multilinetextbox.h"
#include "reportopeners.h"
#include "studyreports.h"
#include "theme.h"
#include "treeview.h"
#include "worklist.h"

namespace {

using F = EditorField;
// SetUp passes this to SetLoggedInUser, so no command is held back by one of the eight flags being
// off.
const bool kAll[8] = {true, true, true, true, true, true, true, true};

// Each test gets its own session, database and main window. The openers of the editor and download
// windows are replaced by recorders, so a test reads from shown_ and downloads_ which window a
// command asked for, and with which arguments. Message boxes are answered from answers_, which
// also keeps each request for checking.
class StudyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs; that
        // is why TearDown checks MainForm() before closing it.
        ASSERT_TRUE(db_.connected());
        InstallReportEditorCommands();
        // Both recorders capture this fixture, so they must not stay registered after the test;
        // TearDown replaces them with null.
        SetWindowOpener(QStringLiteral("DataRecord"), [this](QWidget *, const WindowArgs &) { ++shown_; });
        SetWindowOpener(QStringLiteral("FrmDcmdownload"),
                        [this](QWidget *, const WindowArgs &args) { downloads_ << args; });
        SetLoggedInUser(session_, QStringLiteral("u1"), QStringLiteral("系统管理员"), kAll);
        session_.ListMode = 2;
        session_.SkinId = 1;
        OpenMainWindow(session_);
        ASSERT_NE(MainForm(), nullptr);
    }
    void TearDown() override
    {
        // A test that stops at an ASSERT after FailStatement never reaches its own reset, and the
        // injected failure would then carry over into the next test.
        SetFailureInjector(nullptr);
        DropDataRecord();
        if (MainForm())
            MainForm()->close();
        // No event loop runs between tests, so objects waiting on deleteLater would stay alive.
        // Sending the deferred deletes here destroys them while the fixture's session and database
        // still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const char *name : {"DataRecord", "FrmDcmdownload"})
            SetWindowOpener(QString::fromLatin1(name), nullptr);
    }
    MSHFlexGrid *Grid() { return MainForm()->MSHFlexGrid1; }
    // The list the main window hands its commands.
    WorklistSelection &List() { return MainForm()->Selection(); }
    // Makes the row whose column 0 holds uid the current one and returns its number, or -1 with
    // the selection unchanged. Row 0 is passed over, so a hit is at least 1 and callers test for a
    // result above 0.
    int Select(const QString &uid)
    {
        for (int r = 1; r < Grid()->Rows(); ++r)
            if (Grid()->TextMatrix(r, 0) == uid) {
                // Row and RowSel are set to the same row, so that the selection covers this row
                // alone.
                Grid()->SetRow(r);
                Grid()->SetRowSel(r);
                return r;
            }
        return -1;
    }
    // The same search as Select without moving the selection, for checks made after a command has
    // run.
    int RowOf(const QString &uid)
    {
        for (int r = 1; r < Grid()->Rows(); ++r)
            if (Grid()->TextMatrix(r, 0) == uid)
                return r;
        return -1;
    }

    Mmain::Session session_;   // the program's session, as main makes it
    DemoDatabase db_;
    ScopedMsgBoxAnswers answers_;
    int shown_ = 0;
    QList<WindowArgs> downloads_;
};

}  // namespace

TEST(StudyPrefill, SexAndAgeRules)
{
    // Blanks around the code are ignored, M and F become the Chinese words, O becomes empty, and a
    // code without a rule, such as U, comes back as it is.
    const struct {
        const char *code, *sex;
    } sexes[] = {{" M ", "男"}, {"F", "女"}, {"O", ""}, {" O", ""}, {"U", "U"}, {"", ""}};
    for (const auto &s : sexes)
        EXPECT_EQ(StudySexText(QString::fromUtf8(s.code)), QString::fromUtf8(s.sex)) << s.code;
    // The leading digits become the number without their zeros, and the last letter picks the
    // unit: "045Y" gives 45 and 岁. Reading stops at the first non-digit, so "4.5Y" gives 4 and
    // "abcY" gives no number but still a unit.
    const struct {
        const char *age, *number, *unit;
    } ages[] = {
        {"045Y", "45", "岁"}, {"003M", "3", "月"}, {"010D", "10", "天"}, {"012W", "12", "(default)"},
        {"Y", "", "岁"},      {"", "", "(default)"}, {"abcY", "", "岁"}, {"4.5Y", "4", "岁"},
    };
    for (const auto &a : ages) {
        // The unit starts with a marker, so the table can tell a unit that was left alone (W, or
        // an empty age) from one that was set.
        QString number, unit = QStringLiteral("(default)");
        StudyAgeText(QString::fromUtf8(a.age), &number, &unit);
        EXPECT_EQ(number, QString::fromUtf8(a.number)) << a.age;
        EXPECT_EQ(unit, QString::fromUtf8(a.unit)) << a.age;
    }
}

TEST_F(StudyTest, ANewReportFromAStudyIsPrefilledAndMarksTheStudyOnceSaved)
{
    // The padded sex code and the age in weeks send the special cases of both prefill rules
    // through the database and into the editor's fields.
    ExecuteSql(QStringLiteral("update Patient set PatientsSex=' M ' where PatientUID=1001"));
    ExecuteSql(QStringLiteral("update Study set PatientsAge='012W' where PatientUID=1001"));
    const int row = Select(QStringLiteral("1001"));
    ASSERT_GT(row, 0);
    // Column 8 holds the study's state, and the command goes by it: 新 starts a new report, while
    // 完成 opens the one whose id is in column 9.
    ASSERT_EQ(Grid()->TextMatrix(row, 8), QStringLiteral("新"));
    // Leaves a file in the first image slot, as if from an earlier report. Starting a new report
    // has to remove it, which is checked below along with the four unused slots.
    QFile stale(ImageWorkingFile(1));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    RunMainCommand(MainCommand::ReportFromStudy, List());
    EXPECT_TRUE(answers_.requests().isEmpty());
    // The study's files are not on this desk: the download window first.
    EXPECT_EQ(shown_, 0);
    // This has to be an ASSERT, because the next lines index downloads_[0].
    ASSERT_EQ(downloads_.size(), 1);
    EXPECT_EQ(downloads_[0].value(QStringLiteral("studyID")).toString(), QStringLiteral("1001"));
    EXPECT_EQ(downloads_[0].value(QStringLiteral("nextForm")).toString(), QStringLiteral("DataRecord"));

    // The editor is already filled in although its window was not opened; the download window was
    // only told to go on to it through nextForm.
    DataRecord *e = DataRecordForm();
    EXPECT_EQ(e->Text1->Text(), QStringLiteral("MR1001"));
    EXPECT_EQ(e->Text2->Text(), QStringLiteral("陈静"));
    EXPECT_EQ(e->Text3->Text(), QStringLiteral("男"));
    EXPECT_EQ(e->Text4->Text(), QStringLiteral("12"));
    EXPECT_EQ(e->ComboAge->Text(), QStringLiteral("岁"));   // W leaves the default
    EXPECT_EQ(e->Text9->Text(), CurrentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(e->TreeView1->Nodes().Item(1)->Key(), QStringLiteral("top1001"));
    EXPECT_TRUE(e->EditMode());
    EXPECT_TRUE(e->Addpic->isEnabled());
    EXPECT_FALSE(e->ButtnNew->isEnabled());
    EXPECT_TRUE(e->ButtnSave->isEnabled());
    EXPECT_EQ(e->ImageSlotUsed, (std::array<bool, 4>{false, false, false, false}));
    EXPECT_FALSE(QFile::exists(ImageWorkingFile(1)));
    EXPECT_EQ(DataRecordForm()->CurrentPage(), 1);
    // "insert" with an empty UpdateIdout means that saving adds a report. After the save,
    // UpdateIdout holds the new row's ctid.
    EXPECT_EQ(DataRecordForm()->Savebj(), QStringLiteral("insert"));
    EXPECT_EQ(DataRecordForm()->UpdateIdout(), QString());
    EXPECT_TRUE(DataRecordForm()->UpdateTable());

    e->SetFieldText(F::Combopart, QStringLiteral("头颅"));
    e->SetFieldText(F::Text15, QStringLiteral("所见"));
    e->SetFieldText(F::Text16, QStringLiteral("诊断"));
    e->ButtnSave_Click();
    const QString id = DataRecordForm()->UpdateIdout();
    ASSERT_FALSE(id.isEmpty());
    // The link is kept on both sides: the study's Status takes the report's ctid, and the report's
    // obligate6 takes the PatientUID.
    EXPECT_EQ(Text(QStringLiteral("select Status from Study where PatientUID=1001")), id);
    EXPECT_EQ(Scalar(QStringLiteral("select obligate6 from MR_reports where ctid=?"), {id.toLongLong()}), 1001);
    // The test does not reload the list, so the save itself must have updated this row's state and
    // report id.
    EXPECT_EQ(Grid()->TextMatrix(row, 8), QStringLiteral("完成"));
    EXPECT_EQ(Grid()->TextMatrix(row, 9), id);

    // "图文报告" on the same row now opens that report.
    delete DataRecordForm();
    // With the old editor deleted and the record emptied, what is checked next can only come from
    // the second command.
    downloads_.clear();
    RunMainCommand(MainCommand::ReportFromStudy, List());
    ASSERT_EQ(downloads_.size(), 1);
    EXPECT_EQ(DataRecordForm()->Text15->Text(), QStringLiteral("所见"));
    EXPECT_EQ(DataRecordForm()->UpdateIdout(), id);
}

// A PatientUID past 2^31 goes whole from the list to the download window,
// the editor's tree, the saved report's link and the report opened again.
TEST_F(StudyTest, APatientUidPast2To31OpensItsStudy)
{
    // A signed 32-bit integer ends at 2147483647, so a conversion to int anywhere on the way would
    // lose this value.
    const QString big = QStringLiteral("3000000002");
    // Both tables get the new number, so the patient and the study still belong together.
    for (const char *table : {"Patient", "Study"})
        ExecuteSql(QStringLiteral("update %1 set PatientUID=? where PatientUID=1002").arg(QLatin1String(table)),
                   {big.toLongLong()});
    // The list was filled before the update and still shows 1002, so Select would not find the new
    // number without a reload.
    MainForm()->ReloadList();
    ASSERT_GT(Select(big), 0);
    RunMainCommand(MainCommand::ReportFromStudy, List());
    EXPECT_TRUE(answers_.requests().isEmpty());
    ASSERT_EQ(downloads_.size(), 1);
    EXPECT_EQ(downloads_[0].value(QStringLiteral("studyID")).toString(), big);
    DataRecord *e = DataRecordForm();
    EXPECT_EQ(e->Text1->Text(), QStringLiteral("MR1002"));
    EXPECT_EQ(e->TreeView1->Nodes().Item(1)->Key(), QStringLiteral("top") + big);
    EXPECT_GT(e->TreeView1->Nodes().Count(), 1);

    e->SetFieldText(F::Combopart, QStringLiteral("头颅"));
    e->SetFieldText(F::Text15, QStringLiteral("所见"));
    e->SetFieldText(F::Text16, QStringLiteral("诊断"));
    e->ButtnSave_Click();
    const QString id = DataRecordForm()->UpdateIdout();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("select obligate6 from MR_reports where ctid=?"), {id.toLongLong()}),
              big.toLongLong());
    EXPECT_EQ(Text(QStringLiteral("select Status from Study where PatientUID=?"), {big.toLongLong()}), id);

    // Opened again from the list, the report finds its study.
    delete DataRecordForm();
    downloads_.clear();
    RunMainCommand(MainCommand::ReportFromStudy, List());
    ASSERT_EQ(downloads_.size(), 1);
    EXPECT_EQ(downloads_[0].value(QStringLiteral("studyID")).toString(), big);
    EXPECT_EQ(DataRecordForm()->TreeView1->Nodes().Item(1)->Key(), QStringLiteral("top") + big);
}

TEST_F(StudyTest, OpenReportFromImageIsReadOnlyOnTheImagePage)
{
    const int row = Select(QStringLiteral("1003"));
    ASSERT_GT(row, 0);
    ASSERT_EQ(Grid()->TextMatrix(row, 8), QStringLiteral("完成"));
    const QString id = Grid()->TextMatrix(row, 9);
    RunMainCommand(MainCommand::ReportFromStudy, List());
    EXPECT_TRUE(answers_.requests().isEmpty());
    // Which of the two windows comes first depends on whether the study's files are on this desk,
    // so the test accepts either, but exactly one.
    EXPECT_EQ(shown_ + downloads_.size(), 1);
    DataRecord *e = DataRecordForm();
    EXPECT_EQ(e->Text1->Text(), Text(QStringLiteral("select obligate5 from MR_reports where ctid=?"), {id.toLongLong()}));
    // A finished report opens locked: the editing buttons are off and only ButtnEnable, among
    // those checked, is on.
    EXPECT_FALSE(e->EditMode());
    for (HvButton *b : {e->ButtnNew, e->ButtnSave, e->Buttnmbzr, e->ButtnSwmb, e->ButtnClear})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(e->ButtnEnable->isEnabled());
    EXPECT_EQ(DataRecordForm()->CurrentPage(), 1);
    EXPECT_EQ(DataRecordForm()->Savebj(), QStringLiteral("update"));
    EXPECT_EQ(DataRecordForm()->UpdateIdout(), id);
    if (!downloads_.isEmpty()) {
        EXPECT_EQ(downloads_[0].value(QStringLiteral("studyID")).toString(), QStringLiteral("1003"));
    }

    // A report deleted meanwhile: its message, and nothing opens.
    delete DataRecordForm();
    // The list row still says 完成 and carries the old id, so the command goes looking for a report
    // that is gone.
    ExecuteSql(QStringLiteral("delete from MR_reports where ctid=?"), {id.toLongLong()});
    RunMainCommand(MainCommand::ReportFromStudy, List());
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("系统错误"));
    // Still 1 from the first opening, so the failed command asked for no further window.
    EXPECT_EQ(shown_ + downloads_.size(), 1);
    EXPECT_FALSE(DataRecordLoaded());
}

TEST_F(StudyTest, OtherStatesNoSelectionAndAnEmptyList)
{
    const int row = Select(QStringLiteral("1001"));
    ASSERT_GT(row, 0);
    // Only the grid's text changes, not the database; a state that is neither 新 nor 完成 makes the
    // command do nothing, without a message.
    Grid()->SetTextMatrix(row, 8, QStringLiteral("其他"));
    RunMainCommand(MainCommand::ReportFromStudy, List());
    EXPECT_TRUE(answers_.requests().isEmpty());
    EXPECT_FALSE(DataRecordLoaded());
    EXPECT_EQ(shown_ + downloads_.size(), 0);

    // A study deleted elsewhere meanwhile: its message, and no editor.
    Grid()->SetTextMatrix(row, 8, QStringLiteral("新"));
    ExecuteSql(QStringLiteral("delete from Patient where PatientUID=1001"));
    RunMainCommand(MainCommand::ReportFromStudy, List());
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("没有符合条件的数据返回"));
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("系统错误"));
    EXPECT_FALSE(DataRecordLoaded());
    answers_.clear();

    // Row 0 is not a study's row, so making it current stands for no selection, and both commands
    // must refuse in the same words.
    Grid()->SetRow(0);
    for (MainCommand c : {MainCommand::ReportFromStudy, MainCommand::DeleteImage})
        RunMainCommand(c, List());
    ASSERT_EQ(answers_.requests().size(), 2);
    for (const MsgBoxRequest &m : answers_.requests()) {
        EXPECT_EQ(m.text, QStringLiteral("请选择相关图像记录再进行此操作"));
        EXPECT_EQ(m.icon(), Msg::Critical);
        EXPECT_EQ(m.title, QStringLiteral("提示"));
    }
    answers_.clear();
    // Removing row 1 moves the next row up into its place, so the loop empties the list from the
    // top. The studies stay in the database.
    while (!Worklist::IsEmptyList(*Grid()))
        Worklist::RemoveListRow(*Grid(), 1);
    for (MainCommand c : {MainCommand::ReportFromStudy, MainCommand::DeleteImage})
        RunMainCommand(c, List());
    ASSERT_EQ(answers_.requests().size(), 2);
    for (const MsgBoxRequest &m : answers_.requests()) {
        EXPECT_EQ(m.text, QStringLiteral("当前图像接收列表为空，操作取消"));
        EXPECT_EQ(m.title, QStringLiteral("提示"));
    }
    EXPECT_FALSE(DataRecordLoaded());
}

TEST_F(StudyTest, DeleteImageAsksAndRunsBothStatementsOrNeither)
{
    const int rows = Grid()->Rows();
    ASSERT_GT(Select(QStringLiteral("1002")), 0);
    // The answer has to be queued before the command runs, since the command asks its question
    // while running.
    answers_.push(Msg::No);
    RunMainCommand(MainCommand::DeleteImage, List());
    ASSERT_EQ(answers_.requests().size(), 1);
    const MsgBoxRequest &q = answers_.requests()[0];
    EXPECT_EQ(q.text, QStringLiteral("你将删除编号为1002的DICOM图像,请确认是否删除?"));
    EXPECT_EQ(q.buttons(), Msg::YesNo);
    EXPECT_EQ(q.icon(), Msg::Information);
    EXPECT_EQ(q.title, QStringLiteral("提示"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Study where PatientUID=1002")), 1);

    // The second statement fails: nothing changes.
    FailStatement(QStringLiteral("delete from Patient"));
    answers_.push(Msg::Yes);
    RunMainCommand(MainCommand::DeleteImage, List());
    SetFailureInjector(nullptr);
    // One question from the refused deletion, then a second question and the error message from
    // the failed one, makes 3.
    ASSERT_EQ(answers_.requests().size(), 3);
    EXPECT_EQ(answers_.requests()[2].title, QStringLiteral("系统错误"));
    EXPECT_EQ(answers_.requests()[2].icon(), Msg::Critical);
    // The Study row was deleted before the Patient statement failed, so finding it here shows that
    // the first deletion was rolled back.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Study where PatientUID=1002")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Patient where PatientUID=1002")), 1);
    EXPECT_EQ(Grid()->Rows(), rows);

    answers_.push(Msg::Yes);
    RunMainCommand(MainCommand::DeleteImage, List());
    // Only one more request than before: the question, with no error after it.
    EXPECT_EQ(answers_.requests().size(), 4);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Study where PatientUID=1002")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Patient where PatientUID=1002")), 0);
    // Series, images and reports stay.
    EXPECT_GT(Scalar(QStringLiteral("select count(*) from Series where ReferencedStudyComponent like '%7001.1002'")), 0);
    // The command takes the row out of the list itself; after the failed attempt above the count
    // had to stay at rows.
    EXPECT_EQ(Grid()->Rows(), rows - 1);
    EXPECT_EQ(RowOf(QStringLiteral("1002")), -1);
}
