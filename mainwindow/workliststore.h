#pragma once
// The main window's three worklists without a window: the statements of a
// day's lists and their rows, the marks that show a study or an appointment
// as reported, and the deletion of a received study. Every day and id is
// bound; nothing here shows a message: callers get the data layer's result
// and show its "错误描述" themselves.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "db.h"

namespace Worklist {

enum Mode { Reports = 1, ReceivedStudies = 2, Appointments = 3 };

// Positions of the received-study statement's rows.
namespace StudyRow {
enum : int { PatientUID = 0, PatientID, PatientsName, PatientsSex, PatientsAge, AccessDate, AccessTime, Modality, Status };
}

struct Statement {
    QString text;
    DbParams params;
};
// The select statement of list `mode` for `day` (the day bound as a value):
// the reports written that day; the studies received that day and every
// study still without a report; the MR appointments of the day. Empty for
// any other number.
Statement ListStatement(int mode, const QDate &day);
// The rows of a list's statement.
QueryResult ReadList(const Statement &statement);

// Deletes the Study and Patient rows of received study `patientUid`, both or
// neither (one transaction); its series, images and reports stay.
QueryResult DeleteReceivedStudy(qlonglong patientUid);

// The marks of report `ctid` on the row it was made from, written and cleared
// inside the report store's save and delete transactions: a study's Status
// holds the ctid as text (Null: "新"); an appointment's zt is 1 and its ctid
// the report's (zt 1: "完成").
QueryResult MarkStudyReported(qlonglong patientUid, qlonglong ctid);
// `yyid` is bound as a number when it reads as one (blanks around allowed),
// else as the text given.
QueryResult MarkAppointmentReported(const QString &yyid, qlonglong ctid);
// The yyid of every appointment marked with report `ctid` (bound as given),
// as decimal texts in `yyids`; kErrNoRows leaves `yyids` empty.
QueryResult ReadAppointmentsOfReport(const QVariant &ctid, QStringList *yyids);
// Clears the marks of report `ctid`: the Status of every study holding it,
// compared as text, and zt and ctid of every appointment pointing at it.
QueryResult ClearStudyMarks(const QString &ctid);
QueryResult ClearAppointmentMarks(const QVariant &ctid);

} // namespace Worklist
