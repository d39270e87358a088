#include "theme.h"

#include "hvbutton.h"
#include "picturebox.h"
#include "vbcolor.h"

#include <QPalette>
#include <QWidget>
#include <cmath>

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

std::uint32_t u(std::int32_t c) { return static_cast<std::uint32_t>(c); }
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
