/*
 * Reads received studies through bound queries and copies the rows into plain structs and lists. A
 * caller starts from the numeric patientUid; ReadStudyImagesKey turns it into the study UID that
 * ReadStudySeries and ReadStudyImages take. Each function hands back the query's result, so the
 * caller decides what a failure or an empty answer means.
 */
#include "studystore.h"

namespace {

QString TrimBlanks(const QString &text)
{
    // [begin, end) is the part kept: "  A1 " starts as 0..5 and shrinks to 2..4, giving "A1". In
    // an all-blank text begin reaches end, the second loop does not run and the result is empty.
    // Tabs stay.
    int begin = 0, end = int(text.size());
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QueryResult ReadReceivedStudy(qlonglong patientUid, ReceivedStudy *study)
{
    const QueryResult r = QueryRecordset(
        QStringLiteral("select a.PatientID, a.PatientsSex, a.PatientsName, b.PatientsAge, b.StudyDate "
                       "from Patient a,Study b where a.PatientUID=b.PatientUID and a.PatientUID=?"),
        {QVariant(patientUid)});
    // On failure `study` keeps what the caller had in it; ReadStudyImagesKey resets its output
    // first.
    if (!r.ok())
        return r;
    Recordset &row = *r.data;
    row.MoveFirst();
    // Positions follow the select list, so a column added in its middle shifts the numbers below.
    auto text = [&row](int position) { return row.IsNull(position) ? QString() : row.Fields(position).toString(); };
    study->patientId = text(0);
    study->sexCode = text(1);
    study->patientName = text(2);
    study->age = text(3);
    // Kept as a QVariant, so a Null date stays distinguishable.
    study->studyDate = row.Fields(4);
    return r;
}

QueryResult ReadStudyImagesKey(qlonglong patientUid, StudyImagesKey *study)
{
    *study = StudyImagesKey();
    const QueryResult r = QueryRecordset(
        QStringLiteral("select StudyInstanceUID,PatientID from Study where PatientUID = ?"), {QVariant(patientUid)});
    if (r.ok()) {
        study->studyUid = r.data->Fields(0).toString();
        study->patientId = TrimBlanks(r.data->Fields(1).toString());
    }
    return r;
}

QueryResult ReadStudySeries(const QString &studyUid, QList<StudySeries> *series)
{
    // Cleared before the query, so a failed read cannot leave an earlier study's series behind.
    series->clear();
    const QueryResult r = QueryRecordset(
        QStringLiteral("select SeriesInstanceUID,SeriesNumber from Series where ReferencedStudyComponent = ?"
                       " order by SeriesInstanceUID"),
        {studyUid});
    if (!r.ok())
        return r;
    Recordset &rows = *r.data;
    series->reserve(rows.RecordCount());
    for (; !rows.EOF_(); rows.MoveNext())
        series->append({rows.Fields(0).toString(), rows.Fields(1).toString()});
    return r;
}

QueryResult ReadStudyImages(const QString &studyUid, ImageSeriesUid seriesUid, QList<StudyImage> *images)
{
    images->clear();
    const bool withSeries = seriesUid == ImageSeriesUid::Read;
    // Without the series' UID the rows are smaller; it still orders them.
    const QueryResult r = QueryRecordset(
        withSeries ? QStringLiteral("select SeriesInstanceUID,SOPInstanceUID,Modality from dcmImage"
                                    " where StudyInstanceUID = ? order by SeriesInstanceUID,SOPInstanceUID")
                   : QStringLiteral("select SOPInstanceUID,Modality from dcmImage"
                                    " where StudyInstanceUID = ? order by SeriesInstanceUID,SOPInstanceUID"),
        {studyUid});
    if (!r.ok())
        return r;
    Recordset &rows = *r.data;
    // Position of SOPInstanceUID: 1 when the series UID leads the row, otherwise 0. Modality
    // follows it, at 2 or 1.
    const int first = withSeries ? 1 : 0;
    images->reserve(rows.RecordCount());
    for (; !rows.EOF_(); rows.MoveNext()) {
        StudyImage image;
        if (withSeries)
            image.seriesUid = rows.Fields(0).toString();
        image.sopUid = rows.Fields(first).toString();
        image.modality = rows.Fields(first + 1).toString();
        images->append(std::move(image));
    }
    return r;
}
