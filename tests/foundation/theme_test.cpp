/*
 * Checks the skin colour tables, the colour arithmetic and the painting and button styling built
 * on them, then how login settings select a skin. Most drawing tests paint into a PictureBox of
 * known size and read single pixels back from Image, comparing them with the SkinColors entry that
 * was passed in. Colours are numbers with red in the lowest byte, so rgbOf converts them before a
 * pixel is compared. A session holds just a skin number, and its colours are looked up from that
 * number; LoadSkin sets it from options.ini in the program folder.
 */
#include "hvbutton.h"
#include "loginstate.h"
#include "picturebox.h"
#include "tempfolder.h"
#include "theme.h"
#include "ini.h"
#include "vbcolor.h"

#include <gtest/gtest.h>
#include <QWidget>
#include <memory>

namespace {
// Theme fields are signed, while system colours such as 0x8000000D have the top bit set; the cast
// keeps the bits as they are.
QRgb rgbOf(std::int32_t vb) { return VbColor(std::uint32_t(vb)).rgb(); }
}

TEST(Theme, SkinValuesAndInvalidSkins)
{
    // No skin (not loaded yet, or a number that is none): every value 0.
    for (int none : {0, 4, -1}) {
        EXPECT_EQ(ColorsOfSkin(none).LineColor, 0) << none;
        EXPECT_EQ(ColorsOfSkin(none).BarHeight, 0) << none;
        EXPECT_EQ(ColorsOfSkin(none).BandColorB, 0) << none;
        EXPECT_EQ(ColorsOfSkin(none).ListHighlightColor, 0) << none;
    }
    const SkinColors &blues = ColorsOfSkin(2);
    EXPECT_EQ(blues.BarHeight, 21);
    EXPECT_EQ(blues.LineColor, 0x9C3801);
    // The literal does not fit a signed 32-bit number, so it is cast to the type of the field
    // before comparing.
    EXPECT_EQ(blues.MenuIconBackColor, std::int32_t(0x8000000D));
    EXPECT_EQ(blues.MenuTextBackColor, std::int32_t(0x80000016));
    EXPECT_EQ(blues.ButtonHotTextColor, 0x802000);
    EXPECT_EQ(blues.BandColorB, 0xFFF7EB);
    EXPECT_EQ(blues.ListHighlightColor, 0xFFF7EB);
    EXPECT_EQ(ColorsOfSkin(3).BandColorA, 0xD080);
    EXPECT_EQ(ColorsOfSkin(3).MenuTextBackColor, 0xFFFFFF);
    EXPECT_EQ(ColorsOfSkin(1).ButtonHotColor2, 0xC6C6C6);
    EXPECT_EQ(ColorsOfSkin(1).MenuSelBorderColor, 0x404080);
    // A session's colours are its skin's.
    Mmain::Session session;
    // Comparing addresses shows that Colors hands out the shared table entry and not a copy, and
    // that a new session starts with skin 0.
    EXPECT_EQ(&session.Colors(), &ColorsOfSkin(0));
    session.SkinId = 3;
    EXPECT_EQ(&session.Colors(), &ColorsOfSkin(3));
}

TEST(Theme, SplitAndShift)
{
    const RgbParts p = SplitRgb(0x9C3801);
    EXPECT_EQ(p.R, 1);
    EXPECT_EQ(p.G, 56);
    EXPECT_EQ(p.B, 156);
    // The shift is added to each channel and held within 0 to 255. In 0xF2BA6F plus 60, blue 242
    // would reach 302 and stops at 255, green 186 becomes 246 and red 111 becomes 171, giving
    // 0xFFF6AB. In 0xD080 minus 20, blue is 0 already and stays there.
    EXPECT_EQ(ShiftColor(0xA0A0A0, 60), 0xDCDCDC);
    EXPECT_EQ(ShiftColor(0xF2BA6F, 60), 0xFFF6AB);
    EXPECT_EQ(ShiftColor(0xD080, -20), 0xBC6C);
    EXPECT_EQ(ShiftColor(0xF0F0F0, 10), 0xFAFAFA);
    for (std::int32_t c : {0, 0xFFFFFF, 0x123456, 0x9C3801})
        EXPECT_EQ(ShiftColor(c, 0), c);
}

TEST(Theme, GradientRows)
{
    // Title band: from band colour B (top) to A, rows 1..20 of n = 20.
    const SkinColors *theme = &ColorsOfSkin(1);
    // The colour falls evenly towards BandColorA, reached exactly at row 20. Every five rows take
    // 22 off each channel (226, 204, 182, 160), which is 4.4 a row, so row 1 is 160 + 19 * 4.4 =
    // 243.6, rounded to 244 or 0xF4.
    const std::pair<int, std::int32_t> skin1[] = {
        {1, 0xF4F4F4}, {5, 0xE2E2E2}, {10, 0xCCCCCC}, {15, 0xB6B6B6}, {20, 0xA0A0A0}};
    for (auto [row, color] : skin1)
        EXPECT_EQ(BandGradientColor(theme->BandColorB, theme->BandColorA, row, 20), color) << row;
    // From 0xFFF7EB, halfway down: blue 255 - 6 = 249, green 247 - 30 = 217 and red 235 - 62 =
    // 173, together 0xF9D9AD. Rounding halves away from zero would give 248 and 216 instead.
    theme = &ColorsOfSkin(2);
    // Offsets -6.5 and -30.5 go to the even neighbours.
    EXPECT_EQ(BandGradientColor(theme->BandColorB, theme->BandColorA, 10, 20), 0xF9D9AD);
    theme = &ColorsOfSkin(3);
    EXPECT_EQ(BandGradientColor(theme->BandColorB, theme->BandColorA, 10, 20), 0x60E7BF);
    // Status bar: both ends exact with n = 24 from row 0.
    EXPECT_EQ(BandGradientColor(theme->StatusColorB, theme->StatusColorA, 0, 24), theme->StatusColorB);
    // A row equal to n gives the end colour, and row 0 gives the start colour unchanged.
    EXPECT_EQ(BandGradientColor(theme->StatusColorB, theme->StatusColorA, 24, 24), theme->StatusColorA);
}

TEST(Theme, CaptionBandPixels)
{
    for (int skin : {1, 2, 3}) {
        const SkinColors &theme = ColorsOfSkin(skin);
        PictureBox box;
        box.resize(200, 60);
        box.SetBackColor(0xFFFFFF);
        // The caption is empty so that no text covers the gradient pixels read in the middle of
        // the band.
        PaintCaptionBand(&box, QString(), true, theme);
        const QImage &img = box.Image();
        EXPECT_EQ(img.pixel(50, 0), rgbOf(theme.LineColor));
        EXPECT_EQ(img.pixel(50, 21), rgbOf(theme.LineColor));
        // With a bar height of 21, the lines lie on rows 0 and 21 and the gradient fills the 20
        // rows between them.
        for (int row = 1; row <= 20; ++row)
            EXPECT_EQ(img.pixel(100, row), rgbOf(BandGradientColor(theme.BandColorB, theme.BandColorA, row, 20)))
                << "skin " << skin << " row " << row;
        EXPECT_EQ(img.pixel(199, 10), rgbOf(theme.LineColor));
        EXPECT_EQ(img.pixel(0, 40), rgbOf(theme.LineColor));
        // Below the band and away from the side lines the background must be left as it was.
        EXPECT_EQ(img.pixel(100, 40), qRgb(255, 255, 255));
    }
}

TEST(Theme, TinyBoxesAndZeroThemeDrawOnlyWhatFits)
{
    // In skin 0 both the bar height and the line colour are 0, which is the smallest band
    // possible, drawn in black.
    const SkinColors &theme = ColorsOfSkin(0);
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    const auto box = [](int w, int h) {
        auto b = std::make_unique<PictureBox>();
        b->resize(w, h);
        b->SetBackColor(0xFFFFFF);
        b->Cls();
        return b;
    };
    // Rows of a 3x3 box as 'x' (black) and '.' (white), top to bottom.
    const auto rows = [&](PictureBox &b) {
        QStringList out;
        const QImage &img = b.Image();
        for (int y = 0; y < img.height(); ++y) {
            // Any colour other than pure black or white becomes a question mark, so a stray shade
            // fails the comparison instead of passing for one of the two.
            QString row;
            for (int x = 0; x < img.width(); ++x)
                row += img.pixel(x, y) == black ? u'x' : img.pixel(x, y) == white ? u'.' : u'?';
            out << row;
        }
        return out;
    };
    // No gradient rows: nothing is painted.
    auto gradient = box(3, 3);
    PaintBandGradient(gradient.get(), 0, 0xFFFFFF, 1, 0, 0);
    PaintBandGradient(gradient.get(), 0, 0xFFFFFF, 1, -3, 0);
    EXPECT_EQ(rows(*gradient), (QStringList{"...", "...", "..."}));
    // The lines in the zero line colour, black, where they fall.
    auto border = box(3, 3);
    DrawPanelBorder(border.get(), theme);
    EXPECT_EQ(rows(*border), (QStringList{"xxx", "x.x", "xxx"}));
    auto toolbar = box(3, 3);
    DrawToolbarLine(toolbar.get(), theme);
    EXPECT_EQ(rows(*toolbar), (QStringList{"...", "...", "xxx"}));
    // A band of height 0: its two lines coincide at the top; the side lines
    // run down both edges.
    auto band = box(3, 3);
    PaintCaptionBand(band.get(), QString(), true, theme);
    EXPECT_EQ(rows(*band), (QStringList{"xxx", "x.x", "x.x"}));
    // One pixel: each line covers it.
    for (int routine = 0; routine < 3; ++routine) {
        // On a single pixel the first and last row and column are the same, so each routine has to
        // cope with coordinates that coincide.
        auto one = box(1, 1);
        if (routine == 0)
            PaintCaptionBand(one.get(), QStringLiteral("标题"), true, theme);
        else if (routine == 1)
            DrawPanelBorder(one.get(), theme);
        else
            DrawToolbarLine(one.get(), theme);
        EXPECT_EQ(rows(*one), QStringList{"x"}) << routine;
    }
}

TEST(Theme, PanelBorderAndDialogThemeIdempotent)
{
    const SkinColors &theme = ColorsOfSkin(2);
    QWidget dialog;
    // ApplyDialogTheme receives the dialog alone, so the panel and buttons must be its children to
    // be reached. The dialog also deletes them, which is why they are created with new and never
    // freed here.
    auto *panel = new PictureBox(&dialog);
    panel->setObjectName(QStringLiteral("Picdata"));
    panel->resize(225, 121);
    auto *save = new HvButton(&dialog);
    save->setObjectName(QStringLiteral("ButtnSave"));
    auto *quit = new HvButton(&dialog);
    quit->setObjectName(QStringLiteral("ButtnQuit"));
    ApplyDialogTheme(&dialog, theme);
    // A deep copy, so the second call cannot change the picture it is compared with.
    const QImage first = panel->Image().copy();
    ApplyDialogTheme(&dialog, theme);
    EXPECT_EQ(first, panel->Image());
    const QRgb line = rgbOf(theme.LineColor);
    EXPECT_EQ(first.pixel(0, 0), line);
    // The panel is 225 by 121, so its last column is 224 and its last row 120.
    EXPECT_EQ(first.pixel(224, 60), line);
    EXPECT_EQ(first.pixel(100, 120), line);
    EXPECT_EQ(first.pixel(100, 0), line);
    EXPECT_EQ(first.pixel(100, 60), qRgb(255, 255, 255));
    EXPECT_EQ(dialog.palette().color(QPalette::Window).rgb(), rgbOf(theme.PanelBackColor));
    for (HvButton *b : {save, quit}) {
        // The two face colours trade places under the mouse: the t face goes from ButtonHotColor
        // to ButtonHotColor2, and the p face goes the other way when pressed.
        EXPECT_EQ(b->colortnormal(), theme.ButtonHotColor);
        EXPECT_EQ(b->colorpnormal(), theme.ButtonHotColor2);
        EXPECT_EQ(b->colortmove(), theme.ButtonHotColor2);
        EXPECT_EQ(b->colorpdown(), theme.ButtonHotColor);
        EXPECT_EQ(b->colorfmove(), theme.ButtonHotTextColor);
        EXPECT_EQ(b->bordercolor(), theme.LineColor);
    }
}

TEST(Theme, ToolbarButtonSetAndToolbarLine)
{
    const SkinColors &theme = ColorsOfSkin(3);
    HvButton b;
    // Both styles start at 1, so a reset to 0 and an untouched value can be told apart below.
    b.setBorderstyleout(1);
    b.setBorderstylemove(1);
    ApplyToolbarButtonColors(&b, theme);
    EXPECT_EQ(b.borderstyleout(), 0);
    EXPECT_EQ(b.borderstylemove(), 1);   // designed value kept
    EXPECT_EQ(b.colortnormal(), theme.ButtonBackColor);
    EXPECT_EQ(b.colorpnormal(), theme.ButtonBackColor2);
    EXPECT_EQ(b.colortdown(), theme.ButtonHotColor);
    EXPECT_EQ(b.colorpmove(), theme.ButtonHotColor2);

    PictureBox bar;
    bar.resize(80, 30);
    bar.SetBackColor(std::uint32_t(theme.ToolbarBackColor));
    DrawToolbarLine(&bar, theme);
    EXPECT_EQ(bar.Image().pixel(79, 29), rgbOf(theme.LineColor));
    // The line is one pixel thick: the row just above it still shows the background.
    EXPECT_EQ(bar.Image().pixel(40, 28), rgbOf(theme.ToolbarBackColor));
}

TEST(Theme, FacesSwappedSets)
{
    // Expected values for one colour set. The hover and pressed states share their colours, so one
    // field serves both for each face.
    struct Case {
        ButtonColorSet set;
        std::int32_t pnormal, tnormal, pmoveDown, tmoveDown;
        int borderstyleout;   // 1: the designed value kept
    };
    for (int skin : {1, 2, 3}) {
        const SkinColors &theme = ColorsOfSkin(skin);
        const Case cases[] = {
            {ButtonColorSet::Toolbar, theme.ButtonBackColor, theme.ButtonBackColor2, theme.ButtonHotColor,
             theme.ButtonHotColor2, theme.ButtonExtraColor},
            {ButtonColorSet::Dialog, theme.ButtonHotColor, theme.ButtonHotColor2, theme.ButtonHotColor2,
             theme.ButtonHotColor, 1},
        };
        for (const Case &c : cases) {
            HvButton b;
            b.setBorderstyleout(1);
            b.setBorderstylemove(1);
            ApplyButtonColorsFacesSwapped(&b, c.set, theme);
            // A scoped enum cannot be streamed into the failure message, so it is printed as a
            // number.
            const int set = int(c.set);
            EXPECT_EQ(b.bordercolor(), theme.LineColor) << skin << set;
            EXPECT_EQ(b.colorfnormal(), theme.ButtonTextColor) << skin << set;
            EXPECT_EQ(b.colorfmove(), theme.ButtonHotTextColor) << skin << set;
            EXPECT_EQ(b.colorfdown(), theme.ButtonHotTextColor) << skin << set;
            EXPECT_EQ(b.colorpnormal(), c.pnormal) << skin << set;
            EXPECT_EQ(b.colortnormal(), c.tnormal) << skin << set;
            EXPECT_EQ(b.colorpmove(), c.pmoveDown) << skin << set;
            EXPECT_EQ(b.colorpdown(), c.pmoveDown) << skin << set;
            EXPECT_EQ(b.colortmove(), c.tmoveDown) << skin << set;
            EXPECT_EQ(b.colortdown(), c.tmoveDown) << skin << set;
            EXPECT_EQ(b.borderstyleout(), c.borderstyleout) << skin << set;
            EXPECT_EQ(b.borderstylemove(), 1) << skin << set;
        }
    }
    // The other way round from the classic dialog set: the faces trade places.
    const SkinColors &theme = ColorsOfSkin(3);
    HvButton classic, swapped;
    ApplyDialogButtonColors(&classic, theme);
    ApplyButtonColorsFacesSwapped(&swapped, ButtonColorSet::Dialog, theme);
    // Both comparisons come down to ButtonHotColor2: the classic set puts it on the resting p face
    // and the hovered t face, the swapped set on the opposite ones.
    EXPECT_EQ(classic.colorpnormal(), swapped.colortnormal());
    EXPECT_EQ(classic.colortmove(), swapped.colorpmove());
}

TEST(Theme, QuitButtonKeptAtTheToolbarsRightEdge)
{
    const SkinColors &theme = ColorsOfSkin(2);
    PictureBox bar;
    bar.resize(400, 62);
    bar.SetBackColor(std::uint32_t(theme.ToolbarBackColor));
    HvButton quit(&bar);
    quit.setGeometry(10, 4, 58, 58);
    PlaceQuitButton(&bar, &quit, theme);
    // The button ends 16 pixels short of the right edge: 400 - 58 - 16 = 326. Its top and size
    // stay as they were.
    EXPECT_EQ(quit.geometry(), QRect(400 - 58 - 16, 4, 58, 58));
    EXPECT_EQ(bar.Image().pixel(200, 61), rgbOf(theme.LineColor));
    // The position follows the bar's present width, so the call is repeated after a resize: 250 -
    // 58 - 16 = 176. The line must then reach the new last column, 249.
    bar.resize(250, 62);
    PlaceQuitButton(&bar, &quit, theme);
    EXPECT_EQ(quit.x(), 250 - 58 - 16);
    EXPECT_EQ(bar.Image().pixel(249, 61), rgbOf(theme.LineColor));
    PlaceQuitButton(&bar, nullptr, theme);   // no button: the line alone
    // A null bar has nothing to draw on or to measure; the test passes here if the call simply
    // returns.
    PlaceQuitButton(nullptr, &quit, theme);
}

TEST(Theme, PanelCaptionHasSideLinesAndABottomLine)
{
    for (int skin : {1, 2, 3}) {
        const SkinColors &theme = ColorsOfSkin(skin);
        PictureBox panel;
        panel.resize(180, 90);
        panel.SetBackColor(std::uint32_t(theme.PanelBackColor));
        DrawPanelCaption(&panel, QStringLiteral("打印机设置"), theme);
        const QImage &img = panel.Image();
        const QRgb line = rgbOf(theme.LineColor);
        EXPECT_EQ(img.pixel(5, 0), line);
        EXPECT_EQ(img.pixel(5, 21), line);
        EXPECT_EQ(img.pixel(2, 1), rgbOf(BandGradientColor(theme.BandColorB, theme.BandColorA, 1, 20)));
        EXPECT_EQ(img.pixel(2, 20), rgbOf(theme.BandColorA));
        // Both sides halfway down, the middle of the bottom row and the two bottom corners, where
        // the lines have to meet without a gap.
        for (QPoint p : {QPoint(0, 50), QPoint(179, 50), QPoint(90, 89), QPoint(0, 89), QPoint(179, 89)})
            EXPECT_EQ(img.pixel(p), line) << skin << " " << p.x() << "," << p.y();
        EXPECT_EQ(img.pixel(90, 50), rgbOf(theme.PanelBackColor));
        // The caption is drawn in black inside the band.
        bool black = false;
        // Searches the rows between the two band lines. The line colours of the three skins
        // (0x404040, 0x9C3801 and 0x4000) are not black, so a black pixel there can come from the
        // caption alone.
        for (int x = 0; x < 180 && !black; ++x)
            for (int y = 1; y < 21 && !black; ++y)
                black = img.pixel(x, y) == qRgb(0, 0, 0);
        EXPECT_TRUE(black) << skin;
    }
}

TEST(Theme, SidePanelMovesSeparator)
{
    const SkinColors &theme = ColorsOfSkin(1);
    PictureBox panel;
    panel.resize(100, 50);
    QWidget line(&panel);
    line.setGeometry(5, 10, 90, 1);
    DrawPanelSideBorders(&panel, &line, theme);
    // The separator moves from y 10 to the panel's last row, 50 - 1 = 49, and keeps its left edge,
    // width and height.
    EXPECT_EQ(line.geometry(), QRect(5, 49, 90, 1));
    EXPECT_EQ(panel.Image().pixel(0, 49), rgbOf(theme.LineColor));
    EXPECT_EQ(panel.Image().pixel(99, 0), rgbOf(theme.LineColor));
}

TEST(Colors, ValuesAndSystemColors)
{
    // Red sits in the lowest byte and blue in the third, the reverse of the order in a QRgb.
    EXPECT_EQ(VbColor(0x80).rgb(), qRgb(0x80, 0, 0));
    EXPECT_EQ(VbColor(0x800000).rgb(), qRgb(0, 0, 0x80));
    // With the top bit set, the low part is a system colour index: 0x0D is 13, and 0x18 in the
    // next check is 24.
    EXPECT_EQ(VbColor(0x8000000D), VbSystemColor(13));
    EXPECT_EQ(VbColor(0x80000018).rgb(), qRgb(0xFF, 0xFF, 0xE1));
    // Red 1, green 56 and blue 156 pack to 1 + 56 * 256 + 156 * 65536, which is 0x9C3801.
    EXPECT_EQ(ToVbColor(QColor(1, 56, 156)), 0x9C3801);
}

TEST(LoginState, SettingNumbers)
{
    struct Case { const char *text; int value; };
    // Fractions are rounded down, not cut off: 2.9 gives 2, but -0.5 gives -1. Text that is no
    // number, or one too large for an int, falls back to 1, while 0 and 7 pass through because the
    // range of a particular setting is not judged here.
    const Case cases[] = {{"2", 2}, {"2.9", 2}, {" 3.7 ", 3}, {"0", 0}, {"7", 7}, {"-0.5", -1},
                          {"", 1}, {"  ", 1}, {"abc", 1}, {"2x", 1}, {"nan", 1}, {"1e99", 1}};
    for (const Case &c : cases)
        EXPECT_EQ(SettingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(LoginState, LoadsFromOptions)
{
    TempProgramFolder folder;
    // The program folder is set outside the session and so outlives this test; the last statement
    // clears it, or later tests would look for settings in a folder that is gone.
    SetProgramFolder(folder.path());
    Mmain::Session session;

    // Missing keys: skin 1 and list 1, empty name.
    LoadSkin(session);
    LoadHospitalName(session);
    LoadListMode(session);
    EXPECT_EQ(session.SkinId, 1);
    EXPECT_EQ(session.Colors().LineColor, 0x404040);
    EXPECT_EQ(session.ListMode, 1);
    EXPECT_TRUE(session.HospitalName.isEmpty());

    const QString ini = folder.file(QStringLiteral("options.ini"));
    // The fraction shows that the skin number goes through the same rounding down as other
    // settings: 3.7 selects skin 3.
    WriteIniString(QStringLiteral("system"), QStringLiteral("skinid"), QStringLiteral("3.7"), ini);
    WriteIniString(QStringLiteral("system"), QStringLiteral("listindex"), QStringLiteral("2"), ini);
    WriteIniString(QStringLiteral("system"), QStringLiteral("hname"), QStringLiteral("第一医院"), ini);
    // The same session is loaded again, so each value read now has to replace the default left by
    // the first load.
    LoadSkin(session);
    LoadHospitalName(session);
    LoadListMode(session);
    EXPECT_EQ(session.SkinId, 3);
    EXPECT_EQ(session.Colors().LineColor, 0x4000);
    EXPECT_EQ(session.ListMode, 2);
    EXPECT_EQ(session.HospitalName, QStringLiteral("第一医院"));

    // A number outside 1..3 reads as 1, as a missing one does: there is no
    // skin of its own, and all-zero colours would paint black on black.
    for (const char *bad : {"0", "4", "-1", "99"}) {
        // Without this reset, the 1 left by the round before would hide a load that does nothing.
        session.SkinId = 0;
        WriteIniString(QStringLiteral("system"), QStringLiteral("skinid"), QString::fromLatin1(bad), ini);
        LoadSkin(session);
        EXPECT_EQ(session.SkinId, 1) << bad;
        EXPECT_EQ(session.Colors().LineColor, 0x404040) << bad;
        EXPECT_EQ(session.Colors().BarHeight, 21) << bad;
    }
    SetProgramFolder(QString());
}
