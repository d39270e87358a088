#pragma once
// The colour values of the skins: which skin the user chose is part of the
// log-in state, and every themed window reads these values.
#include <cstdint>

// The 21 theme values: zero until SetSkinColors first succeeds.
extern std::int32_t ThemeBarHeight;
extern std::int32_t ThemeLineColor;
extern std::int32_t ThemeBandColorA;
extern std::int32_t ThemeBandColorB;
extern std::int32_t ThemeStatusColorA;
extern std::int32_t ThemeStatusColorB;
extern std::int32_t ThemeFormBackColor;
extern std::int32_t ThemeToolbarBackColor;
extern std::int32_t ThemePanelBackColor;
extern std::int32_t ThemeMenuIconBackColor;
extern std::int32_t ThemeMenuTextBackColor;
extern std::int32_t ThemeMenuSelBackColor;
extern std::int32_t ThemeMenuSelBorderColor;
extern std::int32_t ThemeButtonBackColor;
extern std::int32_t ThemeButtonBackColor2;
extern std::int32_t ThemeButtonHotColor;
extern std::int32_t ThemeButtonHotColor2;
extern std::int32_t ThemeButtonTextColor;
extern std::int32_t ThemeButtonHotTextColor;
extern std::int32_t ThemeButtonExtraColor;   // a border style (0), not a colour
extern std::int32_t ThemeListHighlightColor;

// Fills all 21 values for skin 1 (greys), 2 (blues) or 3 (greens); any other
// number changes nothing.
void SetSkinColors(std::int32_t skin);
// Sets every theme value back to 0 (program start; tests).
void ClearSkinColors();
