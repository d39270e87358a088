#pragma once
// The appointment record yyxx, read by position from rows fetched whole, and
// the cells of an appointment list row. One definition for both workstations:
// Tavolo's appointment list and the report workstation's appointment worklist.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "db.h"

namespace Yyxx {
// Positions of a yyxx row. yylx (11), ctid (15) and bz (17) are addressed by
// name only.
enum Position : int {
    Yyid = 0, Brid = 1, Brname = 2, Sex = 3, Age = 4, Ageunit = 5, Bedid = 6, Sectionoffice = 7,
    Utpatientid = 8, Inpatientid = 9, Pgdate = 10, Rpdr = 12, Sfje = 13, Yydate = 14, Zt = 16,
    Djz = 18, Sqdoctor = 19, Lxfs = 20, Lczd = 21
};

// Examination types, the values of yylx.
enum Type : int { CT = 1, XRay = 2, MR = 3 };

// The appointments of one type registered on one day: every column, no
// order; yydate from the day's midnight to the next midnight, both included
// (an appointment at midnight belongs to both days). Type and bounds are
// bound as parameters.
QString DayStatement();
DbParams DayParams(int type, const QDate &day);

// The 18 cells of an appointment list row for the row set's current yyxx
// row, in the column order both lists share: 0 yydate, 1 yyid, 2 brid,
// 3 brname, 4 sex, 5 age and unit, 6 bedid, 7 sectionoffice, 8 utpatientid,
// 9 inpatientid, 10 pgdate, 11 lxfs, 12 rpdr, 13 the fee, 14 djz,
// 15 sqdoctor, 16 lczd, 17 the status. Each list writes the fee and the
// status in its own form.
using ValueText = QString (*)(const QVariant &value);
QStringList ListCells(const Recordset &row, ValueText feeText, ValueText statusText);
} // namespace Yyxx
