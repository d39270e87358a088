#pragma once
// The log-in state of the report workstation: who is logged in, what that user
// may do, the hospital name, the worklist to show, the colour scheme and the
// shared form-skin object. One instance per run; every window reads it.
#include <QString>
#include <cstdint>

class FormSkin;

namespace Mmain {
extern QString CurrentUserId;     // userid of the logged-in user
extern QString CurrentUserName;   // username: the author name of reports
extern bool UserRights[8];        // qx1..qx8
extern QString HospitalName;      // options.ini [system] hname
extern std::int32_t ListMode;     // 1 reports, 2 received studies, 3 appointments
extern std::int32_t SkinId;       // 1, 2 or 3
// The one form-skin object; created and owned by the main window while it is
// loaded, null otherwise.
extern ::FormSkin *FormSkin;
} // namespace Mmain

// options.ini [system] skinid → SkinId (a number outside 1..3 reads as 1, as a
// missing one does), then SetSkinColors(SkinId).
void LoadSkin();
// options.ini [system] hname → HospitalName, unchanged (empty when missing).
void LoadHospitalName();
// options.ini [system] listindex → ListMode.
void LoadListMode();

// The number conversion of skinid and listindex: the text read as a decimal
// number (blanks around it allowed) and rounded down; missing, empty or not a
// number gives 1. Values outside 1..3 are kept as they are.
std::int32_t SettingNumber(const QString &text);

// Fills the user part of the state from a log-in (all at once).
void SetLoggedInUser(const QString &userId, const QString &userName, const bool rights[8]);

// Everything back to the empty start values (tests).
void ResetLoginStateForTests();
