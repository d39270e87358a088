#pragma once
// The colour routines and the styling routines that every themed window is
// built from; each draws in the skin colours it is handed.
#include "skincolors.h"

#include <QString>
#include <cstdint>

class PictureBox;
class HvButton;
class QWidget;

struct RgbParts {
    std::int16_t R = 0;
    std::int16_t G = 0;
    std::int16_t B = 0;
};
// Channels of a plain colour (0..&HFFFFFF).
RgbParts SplitRgb(std::int32_t color);
// Adds delta to each channel, clamped to 0..255.
std::int32_t ShiftColor(std::int32_t color, std::int32_t delta);

// Colour of gradient row i of n from fromColor (row 0) to toColor (row n):
// per channel from + round(d * i / n), an exact half going to the even
// neighbour. n must be at least 1.
std::int32_t BandGradientColor(std::int32_t fromColor, std::int32_t toColor, int i, int n);

// Rows firstIndex..n of `box`, each a one-pixel line across the full width at
// y = yOffset + i in BandGradientColor(from, to, i, n). n below 1 paints nothing.
void PaintBandGradient(PictureBox *box, std::int32_t fromColor, std::int32_t toColor, int firstIndex,
                       int n, int yOffset);
// The standard title band: lines at y 0 and BarHeight, gradient rows
// between, optional side lines, the caption centred in black.
void PaintCaptionBand(PictureBox *box, const QString &caption, bool withSideLines, const SkinColors &colors);
// The line along the bottom edge of a toolbar box.
void DrawToolbarLine(PictureBox *toolbar, const SkinColors &colors);
// One-pixel frame around an edit panel.
void DrawPanelBorder(PictureBox *panel, const SkinColors &colors);
// Left and right edge lines of a side panel; the separator line (a thin child
// widget of the panel) moves to the panel's last row, keeping its x extent.
void DrawPanelSideBorders(PictureBox *panel, QWidget *separatorLine, const SkinColors &colors);

// The two colour sets of the maker's button.
void ApplyToolbarButtonColors(HvButton *button, const SkinColors &colors);
void ApplyDialogButtonColors(HvButton *button, const SkinColors &colors);

// The same two sets with the first and second face colours the other way
// round, as the preview, the print settings, the list-and-edit dialogs, the
// template manager, the query and the statistics windows give them: toolbar
// faces ButtonBackColor / ButtonBackColor2 at rest and ButtonHotColor /
// ButtonHotColor2 under the pointer and pressed, with the normal border
// style; dialog faces ButtonHotColor / ButtonHotColor2 at rest, swapped under
// the pointer and pressed.
enum class ButtonColorSet { Toolbar, Dialog };
void ApplyButtonColorsFacesSwapped(HvButton *button, ButtonColorSet set, const SkinColors &colors);

// A toolbar's resize: the line along its bottom edge, then the quit button
// kept 16 pixels from the toolbar's right edge.
void PlaceQuitButton(PictureBox *toolbar, QWidget *quitButton, const SkinColors &colors);

// The caption band of a panel: PaintCaptionBand with side lines, and a line
// along the panel's bottom edge.
void DrawPanelCaption(PictureBox *panel, const QString &caption, const SkinColors &colors);

// Sets a window's (or widget's) back colour.
void SetWindowBackColor(QWidget *window, std::int32_t color);

// Theme of the small dialogs with one white edit panel and a save and a quit
// button: window back colour, white panel with its border, dialog colours on
// the save button then the quit button. The first form finds the children by
// name: PictureBox "Picdata", HvButton "ButtnSave" and "ButtnQuit" (a missing
// one is skipped).
void ApplyDialogTheme(QWidget *dialog, const SkinColors &colors);
void ApplyDialogTheme(QWidget *dialog, PictureBox *panel, HvButton *saveButton, HvButton *quitButton,
                      const SkinColors &colors);

