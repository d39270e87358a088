// Exact page geometry on the recording surface with fixed font metrics.
#include <gtest/gtest.h>

#include "msgbox.h"
#include "renderfixture.h"

namespace {
// The title under the hospital line on every page.
const QString kReportTitle = QStringLiteral("MR 检 查 报 告 单");
const QString kHospital = QStringLiteral("测试医院");
using P = RecordingSurface::Primitive;

class Geometry : public ::testing::Test {
protected:
    NoMessageBoxes noBoxes;
    RenderFixture f{kHospital};
};

const P &text(const RecordingSurface &s, const QString &t, int page = 1)
{
    const P *p = s.findText(t, page);
    if (!p)
        throw std::runtime_error(("text not drawn: " + t).toStdString());
    return *p;
}
} // namespace

TEST_F(Geometry, WorkedExampleColumnsRulesAndFooter)
{
    f.renderPrint();
    const RecordingSurface &s = f.printer;
    ASSERT_EQ(s.pageCount(), 1);

    // Hospital line and title centred on the full width, RowGap apart.
    const P &hosp = text(s, QStringLiteral("测试医院"));
    EXPECT_DOUBLE_EQ(hosp.x, (200 - f.w(QStringLiteral("测试医院"), 16)) / 2);
    EXPECT_DOUBLE_EQ(hosp.y, 10);
    EXPECT_EQ(hosp.font.pointSize, 16);
    const P &title = text(s, kReportTitle);
    EXPECT_DOUBLE_EQ(title.x, (200 - f.w(kReportTitle, 14)) / 2);
    EXPECT_DOUBLE_EQ(title.y, 10 + 8 + 2);

    // Grid columns at 15, 57.5, 100 and 137.5 mm; rows 7 mm apart after the first rule.
    const double cols[4] = {15, 57.5, 100, 137.5};
    const double rowTop[6] = {0, 29, 37, 44, 51, 58};
    for (int row = 1; row <= 5; ++row) {
        for (int c = 0; c < 4; ++c) {
            const int slot = 4 * row - 3 + c;
            const QString label = QStringLiteral("C%1: ").arg(slot);
            const P &l = text(s, label);
            EXPECT_DOUBLE_EQ(l.x, cols[c]) << slot;
            EXPECT_DOUBLE_EQ(l.y, rowTop[row]) << slot;
            const P &v = text(s, QStringLiteral("v%1").arg(slot));
            EXPECT_DOUBLE_EQ(v.x, cols[c] + f.w(label, 10)) << slot;
            EXPECT_DOUBLE_EQ(v.y, rowTop[row]) << slot;
        }
    }

    // Two header rules and the footer rule, margin to margin, 10 printer dots.
    const QList<P> lines = s.lines();
    ASSERT_EQ(lines.size(), 3);
    const double ruleY[3] = {35, 65, 265};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(lines[i].x, 15);
        EXPECT_DOUBLE_EQ(lines[i].x2, 185);
        EXPECT_DOUBLE_EQ(lines[i].y, ruleY[i]);
        EXPECT_DOUBLE_EQ(lines[i].y2, ruleY[i]);
        EXPECT_EQ(lines[i].penPixels, 10);
        EXPECT_EQ(lines[i].color, 0x808080);
    }

    // Signature block: slot 26 and 28 at 142.5 mm, slot 27 at 83 mm.
    EXPECT_DOUBLE_EQ(text(s, QStringLiteral("报告医师: ")).x, 142.5);
    EXPECT_DOUBLE_EQ(text(s, QStringLiteral("报告医师: ")).y, 251);
    EXPECT_DOUBLE_EQ(text(s, QStringLiteral("审核医师: ")).x, 83);
    EXPECT_DOUBLE_EQ(text(s, QStringLiteral("审核医师: ")).y, 258);
    EXPECT_DOUBLE_EQ(text(s, QStringLiteral("报告日期: ")).x, 142.5);
    EXPECT_DOUBLE_EQ(text(s, QStringLiteral("报告日期: ")).y, 258);
    EXPECT_DOUBLE_EQ(text(s, QStringLiteral("v23")).x, 142.5 + f.w(QStringLiteral("报告医师: "), 10));

    // Footer line ends exactly MarginBottom above the bottom of the area.
    const P &foot = text(s, QStringLiteral("打印日期： 2026/12/17 09:05     仅供临床参考"));
    EXPECT_DOUBLE_EQ(foot.x, 15);
    EXPECT_DOUBLE_EQ(foot.y + f.h(8), 280 - 10);

    // Body: slot 22 after its paragraph gap, its text RowGap below the label.
    EXPECT_DOUBLE_EQ(text(s, QStringLiteral("所见: ")).y, 67 + 2 + 3);
    EXPECT_DOUBLE_EQ(text(s, QStringLiteral("正常。")).y, 67 + 2 + 3 + 6 + 2);
    EXPECT_DOUBLE_EQ(text(s, QStringLiteral("正常。")).x, 15);

    EXPECT_EQ(s.items.last().kind, RecordingSurface::Kind::EndDocument);
    EXPECT_EQ(f.r.PageCount, 1);
    EXPECT_EQ(f.r.PageNo, 1);
}

TEST_F(Geometry, GridRowsWithoutSlotsCollapse)
{
    // Row 2: only column 3; row 3: nothing configured; row 4: a caption
    // without a field (configured, not shown).
    for (int slot : {5, 6, 8, 9, 10, 11, 12, 14, 15, 16})
        f.setSlot(slot, QString(), QString());
    f.setSlot(13, QStringLiteral("只有标题"), QString());
    f.renderPrint();
    const RecordingSurface &s = f.printer;
    EXPECT_DOUBLE_EQ(text(s, QStringLiteral("C7: ")).x, 100);
    EXPECT_DOUBLE_EQ(text(s, QStringLiteral("C7: ")).y, 37);
    EXPECT_EQ(s.findText(QStringLiteral("只有标题: ")), nullptr);
    // Row 3 takes no height, row 4 keeps its empty line.
    EXPECT_DOUBLE_EQ(text(s, QStringLiteral("C17: ")).y, 51);
    EXPECT_DOUBLE_EQ(s.lines()[1].y, 58);
    EXPECT_DOUBLE_EQ(text(s, QStringLiteral("所见: ")).y, 60 + 2 + 3);
}

TEST_F(Geometry, EmptyFirstRowAndTallerValueFont)
{
    for (int slot = 1; slot <= 4; ++slot)
        f.setSlot(slot, QString(), QString());
    f.r.settings.fonts[4].mFontsize = 14;   // value font taller than the label font
    f.renderPrint();
    const RecordingSurface &s = f.printer;
    // Row 1 gone: the first rule lies RowGap/2 below the title's gap.
    EXPECT_DOUBLE_EQ(s.lines()[0].y, 29 + 1);
    // Values start above the row's top, bottoms level with the labels'.
    const P &label = text(s, QStringLiteral("C5: "));
    const P &value = text(s, QStringLiteral("v5"));
    EXPECT_DOUBLE_EQ(label.y, 32);
    EXPECT_DOUBLE_EQ(value.y + f.h(14), label.y + f.h(10));
    EXPECT_DOUBLE_EQ(value.x, 15 + f.w(QStringLiteral("C5: "), 14));
}

TEST_F(Geometry, FooterReserveBySignatureSlots)
{
    // MarginBottom + h(9) + h(6) + the signature part.
    struct Case { bool s26, s27, s28; double reserve; };
    const Case cases[] = {
        {true, true, true, 10 + 4 + 5 + 2 * 5 + 3.5 * 2},
        {false, true, false, 10 + 4 + 5 + 5 + 2.5 * 2},
        {false, false, true, 10 + 4 + 5 + 5 + 2.5 * 2},
        {false, false, false, 10 + 4 + 5 + 1.5 * 2},
    };
    for (const Case &c : cases) {
        RenderFixture g{kHospital};
        if (!c.s26) g.setSlot(26, QString(), QString());
        if (!c.s27) g.setSlot(27, QString(), QString());
        if (!c.s28) g.setSlot(28, QString(), QString());
        g.renderPrint();
        EXPECT_DOUBLE_EQ(g.r.geometry.FooterReserve, c.reserve) << c.s26 << c.s27 << c.s28;
        // The footer line ends at the bottom margin whatever the slots.
        // Kept by value: texts() returns a copy that must outlive foot.
        const QList<P> texts = g.printer.texts();
        const P *foot = nullptr;
        for (const P &p : texts)
            if (p.text.startsWith(QStringLiteral("打印日期")))
                foot = &p;
        ASSERT_NE(foot, nullptr);
        EXPECT_DOUBLE_EQ(foot->y + RenderFixture::h(8), 270);
    }
    // Slot 26 with a caption and no field still reserves both signature lines.
    RenderFixture c{kHospital};
    c.setSlot(26, QStringLiteral("报告医师"), QString());
    c.renderPrint();
    EXPECT_DOUBLE_EQ(c.r.geometry.FooterReserve, 10 + 4 + 5 + 2 * 5 + 3.5 * 2);
    EXPECT_EQ(c.printer.findText(QStringLiteral("报告医师: ")), nullptr);
    // Slot 28 without slot 27: drawn on the second signature line.
    RenderFixture g{kHospital};
    g.setSlot(27, QString(), QString());
    g.renderPrint();
    EXPECT_DOUBLE_EQ(g.printer.findText(QStringLiteral("报告日期: "))->y, 258);
    EXPECT_EQ(g.printer.findText(QStringLiteral("审核医师: ")), nullptr);
}

TEST_F(Geometry, HospitalPlaceholderIsForThePageOnly)
{
    f.r.HospitalName.clear();
    f.renderPrint();
    const QList<P> first = f.printer.texts();
    ASSERT_GE(first.size(), 2);
    EXPECT_EQ(first[0].text, kReportTitle);
    EXPECT_DOUBLE_EQ(first[0].y, 10);
    EXPECT_EQ(first[0].font.pointSize, 16);
    EXPECT_EQ(first[1].text, kReportTitle);
    EXPECT_EQ(first[1].font.pointSize, 14);
    EXPECT_TRUE(f.r.HospitalName.isEmpty());

    // One or two blanks are blank too; three blanks or a tab are a name.
    struct Case { QString name, printed; };
    for (const Case &c : {Case{QStringLiteral("  "), kReportTitle},
                          Case{QStringLiteral("   "), QStringLiteral("   ")},
                          Case{QStringLiteral("\t"), QStringLiteral("\t")}}) {
        RenderFixture g{c.name};
        g.renderPrint();
        EXPECT_EQ(g.printer.texts()[0].text, c.printed);
        EXPECT_EQ(g.r.HospitalName, c.name);
    }
}

TEST_F(Geometry, PreviewLaysOutThePrintersPageAndRoundsRuleWidth)
{
    // Whatever the zoom, the preview draws the printer's page: the same texts in
    // the same fonts at the same places, the page scaled by its surface. Only
    // its rules are screen pixels, halves rounding to even.
    struct Case { float zoom; int pen; };
    for (const Case c : {Case{0.45f, 1}, Case{0.75f, 2}, Case{1.0f, 2}, Case{1.25f, 2}, Case{1.5f, 3}}) {
        SCOPED_TRACE(c.zoom);
        RenderFixture g{kHospital};
        g.r.settings.Zoom = c.zoom;
        g.r.settings.PrinterOffsetX = 5;
        g.r.settings.PrinterOffsetY = 4;
        g.r.ReportValues[21] = QStringLiteral("正常。").repeated(1500);
        g.renderPrint();
        g.r.RenderReport(RenderTarget::Preview, 0);
        EXPECT_EQ(g.r.PageCount, g.printer.pageCount());
        EXPECT_GT(g.r.PageCount, 1);
        EXPECT_DOUBLE_EQ(g.preview.scale, c.zoom);
        EXPECT_DOUBLE_EQ(g.r.geometry.MarginLeft, 15);
        EXPECT_DOUBLE_EQ(g.r.geometry.PageWidth, 200);
        EXPECT_DOUBLE_EQ(g.r.geometry.PageHeight, 280);
        EXPECT_DOUBLE_EQ(g.r.geometry.PreviewOffsetX, 5);
        EXPECT_DOUBLE_EQ(g.r.geometry.PreviewOffsetY, 4);
        const QList<P> printed = g.printer.texts(), shown = g.preview.texts();
        ASSERT_EQ(shown.size(), printed.size());
        for (int i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].page, printed[i].page);
            EXPECT_EQ(shown[i].text, printed[i].text);
            EXPECT_DOUBLE_EQ(shown[i].x, printed[i].x);
            EXPECT_DOUBLE_EQ(shown[i].y, printed[i].y);
            EXPECT_TRUE(shown[i].font == printed[i].font) << shown[i].text.toStdString();
        }
        ASSERT_EQ(g.preview.lines().size(), g.printer.lines().size());
        for (int i = 0; i < g.preview.lines().size(); ++i) {
            EXPECT_DOUBLE_EQ(g.preview.lines()[i].y, g.printer.lines()[i].y);
            EXPECT_EQ(g.preview.lines()[i].penPixels, c.pen);
        }
    }
}

TEST_F(Geometry, FieldErrorsInHeadAndBody)
{
    {
        ScopedMsgBoxAnswers answers;
        f.setSlot(2, QStringLiteral("坏"), QStringLiteral("x"));
        f.renderPrint();
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_EQ(answers.requests()[0].text, QStringLiteral("13:类型不匹配"));
        EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
        EXPECT_EQ(answers.requests()[0].icon(), int(Msg::Critical));
        // The head stops, the page goes on: footer drawn, job ended.
        EXPECT_EQ(f.printer.findText(QStringLiteral("C5: ")), nullptr);
        EXPECT_NE(f.printer.findText(QStringLiteral("报告医师: ")), nullptr);
        EXPECT_EQ(f.printer.items.last().kind, RecordingSurface::Kind::EndDocument);
        EXPECT_EQ(f.r.PageCount, 1);
    }
    {
        ScopedMsgBoxAnswers answers;
        RenderFixture g{kHospital};
        g.setSlot(22, QStringLiteral("所见"), QStringLiteral("26"));
        g.renderPrint();
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_EQ(answers.requests()[0].text, QStringLiteral("9:下标越界"));
        EXPECT_TRUE(g.r.lastPassFailed());
        EXPECT_EQ(g.r.PageCount, 0);
        EXPECT_NE(g.printer.items.last().kind, RecordingSurface::Kind::EndDocument);
    }
    {
        // Fields 0 and 25 show the label with an empty value.
        RenderFixture g{kHospital};
        g.setSlot(1, QStringLiteral("零"), QStringLiteral("0"));
        g.setSlot(2, QStringLiteral("末"), QStringLiteral("25"));
        g.renderPrint();
        EXPECT_NE(g.printer.findText(QStringLiteral("零: ")), nullptr);
        EXPECT_NE(g.printer.findText(QStringLiteral("末: ")), nullptr);
    }
}
