#pragma once
// The statements behind Tavolo's entry commands, without the window: the
// insert of a new appointment, the update and delete that leave a reported
// or foreign appointment alone, the status read before a change and the
// reason a guarded statement touched no row.
#include <QDateTime>
#include <QString>
#include <cstdint>

#include "db.h"

namespace Tavolo {

// The entry panel's texts as typed; the fee after Save's normalisation.
struct AppointmentValues {
    QString brid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid, pgdate, lxfs, rpdr,
        fee, sqdoctor, lczd;
    int type = 0;   // the window's type: a new appointment's
};

// Save's fee rule: a number is rewritten "0.00", an empty field gives
// "0.00"; false for anything else.
bool NormaliseFee(const QString &typed, QString *normalised);
// Why an age field is refused, empty when it is accepted: an empty field or
// a plain decimal number (ASCII digits with at most one point) that the
// stored number gives back passes; any other form of a number (exponent,
// sign, blanks), or more digits than the stored number holds, would not read
// back as typed.
QString AgeRefusal(const QString &typed);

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

// A refusal: its text and title (critical icon).
struct Refusal {
    QString text, title;
    bool refused() const { return !text.isEmpty(); }
};
QString OwnerRefusalText(const QString &registrar);   // "本预约为 [...] 创建，..."
// The status test before Modify and Delete: the row read from the database;
// a report made refuses, a row that is gone passes.
Refusal StatusRefusal(qlonglong yyid, bool forDelete);
// Why a guarded update or delete touched no row, read again: `gone` is set
// when the row no longer exists (a delete counts that as done).
Refusal UntouchedRefusal(qlonglong yyid, const QString &registrar, bool forDelete, bool *gone);

} // namespace Tavolo
