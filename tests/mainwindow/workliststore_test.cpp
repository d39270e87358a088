// The worklist and study stores without a window, on a fresh demo database
// through the real ODBC driver: the reported marks as the day's lists read
// them; a received study's deletion is all or nothing and hands its failure
// back; a received study's patient is read by its key, Null values as empty
// texts; a study's keys, series and images are read by their keys (bound),
// in the order the DICOM tree and the download rely on.
#include "db.h"
#include "demofixture.h"
#include "failstatements.h"
#include "studystore.h"
#include "workliststore.h"
#include "yyxx.h"

#include <gtest/gtest.h>

#include <functional>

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

    // Each image as "series | SOP | modality | file stem".
    static QStringList Shapes(const QList<StudyImage> &images)
    {
        QStringList out;
        for (const StudyImage &i : images)
            out << QStringLiteral("%1 | %2 | %3 | %4").arg(i.seriesUid, i.sopUid, i.modality, i.fileStem());
        return out;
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

// PatientUIDs past 2^31 and 2^53 find their study; the PatientID comes back
// without the blanks it is padded with (it names the study's folder), inner
// blanks and other white space kept.
TEST_F(StudyStoresTest, AStudysKeysAreReadByItsPatientUid)
{
    const struct {
        qlonglong uid;
        QVariant storedId;
        QString id;
    } rows[] = {
        {2147483647LL, QStringLiteral("P1"), QStringLiteral("P1")},
        {2147483648LL, QStringLiteral("  P 2  "), QStringLiteral("P 2")},
        {3000000001LL, QStringLiteral("\tP3 "), QStringLiteral("\tP3")},
        {9007199254740993LL, QVariant(), QString()},
    };
    for (const auto &row : rows)
        Exec(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID) values (?,?,?)"),
             {QStringLiteral("1.2.9.%1").arg(row.uid), row.uid, row.storedId});
    // A neighbour a double could not tell apart from the last key.
    Exec(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID) values (?,?,?)"),
         {QStringLiteral("1.2.9.near"), 9007199254740992LL, QStringLiteral("near")});
    for (const auto &row : rows) {
        SCOPED_TRACE(row.uid);
        StudyImagesKey study;
        const QueryResult r = ReadStudyImagesKey(row.uid, &study);
        ASSERT_TRUE(r.ok()) << qPrintable(r.errorText);
        EXPECT_EQ(study.studyUid, QStringLiteral("1.2.9.%1").arg(row.uid));
        EXPECT_EQ(study.patientId, row.id);
    }

    // No study: "no rows", and nothing left of an earlier read.
    StudyImagesKey study{QStringLiteral("old"), QStringLiteral("old")};
    EXPECT_EQ(ReadStudyImagesKey(4999, &study).errorNumber, kErrNoRows);
    EXPECT_EQ(study.studyUid, QString());
    EXPECT_EQ(study.patientId, QString());
}

// A study's series and images by its UID (one holding a quote, as a value
// pasted into the text would break the statement), in the order of the UIDs
// as texts, images by series first; nothing of another study.
TEST_F(StudyStoresTest, AStudysSeriesAndImagesInTheirOrder)
{
    const QString uid = QStringLiteral("1.2'9");
    Exec(QStringLiteral("insert into Series (SeriesInstanceUID, ReferencedStudyComponent, SeriesNumber) values"
                        " (?,?,2), (?,?,1), (?,?,null), ('o.1','other',1)"),
         {uid + QStringLiteral(".9"), uid, uid + QStringLiteral(".10"), uid, uid + QStringLiteral(".3"), uid});
    Exec(QStringLiteral("insert into dcmImage (SOPInstanceUID, SeriesInstanceUID, StudyInstanceUID, Modality) values"
                        " ('1.9',?,?,'MR'), ('2.10.2',?,?,'MR'), ('2.10.1',?,?,'CT'), ('3.3',?,?,null),"
                        " ('o.1.1','o.1','other','MR')"),
         {uid + QStringLiteral(".9"), uid, uid + QStringLiteral(".10"), uid, uid + QStringLiteral(".10"), uid,
          uid + QStringLiteral(".3"), uid});

    QList<StudySeries> series;
    ASSERT_TRUE(ReadStudySeries(uid, &series).ok());
    QStringList shown;
    for (const StudySeries &s : series)
        shown << s.seriesUid + QStringLiteral(" | ") + s.number;
    EXPECT_EQ(shown, (QStringList{uid + QStringLiteral(".10 | 1"), uid + QStringLiteral(".3 | "),
                                  uid + QStringLiteral(".9 | 2")}));

    QList<StudyImage> images;
    ASSERT_TRUE(ReadStudyImages(uid, ImageSeriesUid::Read, &images).ok());
    EXPECT_EQ(Shapes(images), (QStringList{
                                  uid + QStringLiteral(".10 | 2.10.1 | CT | CT.2.10.1"),
                                  uid + QStringLiteral(".10 | 2.10.2 | MR | MR.2.10.2"),
                                  uid + QStringLiteral(".3 | 3.3 |  | .3.3"),
                                  uid + QStringLiteral(".9 | 1.9 | MR | MR.1.9"),
                              }));
    // Without the series' UID: the same images in the same order.
    ASSERT_TRUE(ReadStudyImages(uid, ImageSeriesUid::Left, &images).ok());
    EXPECT_EQ(Shapes(images), (QStringList{
                                  QStringLiteral(" | 2.10.1 | CT | CT.2.10.1"),
                                  QStringLiteral(" | 2.10.2 | MR | MR.2.10.2"),
                                  QStringLiteral(" | 3.3 |  | .3.3"),
                                  QStringLiteral(" | 1.9 | MR | MR.1.9"),
                              }));

    // A study without series or images: "no rows" and empty lists.
    EXPECT_EQ(ReadStudySeries(QStringLiteral("none"), &series).errorNumber, kErrNoRows);
    EXPECT_TRUE(series.isEmpty());
    for (const ImageSeriesUid read : {ImageSeriesUid::Read, ImageSeriesUid::Left}) {
        ASSERT_TRUE(ReadStudyImages(uid, read, &images).ok());
        EXPECT_EQ(ReadStudyImages(QStringLiteral("none"), read, &images).errorNumber, kErrNoRows);
        EXPECT_TRUE(images.isEmpty());
    }
}

// A failed read hands back the driver's error with the statement as written,
// its marker and not the key, and an empty list.
TEST_F(StudyStoresTest, AFailedStudyReadHandsBackTheDriversError)
{
    const QString uid = QStringLiteral("1.2.826.0.1.3680043.9.7001.1001");
    const auto fails = [](const QString &table, const std::function<QueryResult()> &read, const QString &statement,
                          const QString &key) {
        SCOPED_TRACE(qPrintable(table));
        FailStatements([table](const QString &s) { return s.contains(QStringLiteral(" from ") + table + QLatin1Char(' ')); },
                       QStringLiteral("42000"), 208, QStringLiteral("injected refusal"));
        const QueryResult r = read();
        SetFailureInjector(nullptr);
        EXPECT_EQ(r.errorNumber, 208);
        EXPECT_TRUE(r.errorText.contains(QLatin1String("injected refusal"))) << qPrintable(r.errorText);
        EXPECT_TRUE(r.errorText.contains(statement)) << qPrintable(r.errorText);
        EXPECT_FALSE(r.errorText.contains(key)) << qPrintable(r.errorText);
    };
    StudyImagesKey study;
    fails(QStringLiteral("Study"), [&] { return ReadStudyImagesKey(1001, &study); },
          QStringLiteral("from Study where PatientUID = ?"), QStringLiteral("1001"));
    EXPECT_EQ(study.studyUid, QString());
    QList<StudySeries> series;
    fails(QStringLiteral("Series"), [&] { return ReadStudySeries(uid, &series); },
          QStringLiteral("where ReferencedStudyComponent = ?"), uid);
    EXPECT_TRUE(series.isEmpty());
    QList<StudyImage> images;
    for (const ImageSeriesUid read : {ImageSeriesUid::Read, ImageSeriesUid::Left}) {
        ASSERT_TRUE(ReadStudyImages(uid, read, &images).ok());
        ASSERT_FALSE(images.isEmpty());
        fails(QStringLiteral("dcmImage"), [&] { return ReadStudyImages(uid, read, &images); },
              QStringLiteral("where StudyInstanceUID = ?"), uid);
        EXPECT_TRUE(images.isEmpty());
    }
}
