// The report commands on a list of their own, with no main window linked:
// what the editor saves or deletes arrives in the list it was opened from.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "clock.h"
#include "datarecord.h"
#include "db.h"
#include "hvtextbox.h"
#include "demofixture.h"
#include "loginstate.h"
#include "maincommands.h"
#include "memoryworklist.h"
#include "msgbox.h"
#include "reportopeners.h"
#include "theme.h"
#include "workliststore.h"

namespace {

using F = EditorField;
namespace R = Worklist::ReportColumn;
namespace St = Worklist::StudyColumn;
namespace A = Worklist::AppointmentColumn;

qlonglong Count(const QString &sql, const DbParams &params)
{
    QueryResult r = QueryRecordset(sql, params);
    return r.ok() ? r.data->Fields(0).toLongLong() : -1;
}

class FeatureCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db_.connected());
        const bool all[8] = {true, true, true, true, true, true, true, true};
        SetLoggedInUser(session_, QStringLiteral("u1"), QStringLiteral("系统管理员"), all);
        session_.SkinId = 1;
        InstallReportEditorCommands();
        // Recorded instead of shown: the tests drive the editor themselves.
        SetWindowOpener(QStringLiteral("DataRecord"), [this](QWidget *, const WindowArgs &) { ++shown_; });
        SetWindowOpener(QStringLiteral("FrmDcmdownload"), [this](QWidget *, const WindowArgs &) { ++shown_; });
    }
    void TearDown() override
    {
        DropDataRecord();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const char *name : {"DataRecord", "FrmDcmdownload"})
            SetWindowOpener(QString::fromLatin1(name), nullptr);
        for (int c = 0; c < int(MainCommand::Count); ++c)
            SetMainCommandHandler(MainCommand(c), nullptr);
    }
    // What every report needs before it saves.
    static void FillRequired(DataRecord *e)
    {
        e->SetFieldText(F::Combopart, QStringLiteral("头颅"));
        e->SetFieldText(F::Text15, QStringLiteral("所见"));
        e->SetFieldText(F::Text16, QStringLiteral("诊断"));
    }

    Mmain::Session session_;   // the session the lists hand their commands
    DemoDatabase db_;
    ScopedMsgBoxAnswers answers_;
    int shown_ = 0;
};

TEST_F(FeatureCommands, TheReportListFollowsNewChangedAndDeletedReports)
{
    session_.ListMode = Worklist::Reports;
    MemoryWorklist list;
    list.session = &session_;
    list.day = QDate(2001, 1, 1);

    // A new report brings the list back to today and joins it when saved.
    RunMainCommand(MainCommand::NewReport, list);
    EXPECT_EQ(list.day, CurrentDate());
    EXPECT_EQ(list.daysShown, 1);
    EXPECT_EQ(shown_, 1);
    EXPECT_EQ(DataRecordForm()->List(), &list);
    DataRecord *e = DataRecordForm();
    e->SetFieldText(F::Text1, QStringLiteral("MR7001"));
    e->SetFieldText(F::Text2, QStringLiteral("新病人"));
    e->SetFieldText(F::Text4, QStringLiteral("30"));
    FillRequired(e);
    e->ButtnSave_Click();
    EXPECT_TRUE(answers_.requests().isEmpty());
    const QString id = e->UpdateIdout();
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(list.rows.size(), 1);
    EXPECT_EQ(list.row, 1);
    EXPECT_EQ(list.SelectedCell(R::ExamNumber), QStringLiteral("MR7001"));
    EXPECT_EQ(list.SelectedCell(R::Age), QStringLiteral("30岁"));
    EXPECT_EQ(list.SelectedCell(R::ReportDate), CurrentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(list.SelectedCell(R::ReportId), id);

    // Changed and saved again: its row takes the new texts.
    e->ButtnEnable_Click();
    e->SetFieldText(F::Text16, QStringLiteral("改后"));
    e->ButtnSave_Click();
    EXPECT_EQ(list.rows.size(), 1);
    EXPECT_EQ(list.SelectedCell(R::Conclusion), QStringLiteral("改后"));
    delete e;

    // Deleted from the list: the report and its row are gone.
    answers_.push(Msg::OK);
    RunMainCommand(MainCommand::DeleteReport, list);
    EXPECT_EQ(answers_.requests().size(), 1);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from MR_reports where ctid=?"), {id.toLongLong()}), 0);
}

TEST_F(FeatureCommands, StudyAndAppointmentRowsShowTheirReportUntilItIsDeleted)
{
    // A received study: its report marks the row, the report's deletion
    // clears the mark, and the study's deletion takes the row away.
    session_.ListMode = Worklist::ReceivedStudies;
    MemoryWorklist studies;
    studies.session = &session_;
    QStringList study(St::Count);
    study[St::PatientUid] = QStringLiteral("1001");
    study[St::State] = QStringLiteral("新");
    studies.rows = {study};
    studies.row = 1;
    RunMainCommand(MainCommand::ReportFromStudy, studies);
    EXPECT_EQ(shown_, 1);
    DataRecord *e = DataRecordForm();
    EXPECT_EQ(e->Text1->Text(), QStringLiteral("MR1001"));
    FillRequired(e);
    e->ButtnSave_Click();
    const QString studyReport = e->UpdateIdout();
    ASSERT_FALSE(studyReport.isEmpty());
    EXPECT_EQ(studies.SelectedCell(St::State), QStringLiteral("完成"));
    EXPECT_EQ(studies.SelectedCell(St::ReportId), studyReport);
    answers_.push(Msg::OK);
    e->ButtnDel_Click();
    EXPECT_EQ(studies.SelectedCell(St::State), QStringLiteral("新"));
    EXPECT_EQ(studies.SelectedCell(St::ReportId), QString());
    delete e;
    answers_.push(Msg::Yes);
    RunMainCommand(MainCommand::DeleteImage, studies);
    EXPECT_TRUE(studies.IsEmpty());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from Study where PatientUID=?"), {1001}), 0);

    // An appointment: every row of it shows "完成" once its report is saved,
    // and nothing again once the report is deleted; other rows stay.
    session_.ListMode = Worklist::Appointments;
    const QString yyid = QString::number(
        Count(QStringLiteral("select yyid from yyxx where brid=?"), {QStringLiteral("MR0003")}));
    MemoryWorklist appointments;
    appointments.session = &session_;
    QStringList appointment(A::Count), other(A::Count);
    appointment[A::AppointmentId] = yyid;
    appointment[A::ExamNumber] = QStringLiteral("MR0003");
    appointment[A::PatientName] = QStringLiteral("病人");
    appointment[A::Sex] = QStringLiteral("男");
    appointment[A::Age] = QStringLiteral("35岁");
    other[A::AppointmentId] = QStringLiteral("999999");
    appointments.rows = {other, appointment};
    appointments.row = 2;
    RunMainCommand(MainCommand::NewReportFromAppointment, appointments);
    e = DataRecordForm();
    EXPECT_EQ(e->Text1->Text(), QStringLiteral("MR0003"));
    FillRequired(e);
    e->ButtnSave_Click();
    ASSERT_FALSE(e->UpdateIdout().isEmpty());
    EXPECT_EQ(appointments.rows[1][A::State], QStringLiteral("完成"));
    EXPECT_EQ(appointments.rows[0][A::State], QString());
    answers_.push(Msg::OK);
    e->ButtnDel_Click();
    EXPECT_EQ(appointments.rows[1][A::State], QString());
    EXPECT_EQ(Count(QStringLiteral("select zt from yyxx where yyid=?"), {yyid.toLongLong()}), 0);
}

}  // namespace
