#include "theme.h"

#include "hvbutton.h"
#include "picturebox.h"
#include "vbcolor.h"

#include <QPalette>
#include <QWidget>
#include <cmath>

namespace {
std::uint32_t u(std::int32_t c) { return static_cast<std::uint32_t>(c); }
} // namespace

RgbParts SplitRgb(std::int32_t color)
{
    RgbParts p;
    p.R = static_cast<std::int16_t>(color & 0xFF);
    p.G = static_cast<std::int16_t>((color & 0xFFFF) / 256);
    p.B = static_cast<std::int16_t>(color / 65536);
    return p;
}

std::int32_t ShiftColor(std::int32_t color, std::int32_t delta)
{
    auto shift = [delta](std::int32_t channel) {
        std::int64_t v = std::int64_t(channel) + delta;
        if (delta > 0 && v > 255)
            v = 255;
        if (delta < 0 && v < 0)
            v = 0;
        return v;
    };
    const std::int64_t r = shift(color & 0xFF);
    const std::int64_t g = shift((color >> 8) & 0xFF);
    const std::int64_t b = shift((color >> 16) & 0xFF);
    return static_cast<std::int32_t>(r + g * 256 + b * 65536);
}

std::int32_t BandGradientColor(std::int32_t fromColor, std::int32_t toColor, int i, int n)
{
    const RgbParts from = SplitRgb(fromColor);
    const RgbParts to = SplitRgb(toColor);
    const double fraction = double(i) / double(n);
    // Default rounding mode: an exact half goes to the even neighbour.
    auto channel = [fraction](int a, int b) { return a + int(std::nearbyint((b - a) * fraction)); };
    return VbRgb(channel(from.R, to.R), channel(from.G, to.G), channel(from.B, to.B));
}

void PaintBandGradient(PictureBox *box, std::int32_t fromColor, std::int32_t toColor, int firstIndex,
                       int n, int yOffset)
{
    if (!box || n < 1)
        return;
    const int width = box->ScaleWidth();
    for (int i = firstIndex; i <= n; ++i) {
        box->SetForeColor(u(BandGradientColor(fromColor, toColor, i, n)));
        box->Line(0, yOffset + i, width, yOffset + i);
    }
}

void PaintCaptionBand(PictureBox *box, const QString &caption, bool withSideLines)
{
    if (!box)
        return;
    const int w = box->ScaleWidth(), h = box->ScaleHeight();
    box->SetForeColor(u(ThemeLineColor));
    box->Line(0, 0, w, 0);
    box->Line(0, ThemeBarHeight, w, ThemeBarHeight);
    PaintBandGradient(box, ThemeBandColorB, ThemeBandColorA, 1, ThemeBarHeight - 1, 0);
    if (withSideLines) {
        box->SetForeColor(u(ThemeLineColor));
        box->Line(0, 0, 0, h);
        box->Line(w - 1, 0, w - 1, h);
    }
    box->SetForeColor(0);
    const int x = (w - box->TextWidth(caption)) / 2;
    const int y = (ThemeBarHeight - box->TextHeight(caption)) / 2;
    box->PrintText(x, y, caption);
}

void DrawToolbarLine(PictureBox *toolbar)
{
    if (!toolbar)
        return;
    const int w = toolbar->ScaleWidth(), h = toolbar->ScaleHeight();
    toolbar->SetForeColor(u(ThemeLineColor));
    toolbar->Line(0, h - 1, w, h - 1);
}

void DrawPanelBorder(PictureBox *panel)
{
    if (!panel)
        return;
    const int w = panel->ScaleWidth(), h = panel->ScaleHeight();
    panel->SetForeColor(u(ThemeLineColor));
    panel->Line(0, 0, w, 0);
    panel->Line(0, 0, 0, h - 1);
    panel->Line(0, h - 1, w, h - 1);
    panel->Line(w - 1, 0, w - 1, h);
}

void DrawPanelSideBorders(PictureBox *panel, QWidget *separatorLine)
{
    if (!panel)
        return;
    const int w = panel->ScaleWidth(), h = panel->ScaleHeight();
    panel->SetForeColor(u(ThemeLineColor));
    panel->Line(0, 0, 0, h);
    panel->Line(w - 1, 0, w - 1, h);
    if (separatorLine)
        separatorLine->move(separatorLine->x(), h - 1);
}

void ApplyToolbarButtonColors(HvButton *b)
{
    if (!b)
        return;
    b->setBordercolor(ThemeLineColor);
    b->setColorfdown(ThemeButtonHotTextColor);
    b->setColorfmove(ThemeButtonHotTextColor);
    b->setColorfnormal(ThemeButtonTextColor);
    b->setColortnormal(ThemeButtonBackColor);
    b->setColorpnormal(ThemeButtonBackColor2);
    b->setColortdown(ThemeButtonHotColor);
    b->setColortmove(ThemeButtonHotColor);
    b->setColorpdown(ThemeButtonHotColor2);
    b->setColorpmove(ThemeButtonHotColor2);
    b->setBorderstyleout(ThemeButtonExtraColor);
}

void ApplyDialogButtonColors(HvButton *b)
{
    if (!b)
        return;
    b->setBordercolor(ThemeLineColor);
    b->setColorfdown(ThemeButtonHotTextColor);
    b->setColorfmove(ThemeButtonHotTextColor);
    b->setColorfnormal(ThemeButtonTextColor);
    b->setColortnormal(ThemeButtonHotColor);
    b->setColorpnormal(ThemeButtonHotColor2);
    b->setColortdown(ThemeButtonHotColor2);
    b->setColortmove(ThemeButtonHotColor2);
    b->setColorpdown(ThemeButtonHotColor);
    b->setColorpmove(ThemeButtonHotColor);
}

void ApplyButtonColorsFacesSwapped(HvButton *b, ButtonColorSet set)
{
    if (!b)
        return;
    const bool toolbar = set == ButtonColorSet::Toolbar;
    b->setBordercolor(ThemeLineColor);
    b->setColorfmove(ThemeButtonHotTextColor);
    b->setColorfdown(ThemeButtonHotTextColor);
    b->setColorfnormal(ThemeButtonTextColor);
    b->setColorpnormal(toolbar ? ThemeButtonBackColor : ThemeButtonHotColor);
    b->setColortnormal(toolbar ? ThemeButtonBackColor2 : ThemeButtonHotColor2);
    b->setColorpmove(toolbar ? ThemeButtonHotColor : ThemeButtonHotColor2);
    b->setColorpdown(toolbar ? ThemeButtonHotColor : ThemeButtonHotColor2);
    b->setColortmove(toolbar ? ThemeButtonHotColor2 : ThemeButtonHotColor);
    b->setColortdown(toolbar ? ThemeButtonHotColor2 : ThemeButtonHotColor);
    if (toolbar)
        b->setBorderstyleout(ThemeButtonExtraColor);
}

void PlaceQuitButton(PictureBox *toolbar, QWidget *quitButton)
{
    if (!toolbar)
        return;
    DrawToolbarLine(toolbar);
    if (quitButton)
        quitButton->move(toolbar->ScaleWidth() - quitButton->width() - 16, quitButton->y());
}

void DrawPanelCaption(PictureBox *panel, const QString &caption)
{
    if (!panel)
        return;
    PaintCaptionBand(panel, caption, true);
    const int w = panel->ScaleWidth(), h = panel->ScaleHeight();
    panel->SetForeColor(u(ThemeLineColor));
    panel->Line(0, h - 1, w, h - 1);
}

void SetWindowBackColor(QWidget *window, std::int32_t color)
{
    if (!window)
        return;
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, VbColor(u(color)));
    window->setPalette(pal);
    window->setAutoFillBackground(true);
}

void ApplyDialogTheme(QWidget *dialog, PictureBox *panel, HvButton *saveButton, HvButton *quitButton)
{
    SetWindowBackColor(dialog, ThemePanelBackColor);
    if (panel) {
        panel->SetBackColor(0xFFFFFF);
        DrawPanelBorder(panel);
    }
    ApplyDialogButtonColors(saveButton);
    ApplyDialogButtonColors(quitButton);
}

void ApplyDialogTheme(QWidget *dialog)
{
    if (!dialog)
        return;
    ApplyDialogTheme(dialog, dialog->findChild<PictureBox *>(QStringLiteral("Picdata")),
                     dialog->findChild<HvButton *>(QStringLiteral("ButtnSave")),
                     dialog->findChild<HvButton *>(QStringLiteral("ButtnQuit")));
}
