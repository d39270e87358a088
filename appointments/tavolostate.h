#pragma once
// Tavolo's log-in state beside the shared one (Mmain::CurrentUserId and
// CurrentUserName): the user's right and the examination type the appointment
// window works with. Set at start-up and log-in; lasts until the program ends.
#include <QString>
#include <cstdint>

class QVariant;
struct IniSaveOutcome;

namespace Mmain {
// userqx of the logged-in yyuser row: 1 administrator, 2 ordinary user.
extern std::int32_t CurrentUserRight;
// 1 CT, 2 X-ray, 3 MR (yyxx.yylx).
extern std::int32_t AppointmentType;
} // namespace Mmain

namespace Tavolo {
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
// Sets the user part of the state, all at once.
void SetLoggedInUser(const QString &userId, const QString &userName, std::int32_t right);
// Everything back to the start values (tests).
void ResetStateForTests();
} // namespace Tavolo
