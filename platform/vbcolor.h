#pragma once
// Colour values need no widgets: platformcore holds them, for the drawing
// below the windows (the report page) as for the controls.
#include <QColor>
#include <cstdint>

// Colours as the programs store them: a 32-bit value with red in bits 0-7,
// green 8-15 and blue 16-23 (&HBBGGRR). A value with the top bit set
// (&H80000000 + n) names system colour n, resolved when drawn.

inline constexpr std::uint32_t kSystemColorFlag = 0x80000000u;

// True when `color` names a system colour rather than holding one.
inline bool IsSystemColor(std::uint32_t color) { return (color & kSystemColorFlag) != 0; }

// The colour value for red, green and blue (each 0..255).
inline constexpr std::int32_t VbRgb(int r, int g, int b)
{
    return static_cast<std::int32_t>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// System colour n (0..30) from one fixed table of the classic desktop defaults,
// so screens and pixel tests look the same on every machine (13 highlight,
// 15 button face, 22 light 3D edge, 24 tooltip background, ...). Unknown
// numbers give black.
QColor VbSystemColor(int n);

// A colour value (plain or system) as a QColor, fully opaque.
QColor VbColor(std::uint32_t color);

// QColor back to a plain colour value (&HBBGGRR).
std::int32_t ToVbColor(const QColor &color);

// SetTextColors, which gives a control these colours, is in textcolors.h.
