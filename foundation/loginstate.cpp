#include "loginstate.h"
#include "numeric.h"

#include "ini.h"
#include "skincolors.h"

#include <cmath>
#include <limits>

namespace Mmain {
QString CurrentUserId;
QString CurrentUserName;
bool UserRights[8] = {};
QString HospitalName;
std::int32_t ListMode = 0;
std::int32_t SkinId = 0;
::FormSkin *FormSkin = nullptr;
} // namespace Mmain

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
    const double down = std::floor(value);
    if (down < double(std::numeric_limits<std::int32_t>::min())
        || down > double(std::numeric_limits<std::int32_t>::max()))
        return 1;
    return static_cast<std::int32_t>(down);
}

void LoadSkin()
{
    Mmain::SkinId = SettingNumber(readSystemKey("skinid"));
    // There is no skin outside 1..3: its colours would all be black.
    if (Mmain::SkinId < 1 || Mmain::SkinId > 3)
        Mmain::SkinId = 1;
    SetSkinColors(Mmain::SkinId);
}

void LoadHospitalName()
{
    Mmain::HospitalName = readSystemKey("hname");
}

void LoadListMode()
{
    Mmain::ListMode = SettingNumber(readSystemKey("listindex"));
}

void SetLoggedInUser(const QString &userId, const QString &userName, const bool rights[8])
{
    Mmain::CurrentUserId = userId;
    Mmain::CurrentUserName = userName;
    for (int i = 0; i < 8; ++i)
        Mmain::UserRights[i] = rights[i];
}

void ResetLoginStateForTests()
{
    Mmain::CurrentUserId.clear();
    Mmain::CurrentUserName.clear();
    for (bool &r : Mmain::UserRights)
        r = false;
    Mmain::HospitalName.clear();
    Mmain::ListMode = 0;
    Mmain::SkinId = 0;
    Mmain::FormSkin = nullptr;
}
