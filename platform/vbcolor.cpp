#include "vbcolor.h"


QColor VbSystemColor(int n)
{
    // Written #RRGGBB.
    static const QRgb table[] = {
        0xC8C8C8, // 0 scroll bar
        0x000000, // 1 desktop
        0x99B4D1, // 2 active caption
        0xBFCDDB, // 3 inactive caption
        0xF0F0F0, // 4 menu
        0xFFFFFF, // 5 window
        0x646464, // 6 window frame
        0x000000, // 7 menu text
        0x000000, // 8 window text
        0x000000, // 9 caption text
        0xB4B4B4, // 10 active border
        0xF4F7FC, // 11 inactive border
        0xABABAB, // 12 application workspace
        0x3399FF, // 13 highlight
        0xFFFFFF, // 14 highlight text
        0xF0F0F0, // 15 button face
        0xA0A0A0, // 16 button shadow
        0x6D6D6D, // 17 grey text
        0x000000, // 18 button text
        0x434E54, // 19 inactive caption text
        0xFFFFFF, // 20 button highlight
        0x696969, // 21 dark 3D shadow
        0xE3E3E3, // 22 light 3D edge
        0x000000, // 23 tooltip text
        0xFFFFE1, // 24 tooltip background
        0x000000, // 25 (unused)
        0x0066CC, // 26 hot-track
        0xB9D1EA, // 27 gradient active caption
        0xD7E4F2, // 28 gradient inactive caption
        0x3399FF, // 29 menu highlight
        0xF0F0F0, // 30 menu bar
    };
    if (n < 0 || n >= int(sizeof table / sizeof table[0]))
        return QColor(0, 0, 0);
    return QColor::fromRgb(table[n] | 0xFF000000u);
}

QColor VbColor(std::uint32_t color)
{
    if (IsSystemColor(color))
        return VbSystemColor(int(color & 0xFFFFu));
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

std::int32_t ToVbColor(const QColor &color)
{
    return VbRgb(color.red(), color.green(), color.blue());
}
