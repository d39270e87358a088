// LoadGridPrintSettings on test printers, and what PrintGrid does with
// settings that did not load, without printers and with a printer that fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>

#include "gridprintfixture.h"
#include "ini.h"
#include "msgbox.h"
#include "reportprinter.h"
#include "tempfolder.h"
#include "testprinters.h"

namespace {
// An inch is 1440 twips or 25.4 mm, so a millimetre is about 56.69 twips and a 10 mm margin about
// 566.93.
constexpr double kTwipsPerMm = 1440 / 25.4;

// Office: A4 (its current paper) and Letter, 5 mm borders. Ward: A3, a film
// of its driver's own (code 257) and A4 without border; refuses nothing.
class GridPrintSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(out.isValid());
        TestPrinter office;
        office.name = QStringLiteral("Office");
        office.papers = {StandardPaper(QPageSize::A4, 5), StandardPaper(QPageSize::Letter, 5)};
        office.outputFolder = out.path();
        TestPrinter ward;
        ward.name = QStringLiteral("Ward");
        ward.papers = {StandardPaper(QPageSize::A3, 5), OwnPaper(QStringLiteral("Film 14x17in"), 355.6, 431.8),
                       StandardPaper(QPageSize::A4, 0)};
        ward.outputFolder = out.path();
        // The printer list and the current printer are shared state that the load uses without
        // being handed either. Office is chosen by name, so each test starts from a known printer.
        SetTestPrinters({office, ward});
        ASSERT_TRUE(SetCurrentPrinterName(QStringLiteral("Office")));
    }
    void TearDown() override { ClearTestPrinters(); }

    void store(const QString &key, const QString &value)
    {
        // A failed ASSERT_TRUE leaves only this helper, and the calling test goes on. The other
        // keys in options.ini keep their values, which lets a test change one setting after
        // storeAll.
        ASSERT_TRUE(WriteIniString(QStringLiteral("gridprint"), key, value, folder.file(QStringLiteral("options.ini"))));
    }
    void storeAll(const QString &printer, const QString &paper, const QString &color, const QString &direction,
                  const QString &quality, const QString &top, const QString &bottom, const QString &left,
                  const QString &right)
    {
        // Keys and values are paired by position, so both lists must keep the same order and
        // length. The load reads the spelling bBotton: EveryKeyIsReadAndApplied gets MarginBottom
        // from it.
        const QStringList keys = {QStringLiteral("mPrinter"), QStringLiteral("mPaper"), QStringLiteral("mColor"),
                                  QStringLiteral("mDirection"), QStringLiteral("mQuality"), QStringLiteral("bTop"),
                                  QStringLiteral("bBotton"), QStringLiteral("bLeft"), QStringLiteral("bRight")};
        const QStringList values = {printer, paper, color, direction, quality, top, bottom, left, right};
        for (int i = 0; i < keys.size(); ++i)
            store(keys[i], values[i]);
    }
    QStringList printed() const { return QDir(out.path()).entryList(QDir::Files); }
    // A small grid to print.
    void fillGrid(MSHFlexGrid &grid)
    {
        grid.SetRows(3);
        grid.SetCols(2);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                grid.SetTextMatrix(r, c, QStringLiteral("%1%2").arg(r).arg(c));
    }

    TempProgramFolder folder;
    QTemporaryDir out;
};
} // namespace

TEST_F(GridPrintSettingsTest, EveryKeyIsReadAndApplied)
{
    ScopedMsgBoxAnswers boxes;
    // The margins come in four spellings that must all read as numbers: 10, 7.5 between spaces, 5
    // with a plus sign, and 1e1, which is 10.
    storeAll(QStringLiteral("Ward"), QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("2"),
             QStringLiteral("-4"), QStringLiteral("10"), QStringLiteral(" 7.5 "), QStringLiteral("+5"),
             QStringLiteral("1e1"));
    GridPrintSettings s;
    EXPECT_TRUE(LoadGridPrintSettings(s));
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_TRUE(s.Ready);
    EXPECT_EQ(s.PrinterName, QStringLiteral("Ward"));
    EXPECT_EQ(s.PaperCode, 9);
    EXPECT_EQ(s.ColourModeText, QStringLiteral("1"));
    EXPECT_EQ(s.OrientationText, QStringLiteral("2"));
    EXPECT_EQ(s.QualityText, QStringLiteral("-4"));
    EXPECT_FLOAT_EQ(s.MarginTop, float(10 * kTwipsPerMm));
    EXPECT_FLOAT_EQ(s.MarginBottom, float(7.5 * kTwipsPerMm));
    EXPECT_FLOAT_EQ(s.MarginLeft, float(5 * kTwipsPerMm));
    EXPECT_FLOAT_EQ(s.MarginRight, float(10 * kTwipsPerMm));

    // Ward's borderless A4, turned to landscape, in monochrome.
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Ward"));
    // Office has paper 9 too, but with a 5 mm border. The full 297 x 210 mm below can only come
    // from Ward's sheet, so the page is measured after the printer is chosen. The stored margins
    // are not taken off it.
    EXPECT_EQ(CurrentPaperCode(), 9);
    EXPECT_EQ(CurrentOrientation(), QPageLayout::Landscape);
    EXPECT_FALSE(CurrentColour());
    EXPECT_EQ(s.PageWidth, std::lround(297 * kTwipsPerMm));    // 16838
    EXPECT_EQ(s.PageHeight, std::lround(210 * kTwipsPerMm));   // 11906
}

TEST_F(GridPrintSettingsTest, PrintableAreaOfTheOwnPaperWithItsBorder)
{
    ScopedMsgBoxAnswers boxes;
    // Paper 257 is 14 by 17 inches, so the page is 14 x 1440 = 20160 by 17 x 1440 = 24480 twips.
    // Colour 2 and direction 1 stand for colour and portrait.
    storeAll(QStringLiteral("Ward"), QStringLiteral("257"), QStringLiteral("2"), QStringLiteral("1"),
             QStringLiteral("-1"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"),
             QStringLiteral("10"));
    GridPrintSettings s;
    ASSERT_TRUE(LoadGridPrintSettings(s));
    EXPECT_EQ(CurrentPaperCode(), 257);
    EXPECT_TRUE(CurrentColour());
    EXPECT_EQ(s.PageWidth, std::lround(float(355.6 * kTwipsPerMm)));
    EXPECT_EQ(s.PageHeight, std::lround(float(431.8 * kTwipsPerMm)));

    // Office's A4 with its 5 mm border: halves would go to the even neighbour.
    store(QStringLiteral("mPrinter"), QStringLiteral("Office"));
    store(QStringLiteral("mPaper"), QStringLiteral("9"));
    // The border comes off on both sides of the 210 x 297 mm sheet: 210 - 2 x 5 = 200 and 297 - 2
    // x 5 = 287.
    ASSERT_TRUE(LoadGridPrintSettings(s));
    EXPECT_EQ(s.PageWidth, std::lround(float(200 * kTwipsPerMm)));    // 11339
    EXPECT_EQ(s.PageHeight, std::lround(float(287 * kTwipsPerMm)));   // 16271
}

TEST_F(GridPrintSettingsTest, RefusedValuesAreSkippedOneByOne)
{
    ScopedMsgBoxAnswers boxes;
    // Landscape and monochrome are set by hand before the load, so finding them unchanged
    // afterwards shows that a refused value leaves the printer's setting alone.
    SetCurrentOrientation(QPageLayout::Landscape);
    SetCurrentColour(false);
    // No printer named (choosing one would start from its own set-up); Office
    // has no A3 (8); "x" and "3" are no colour mode or orientation.
    storeAll(QString(), QStringLiteral("8"), QStringLiteral("x"), QStringLiteral("3"),
             QString(), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"));
    GridPrintSettings s;
    // A value the printer cannot take neither fails the load nor raises a box. Numbers that cannot
    // be read do both, as NumbersThatDoNotReadStopTheLoadAndThePrint shows.
    EXPECT_TRUE(LoadGridPrintSettings(s));
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_EQ(CurrentPaperCode(), 9);
    EXPECT_EQ(CurrentOrientation(), QPageLayout::Landscape);
    EXPECT_FALSE(CurrentColour());
    EXPECT_EQ(s.QualityText, QString());
}

TEST_F(GridPrintSettingsTest, StoredPrinterNotInstalledKeepsTheCurrentOne)
{
    ScopedMsgBoxAnswers boxes;
    for (const QString &name : {QStringLiteral("Radiology"), QStringLiteral("ward"), QString()}) {
        // Office is chosen again in every round, so a printer wrongly picked in one cannot carry
        // over into the next. The name "ward" is among the cases because names must match in case
        // too.
        ASSERT_TRUE(SetCurrentPrinterName(QStringLiteral("Office")));
        storeAll(name, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("-4"),
                 QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"));
        GridPrintSettings s;
        EXPECT_TRUE(LoadGridPrintSettings(s)) << name.toStdString();
        EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Office"));
        EXPECT_EQ(CurrentPaperCode(), 1);   // the stored page set-up, on Office
        // Letter is 215.9 mm wide and loses Office's border twice: 205.9 mm are 11673 twips.
        EXPECT_EQ(s.PageWidth, std::lround(float((215.9 - 10) * kTwipsPerMm)));
    }
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(GridPrintSettingsTest, NumbersThatDoNotReadStopTheLoadAndThePrint)
{
    struct Case {
        const char *key;
        QString value;
        QString message;
    };
    // Text that is no finite number gives error 13, including "nan", "inf" and a decimal comma. A
    // number too large for its type gives error 6: 99999999999 is beyond 32 bits, where the limit
    // is 2147483647, and 1e40 is beyond a float, which ends near 3.4e38.
    const Case cases[] = {
        {"mPaper", QString(), QStringLiteral("13：类型不匹配")},
        {"mPaper", QStringLiteral("A4"), QStringLiteral("13：类型不匹配")},
        {"mPaper", QStringLiteral("99999999999"), QStringLiteral("6：溢出")},
        {"bTop", QStringLiteral("nan"), QStringLiteral("13：类型不匹配")},
        {"bBotton", QStringLiteral("1,5"), QStringLiteral("13：类型不匹配")},
        {"bLeft", QStringLiteral("inf"), QStringLiteral("13：类型不匹配")},
        {"bRight", QString(), QStringLiteral("13：类型不匹配")},
        {"bRight", QStringLiteral("1e40"), QStringLiteral("6：溢出")},
    };
    for (const Case &c : cases) {
        // A full valid set is stored and loaded first in each round. It undoes the bad key and the
        // Ward entry of the round before, and gives s a page width to compare with after the
        // failing load.
        storeAll(QStringLiteral("Office"), QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("1"),
                 QStringLiteral("-4"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"),
                 QStringLiteral("10"));
        GridPrintSettings s;
        ASSERT_TRUE(LoadGridPrintSettings(s));
        const std::int32_t width = s.PageWidth;

        store(QString::fromLatin1(c.key), c.value);
        // Ward is stored along with the bad value, so a load that chose the printer before reading
        // every number would show up as a changed current printer.
        store(QStringLiteral("mPrinter"), QStringLiteral("Ward"));
        ScopedMsgBoxAnswers boxes;
        EXPECT_FALSE(LoadGridPrintSettings(s)) << c.key;
        ASSERT_EQ(boxes.requests().size(), 1) << c.key;
        EXPECT_EQ(boxes.requests()[0].text, c.message) << c.key << " " << c.value.toStdString();
        EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("错误"));
        EXPECT_EQ(boxes.requests()[0].icon(), Msg::Critical);
        EXPECT_FALSE(s.Ready);
        // The printer is not chosen and the page keeps the last good load.
        EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Office"));
        EXPECT_EQ(s.PageWidth, width);

        // The print that follows does not start.
        MSHFlexGrid grid;
        fillGrid(grid);
        EXPECT_FALSE(PrintGrid(grid, s));
        // The count stays at one: PrintGrid turns down settings that are not ready without a
        // second box, since the load has already told the user.
        EXPECT_EQ(boxes.requests().size(), 1);
        EXPECT_TRUE(printed().isEmpty());
    }
}

TEST_F(GridPrintSettingsTest, MarginsBeyondThePagePrintNothing)
{
    struct Case {
        QString top, bottom, left, right;
        // Left plus right is held against 200 mm: 100 + 100.01 is refused, 100 + 99.9 passes. Top
        // plus bottom is held against 287 mm, so 200 + 87.01 is refused. The sign of each margin
        // counts as well, because -300 + 10 or -5 on every side would pass a check of the sums
        // alone. Zero is allowed.
        bool ready;
    };
    // Office's A4 prints 200 x 287 mm.
    const Case cases[] = {
        {QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("100.01"), false},
        {QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("99.9"), true},
        {QStringLiteral("200"), QStringLiteral("87.01"), QStringLiteral("10"), QStringLiteral("10"), false},
        {QStringLiteral("300"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), false},
        // A margin below zero reaches past the printable edge.
        {QStringLiteral("-5"), QStringLiteral("-5"), QStringLiteral("-5"), QStringLiteral("-5"), false},
        {QStringLiteral("-300"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"), false},
        {QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("-0.1"), false},
        {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), true},
    };
    for (const Case &c : cases) {
        storeAll(QStringLiteral("Office"), QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("1"),
                 QStringLiteral("-4"), c.top, c.bottom, c.left, c.right);
        ScopedMsgBoxAnswers boxes;
        GridPrintSettings s;
        EXPECT_EQ(LoadGridPrintSettings(s), c.ready) << c.top.toStdString() << " " << c.left.toStdString();
        EXPECT_EQ(s.Ready, c.ready);
        if (c.ready) {
            EXPECT_TRUE(boxes.requests().isEmpty());
            continue;
        }
        ASSERT_EQ(boxes.requests().size(), 1);
        EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("380：页边距超出纸张范围"));
        EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("错误"));
        EXPECT_EQ(boxes.requests()[0].icon(), Msg::Critical);
        MSHFlexGrid grid;
        fillGrid(grid);
        EXPECT_FALSE(PrintGrid(grid, s));
        EXPECT_TRUE(printed().isEmpty());
    }
}

TEST_F(GridPrintSettingsTest, NoPrinterAtAll)
{
    storeAll(QStringLiteral("Office"), QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("1"),
             QStringLiteral("-4"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"),
             QStringLiteral("10"));
    // The list is emptied after a valid set is stored, so the missing printer is the only reason
    // for the load to fail.
    SetTestPrinters(QStringList());
    ScopedMsgBoxAnswers boxes;
    GridPrintSettings s;
    EXPECT_FALSE(LoadGridPrintSettings(s));
    EXPECT_TRUE(boxes.requests().isEmpty());   // the print says so
    // PaperCode is filled although the load returns false, so the stored values are read even
    // without a printer. PageWidth stays 0, as there is no paper to measure.
    EXPECT_EQ(s.PaperCode, 9);
    EXPECT_EQ(s.PageWidth, 0);

    MSHFlexGrid grid;
    fillGrid(grid);
    EXPECT_FALSE(PrintGrid(grid, s));
    // Here PrintGrid shows the box itself, unlike after an unreadable number, where the load has
    // already shown one. The user gets one message either way.
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("没有安装打印机，请安装后再进行此操作"));
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(boxes.requests()[0].icon(), Msg::Information);
}

TEST_F(GridPrintSettingsTest, PrintsOneJobAndAFailedPrintIsCancelled)
{
    storeAll(QStringLiteral("Office"), QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("1"),
             QStringLiteral("-4"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"),
             QStringLiteral("10"));
    ScopedMsgBoxAnswers boxes;
    GridPrintSettings s;
    ASSERT_TRUE(LoadGridPrintSettings(s));
    MSHFlexGrid grid;
    fillGrid(grid);
    EXPECT_TRUE(PrintGrid(grid, s));
    // All six cells go into a single job and so into one file. The two attempts below must add
    // nothing to it.
    EXPECT_EQ(printed(), QStringList{QStringLiteral("Office-1.pdf")});
    EXPECT_TRUE(boxes.requests().isEmpty());

    // An empty grid makes no page and no job.
    MSHFlexGrid empty;
    empty.SetRows(0);
    EXPECT_FALSE(PrintGrid(empty, s));
    EXPECT_EQ(printed().size(), 1);
    EXPECT_TRUE(boxes.requests().isEmpty());

    // A printer that refuses the job: the message with the printer's reason, and nothing printed.
    TestPrinter stopped;
    stopped.name = QStringLiteral("Office");
    stopped.papers = {StandardPaper(QPageSize::A4, 5)};
    stopped.outputFolder = out.path();
    stopped.refusal = QStringLiteral("打印机已停止");
    SetTestPrinters({stopped});
    // The replacement printer is also called Office and has A4, so the stored settings still load.
    // The refusal only comes up when PrintGrid starts the job.
    ASSERT_TRUE(LoadGridPrintSettings(s));
    EXPECT_FALSE(PrintGrid(grid, s));
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("482：打印机错误\n打印机已停止"));
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(boxes.requests()[0].icon(), Msg::Critical);
    EXPECT_EQ(printed().size(), 1);
}
