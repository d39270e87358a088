#pragma once
// The received studies' rows without a window: what the DICOM receiver wrote
// to Patient and Study, read by PatientUID (bound). Nothing here shows a
// message: callers get the data layer's result.
#include <QString>
#include <QVariant>

#include "db.h"

// A received study's patient as a new report starts from it. Texts are
// empty for Null.
struct ReceivedStudy {
    QString patientId;     // Patient.PatientID
    QString sexCode;       // Patient.PatientsSex, the DICOM code as stored
    QString patientName;   // Patient.PatientsName
    QString age;           // Study.PatientsAge, the DICOM age string as stored
    QVariant studyDate;    // Study.StudyDate as read
};
// The patient of study `patientUid` with its first Study row; kErrNoRows when
// the study is gone.
QueryResult ReadReceivedStudy(qlonglong patientUid, ReceivedStudy *study);
