#pragma once
// The colour values of the skins. Which skin the user chose is part of the
// log-in state; a themed window reads the set of the skin it is handed (for
// Radmira's windows, the session's: Mmain::Session::Colors()).
#include <cstdint>

// The 21 theme values of one skin.
struct SkinColors {
    std::int32_t BarHeight = 0;
    std::int32_t LineColor = 0;
    std::int32_t BandColorA = 0;
    std::int32_t BandColorB = 0;
    std::int32_t StatusColorA = 0;
    std::int32_t StatusColorB = 0;
    std::int32_t FormBackColor = 0;
    std::int32_t ToolbarBackColor = 0;
    std::int32_t PanelBackColor = 0;
    std::int32_t MenuIconBackColor = 0;
    std::int32_t MenuTextBackColor = 0;
    std::int32_t MenuSelBackColor = 0;
    std::int32_t MenuSelBorderColor = 0;
    std::int32_t ButtonBackColor = 0;
    std::int32_t ButtonBackColor2 = 0;
    std::int32_t ButtonHotColor = 0;
    std::int32_t ButtonHotColor2 = 0;
    std::int32_t ButtonTextColor = 0;
    std::int32_t ButtonHotTextColor = 0;
    std::int32_t ButtonExtraColor = 0;   // a border style (0), not a colour
    std::int32_t ListHighlightColor = 0;
};

// The set of skin 1 (greys), 2 (blues) or 3 (greens). Any other number (0:
// no skin loaded yet) gives all values 0. The sets never change.
const SkinColors &ColorsOfSkin(std::int32_t skin);
