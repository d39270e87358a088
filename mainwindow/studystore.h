#pragma once
// The received studies' rows without a window: what the DICOM receiver wrote
// to Patient, Study, Series and dcmImage, read by their keys (bound). Nothing
// here shows a message: callers get the data layer's result.
#include <QList>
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

// Where a received study's images are: its Study row's keys. Texts are empty
// for Null.
struct StudyImagesKey {
    QString studyUid;    // Study.StudyInstanceUID, the key of its series and images
    QString patientId;   // Study.PatientID with blanks (spaces) off both ends, as
                         // the stored IDs are padded: it names the study's folder
};
// The first Study row of `patientUid`; kErrNoRows (and empty texts) when it
// has none.
QueryResult ReadStudyImagesKey(qlonglong patientUid, StudyImagesKey *study);

// A series of a study: SeriesInstanceUID and SeriesNumber as texts.
struct StudySeries {
    QString seriesUid;
    QString number;
};
// The Series rows of study `studyUid` in the order of their UIDs as texts
// ("x.10" before "x.9"); kErrNoRows (and an empty list) when there are none.
QueryResult ReadStudySeries(const QString &studyUid, QList<StudySeries> *series);

// An image of a study, as dcmImage holds it. Texts are empty for Null.
struct StudyImage {
    QString seriesUid;   // SeriesInstanceUID, when read
    QString sopUid;      // SOPInstanceUID
    QString modality;    // Modality
    // The image's file in the study's folder without ".dcm": Modality "."
    // SOPInstanceUID, as the receiver named it. Unchecked: the parts come
    // from the database.
    QString fileStem() const { return modality + QLatin1Char('.') + sopUid; }
};
// Whether an image read hands back the series' UID: the tree hangs images
// below their series, the download needs no more than their order.
enum class ImageSeriesUid { Read, Left };
// The dcmImage rows of study `studyUid` by SeriesInstanceUID, then
// SOPInstanceUID (both as texts); kErrNoRows (and an empty list) when there
// are none.
QueryResult ReadStudyImages(const QString &studyUid, ImageSeriesUid seriesUid, QList<StudyImage> *images);
