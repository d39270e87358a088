#pragma once
#include <cstdint>

class QWidget;

// Gives a text control its text and background colours (colour values,
// vbcolor.h) while it is enabled; disabled, it shows the style's greyed look.
void SetTextColors(QWidget *widget, std::uint32_t fore, std::uint32_t back);
