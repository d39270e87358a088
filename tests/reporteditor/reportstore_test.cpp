// The editor's save and delete without a window: validation, the stored
// values, the links, the all-or-nothing transaction and another desk.
#include <gtest/gtest.h>

#include <QFile>
#include <string>

#include "clock.h"
#include "db.h"
#include "demofixture.h"
#include "editortesthelpers.h"
#include "msgbox.h"
#include "reportstore.h"
#include "tempfolder.h"

namespace {

using F = EditorField;

// A set of fields that passes every check; tests change single entries to reach one case. Fields
// not set here, such as Text5 and the fee in Text13, are empty and may stay so. Other tests rely
// on these values, for instance Text9 stored as 7 March 2026 and Text16 as the text that
// overwrites another desk's.
ReportFields ValidFields()
{
    ReportFields f;
    f[F::Text1] = "MR9001";
    f[F::Text2] = "测试病人";
    f[F::Text3] = "男";
    f[F::Text4] = "45";
    f[F::ComboAge] = "岁";
    f[F::Text9] = "2026-3-7";
    f[F::Text10] = "1";
    f[F::Text12] = "系统管理员";
    f[F::Combopart] = "头颅";
    f[F::Text15] = "所见";
    f[F::Text16] = "诊断";
    return f;
}


// The tables a save or delete touches: the reports and the two it links to.
enum SnapshotTable { Reports = 1, Appointments = 2, Studies = 4, AllTables = 7 };

// Every row of those tables (or of the ones named), as text (readable in a
// failure's message).
std::string Snapshot(int tables = AllTables)
{
    // The fixed order makes equal rows give equal text. For appointments and studies just the key
    // and the link columns are read, so a change in their other columns does not show in a
    // snapshot.
    const struct {
        SnapshotTable table;
        const char *sql;
    } statements[] = {{Reports, "select * from MR_reports order by ctid"},
                      {Appointments, "select yyid, zt, ctid from yyxx order by yyid"},
                      {Studies, "select PatientUID, Status from Study order by PatientUID"}};
    QString s;
    for (const auto &st : statements) {
        // The table values are single bits: Appointments | Studies is 6, and 6 & Reports is 0, so
        // the reports are skipped.
        if (!(tables & st.table))
            continue;
        QueryResult r = QueryRecordset(QString::fromLatin1(st.sql));
        // An empty table is reported as an error number of its own. It is a valid state here and
        // adds no text.
        if (r.errorNumber == kErrNoRows)
            continue;
        // A table that cannot be read must not make two snapshots equal.
        if (!r.ok()) {
            // ADD_FAILURE is used because an ASSERT needs a function that returns void; the test
            // is marked as failed and the other tables are still read.
            ADD_FAILURE() << st.sql << ": " << r.errorText.toStdString();
            continue;
        }
        for (r.data->MoveFirst(); !r.data->EOF_(); r.data->MoveNext()) {
            for (int i = 0; i < r.data->FieldCount(); ++i) {
                const QVariant v = r.data->Fields(i);
                // Null gets a text of its own so that it differs from an empty string, and image
                // bytes are written in hex so that a changed byte shows.
                s += v.isNull() ? QStringLiteral("<null>")
                                : (v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                                        : v.toString());
                s += QLatin1Char('|');
            }
            s += QLatin1Char('\n');
        }
    }
    return s.toStdString();
}

// Gives every test its own demo database and scripted message boxes: answers are queued with push
// before the call that asks, and the boxes shown are read back from requests.
class ReportStoreTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running without a database.
    void SetUp() override { ASSERT_TRUE(db_.connected()); }
    // Runs even when an ASSERT has left the test early, so an injected failure cannot reach the
    // next test.
    void TearDown() override { SetFailureInjector(nullptr); }
    DemoDatabase db_;
    ScopedMsgBoxAnswers answers_;
};

}  // namespace

TEST(ReportValidation, SixteenChecksInOrder)
{
    struct Case {
        F field;
        const char *value;
        int check;
        const char *message;
        F focus;
        bool selectAll, infoPage, moveFocus;
    };
    // Eighteen rows cover the sixteen checks, since the date format has three. The text is
    // selected where a field holds a wrong value and not where it is empty. infoPage is set for
    // the last three checks, and the missing doctor in Text12 is the one fault that does not move
    // the focus.
    const Case cases[] = {
        {F::Text1, "  ", 1, "检查号不能为空", F::Text1, false, false, true},
        {F::Text2, " ", 2, "病人姓名不能为空", F::Text2, false, false, true},
        {F::Text3, "", 3, "病人姓别不能为空", F::Text3, false, false, true},
        {F::Text4, "", 4, "年龄不能为空", F::Text4, false, false, true},
        {F::Text4, "4x", 5, "年龄应该为数字", F::Text4, true, false, true},
        {F::ComboAge, "", 6, "年龄单位不能为空", F::ComboAge, false, false, true},
        {F::ComboAge, "年", 7, "年龄单位不正确，请重新填写", F::ComboAge, true, false, true},
        {F::Text9, "", 8, "报告日期不能为空", F::Text9, false, false, true},
        {F::Text9, "2024-13-01", 9, "报告日期格式不正确，请按照“yyyy-mm-dd”填写", F::Text9, true, false, true},
        {F::Text9, "2023-2-29", 9, "报告日期格式不正确，请按照“yyyy-mm-dd”填写", F::Text9, true, false, true},
        {F::Text9, "2024.1.1", 9, "报告日期格式不正确，请按照“yyyy-mm-dd”填写", F::Text9, true, false, true},
        {F::Text10, "", 10, "检查次数不能为空", F::Text10, false, false, true},
        {F::Text10, "one", 11, "检查次数应该为数字", F::Text10, true, false, true},
        {F::Text12, "", 12, "报告医师不能为空", F::Text12, false, false, false},
        {F::Text13, "abc", 13, "收费金额应该为数字", F::Text13, true, false, true},
        {F::Combopart, "", 14, "检查部位不能为空", F::Combopart, false, true, true},
        {F::Text15, "", 15, "MR征象不能为空", F::Text15, false, true, true},
        {F::Text16, "", 16, "诊断意见不能为空", F::Text16, false, true, true},
    };
    for (const Case &c : cases) {
        // Starting from valid fields each time leaves one fault per case, so an earlier check
        // cannot hide the one meant.
        ReportFields f = ValidFields();
        f[c.field] = QString::fromUtf8(c.value);
        const ValidationFault v = ValidateReportFields(f);
        EXPECT_EQ(v.check, c.check) << c.message;
        EXPECT_EQ(v.message, QString::fromUtf8(c.message));
        EXPECT_EQ(v.focus, c.focus) << c.message;
        EXPECT_EQ(v.selectAll, c.selectAll) << c.message;
        EXPECT_EQ(v.infoPage, c.infoPage) << c.message;
        EXPECT_EQ(v.moveFocus, c.moveFocus) << c.message;
    }
    // The first fault only; blanks pass where only emptiness is tested.
    ReportFields f = ValidFields();
    f[F::Text1].clear();
    f[F::Text2].clear();
    // Text1 and Text2 are both empty, and the number of the first check comes back.
    EXPECT_EQ(ValidateReportFields(f).check, 1);
    f = ValidFields();
    // A single blank passes here, whereas in Text1 and Text2 blanks count as empty in the table
    // above.
    f[F::Text16] = " ";
    f[F::Text13] = "";
    // Slashes and outer blanks are accepted. 2024 is a leap year, so 29 February exists, unlike
    // 2023-2-29 in the table above.
    f[F::Text9] = " 2024/02/29 ";
    f[F::Text4] = "1.5";
    // Check 0 means that no fault was found.
    EXPECT_EQ(ValidateReportFields(f).check, 0);
}

TEST(ReportValidation, DatesReadAsRealDays)
{
    EXPECT_EQ(ReadReportDate(QStringLiteral("2024-2-9")), QDate(2024, 2, 9));
    EXPECT_EQ(ReadReportDate(QStringLiteral("2024/12/31")), QDate(2024, 12, 31));
    // In turn: mixed separators, a two-digit year, a day the month does not have, month 0,
    // nothing, a time behind the date, and full-width digits, which a test for Unicode digits
    // would let through.
    for (const char *bad : {"2024-2/9", "24-2-9", "2024-02-30", "2024-0-1", "", "2024-1-1 10:00", "２０２４-1-1"})
        EXPECT_FALSE(ReadReportDate(QString::fromUtf8(bad)).isValid()) << bad;
}

// Saves a new report, reads it back by the ctid the save returned, then updates the same row. The
// values in the update differ from the first ones, so a column that must stay can be told from one
// that was written again.
TEST_F(ReportStoreTest, InsertStoresEveryPositionAndUpdateKeepsReportDateAndStudy)
{
    ClearReportImages();
    WriteFileBytes(ImageWorkingFile(2), QByteArray("\xff\xd8jpeg-two", 10));
    SaveRequest r;
    r.fields = ValidFields();
    r.fields[F::Text5] = "   ";   // blanks are kept
    r.fields[F::Text13] = "";     // empty fee: 0
    r.fields[F::Text4] = "1.5";
    // The machine name is stored as an empty string and not as null, as the two Facility checks
    // below require.
    r.machineName = QString();
    // 40000 is more than a signed 16-bit integer can hold (32767), so the check below also fails
    // if the id is narrowed on its way.
    r.patientUid = 40000;
    r.slotUsed = {false, true, false, false};
    // Path and frame are given apart and stored in one column with a bar between them:
    // \MR1001\MR.1 and 3 become \MR1001\MR.1|3.
    r.dicomPath[1] = QStringLiteral("\\MR1001\\MR.1");
    r.dicomFrame[1] = QStringLiteral("3");
    SaveOutcome out = SaveReport(r);
    ASSERT_TRUE(out.saved);
    EXPECT_TRUE(answers_.requests().isEmpty());
    ReportRecord row;
    ASSERT_TRUE(LoadReportRecord(QString::number(out.ctid), &row).ok());
    EXPECT_EQ(row.text(ReportPos::Obligate5), QStringLiteral("MR9001"));
    EXPECT_EQ(row.text(ReportPos::Bedid), QStringLiteral("   "));
    EXPECT_EQ(row.values[ReportPos::Age].toDouble(), 1.5);
    EXPECT_TRUE(row.isNull(ReportPos::Inpatientid));
    EXPECT_EQ(row.values[ReportPos::Times].toDouble(), 0.0);
    // A null would also read as 0.0 above, so this line is what proves that a zero was stored.
    EXPECT_FALSE(row.isNull(ReportPos::Times));
    EXPECT_EQ(row.values[ReportPos::Pgdate].toDate(), QDate(2026, 3, 7));
    // The report date comes from the clock, while the date typed in Text9 goes to Pgdate.
    EXPECT_EQ(row.values[ReportPos::Rpdate].toDate(), CurrentDate());
    EXPECT_FALSE(row.isNull(ReportPos::Facility));
    EXPECT_EQ(row.text(ReportPos::Facility), QString());
    EXPECT_EQ(row.values[ReportPos::Obligate6].toLongLong(), 40000);
    EXPECT_TRUE(row.isNull(ReportPos::Dicompic1));
    EXPECT_EQ(row.imageReference(2), QStringLiteral("\\MR1001\\MR.1|3"));
    EXPECT_EQ(row.image(2), QByteArray("\xff\xd8jpeg-two", 10));
    // The four image columns follow one another, so slot n is at Rptimage1 + n - 1; this is slot
    // 3.
    EXPECT_TRUE(row.isNull(ReportPos::Rptimage1 + 2));
    EXPECT_TRUE(SameReportRow(row, out.stored));

    // An update: new texts, slot 2 emptied; report date and study stay.
    ExecuteSql(QStringLiteral("update MR_reports set rpdate=? where ctid=?"), {QVariant(QDate(2020, 1, 2)), out.ctid});
    // Read again after the direct change of rpdate: the baseline must match the stored row, or the
    // save would stop to ask about a change by another desk.
    ASSERT_TRUE(LoadReportRecord(QString::number(out.ctid), &row).ok());
    SaveRequest u = r;
    u.insert = false;
    u.updateId = QString::number(out.ctid);
    u.fields[F::Text16] = "改后诊断";
    u.fields[F::Text13] = "12.5";
    u.machineName = QStringLiteral("MR-2");
    // Differs from the stored 40000 so that an update which wrote the study would show.
    u.patientUid = 7;
    // No slot is used and none is marked as kept, so the update empties the image columns,
    // although the copied request still holds slot 2's path and frame.
    u.slotUsed = {false, false, false, false};
    u.baseline = &row;
    out = SaveReport(u);
    ASSERT_TRUE(out.saved);
    ReportRecord after;
    ASSERT_TRUE(LoadReportRecord(u.updateId, &after).ok());
    EXPECT_EQ(after.text(ReportPos::Checkconclusion), QStringLiteral("改后诊断"));
    EXPECT_EQ(after.values[ReportPos::Times].toDouble(), 12.5);
    EXPECT_EQ(after.text(ReportPos::Facility), QStringLiteral("MR-2"));
    // The date was set to 2020 beforehand, so it cannot be mistaken for one taken from today's
    // clock.
    EXPECT_EQ(after.values[ReportPos::Rpdate].toDate(), QDate(2020, 1, 2));
    EXPECT_EQ(after.values[ReportPos::Obligate6].toLongLong(), 40000);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(after.isNull(ReportPos::Dicompic1 + i)) << i;
        EXPECT_TRUE(after.isNull(ReportPos::Rptimage1 + i)) << i;
    }
}

// List mode 3 links the new report to the remembered appointment and mode 2 to the study, both
// under the condition that updateTable is set. The save reports in its outcome which link it made.
TEST_F(ReportStoreTest, LinksOnlyToTheRememberedSourceOfANewReport)
{
    SaveRequest r;
    r.fields = ValidFields();
    r.updateTable = true;
    r.listMode = 3;
    // The appointment belongs to MR0003 while the report's own number is MR9001: the link follows
    // the remembered id, not the patient's number.
    r.appointmentId = QString::number(Scalar(QStringLiteral("select yyid from yyxx where brid='MR0003'")));
    SaveOutcome out = SaveReport(r);
    ASSERT_TRUE(out.saved);
    EXPECT_TRUE(out.appointmentLinked);
    EXPECT_EQ(Scalar(QStringLiteral("select zt from yyxx where brid='MR0003'")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select ctid from yyxx where brid='MR0003'")), out.ctid);

    // Without a remembered appointment nothing is marked: no appointment and
    // no study changes.
    const std::string links = Snapshot(Appointments | Studies);
    r.appointmentId.clear();
    out = SaveReport(r);
    ASSERT_TRUE(out.saved);
    EXPECT_FALSE(out.appointmentLinked);
    // The count covers the new report's number, and the snapshot below shows that older links were
    // left alone as well.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from yyxx where ctid=?"), {out.ctid}), 0);
    EXPECT_EQ(Snapshot(Appointments | Studies), links);

    // A study in list 2; from the query's view (no list) nothing is marked.
    r.listMode = 2;
    r.patientUid = 1001;
    out = SaveReport(r);
    ASSERT_TRUE(out.saved);
    EXPECT_TRUE(out.studyLinked);
    // A study is marked by writing the report's ctid into Status; null means that it has no report
    // yet.
    EXPECT_EQ(Text(QStringLiteral("select Status from Study where PatientUID=1001")), QString::number(out.ctid));
    r.patientUid = 1002;
    // The list mode is still 2 and a study is given, so the flag by itself must hold back the
    // link.
    r.updateTable = false;
    out = SaveReport(r);
    ASSERT_TRUE(out.saved);
    EXPECT_FALSE(out.studyLinked);
    EXPECT_EQ(Text(QStringLiteral("select Status from Study where PatientUID=1002")), QStringLiteral("<null>"));
}

// Makes one statement after another fail and compares the tables before and after. A failure late
// in the save is the harder case, since the rows already written must be taken back.
TEST_F(ReportStoreTest, AFailureAtAnyStatementLeavesTheDatabaseUnchanged)
{
    ClearReportImages();
    WriteFileBytes(ImageWorkingFile(1), "img");
    // These are the statements of one save: the new row, the appointment's mark, the images,
    // reading the row back, and the commit. Even a failed read-back has to undo the writes before
    // it.
    const char *steps[] = {"insert into MR_reports", "update yyxx set zt=1", "update MR_reports set dicompic1",
                           "select ctid,brname", "commit"};
    for (const char *step : steps) {
        const std::string before = Snapshot();
        FailStatement(QString::fromLatin1(step));
        // Drops the boxes of the previous step, so that the count of one below belongs to this
        // step.
        answers_.clear();
        SaveRequest r;
        r.fields = ValidFields();
        r.updateTable = true;
        r.listMode = 3;
        // This lookup runs with the injector already set, which works because none of the texts in
        // steps occurs in it.
        r.appointmentId = QString::number(Scalar(QStringLiteral("select yyid from yyxx where brid='MR0004'")));
        r.slotUsed = {true, false, false, false};
        SaveOutcome out = SaveReport(r);
        // Taken out before the snapshot is compared, so that its reads cannot be the ones that
        // fail.
        SetFailureInjector(nullptr);
        EXPECT_FALSE(out.saved) << step;
        ASSERT_EQ(answers_.requests().size(), 1) << step;
        EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("错误"));
        EXPECT_TRUE(answers_.requests()[0].text.contains(QStringLiteral("injected"))) << step;
        EXPECT_EQ(Snapshot(), before) << step;
    }

    // The same for an update of report 2 and for every statement of a delete.
    ReportRecord base;
    // Loaded once for both steps. That holds as long as each failed save leaves report 2 as it
    // was; otherwise the second step would meet the question about a changed report.
    ASSERT_TRUE(LoadReportRecord(QStringLiteral("2"), &base).ok());
    for (const char *step : {"update MR_reports set brname", "update MR_reports set dicompic1"}) {
        const std::string before = Snapshot();
        FailStatement(QString::fromLatin1(step));
        SaveRequest u;
        u.fields = ValidFields();
        u.insert = false;
        u.updateId = QStringLiteral("2");
        u.baseline = &base;
        EXPECT_FALSE(SaveReport(u).saved) << step;
        SetFailureInjector(nullptr);
        EXPECT_EQ(Snapshot(), before) << step;
    }
    struct DeleteStep {
        const char *statement;
        const char *title;
    };
    // The title depends on the statement that fails: reading and resetting the appointments give
    // one, while deleting the report, resetting the study and the commit give the other.
    for (const DeleteStep &d : {DeleteStep{"select yyid from yyxx", "错误"}, DeleteStep{"delete from MR_reports", "系统错误"},
                                DeleteStep{"update Study set Status=Null", "系统错误"},
                                DeleteStep{"update yyxx set zt=0", "错误"}, DeleteStep{"commit", "系统错误"}}) {
        const std::string before = Snapshot();
        FailStatement(QString::fromLatin1(d.statement));
        answers_.clear();
        EXPECT_FALSE(DeleteReportRows(QStringLiteral("4"))) << d.statement;
        SetFailureInjector(nullptr);
        ASSERT_EQ(answers_.requests().size(), 1) << d.statement;
        EXPECT_EQ(answers_.requests()[0].title, QString::fromUtf8(d.title)) << d.statement;
        EXPECT_EQ(Snapshot(), before) << d.statement;
    }
}

// Slot 1 has its file and slot 3 does not, so the save fails on a later slot after a good one. The
// message has to name both the slot and the path, and no report row may remain.
TEST_F(ReportStoreTest, AnUnreadableWorkingFileIsNamedAndNothingIsWritten)
{
    ClearReportImages();
    WriteFileBytes(ImageWorkingFile(1), "one");
    const std::string before = Snapshot();
    SaveRequest r;
    r.fields = ValidFields();
    r.slotUsed = {true, false, true, false};   // slot 3's file is missing
    EXPECT_FALSE(SaveReport(r).saved);
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_TRUE(answers_.requests()[0].text.contains(QStringLiteral("报告图像3")));
    EXPECT_TRUE(answers_.requests()[0].text.contains(ImageWorkingFile(3)));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ReportStoreTest, KeptSlotsKeepTheirStoredColumns)
{
    ExecuteSql(QStringLiteral("update MR_reports set dicompic2='a|1', rptimage2=? where ctid=2"), {QByteArray("two")});
    ReportRecord base;
    ASSERT_TRUE(LoadReportRecord(QStringLiteral("2"), &base).ok());
    // With no working files and no slot marked as used, the image and its reference can come from
    // nowhere but the stored row.
    ClearReportImages();
    SaveRequest u;
    u.fields = ValidFields();
    u.insert = false;
    u.updateId = QStringLiteral("2");
    u.baseline = &base;
    // Index 1 is slot 2. Without this mark its columns would be emptied, as in the update test
    // above.
    u.keepStored = {false, true, false, false};
    const SaveOutcome out = SaveReport(u);
    ASSERT_TRUE(out.saved);
    ReportRecord after;
    ASSERT_TRUE(LoadReportRecord(QStringLiteral("2"), &after).ok());
    EXPECT_TRUE(SameReportRow(after, out.stored));   // the next save's baseline
    EXPECT_EQ(after.imageReference(2), QStringLiteral("a|1"));
    EXPECT_EQ(after.image(2), QByteArray("two"));
}

// A save compares the stored row with the baseline it was given. If they differ it asks, if the
// row is gone it refuses, and if they match it writes without a question.
TEST_F(ReportStoreTest, AnotherDeskDeletedOrChangedTheReport)
{
    ReportRecord base;
    ASSERT_TRUE(LoadReportRecord(QStringLiteral("2"), &base).ok());
    SaveRequest u;
    u.fields = ValidFields();
    u.insert = false;
    u.updateId = QStringLiteral("2");
    u.baseline = &base;

    // Changed meanwhile: No writes nothing, Yes overwrites.
    ExecuteSql(QStringLiteral("update MR_reports set checkconclusion='另一台' where ctid=2"));
    std::string before = Snapshot();
    // Queued before the save, because the box is answered while SaveReport is still running.
    answers_.push(Msg::No);
    EXPECT_FALSE(SaveReport(u).saved);
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, TextReportChanged());
    EXPECT_EQ(answers_.requests()[0].buttons(), Msg::YesNo);
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(Snapshot(), before);
    answers_.clear();
    answers_.push(Msg::Yes);
    // The baseline is still the row from before the other desk's change, so the question comes
    // again; Yes then writes the editor's text over it.
    SaveOutcome out = SaveReport(u);
    ASSERT_TRUE(out.saved);
    EXPECT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(Text(QStringLiteral("select checkconclusion from MR_reports where ctid=2")), QStringLiteral("诊断"));

    // Saving again from the row just saved asks nothing.
    answers_.clear();
    // base no longer matches the table after the overwrite, whereas stored holds the row as just
    // saved. The request keeps a pointer, so out must stay alive and unchanged for the saves
    // below.
    u.baseline = &out.stored;
    EXPECT_TRUE(SaveReport(u).saved);
    EXPECT_TRUE(answers_.requests().isEmpty());

    // Gone: refused, nothing written.
    ExecuteSql(QStringLiteral("delete from MR_reports where ctid=2"));
    // Taken after the row was deleted, so the comparison at the end shows that the refused save
    // did not insert it again.
    before = Snapshot();
    answers_.clear();
    EXPECT_FALSE(SaveReport(u).saved);
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, TextReportGone());
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from MR_reports where ctid=2")), 0);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ReportStoreTest, DeleteRemovesTheReportAndItsMarks)
{
    // Report 4 came from study 1003; give it an appointment too.
    ExecuteSql(QStringLiteral("update yyxx set zt=1, ctid=4 where brid='MR0004'"));
    QStringList yyids;
    // Blanks around the id are accepted. The list receives the ids of the appointments that were
    // linked to the deleted report.
    ASSERT_TRUE(DeleteReportRows(QStringLiteral(" 4 "), &yyids));
    EXPECT_TRUE(answers_.requests().isEmpty());
    EXPECT_EQ(yyids, QStringList{QString::number(Scalar(QStringLiteral("select yyid from yyxx where brid='MR0004'")))});
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from MR_reports where ctid=4")), 0);
    EXPECT_EQ(Text(QStringLiteral("select Status from Study where PatientUID=1003")), QStringLiteral("<null>"));
    // The appointment goes back to state 0 and loses its report number, so it no longer points to
    // a deleted row.
    EXPECT_EQ(Scalar(QStringLiteral("select zt from yyxx where brid='MR0004'")), 0);
    EXPECT_EQ(Text(QStringLiteral("select ctid from yyxx where brid='MR0004'")), QStringLiteral("<null>"));
}
