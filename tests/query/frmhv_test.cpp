// The workload statistics on real SQLite: the six statistics, exact sums,
// whole days, one group for empty and missing names, the grid's layout and
// merged rows, failures, resizing, the bands' gradients and printing.
#include <QApplication>
#include <cmath>
#include <QFile>
#include <QTest>
#include <QTimer>

#include "datepicker.h"
#include "flexgrid.h"
#include "frmhv.h"
#include "gridfaces.h"
#include "hvbutton.h"
#include "memoryworklist.h"
#include "pdfprobe.h"
#include "picturebox.h"
#include "queryfixture.h"
#include "querywindow.h"
#include "vbcolor.h"
#include "workstats.h"

namespace {

// Each test follows one path: AddReport fills the table, Range sets both pickers, Run chooses a
// statistic and queries, then Rows and Total read the grid back as text. Both readers count on
// three rows above the results and one total row below, so they mean something only once a run has
// filled the grid.
class FrmHvTest : public QueryWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture must be set up first, because the form is built on its session_.
        QueryWindowTest::SetUp();
        form_ = new FrmHv(session_);
        form_->resize(1024, 700);
        form_->Form_Load();
        // Loading the form must raise no message. The text of the first request is read only when
        // the check fails, so an empty list is never indexed.
        ASSERT_TRUE(answers_.requests().isEmpty()) << answers_.requests()[0].text.toStdString();
    }
    void TearDown() override
    {
        // The form was built on the base fixture's session_, so it goes before the base takes its
        // own state down.
        delete form_;
        QueryWindowTest::TearDown();
    }
    // Sets the pickers only. Nothing is queried until Run, and both days belong to the range.
    void Range(const QDate &first, const QDate &last)
    {
        form_->DTPicker1->SetValue(first);
        form_->DTPicker2->SetValue(last);
    }
    // Rows 3 .. n + 2 as "a|b|c".
    QStringList Rows() const
    {
        QStringList out;
        const MSHFlexGrid *g = form_->MGrid;
        // Stops before the last row, which holds the totals. With four results the grid has 8 rows
        // and r runs from 3 to 6.
        for (int r = 3; r < g->Rows() - 1; ++r)
            out << g->TextMatrix(r, 0) + "|" + g->TextMatrix(r, 1) + "|" + g->TextMatrix(r, 2);
        return out;
    }
    // The total row is found from the row count, since its position moves with the number of
    // results. Column 0 is enough because that row is merged across the grid.
    QString Total() const { return form_->MGrid->TextMatrix(form_->MGrid->Rows() - 1, 0); }
    // Messages are cleared between choosing and querying, so afterwards answers_ holds only what
    // this query raised. Tests that run several times rely on this when they count requests.
    void Run(int type)
    {
        form_->BtnList_Click(type);
        answers_.clear();
        form_->CmdHv_Click();
    }

    FrmHv *form_ = nullptr;
};

// Two days with an empty one between them: the daily statistic must give two rows, with none for
// May 5.
const QDate kDay1(2026, 5, 4), kDay2(2026, 5, 6);

}  // namespace

TEST_F(FrmHvTest, TheSixStatistics)
{
    // The four reports inside the range add up to 10 + 20.5 + 0 + a missing fee = 30.50. A2 has an
    // empty utpatientid and A3 has none, so both must fall into one nameless group of 2 reports
    // and 20.50. A4 does the same for an empty rpdr and a missing sectionoffice.
    AddReport({{"obligate5", "A1"}, {"brname", "甲"}, {"times", 10}, {"rpdate", kDay1}, {"utpatientid", "刘"},
               {"rpdr", "王"}, {"sectionoffice", "内科"}});
    AddReport({{"obligate5", "A2"}, {"brname", "乙"}, {"times", 20.5}, {"rpdate", kDay1}, {"utpatientid", ""},
               {"rpdr", "王"}, {"sectionoffice", "外科"}});
    AddReport({{"obligate5", "A3"}, {"brname", "丙"}, {"times", 0}, {"rpdate", kDay2}, {"rpdr", "李"},
               {"sectionoffice", "内科"}});
    AddReport({{"obligate5", "A4"}, {"brname", "丁"}, {"rpdate", kDay2}, {"utpatientid", "刘"}, {"rpdr", ""}});
    // B1 and B2 lie one day beyond either end of the range. Letting in just one of them would
    // raise the total from 30.50 to 129.50.
    AddReport({{"obligate5", "B1"}, {"times", 99}, {"rpdate", kDay2.addDays(1)}});   // outside
    AddReport({{"obligate5", "B2"}, {"times", 99}, {"rpdate", kDay1.addDays(-1)}});  // outside
    Range(kDay1, kDay2);
    const struct {
        int type;
        const char *title;
        QStringList headers;
        QStringList rows;   // sorted where the statement asks no order
        bool ordered;
        const char *total;
    } cases[] = {
        {0, "工作量明细统计", {"MR号", "姓名", "金额"}, {"A1|甲|10.00", "A2|乙|20.50", "A3|丙|0.00", "A4|丁|0.00"},
         false, "金额合计：30.50   人次合计：4"},
        {1, "工作量日分类统计", {"日期", "人次", "金额"}, {"2026-05-04|2|30.50", "2026-05-06|2|0.00"}, true,
         "金额合计：30.50   人次合计：4"},
        {2, "工作量月分类统计", {"月份", "人次", "金额"}, {"2026年5月|4|30.50"}, true, "金额合计：30.50   人次合计：4"},
        {3, "申请医师分类统计", {"申请医师", "人次", "金额"}, {"|2|20.50", "刘|2|10.00"}, false,
         "金额合计：30.50   人次合计：4"},
        {4, "报告医师分类统计", {"报告医师", "人次", "金额"}, {"|1|0.00", "李|1|0.00", "王|2|30.50"}, false,
         "金额合计：30.50   人次合计：4"},
        {5, "开单科室分类统计", {"开单科室", "人次", "金额"}, {"|1|0.00", "内科|2|10.00", "外科|1|20.50"}, false,
         "金额合计：30.50   人次合计：4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        Run(c.type);
        EXPECT_TRUE(answers_.requests().isEmpty());
        QStringList rows = Rows();
        // Sorting compares UTF-16 codes, so the nameless group comes first ('|' precedes the
        // Chinese characters) and the names follow in code order. The expected rows above are
        // written in that order; a new one must be placed accordingly.
        if (!c.ordered)
            rows.sort();
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(Total(), QString::fromUtf8(c.total));
        const MSHFlexGrid *g = form_->MGrid;
        // Title, date range, headings and total add four rows to the results, so the detail list
        // of 4 reports gives 8.
        EXPECT_EQ(g->Rows(), c.rows.size() + 4);
        EXPECT_EQ(g->Cols(), 3);
        // Title and range are expected in every column, not just the first, although these rows
        // appear as a single cell.
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(g->TextMatrix(0, col), QString::fromUtf8(c.title));
            EXPECT_EQ(g->TextMatrix(1, col), QStringLiteral("统计日期: 2026年05月04日 - 2026年05月06日"));
            EXPECT_EQ(g->TextMatrix(2, col), c.headers[col]);
            EXPECT_EQ(g->ColWidth(col), 2000);
        }
    }
    // The buttons' captions as stored, trailing blanks included.
    const char *captions[] = {"工作量明细统计            ", "工作量日分类统计          ", "工作量月分类统计          ",
                              "申请医师分类统计          ", "报告医师分类统计          ", "开单科室分类统计          "};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(form_->BtnList[i]->Caption(), QString::fromUtf8(captions[i])) << i;
}

TEST_F(FrmHvTest, DaysCountWholeAndMonthsJoinYearAndMonth)
{
    // Reports sharing one number are still counted singly: two of 1.00 on the first day and three
    // of 2.00 on the second give 2.00 and 6.00, together 8.00 for 5 reports.
    for (int i = 0; i < 2; ++i)
        AddReport({{"obligate5", "D"}, {"times", 1}, {"rpdate", kDay1}});
    for (int i = 0; i < 3; ++i)
        AddReport({{"obligate5", "E"}, {"times", 2}, {"rpdate", kDay2}});
    Range(kDay1, kDay2);
    Run(1);
    EXPECT_EQ(Rows(), QStringList({"2026-05-04|2|2.00", "2026-05-06|3|6.00"}));
    EXPECT_EQ(Total(), QStringLiteral("金额合计：8.00   人次合计：5"));
    Range(kDay2, kDay2);   // one day alone, whole
    Run(0);
    EXPECT_EQ(Rows().size(), 3);

    ASSERT_TRUE(ExecuteSql(QStringLiteral("delete from MR_reports")).ok());
    // The first and the last day of the month are also the two ends of the range, so both bounds
    // must be inclusive to reach 3 + 4 = 7.00. The month is shown without a leading zero.
    AddReport({{"obligate5", "M1"}, {"times", 3}, {"rpdate", QDate(2007, 5, 1)}});
    AddReport({{"obligate5", "M2"}, {"times", 4}, {"rpdate", QDate(2007, 5, 31)}});
    Range(QDate(2007, 5, 1), QDate(2007, 5, 31));
    Run(2);
    EXPECT_EQ(Rows(), QStringList({"2007年5月|2|7.00"}));
}

TEST_F(FrmHvTest, TenThousandFeesSumExactly)
{
    // One transaction around all inserts spares SQLite a commit for each of the 10000 rows.
    ASSERT_TRUE(BeginTransaction().ok());
    // 123.45 has no exact binary form, so adding it up as a double can drift. Counted in cents the
    // sum is exact: 10000 × 12345 = 123450000, shown as 1234500.00.
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(ExecuteSql(QStringLiteral("insert into MR_reports (obligate5, times, rpdate, rpdr) "
                                              "values (?, 123.45, ?, ?)"),
                               {QString::number(i), kDay1, QStringLiteral("王")})
                        .ok());
    ASSERT_TRUE(CommitTransaction().ok());
    Range(kDay1, kDay1);
    // Type 4 has to stay last, because the check after the loop reads the grid that the final run
    // left behind.
    for (int type : {0, 1, 2, 4}) {
        SCOPED_TRACE(type);
        Run(type);
        EXPECT_EQ(Total(), QStringLiteral("金额合计：1234500.00   人次合计：10000"));
    }
    EXPECT_EQ(Rows(), QStringList({"王|10000|1234500.00"}));
}

// The last day a picker offers counts whole too, though no date follows it.
TEST_F(FrmHvTest, TheLastDayAPickerOffersCountsWhole)
{
    // The date is taken from the picker itself, so the test keeps to the edge if the picker's
    // limit changes.
    const QDate last = form_->DTPicker2->maximumDate();
    AddReport({{"obligate5", "L1"}, {"times", 5}, {"rpdate", kDay1}});
    AddReport({{"obligate5", "L2"}, {"times", 7}, {"rpdate", last}});
    Range(kDay1, last);
    Run(1);
    EXPECT_TRUE(answers_.requests().isEmpty());
    EXPECT_EQ(Rows(), QStringList({"2026-05-04|1|5.00", last.toString(Qt::ISODate) + "|1|7.00"}));
    EXPECT_EQ(Total(), QStringLiteral("金额合计：12.00   人次合计：2"));
}

// Every fee shown to the cent, a half away from zero, as it was written; a
// sum is the sum of the fees shown, in every statistic.
TEST_F(FrmHvTest, FeesAndSumsRoundAsTheFeesShow)
{
    // The shown values add up to 136.22, while the unrounded fees add up to 136.2099, which would
    // show as 136.21. The total therefore tells whether rounding comes before summing. 1.005 and
    // 2.675 are stored as doubles slightly below the half, so rounding the bare binary value would
    // give 1.00 and 2.67.
    const struct {
        QVariant fee;
        const char *shown;
    } fees[] = {
        {0.015, "0.02"}, {0.015, "0.02"}, {1.005, "1.01"}, {2.675, "2.68"},     {-0.015, "-0.02"},
        {0.0149, "0.01"}, {120.5, "120.50"}, {qlonglong(12), "12.00"}, {QVariant(), "0.00"},
    };
    QStringList detail;
    for (int i = 0; i < int(std::size(fees)); ++i) {
        const QString number = QStringLiteral("F%1").arg(i);
        AddReport({{"obligate5", number}, {"rpdate", kDay1}, {"rpdr", "王"}, {"times", fees[i].fee}});
        // No brname is stored, hence the empty middle column, as in "F0||0.02".
        detail << number + "||" + QString::fromLatin1(fees[i].shown);
    }
    Range(kDay1, kDay1);
    const QString total = QStringLiteral("金额合计：136.22   人次合计：9");
    Run(0);
    QStringList rows = Rows();
    // F0 to F8 sort in the order they were added. An F10 would sort ahead of F1, and the list
    // would no longer match detail.
    rows.sort();
    EXPECT_EQ(rows, detail);
    EXPECT_EQ(Total(), total);
    // With a single day and a single rpdr, every grouping collapses to one row that must equal the
    // total. Types 3 and 5 show an empty name because those fields are not stored.
    const struct {
        int type;
        const char *row;
    } grouped[] = {{1, "2026-05-04|9|136.22"}, {2, "2026年5月|9|136.22"}, {3, "|9|136.22"}, {4, "王|9|136.22"},
                   {5, "|9|136.22"}};
    for (const auto &g : grouped) {
        SCOPED_TRACE(g.type);
        Run(g.type);
        EXPECT_EQ(Rows(), QStringList({QString::fromUtf8(g.row)}));
        EXPECT_EQ(Total(), total);
    }
}

// The database rounds each fee with the arithmetic of the lists: fees of up
// to six decimals, halves among them, of every size a fee column holds.
TEST_F(FrmHvTest, TheDatabaseRoundsEveryFeeAsTheListsDo)
{
    ASSERT_TRUE(BeginTransaction().ok());
    int n = 0;
    // The scales cut the fees to 3, 4 and 6 decimals and the sizes spread them below 1, 1000 and
    // 10 million. With 400 steps and three values a step this makes 10800 rows.
    for (const double scale : {1e3, 1e4, 1e6})
        for (const double size : {1.0, 1e3, 1e7})
            for (int k = 0; k < 400; ++k) {
                // Multiplying by 7919 modulo 100000 scatters the fractions yet gives the same fees
                // on every run. For k = 1, size 1 and scale 1000: 0.07919 becomes 79.19, is cut to
                // 79, and the fee is 0.079.
                const double fee = std::floor((k * 7919 % 100000) / 100000.0 * size * scale) / scale;
                // Each fee is stored as it is, negated, and moved to the half cent above its whole
                // cents: 0.079 gives 7.9 cents, cut to 7, plus 0.5, so 0.075.
                for (const double v : {fee, -fee, (std::floor(fee * 100) + 0.5) / 100})
                    ASSERT_TRUE(ExecuteSql(QStringLiteral("insert into MR_reports (obligate5, times) values (?, ?)"),
                                           {QString::number(n++), v})
                                    .ok());
            }
    ASSERT_TRUE(CommitTransaction().ok());
    // The fee and the cents the database made of it come back in the same row, so each pair can be
    // compared without relying on row order.
    const QueryResult r = QueryRecordset(
        QStringLiteral("select times,%1 from MR_reports").arg(SqlFeeCents(QStringLiteral("times"))));
    ASSERT_TRUE(r.ok()) << r.errorText.toStdString();
    ASSERT_EQ(r.data->RecordCount(), n);
    int differing = 0;
    // The counter rises only on a mismatch, since && stops before it otherwise. The first four
    // mismatches are spelled out; later ones are only counted, which keeps a broad failure
    // readable.
    for (; !r.data->EOF_(); r.data->MoveNext())
        if (r.data->Fields(1).toLongLong() != AmountCents(r.data->Fields(0)) && ++differing < 5)
            ADD_FAILURE() << r.data->Fields(0).toString().toStdString() << " is "
                          << r.data->Fields(1).toLongLong() << " cents in the database";
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(FeeText(2.675), QStringLiteral("2.68"));
    EXPECT_EQ(FeeText(-1.005), QStringLiteral("-1.01"));
}

TEST(WorkStats, CentsAndTexts)
{
    EXPECT_EQ(CentsText(0), QStringLiteral("0.00"));
    EXPECT_EQ(CentsText(5), QStringLiteral("0.05"));
    EXPECT_EQ(CentsText(-250), QStringLiteral("-2.50"));
    // This amount in cents exceeds 32 bits, so the sums have to be carried in 64-bit integers.
    EXPECT_EQ(CentsText(123450000000LL), QStringLiteral("1234500000.00"));
    EXPECT_EQ(AmountCents(QVariant(123.45)), 12345);
    EXPECT_EQ(AmountCents(QVariant(qlonglong(7))), 700);
    // A missing fee and an empty text both count as zero cents, and blanks around a number are
    // ignored.
    EXPECT_EQ(AmountCents(QVariant()), 0);
    EXPECT_EQ(AmountCents(QVariant(QStringLiteral(""))), 0);
    EXPECT_EQ(AmountCents(QVariant(QStringLiteral(" 12.5 "))), 1250);
    EXPECT_EQ(StatisticTotalText(3050, 3), QStringLiteral("金额合计：30.50   人次合计：3"));
}

TEST_F(FrmHvTest, AnEmptyRangeKeepsTheLastResult)
{
    AddReport({{"obligate5", "A1"}, {"times", 10}, {"rpdate", kDay1}});
    Range(kDay1, kDay1);
    Run(0);
    ASSERT_TRUE(form_->CmdPrint->isEnabled());
    const QStringList before = Rows();
    Range(kDay2, kDay2);
    Run(0);
    // The message belongs to the second run alone, because Run cleared the list before querying.
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, TextNoRows());
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(answers_.requests()[0].icon(), Msg::Critical);
    EXPECT_EQ(Rows(), before);
    Range(kDay1, kDay1.addDays(-1));   // first day after the last: no rows either
    // Another statistic is chosen here, yet the grid must go on showing the detail rows of the
    // first run. Printing stays enabled because that result is still there to print.
    Run(1);
    EXPECT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(Rows(), before);
    EXPECT_TRUE(form_->CmdPrint->isEnabled());
}

TEST_F(FrmHvTest, ChoosingMarksWithoutRunningAndTheGridIsLaidOut)
{
    EXPECT_EQ(form_->ReportType, 0);
    EXPECT_EQ(form_->BtnList[0]->borderstyleout(), 1);
    EXPECT_EQ(form_->BtnList[0]->colorpnormal(), session_.Colors().ListHighlightColor);
    EXPECT_EQ(form_->BtnList[3]->borderstyleout(), 0);
    EXPECT_FALSE(form_->CmdPrint->isEnabled());
    AddReport({{"obligate5", "A1"}, {"times", 10}, {"rpdate", kDay1}});
    Range(kDay1, kDay1);
    Run(0);
    const QStringList before = Rows();
    // Goes through the button's own click instead of calling BtnList_Click, so the connection
    // between the two is covered as well.
    form_->BtnList[3]->click();
    EXPECT_EQ(form_->ReportType, 3);
    EXPECT_EQ(form_->BtnList[0]->borderstyleout(), 0);
    EXPECT_EQ(form_->BtnList[0]->colorpnormal(), 0xFFFFFF);
    EXPECT_EQ(form_->BtnList[3]->borderstylemove(), 1);
    EXPECT_EQ(form_->BtnList[3]->colorpdown(), session_.Colors().ListHighlightColor);
    EXPECT_EQ(Rows(), before);   // the grid changes at the next run only

    // Title, date and total rows merge across the grid; the others do not.
    const MSHFlexGrid *g = form_->MGrid;
    const int last = g->Rows() - 1;
    // Columns 0 and 1 each merged with their right neighbour make one cell out of all three.
    for (int r : {0, 1, last}) {
        EXPECT_TRUE(g->MergeRow(r)) << r;
        EXPECT_TRUE(g->MergedWithNext(r, 0));
        EXPECT_TRUE(g->MergedWithNext(r, 1));
    }
    EXPECT_FALSE(g->MergeRow(2));
    EXPECT_FALSE(g->MergedWithNext(2, 0));
    EXPECT_EQ(g->RowHeight(0), 450);
    EXPECT_EQ(g->CellAlignmentAt(0, 0), MSHFlexGrid::flexAlignCenterCenter);
    EXPECT_EQ(g->CellFontAt(0, 0).pointSizeF(), 18);
    EXPECT_EQ(g->CellFontAt(1, 0).pointSizeF(), 9);

    // On screen the merged title is one cell: its text is centred over the
    // three columns, so the middle column shows ink and no line divides it.
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_));
    // The grid is resized after the form is shown, so that all three columns, with 40 pixels to
    // spare, are inside the picture that is grabbed.
    const_cast<MSHFlexGrid *>(g)->resize(g->columnWidth(0) * 3 + 40, 300);
    QCoreApplication::processEvents();
    const QImage shot = form_->MGrid->grab().toImage();
    const QRect c0 = g->CellRect(0, 0);
    int inkInMiddle = 0;
    // The background is sampled three pixels inside the corner of the title cell, away from its
    // border and from the centred text.
    const QColor back = shot.pixelColor(c0.left() + 3, c0.top() + 3);
    for (int x = g->columnWidth(0); x < g->columnWidth(0) * 2; ++x)
        for (int y = c0.top() + 2; y < c0.bottom() - 2; ++y)
            if (shot.pixelColor(x, y) != back)
                ++inkInMiddle;
    EXPECT_GT(inkInMiddle, 20);
    // A line dividing the first two columns would show at this point, halfway down the right edge
    // of column 0.
    EXPECT_EQ(shot.pixelColor(c0.right(), c0.top() + c0.height() / 2), back);
}

TEST_F(FrmHvTest, ResizingKeepsTheResult)
{
    AddReport({{"obligate5", "A1"}, {"times", 10}, {"rpdate", kDay1}});
    Range(kDay1, kDay1);
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_));
    Run(0);
    form_->resize(1200, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(), QStringList({"A1||10.00"}));
    // The boxes stretch to 4 pixels from the window's edge: a Pictitle starting at x = 200 would
    // be 1200 - 200 - 4 = 996 wide. The grid is then sized from its box, not from the window.
    EXPECT_EQ(form_->Pictitle->width(), 1200 - form_->Pictitle->x() - 4);
    EXPECT_EQ(form_->Picgrid->height(), 800 - form_->Picgrid->y() - 4);
    EXPECT_EQ(form_->MGrid->width(), form_->Picgrid->width() - 2);
    EXPECT_EQ(form_->MGrid->height(), form_->Picgrid->height() - 2);
    EXPECT_EQ(form_->Pichv->height(), 800 - form_->Pichv->y() - 4);
}

TEST_F(FrmHvTest, BandGradientsPerSkin)
{
    for (int skin : {1, 2, 3}) {
        SCOPED_TRACE(skin);
        // The skin must be set before ApplyTheme, which redraws the bands. The expected colours
        // are read from the session after that, so they belong to the same skin.
        session_.SkinId = skin;
        form_->ApplyTheme();
        const QImage &title = form_->Pictitle->Image();
        // m is the index of the last row and also the number of gradient steps. In a band 26 rows
        // high m is 25, and the middle row 12 is step 12 of 25.
        const int m = title.height() - 1;
        // "报表浏览": B at the top row, A at the last, lines over both edges.
        const int mid = m / 2;
        EXPECT_EQ(title.pixelColor(title.width() / 4, mid), VbColor(BandGradientColor(session_.Colors().BandColorB, session_.Colors().BandColorA, mid, m)));
        EXPECT_EQ(title.pixelColor(title.width() / 4, 0), VbColor(session_.Colors().LineColor));
        EXPECT_EQ(title.pixelColor(title.width() / 4, m), VbColor(session_.Colors().LineColor));
        // "选择报表" and "统计条件": rows 1 .. H - 1 between two lines.
        for (PictureBox *box : {form_->Picrptsel, form_->Pichv}) {
            const QImage &img = box->Image();
            const int h = session_.Colors().BarHeight;
            // The gradient runs over h - 1 steps. With a BarHeight of 25, row 1 is step 1 of 24,
            // row 24 is pure BandColorA and row 25 is the line.
            EXPECT_EQ(img.pixelColor(4, 1), VbColor(BandGradientColor(session_.Colors().BandColorB, session_.Colors().BandColorA, 1, h - 1)));
            EXPECT_EQ(img.pixelColor(4, h - 1), VbColor(session_.Colors().BandColorA));
            EXPECT_EQ(img.pixelColor(4, h), VbColor(session_.Colors().LineColor));
            // Twenty rows below the bar, both side edges must still carry the frame's line.
            EXPECT_EQ(img.pixelColor(0, h + 20), VbColor(session_.Colors().LineColor));
            EXPECT_EQ(img.pixelColor(img.width() - 1, h + 20), VbColor(session_.Colors().LineColor));
        }
        EXPECT_EQ(form_->Picrptsel->Image().pixelColor(10, form_->Picrptsel->height() - 1), VbColor(session_.Colors().LineColor));
        EXPECT_EQ(form_->BtnList[2]->colorfnormal(), session_.Colors().ButtonTextColor);
    }
}

TEST_F(FrmHvTest, PrintsTheTitleOnceCentredOverTheColumns)
{
    AddReport({{"obligate5", "A1"}, {"brname", "张三"}, {"times", 10}, {"rpdate", kDay1}});
    Range(kDay1, kDay1);
    form_->CmdPrint_Click();   // the designed grid prints as it is
    Run(0);
    answers_.clear();
    // The print before the query may have left a file, so the output is emptied first; the file
    // counted below then comes from this job.
    for (const QString &f : Printed())
        QFile::remove(f);
    form_->CmdPrint_Click();
    EXPECT_TRUE(answers_.requests().isEmpty());
    const QStringList files = Printed();
    ASSERT_EQ(files.size(), 1);
    const QList<PdfWord> words = PdfWords(files[0], OutFile(QStringLiteral("words.html")));
    QList<PdfWord> titles;
    for (const PdfWord &w : words)
        if (w.text.contains(QStringLiteral("工作量明细统计")))
            titles << w;
    // The title text stands in each of the three cells of its row. Printing them separately would
    // yield three hits here.
    ASSERT_EQ(titles.size(), 1);
    // The job is titled after its command, not after the query's.
    EXPECT_EQ(ReadPdfInfo(files[0]).title.toStdString(), "打印报表");
    // Three columns of 2000 twips from the left margin (10 mm, inside a 5 mm
    // border): the title's left edge lies right of the first column's middle.
    const double columnMm = 2000 * 25.4 / 1440;
    EXPECT_GT(titles[0].x, 15 + columnMm * 0.5);
    EXPECT_LT(titles[0].x, 15 + columnMm * 1.5);
    bool name = false;
    for (const PdfWord &w : words)
        name = name || w.text.contains(QStringLiteral("张三"));
    EXPECT_TRUE(name);
}

// The title, the range, the headings and the rows print in the face the
// screen shows them in.
TEST_F(FrmHvTest, PrintsEveryRowInTheFaceOfTheScreen)
{
    AddReport({{"obligate5", "A1"}, {"brname", "张三"}, {"rpdr", "李医生"}, {"times", 10}, {"rpdate", kDay1}});
    Range(kDay1, kDay1);
    Run(0);
    answers_.clear();
    form_->CmdPrint_Click();
    EXPECT_TRUE(answers_.requests().isEmpty());
    const QStringList files = Printed();
    ASSERT_EQ(files.size(), 1);
    const MSHFlexGrid &g = *form_->MGrid;
    // Every row is compared, including title, range, headings and total.
    QList<int> rows;
    for (int r = 0; r < g.Rows(); ++r)
        rows << r;
    const QStringList faces = PrintedAndScreenFaces(g, files[0], rows);
    // Pins one known cell, the patient name in the first result row, so an empty list of faces
    // cannot pass the comparison that follows.
    EXPECT_TRUE(faces.contains(QStringLiteral("3,1 张三: UMingCN / UMingCN"))) << faces.join('\n').toStdString();
    EXPECT_EQ(FaceMismatches(faces), QStringList()) << faces.join('\n').toStdString();
}

TEST_F(FrmHvTest, MainCommandsOpenBothWindowsModalAndMaximised)
{
    InstallQueryCommands();
    const struct {
        MainCommand command;
        const char *name;
    } cases[] = {{MainCommand::ReportQuery, "Frmfind"}, {MainCommand::Statistics, "FrmHv"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString opened;
        bool maximised = false, modal = false;
        QTimer poll;
        // The window is modal and holds up RunMainCommand until it closes, so the timer has to
        // inspect and close it from within the window's event loop. Without the close() the test
        // would hang.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                opened = w->objectName();
                maximised = w->isMaximized();
                modal = w->isModal();
                w->close();
            }
        });
        poll.start(20);
        MemoryWorklist noList;
        noList.session = &session_;
        EXPECT_TRUE(RunMainCommand(c.command, noList));
        EXPECT_EQ(opened, QString::fromLatin1(c.name));
        EXPECT_TRUE(maximised);
        EXPECT_TRUE(modal);
    }
    // The handlers are not part of the fixture, so TearDown would leave them in place for later
    // tests. The loop uses EXPECT rather than ASSERT, so a failed check still reaches these lines.
    SetMainCommandHandler(MainCommand::ReportQuery, nullptr);
    SetMainCommandHandler(MainCommand::Statistics, nullptr);
}

// SQLite's strftime returns text with a leading zero, such as "05". The cast turns it into the
// number 5, matching what year() and month() return on SQL Server.
TEST(WorkStats, YearAndMonthInBothDialects)
{
    EXPECT_EQ(SqlYearOf(QStringLiteral("rpdate"), SqlDialect::SqlServer), QStringLiteral("year(rpdate)"));
    EXPECT_EQ(SqlMonthOf(QStringLiteral("rpdate"), SqlDialect::SqlServer), QStringLiteral("month(rpdate)"));
    EXPECT_EQ(SqlYearOf(QStringLiteral("rpdate"), SqlDialect::Sqlite),
              QStringLiteral("cast(strftime('%Y', rpdate) as integer)"));
    EXPECT_EQ(SqlMonthOf(QStringLiteral("rpdate"), SqlDialect::Sqlite),
              QStringLiteral("cast(strftime('%m', rpdate) as integer)"));
}
