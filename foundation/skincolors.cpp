#include "skincolors.h"

namespace {
constexpr std::int32_t sys(std::uint32_t n) { return static_cast<std::int32_t>(0x80000000u + n); }

// Members in declaration order: bar height, line, band A and B, status A and
// B, form, toolbar and panel backs, menu icon, text, selection back and
// border, button back, back 2, hot, hot 2, text, hot text, extra, list
// highlight.
const SkinColors kSkins[4] = {
    // no skin
    {},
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
} // namespace

const SkinColors &ColorsOfSkin(std::int32_t skin)
{
    return kSkins[skin >= 1 && skin <= 3 ? skin : 0];
}
