/*
 * Fills the session from options.ini and from a log-in. The settings are read as text and, for the
 * skin and the list mode, turned into numbers by SettingNumber, which falls back to 1. Only the
 * skin is then held to 1..3; the list mode is kept as read.
 */
#include "loginstate.h"
#include "numeric.h"

#include "ini.h"

#include <cmath>
#include <limits>

namespace {
QString readSystemKey(const char *key)
{
    return ReadIniString(QStringLiteral("system"), QString::fromLatin1(key), QString(),
                         ProgramFile(QStringLiteral("options.ini")));
}
} // namespace

std::int32_t SettingNumber(const QString &text)
{
    double value = 0;
    if (!IsNumeric(text, &value))
        return 1;
    // Rounds towards minus infinity: 2.7 gives 2 and -0.5 gives -1. The range is tested while
    // still a double, because casting one that does not fit an int32 is undefined.
    const double down = std::floor(value);
    if (down < double(std::numeric_limits<std::int32_t>::min())
        || down > double(std::numeric_limits<std::int32_t>::max()))
        return 1;
    return static_cast<std::int32_t>(down);
}

void LoadSkin(Mmain::Session &session)
{
    session.SkinId = SettingNumber(readSystemKey("skinid"));
    // There is no skin outside 1..3: its colours would all be black.
    if (session.SkinId < 1 || session.SkinId > 3)
        session.SkinId = 1;
}

void LoadHospitalName(Mmain::Session &session)
{
    session.HospitalName = readSystemKey("hname");
}

void LoadListMode(Mmain::Session &session)
{
    session.ListMode = SettingNumber(readSystemKey("listindex"));
}

void SetLoggedInUser(Mmain::Session &session, const QString &userId, const QString &userName, const bool rights[8])
{
    session.CurrentUserId = userId;
    session.CurrentUserName = userName;
    for (int i = 0; i < 8; ++i)
        session.UserRights[i] = rights[i];
}
