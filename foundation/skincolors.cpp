#include "skincolors.h"

std::int32_t ThemeBarHeight = 0;
std::int32_t ThemeLineColor = 0;
std::int32_t ThemeBandColorA = 0;
std::int32_t ThemeBandColorB = 0;
std::int32_t ThemeStatusColorA = 0;
std::int32_t ThemeStatusColorB = 0;
std::int32_t ThemeFormBackColor = 0;
std::int32_t ThemeToolbarBackColor = 0;
std::int32_t ThemePanelBackColor = 0;
std::int32_t ThemeMenuIconBackColor = 0;
std::int32_t ThemeMenuTextBackColor = 0;
std::int32_t ThemeMenuSelBackColor = 0;
std::int32_t ThemeMenuSelBorderColor = 0;
std::int32_t ThemeButtonBackColor = 0;
std::int32_t ThemeButtonBackColor2 = 0;
std::int32_t ThemeButtonHotColor = 0;
std::int32_t ThemeButtonHotColor2 = 0;
std::int32_t ThemeButtonTextColor = 0;
std::int32_t ThemeButtonHotTextColor = 0;
std::int32_t ThemeButtonExtraColor = 0;
std::int32_t ThemeListHighlightColor = 0;

namespace {
constexpr std::int32_t sys(std::uint32_t n) { return static_cast<std::int32_t>(0x80000000u + n); }

struct Skin {
    std::int32_t barHeight, line, bandA, bandB, statusA, statusB, formBack, toolbarBack, panelBack,
        menuIconBack, menuTextBack, menuSelBack, menuSelBorder, buttonBack, buttonBack2, buttonHot,
        buttonHot2, buttonText, buttonHotText, buttonExtra, listHighlight;
};

const Skin kSkins[3] = {
    // 1 greys
    {21, 0x404040, 0xA0A0A0, 0xF8F8F8, 0xA0A0A0, 0xF0F0F0, 0xC8C8C8, 0xE0E0E0, 0xF0F0F0, 0x909090,
     sys(22), 0x40D0FF, 0x404080, 0xE0E0E0, 0xE0E0E0, 0xFFFFFF, 0xC6C6C6, 0, 0x80, 0, 0xE6E6E6},
    // 2 blues
    {21, 0x9C3801, 0xF2BA6F, 0xFFF7EB, 0xF2BA6F, 0xFFEDD5, 0xEED8BA, 0xFFEAD0, 0xFDF1E7, sys(13),
     sys(22), 0x90FF90, 0x6000, 0xFFEAD0, 0xFFEAD0, 0xFFFFFF, 0xF2BA6F, 0, 0x802000, 0, 0xFFF7EB},
    // 3 greens
    {21, 0x4000, 0xD080, 0xC0FFFF, 0xD080, 0xA0FFF0, 0xE1F1E1, 0xA0FFF0, 0xD0F0F0, 0x9000, 0xFFFFFF,
     0xC0E0FF, 0x800080, 0xA0FFF0, 0xA0FFF0, 0xFFFFFF, 0xE096, 0, 0x800080, 0, 0xC0FFFF},
};

void assign(const Skin &s)
{
    ThemeBarHeight = s.barHeight;
    ThemeLineColor = s.line;
    ThemeBandColorA = s.bandA;
    ThemeBandColorB = s.bandB;
    ThemeStatusColorA = s.statusA;
    ThemeStatusColorB = s.statusB;
    ThemeFormBackColor = s.formBack;
    ThemeToolbarBackColor = s.toolbarBack;
    ThemePanelBackColor = s.panelBack;
    ThemeMenuIconBackColor = s.menuIconBack;
    ThemeMenuTextBackColor = s.menuTextBack;
    ThemeMenuSelBackColor = s.menuSelBack;
    ThemeMenuSelBorderColor = s.menuSelBorder;
    ThemeButtonBackColor = s.buttonBack;
    ThemeButtonBackColor2 = s.buttonBack2;
    ThemeButtonHotColor = s.buttonHot;
    ThemeButtonHotColor2 = s.buttonHot2;
    ThemeButtonTextColor = s.buttonText;
    ThemeButtonHotTextColor = s.buttonHotText;
    ThemeButtonExtraColor = s.buttonExtra;
    ThemeListHighlightColor = s.listHighlight;
}
} // namespace

void SetSkinColors(std::int32_t skin)
{
    if (skin < 1 || skin > 3)
        return;
    assign(kSkins[skin - 1]);
}

void ClearSkinColors()
{
    assign(Skin{});
}
