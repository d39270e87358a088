#pragma once
// The appointment record yyxx and Tavolo's user record yyuser, read by
// position from rows fetched whole. One definition for every reader: Tavolo's
// windows and the report workstation's appointment worklist.
#include <QDate>
#include <QString>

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
} // namespace Yyxx

namespace Yyuser {
// Positions of a yyuser row.
enum Position : int { Userid = 0, Username = 1, Userpassword = 2, Userqx = 3 };
} // namespace Yyuser
