#pragma once
// Tavolo's appointment store: its statements on yyxx with their bound values
// and the reading of their rows, apart from the windows: the list of a type
// and day or of a query's condition, the insert of a new appointment, the
// change and delete that leave a reported or foreign appointment alone, and
// the registrar and status checks around them. Results come back as the data
// layer gives them (rows, error number and text); nothing here shows a
// message.
#include <QDate>
#include <QDateTime>
#include <QString>

#include "appointmententry.h"
#include "db.h"

namespace Tavolo {

// --- lists -----------------------------------------------------------------

// The where-part of a query, with its markers and the values bound to them;
// empty when nothing is to be queried.
struct FindCondition {
    QString text;
    DbParams params;
    bool isEmpty() const { return text.isEmpty(); }
};

// What the query dialog's fields hold. Texts as typed (empty: no term);
// status -1 when no entry is chosen, else 0 "否" or 1 "是".
struct FindTerms {
    int type = 1;
    QString brid, brname;
    QDate from, to;
    QString department;
    int status = -1;
};
// The terms in order: type, number, name (a like with "%" around it), from
// the first day's 00:00:00, to the last day's 23:59:59, department, status.
FindCondition BuildFindCondition(const FindTerms &terms);
// The whole statement for a condition.
QString FindStatement(const FindCondition &condition);

// The whole yyxx rows of a list statement: Yyxx::DayStatement (a type and
// day) or FindStatement (a query's condition).
QueryResult ReadAppointmentList(const QString &statement, const DbParams &params);

// --- one appointment ---------------------------------------------------------

// The new row, registered now by `registrar`; its identity in `yyid`.
QueryResult InsertAppointment(const AppointmentValues &values, const QString &registrar, const QDateTime &moment,
                              qlonglong *yyid);
// Rewrites the appointment's columns but yydate, djz, yylx, zt and ctid,
// only while it is `registrar`'s and has no report; the rows touched in
// `rows`. `values.type` is not used: the appointment keeps its own type.
QueryResult UpdateAppointment(const AppointmentValues &values, qlonglong yyid, const QString &registrar,
                              qlonglong *rows);
// Deletes the appointment under the same conditions.
QueryResult DeleteAppointmentRow(qlonglong yyid, const QString &registrar, qlonglong *rows);
// The whole yyxx row of `yyid`.
QueryResult ReadAppointment(qlonglong yyid);

// The status test before Modify and Delete: the row read from the database;
// a report made refuses, a row that is gone passes.
Refusal StatusRefusal(qlonglong yyid, bool forDelete);
// Why a guarded update or delete touched no row, read again: `gone` is set
// when the row no longer exists (a delete counts that as done).
Refusal UntouchedRefusal(qlonglong yyid, const QString &registrar, bool forDelete, bool *gone);

} // namespace Tavolo
