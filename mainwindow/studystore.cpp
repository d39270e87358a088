#include "studystore.h"

QueryResult ReadReceivedStudy(qlonglong patientUid, ReceivedStudy *study)
{
    const QueryResult r = QueryRecordset(
        QStringLiteral("select a.PatientID, a.PatientsSex, a.PatientsName, b.PatientsAge, b.StudyDate "
                       "from Patient a,Study b where a.PatientUID=b.PatientUID and a.PatientUID=?"),
        {QVariant(patientUid)});
    if (!r.ok())
        return r;
    Recordset &row = *r.data;
    row.MoveFirst();
    auto text = [&row](int position) { return row.IsNull(position) ? QString() : row.Fields(position).toString(); };
    study->patientId = text(0);
    study->sexCode = text(1);
    study->patientName = text(2);
    study->age = text(3);
    study->studyDate = row.Fields(4);
    return r;
}
