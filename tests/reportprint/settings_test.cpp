// Loading the print settings from options.ini, the printer steps and the
// report values the renderer prints.
#include <gtest/gtest.h>

#include <QPrinter>

#include "ini.h"
#include "printsettings.h"
#include "reportprinter.h"
#include "reportrecord.h"
#include "reportrenderer.h"
#include "tempfolder.h"

namespace {
// Item k stands at list index k - 1, so the numbers in the captions show at once whether a lookup
// is off by one.
QStringList captions()
{
    QStringList c;
    for (int k = 1; k <= 23; ++k)
        c << QStringLiteral("项目%1").arg(k);
    return c;
}

// Gives each instance an options.ini in a temporary folder of its own. The folder must be declared
// before file, whose initializer uses it.
struct Ini {
    TempProgramFolder folder;
    QString file = folder.file(QStringLiteral("options.ini"));
    void set(const char *section, const char *key, const QString &value)
    {
        WriteIniString(QString::fromLatin1(section), QString::fromLatin1(key), value, file);
    }
};
} // namespace

TEST(PrintSettings, FontsAndTheHospitalFontCorrections)
{
    Ini ini;
    ini.set("font1", "mFontname", QStringLiteral("宋体"));
    // Font 1 is raised from 10.5 to 12, while font 9 further down keeps its 9: the minimum belongs
    // to the hospital name and is not a general one.
    ini.set("font1", "mFontsize", QStringLiteral("10.5"));
    ini.set("font1", "mforecolor", QStringLiteral("16777215"));
    ini.set("font1", "mFontBold", QStringLiteral("True"));
    ini.set("font2", "mforecolor", QStringLiteral("16777215"));
    // Flags are accepted in more than one spelling: "True" and "1" both switch a style on, and
    // "false" in lower case switches it off.
    ini.set("font2", "mFontItalic", QStringLiteral("1"));
    ini.set("font2", "mFontUnderline", QStringLiteral("false"));
    ini.set("font3", "mforecolor", QStringLiteral("16711680"));
    ini.set("font9", "mFontsize", QStringLiteral("9"));
    ini.set("parameter", "bLeft", QStringLiteral("15.5"));
    ini.set("parameter", "bpic", QStringLiteral("1"));
    ini.set("parameter", "LineColor", QStringLiteral("255"));
    ini.set("parameter", "rptfoot", QStringLiteral("本报告仅供临床参考"));
    ini.set("printer", "mPaper", QStringLiteral("9"));
    ini.set("printer", "mColor", QStringLiteral("2"));
    PrintSettings s;
    s.ItemCaptions = captions();
    ReadPrintSettings(s, ini.file);
    EXPECT_EQ(s.fonts[1].mFontname, QStringLiteral("宋体"));
    EXPECT_FLOAT_EQ(s.fonts[1].mFontsize, 12);    // below 12 becomes 12
    EXPECT_EQ(s.fonts[1].mforecolor, 0);          // white hospital name becomes black
    EXPECT_TRUE(s.fonts[1].mFontBold);
    EXPECT_EQ(s.fonts[2].mforecolor, 16777215);   // other fonts keep white
    EXPECT_TRUE(s.fonts[2].mFontItalic);
    EXPECT_FALSE(s.fonts[2].mFontUnderline);
    EXPECT_FLOAT_EQ(s.fonts[9].mFontsize, 9);
    EXPECT_FLOAT_EQ(s.bLeft, 15.5f);
    EXPECT_TRUE(s.bpic);
    EXPECT_EQ(s.LineColor, 255);
    EXPECT_EQ(s.rptfoot, QStringLiteral("本报告仅供临床参考"));
    EXPECT_EQ(s.mPaper, 9);
    EXPECT_EQ(s.mColor, QStringLiteral("2"));
    EXPECT_FLOAT_EQ(s.Zoom, 1);   // missing zoom stays drawable

    // White is 16777215, or 0xFFFFFF, and was turned black above. The value 16711680 is 0xFF0000
    // and must pass unchanged, so the correction may not catch other colours with a high number.
    Ini blue;
    blue.set("font1", "mforecolor", QStringLiteral("16711680"));
    PrintSettings t;
    ReadPrintSettings(t, blue.file);
    EXPECT_EQ(t.fonts[1].mforecolor, 16711680);   // &HFF0000 itself stays
}

TEST(PrintSettings, SlotCaptionsFromItemPositions)
{
    // "7.6" is cut to 7 and not rounded to 8. The positions run from 1 to 23, so "0" and "24" fall
    // just outside on either side, and "word" is no number at all.
    struct Case { const char *xm; QString caption; };
    const Case cases[] = {
        {"7", QStringLiteral("项目7")}, {"7.6", QStringLiteral("项目7")}, {"24", QString()},
        {"0", QString()}, {"word", QString()}, {"23", QStringLiteral("项目23")},
    };
    for (const Case &c : cases) {
        Ini ini;
        ini.set("rptxm", "xm5", QString::fromLatin1(c.xm));
        ini.set("rptxm", "id5", QStringLiteral("6 "));
        // A new object for each case, because a load keeps the old caption when the value names no
        // item. A reused one would carry the caption of "7.6" over into the "24" case.
        PrintSettings s;
        s.ItemCaptions = captions();
        ReadPrintSettings(s, ini.file);
        EXPECT_EQ(s.SlotCaption[5], c.caption) << c.xm;
        // As the settings file reads it: blanks around a value are not part of it.
        EXPECT_EQ(s.SlotField[5], QStringLiteral("6"));
    }
    // A second load: a value naming no item keeps the caption, an empty one clears it.
    Ini ini;
    ini.set("rptxm", "xm5", QStringLiteral("3"));
    ini.set("rptxm", "xm6", QStringLiteral("4"));
    PrintSettings s;
    s.ItemCaptions = captions();
    ReadPrintSettings(s, ini.file);
    // The number 99 names no item and so leaves slot 5 alone, whereas the empty text written to
    // slot 6 next is a deliberate "nothing" and clears it.
    ini.set("rptxm", "xm5", QStringLiteral("99"));
    ini.set("rptxm", "xm6", QString());
    ReadPrintSettings(s, ini.file);
    EXPECT_EQ(s.SlotCaption[5], QStringLiteral("项目3"));
    EXPECT_TRUE(s.SlotCaption[6].isEmpty());
    // Fewer captions than items: an empty caption.
    s.ItemCaptions = QStringList{QStringLiteral("a")};
    // Item 2 is a valid position, but the list now has one caption. Slot 5 still held its old
    // caption, so the empty result shows that it was overwritten and not kept.
    ini.set("rptxm", "xm5", QStringLiteral("2"));
    ReadPrintSettings(s, ini.file);
    EXPECT_TRUE(s.SlotCaption[5].isEmpty());
}

TEST(PrintSettings, PrinterChoiceAndPaper)
{
    // Two printers with A4, A3, A5 and Letter, each with a 5 mm border.
    SetTestPrinters(QStringList{QStringLiteral("Office-PDF"), QStringLiteral("Ward-PDF")});
    // The PDF format lets the settings be applied without a real printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);

    PrintSettings s;
    s.mPrinter = QStringLiteral("ward-pdf");   // case differs: no match
    s.mPaper = 11;                             // A5
    s.mDirection = QStringLiteral("2");
    s.mColor = QStringLiteral("x");            // not a number: left as it was
    const auto colorBefore = printer.colorMode();
    ApplyPrintSettingsToPrinter(s, printer);
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Office-PDF"));   // the default stays
    EXPECT_EQ(printer.colorMode(), colorBefore);
    // A5 is 148 x 210 mm. Direction "2" turns it to 210 x 148, and the 5 mm border on both sides
    // leaves 200 x 138.
    EXPECT_NEAR(s.PrintableWidth, 210 - 10, 0.01);   // A5 landscape
    EXPECT_NEAR(s.PrintableHeight, 148 - 10, 0.01);
    EXPECT_NEAR(s.PrinterOffsetX, 5, 0.01);
    EXPECT_NEAR(s.PrinterOffsetY, 5, 0.01);

    s.mPrinter = QStringLiteral("Ward-PDF");
    s.mPaper = 9;
    s.mDirection = QStringLiteral("1");
    ApplyPrintSettingsToPrinter(s, printer);
    // The exact name matches now and makes the printer current. A4 upright, 210 x 297 mm, leaves
    // 200 x 287 inside the border.
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Ward-PDF"));
    EXPECT_NEAR(s.PrintableWidth, 200, 0.01);
    EXPECT_NEAR(s.PrintableHeight, 287, 0.01);
    EXPECT_EQ(PaperCodeOf(printer), 9);
    // The printer list is global and would otherwise reach later tests. The checks above are
    // EXPECTs, so this line runs even when one of them fails.
    ClearTestPrinters();
}

TEST(ReportValues, AsPrinted)
{
    ReportRecord r;
    r.values[ReportPos::Brname] = QStringLiteral("张三");
    r.values[ReportPos::Age] = qlonglong(45);
    r.values[ReportPos::Ageunit] = QStringLiteral("岁");
    r.values[ReportPos::Pgdate] = QStringLiteral("2026-12-17");
    // A real date is formatted as year-month-day, while the text date above goes through as it is.
    // Both must end up looking the same on paper.
    r.values[ReportPos::Rpdate] = QDate(2026, 12, 18);
    r.values[ReportPos::Times] = 0.5;
    r.values[ReportPos::Obligate1] = qlonglong(-3);
    r.values[ReportPos::Checksymptom] = QStringLiteral("第一行\r\n第二行");
    auto v = BuildReportValues(r);
    EXPECT_EQ(v[1], QStringLiteral("张三"));
    // A number that is not negative gets a leading blank in the place of its sign: 45 becomes "
    // 45" and 0.5 becomes " .5", without the zero. The -3 fills that place with its minus and gets
    // no blank.
    EXPECT_EQ(v[3], QStringLiteral(" 45岁"));
    EXPECT_EQ(v[9], QStringLiteral("2026-12-17"));
    EXPECT_EQ(v[10], QStringLiteral("2026-12-18"));
    EXPECT_EQ(v[14], QStringLiteral(" .5"));
    EXPECT_EQ(v[20], QStringLiteral("-3"));
    EXPECT_EQ(v[18], QStringLiteral("第一行\r\n第二行"));
    EXPECT_TRUE(v[0].isEmpty());
    // Positions 0 and 25 lie on either side of the 24 report values and stay empty, as does
    // position 5, for which no value was set.
    EXPECT_TRUE(v[25].isEmpty());
    EXPECT_TRUE(v[5].isEmpty());

    ReportRecord nulls;
    nulls.values[ReportPos::Ageunit] = QStringLiteral("月");
    nulls.values[ReportPos::Times] = 120.0;
    v = BuildReportValues(nulls);
    // With no age set, the unit stands alone and without the leading blank, which comes from the
    // number.
    EXPECT_EQ(v[3], QStringLiteral("月"));
    // A whole number held as a double prints without a decimal point.
    EXPECT_EQ(v[14], QStringLiteral(" 120"));
    EXPECT_TRUE(v[9].isEmpty());
    EXPECT_TRUE(v[20].isEmpty());
}
