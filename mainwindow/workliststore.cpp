/*
 * Turns a list number and a day into a select with bound values, and writes, reads and clears the
 * report marks kept in Study and yyxx. Building a list is separate from running it: ListStatement
 * touches no database, and ReadList runs what it returned. The marking and clearing functions run
 * one statement each and open no transaction, so grouping them is up to the caller;
 * DeleteReceivedStudy opens its own.
 */
#include "workliststore.h"

#include "yyxx.h"

namespace Worklist {

Statement ListStatement(int mode, const QDate &day)
{
    switch (mode) {
    case Reports:
        return {QStringLiteral("select * from MR_reports where rpdate=?"), {QVariant(day)}};
    case ReceivedStudies:
        // Studies of the day plus every study still without a report.
        return {QStringLiteral("select Patient.PatientUID, Patient.PatientID, Patient.PatientsName, "
                               "Patient.PatientsSex, Study.PatientsAge, Study.AccessDate, Study.AccessTime, "
                               "Study.Modality, Study.Status from Patient, Study "
                               "where Patient.PatientUID=Study.PatientUID "
                               "and (Study.Status is null or Study.AccessDate=?) "
                               "order by Patient.PatientUID"),
                {QVariant(day.toString(QStringLiteral("yyyy-MM-dd")))}};
    case Appointments:
        // Both ends included: an appointment at midnight belongs to both days.
        return {Yyxx::DayStatement(), Yyxx::DayParams(Yyxx::MR, day)};
    default:
        return {};
    }
}

QueryResult ReadList(const Statement &statement) { return QueryRecordset(statement.text, statement.params); }

QueryResult MarkStudyReported(qlonglong patientUid, qlonglong ctid)
{
    // The key is the patient, so every Study row with this PatientUID gets the mark.
    return ExecuteSql(QStringLiteral("update Study set Status=? where PatientUID=?"),
                      {QVariant(QString::number(ctid)), QVariant(patientUid)});
}

QueryResult MarkAppointmentReported(const QString &yyid, qlonglong ctid)
{
    bool ok = false;
    // ok stays false for empty text, letters or a number beyond 64 bits. " 12 " is bound as 12,
    // while "A7" is bound unchanged as text.
    const qlonglong id = yyid.trimmed().toLongLong(&ok);
    return ExecuteSql(QStringLiteral("update yyxx set zt=1, ctid=? where yyid=?"),
                      {QVariant(ctid), ok ? QVariant(id) : QVariant(yyid)});
}

QueryResult ReadAppointmentsOfReport(const QVariant &ctid, QStringList *yyids)
{
    // Cleared before the query, so a failed read cannot leave ids of an earlier call behind.
    yyids->clear();
    const QueryResult r = QueryRecordset(QStringLiteral("select yyid from yyxx where ctid=?"), {ctid});
    if (r.ok() && r.data)
        for (r.data->MoveFirst(); !r.data->EOF_(); r.data->MoveNext())
            yyids->append(QString::number(r.data->Fields(0).toLongLong()));
    return r;
}

QueryResult ClearStudyMarks(const QString &ctid)
{
    return ExecuteSql(QStringLiteral("update Study set Status=Null where Status=?"), {QVariant(ctid)});
}

QueryResult ClearAppointmentMarks(const QVariant &ctid)
{
    return ExecuteSql(QStringLiteral("update yyxx set zt=0, ctid=null where ctid=?"), {ctid});
}

QueryResult DeleteReceivedStudy(qlonglong patientUid)
{
    QueryResult r = BeginTransaction();
    if (!r.ok())
        return r;
    r = ExecuteSql(QStringLiteral("delete from Study where PatientUID=?"), {QVariant(patientUid)});
    if (r.ok())
        r = ExecuteSql(QStringLiteral("delete from Patient where PatientUID=?"), {QVariant(patientUid)});
    // A failed commit also ends in the rollback below. The rollback's own result is dropped, so
    // the caller sees the error that caused it.
    if (r.ok())
        r = CommitTransaction();
    if (!r.ok())
        RollbackTransaction();
    return r;
}

} // namespace Worklist
