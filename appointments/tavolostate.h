#pragma once
// Tavolo's session, which its windows share: who is logged in, and the
// examination type the appointment window works with. The program makes one
// session at its assembly; the start-up reads the type into it, the log-in
// fills in the user, and the opener of each window hands it on, so no window
// reads a global.
#include "skincolors.h"

#include <QString>
#include <cstdint>

class QVariant;
struct IniSaveOutcome;

namespace Tavolo {

// The user part is set at log-in, all at once, and never changes afterwards;
// the type follows the appointment window's type choice, and the query
// dialog starts from it.
struct TavoloSession {
    QString CurrentUserId;               // userid of the logged-in yyuser row
    QString CurrentUserName;             // its username: the registrar of appointments
    std::int32_t CurrentUserRight = 0;   // its userqx: 1 administrator, 2 ordinary user
    std::int32_t AppointmentType = 1;    // 1 CT, 2 X-ray, 3 MR (yyxx.yylx)

    // Tavolo has no skin choice: the windows it shares with Radmira (the
    // about box, the list-and-edit dialog) draw in the first skin's colours.
    const SkinColors &Colors() const { return ColorsOfSkin(1); }
};

// options.ini [system] yylx → the session's AppointmentType: the number
// rounded down; a missing or non-numeric value, or one outside 1..3 (the
// window has three types), gives 1.
void LoadAppointmentType(TavoloSession &session);
// The type number of a yylx text (the rule above).
std::int32_t AppointmentTypeOf(const QString &text);
// Writes the type back as [system] yylx of options.ini; the outcome says
// when the file could not be written.
IniSaveOutcome SaveAppointmentType(std::int32_t type);

// The right of a userqx value: Null or not a number counts as ordinary (2).
std::int32_t UserRightOf(const QVariant &userqx);
} // namespace Tavolo
