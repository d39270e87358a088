#pragma once
// Tavolo's session, which its windows share: who is logged in. The program
// makes one session at its assembly; the log-in fills in the user and the
// opener of each window hands it on, so no window reads a global. Beside it,
// for now, the examination type the appointment window works with.
#include <QString>
#include <cstdint>

class QVariant;
struct IniSaveOutcome;

namespace Mmain {
// 1 CT, 2 X-ray, 3 MR (yyxx.yylx).
extern std::int32_t AppointmentType;
} // namespace Mmain

namespace Tavolo {

// The user part is set at log-in, all at once, and never changes afterwards.
struct TavoloSession {
    QString CurrentUserId;               // userid of the logged-in yyuser row
    QString CurrentUserName;             // its username: the registrar of appointments
    std::int32_t CurrentUserRight = 0;   // its userqx: 1 administrator, 2 ordinary user
};

// options.ini [system] yylx → AppointmentType: the number rounded down; a
// missing or non-numeric value, or one outside 1..3 (the window has three
// types), gives 1.
void LoadAppointmentType();
// The type number of a yylx text (the rule above).
std::int32_t AppointmentTypeOf(const QString &text);
// Writes the type back as [system] yylx of options.ini; the outcome says
// when the file could not be written.
IniSaveOutcome SaveAppointmentType(std::int32_t type);

// The right of a userqx value: Null or not a number counts as ordinary (2).
std::int32_t UserRightOf(const QVariant &userqx);
// The appointment type back to its start value (tests).
void ResetStateForTests();
} // namespace Tavolo
