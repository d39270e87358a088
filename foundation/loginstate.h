#pragma once
// The log-in state of the report workstation, kept in one session object:
// who is logged in, what that user may do, the hospital name, the worklist
// to show, the colour scheme and the shared form-skin object. Radmira's main
// makes one session and hands it on; the start-up reads the settings into
// it, the log-in fills in the user, and each window works on the session its
// opener hands it. No library keeps a session of its own.
#include "skincolors.h"

#include <QString>
#include <cstdint>

class FormSkin;

// What a themed dialog takes of the session that opens it: the skin colours
// it draws in and the form-skin object it attaches to while loaded (null:
// none, as in Tavolo).
struct WindowSkin {
    const SkinColors &Colors;
    ::FormSkin *FormSkin = nullptr;
};

namespace Mmain {

struct Session {
    QString CurrentUserId;     // userid of the logged-in user
    QString CurrentUserName;   // username: the author name of reports
    bool UserRights[8] = {};   // qx1..qx8
    QString HospitalName;      // options.ini [system] hname
    std::int32_t ListMode = 0; // 1 reports, 2 received studies, 3 appointments
    std::int32_t SkinId = 0;   // 1, 2 or 3
    // The one form-skin object; created and owned by the main window while it
    // is loaded, null otherwise. Opaque here: the widgets side defines it.
    ::FormSkin *FormSkin = nullptr;

    // The colours of SkinId, read afresh at each use: a skin switch reaches
    // every window that draws after it.
    const SkinColors &Colors() const { return ColorsOfSkin(SkinId); }
    WindowSkin Skin() const { return {Colors(), FormSkin}; }
};

} // namespace Mmain

// options.ini [system] skinid → SkinId (a number outside 1..3 reads as 1, as a
// missing one does).
void LoadSkin(Mmain::Session &session);
// options.ini [system] hname → HospitalName, unchanged (empty when missing).
void LoadHospitalName(Mmain::Session &session);
// options.ini [system] listindex → ListMode.
void LoadListMode(Mmain::Session &session);

// The number conversion of skinid and listindex: the text read as a decimal
// number (blanks around it allowed) and rounded down; missing, empty or not a
// number gives 1. Values outside 1..3 are kept as they are.
std::int32_t SettingNumber(const QString &text);

// Fills the user part of the session from a log-in (all at once).
void SetLoggedInUser(Mmain::Session &session, const QString &userId, const QString &userName, const bool rights[8]);
