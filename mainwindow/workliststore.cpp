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

QueryResult DeleteReceivedStudy(qlonglong patientUid)
{
    QueryResult r = BeginTransaction();
    if (!r.ok())
        return r;
    r = ExecuteSql(QStringLiteral("delete from Study where PatientUID=?"), {QVariant(patientUid)});
    if (r.ok())
        r = ExecuteSql(QStringLiteral("delete from Patient where PatientUID=?"), {QVariant(patientUid)});
    if (r.ok())
        r = CommitTransaction();
    if (!r.ok())
        RollbackTransaction();
    return r;
}

} // namespace Worklist
