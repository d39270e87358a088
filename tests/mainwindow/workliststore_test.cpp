// The worklist and study stores without a window, on a fresh demo database
// through the real ODBC driver: the reported marks as the day's lists read
// them; a received study's deletion is all or nothing and hands its failure
// back; a received study's patient is read by its key, Null values as empty
// texts.
#include "db.h"
#include "demofixture.h"
#include "failstatements.h"
#include "studystore.h"
#include "workliststore.h"
#include "yyxx.h"

#include <gtest/gtest.h>

namespace {

class StudyStoresTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.connected()); }
    void TearDown() override { SetFailureInjector(nullptr); }

    static qlonglong Count(const QString &sql, const DbParams &params)
    {
        const QueryResult r = QueryRecordset(sql, params);
        return r.ok() ? r.data->Fields(0).toLongLong() : -1;
    }
    static qlonglong Rows(const char *table, qlonglong uid)
    {
        return Count(QStringLiteral("select count(*) from %1 where PatientUID=?").arg(QLatin1String(table)), {uid});
    }
    // Column `position` of each row of list `mode` on `day`, in the order read.
    static QStringList ListColumn(int mode, const QDate &day, int position)
    {
        const QueryResult r = Worklist::ReadList(Worklist::ListStatement(mode, day));
        QStringList out;
        if (!r.ok())
            return out;
        for (r.data->MoveFirst(); !r.data->EOF_(); r.data->MoveNext())
            out << (r.data->IsNull(position) ? QStringLiteral("<null>") : r.data->Fields(position).toString());
        return out;
    }
    static void Exec(const QString &sql, const DbParams &params)
    {
        const QueryResult r = ExecuteSql(sql, params);
        ASSERT_TRUE(r.ok()) << qPrintable(r.errorText);
    }

    DemoDatabase db;
};

} // namespace

TEST_F(StudyStoresTest, MarksMoveRowsAsTheListsReadThem)
{
    const QDate day(2031, 3, 15), later(2031, 3, 16);
    Exec(QStringLiteral("delete from Study"), {});
    Exec(QStringLiteral("insert into Patient (PatientID, PatientUID) values (?,?)"),
         {QStringLiteral("P1"), qlonglong(4101)});
    Exec(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, AccessDate) values (?,?,?)"),
         {QStringLiteral("1.2.9.4101"), qlonglong(4101), QStringLiteral("2031-03-15")});
    qlonglong yyid = 0;
    const QueryResult inserted = InsertReturningId(
        QStringLiteral("insert into yyxx (brid, yylx, yydate) values (?,?,?)"),
        {QStringLiteral("A1"), 3, QStringLiteral("2031-03-15 09:00:00")}, &yyid);
    ASSERT_TRUE(inserted.ok()) << qPrintable(inserted.errorText);
    using Worklist::StudyRow::PatientUID;
    using Worklist::StudyRow::Status;

    // Unreported, a study is listed on every day.
    EXPECT_EQ(ListColumn(Worklist::ReceivedStudies, later, PatientUID), QStringList{"4101"});

    // Reported, it stays on its own day only, its Status the report's id.
    ASSERT_TRUE(Worklist::MarkStudyReported(4101, 77).ok());
    EXPECT_EQ(ListColumn(Worklist::ReceivedStudies, day, Status), QStringList{"77"});
    EXPECT_EQ(ListColumn(Worklist::ReceivedStudies, later, PatientUID), QStringList());
    // The appointment's id as the list's cell gives it, blanks around.
    ASSERT_TRUE(Worklist::MarkAppointmentReported(QStringLiteral(" %1 ").arg(yyid), 77).ok());
    EXPECT_EQ(ListColumn(Worklist::Appointments, day, Yyxx::Zt), QStringList{"1"});
    QStringList yyids;
    ASSERT_TRUE(Worklist::ReadAppointmentsOfReport(QVariant(qlonglong(77)), &yyids).ok());
    EXPECT_EQ(yyids, QStringList{QString::number(yyid)});

    // Cleared, both are back as they were; no appointment points at the report.
    ASSERT_TRUE(Worklist::ClearStudyMarks(QStringLiteral("77")).ok());
    ASSERT_TRUE(Worklist::ClearAppointmentMarks(QVariant(qlonglong(77))).ok());
    EXPECT_EQ(ListColumn(Worklist::ReceivedStudies, later, PatientUID), QStringList{"4101"});
    EXPECT_EQ(ListColumn(Worklist::ReceivedStudies, day, Status), QStringList{"<null>"});
    EXPECT_EQ(ListColumn(Worklist::Appointments, day, Yyxx::Zt), QStringList{"0"});
    EXPECT_EQ(Worklist::ReadAppointmentsOfReport(QVariant(qlonglong(77)), &yyids).errorNumber, kErrNoRows);
    EXPECT_TRUE(yyids.isEmpty());
}

TEST_F(StudyStoresTest, ADeletedStudyTakesItsPatientRowOrNothing)
{
    // The demo's study 1002 has series and images.
    const QString seriesOf1002 =
        QStringLiteral("select count(*) from Series where ReferencedStudyComponent like ?");
    const qlonglong series = Count(seriesOf1002, {QStringLiteral("%7001.1002")});
    ASSERT_GT(series, 0);

    FailStatements([](const QString &s) { return s.startsWith(QLatin1String("delete from Patient")); },
                   QStringLiteral("42000"), 547, QStringLiteral("injected refusal"));
    QueryResult r = Worklist::DeleteReceivedStudy(1002);
    SetFailureInjector(nullptr);
    EXPECT_EQ(r.errorNumber, 547);
    EXPECT_TRUE(r.errorText.contains(QLatin1String("injected refusal"))) << qPrintable(r.errorText);
    // The key is bound: the text shows the statement's marker, not the value.
    EXPECT_TRUE(r.errorText.contains(QLatin1String("delete from Patient where PatientUID=?"))) << qPrintable(r.errorText);
    EXPECT_EQ(Rows("Study", 1002), 1);
    EXPECT_EQ(Rows("Patient", 1002), 1);

    r = Worklist::DeleteReceivedStudy(1002);
    EXPECT_TRUE(r.ok()) << qPrintable(r.errorText);
    EXPECT_EQ(Rows("Study", 1002), 0);
    EXPECT_EQ(Rows("Patient", 1002), 0);
    EXPECT_EQ(Count(seriesOf1002, {QStringLiteral("%7001.1002")}), series);
    EXPECT_EQ(Rows("Study", 1001), 1);

    // A study deleted meanwhile on another workstation is no failure.
    EXPECT_TRUE(Worklist::DeleteReceivedStudy(1002).ok());
}

TEST_F(StudyStoresTest, AReceivedStudysPatientIsReadByItsKey)
{
    // A key past 32 bits, and a patient with nothing but its keys.
    const qlonglong wide = 3000000001LL;
    Exec(QStringLiteral("insert into Patient (PatientID, PatientUID, PatientsSex, PatientsName) values (?,?,?,?)"),
         {QStringLiteral("W1"), wide, QStringLiteral("F "), QStringLiteral("林𠀋")});
    Exec(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientsAge, StudyDate) values (?,?,?,?)"),
         {QStringLiteral("1.2.9.1"), wide, QStringLiteral("007M"), QStringLiteral("2031-03-15")});
    Exec(QStringLiteral("insert into Patient (PatientUID) values (?)"), {qlonglong(4001)});
    Exec(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID) values (?,?)"),
         {QStringLiteral("1.2.9.2"), qlonglong(4001)});

    ReceivedStudy study;
    ASSERT_TRUE(ReadReceivedStudy(wide, &study).ok());
    EXPECT_EQ(study.patientId, QStringLiteral("W1"));
    EXPECT_EQ(study.sexCode, QStringLiteral("F "));
    EXPECT_EQ(study.patientName, QStringLiteral("林𠀋"));
    EXPECT_EQ(study.age, QStringLiteral("007M"));
    EXPECT_EQ(study.studyDate.toString(), QStringLiteral("2031-03-15"));

    ReceivedStudy bare;
    ASSERT_TRUE(ReadReceivedStudy(4001, &bare).ok());
    EXPECT_EQ(bare.patientId, QString());
    EXPECT_EQ(bare.sexCode, QString());
    EXPECT_EQ(bare.patientName, QString());
    EXPECT_EQ(bare.age, QString());
    EXPECT_TRUE(bare.studyDate.isNull());

    // A patient without a study, and a key no patient has.
    Exec(QStringLiteral("insert into Patient (PatientUID, PatientID) values (?,?)"),
         {qlonglong(4002), QStringLiteral("N1")});
    EXPECT_EQ(ReadReceivedStudy(4002, &study).errorNumber, kErrNoRows);
    EXPECT_EQ(ReadReceivedStudy(4999, &study).errorNumber, kErrNoRows);
}
