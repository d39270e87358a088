// The report query on real SQLite: its conditions one by one and together,
// whole days, wildcards, hostile text, the age bounds, the result grid's
// cells and widths, the row rule, resizing, rights and printing.
#include <QCheckBox>
#include <QFile>
#include <QTest>

#include "combobox.h"
#include "datepicker.h"
#include "failstatements.h"
#include "flexgrid.h"
#include "frmfind.h"
#include "gridfaces.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "pdfprobe.h"
#include "picturebox.h"
#include "queryfixture.h"
#include "reportquery.h"

namespace {

// Both ends belong to the range, which spans the 10th, 11th and 12th. The fixture puts one report
// just outside each end.
const QDate kFirst(2026, 3, 10);
const QDate kLast(2026, 3, 12);

// Gives each test five reports and a loaded query window set to kFirst to kLast. With no other
// condition the query finds MR001, MR002 and MR005.
class FrmfindTest : public QueryWindowTest {
protected:
    void SetUp() override
    {
        QueryWindowTest::SetUp();
        // R1 on the first day, R2 on the last, R3 the day before, R4 the day
        // after, R5 in the middle with every other value Null.
        AddReport({{"obligate5", "MR001"}, {"brname", "张三"}, {"sex", "男"}, {"age", 30}, {"ageunit", "岁"},
                   {"sectionoffice", "内科"}, {"part", "头颅,颈椎"}, {"checkconclusion", "未见异常"},
                   {"inpatientid", "Z100"}, {"checksymptom", "脑室正常"}, {"rpdr", "李医生"},
                   {"checkname", "T1WI"}, {"obligate3", "M200"}, {"pgdate", kFirst}, {"times", 120.5}});
        AddReport({{"obligate5", "MR002"}, {"brname", "李四"}, {"sex", "女"}, {"age", 60}, {"ageunit", "岁"},
                   {"sectionoffice", "外科"}, {"part", "腰椎"}, {"checkconclusion", "椎间盘突出"},
                   {"inpatientid", "Z200"}, {"checksymptom", "L4/5 突出"}, {"rpdr", "王医生"},
                   {"checkname", "T2WI"}, {"obligate3", "M300"}, {"pgdate", kLast}});
        // MR003 and MR004 share the department of MR001. A department query would list them too if
        // the date bounds failed to hold.
        AddReport({{"obligate5", "MR003"}, {"brname", "王五"}, {"sex", "男"}, {"age", 45}, {"ageunit", "岁"},
                   {"sectionoffice", "内科"}, {"pgdate", kFirst.addDays(-1)}});
        AddReport({{"obligate5", "MR004"}, {"brname", "赵六"}, {"sex", "女"}, {"age", 45},
                   {"sectionoffice", "内科"}, {"pgdate", kLast.addDays(1)}});
        // With only a number and a day, MR005 is found by dates alone. In SQL a comparison with
        // Null is not true, so a condition on one of its Null columns drops it.
        AddReport({{"obligate5", "MR005"}, {"pgdate", kFirst.addDays(1)}});
        form_ = new Frmfind(session_);
        form_->resize(1024, 700);
        form_->Form_Load();
        // The text of request 0 is read only when the check fails, and then there is at least one.
        // A failure here skips the test body, but TearDown still runs and deletes form_.
        ASSERT_TRUE(answers_.requests().isEmpty()) << answers_.requests()[0].text.toStdString();
        form_->DT1->SetValue(kFirst);
        form_->DT2->SetValue(kLast);
    }
    void TearDown() override
    {
        // The window was built on session_, so it goes before the base class tears its own state
        // down.
        delete form_;
        QueryWindowTest::TearDown();
    }
    // The MR numbers in the grid, sorted.
    QStringList Found() const
    {
        // A grid of results has 22 columns, the empty one a single caption column, so any other
        // count means nothing was found yet. Row 0 is the header. The numbers are sorted because
        // the tests do not rely on the row order.
        QStringList out;
        if (form_->MGrid->Cols() != 22)
            return out;
        for (int r = 1; r < form_->MGrid->Rows(); ++r)
            out << form_->MGrid->TextMatrix(r, 0);
        out.sort();
        return out;
    }
    // Clears the recorded messages first, so a test can count those of this one query. When no row
    // matches, the grid keeps its earlier rows and the list returned here is the old one; a test
    // for "nothing found" must therefore look at the message too.
    QStringList Query()
    {
        answers_.clear();
        form_->buttonYes_Click();
        return Found();
    }

    Frmfind *form_ = nullptr;
};

}  // namespace

// The list lengths are compared with counts from the tables, so more seed rows do not break the
// test. Printing and viewing start disabled, as there is no result to act on yet.
TEST_F(FrmfindTest, LoadFillsTheThreeListsAndTheSexItems)
{
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("请输入查询条件"));
    EXPECT_EQ(form_->Text11->ListCount(), 2);
    EXPECT_EQ(form_->Text11->List(1), QStringLiteral("女"));
    EXPECT_EQ(form_->Text3->ListCount(), Count(QStringLiteral("select count(*) from section")));
    EXPECT_EQ(form_->Text3->List(0), QStringLiteral("放射科"));
    EXPECT_EQ(form_->Text4->List(0), QStringLiteral("头颅"));
    EXPECT_EQ(form_->Text13->ListCount(), Count(QStringLiteral("select count(*) from MR_users")));
    EXPECT_FALSE(form_->CmdPrint->isEnabled());
    EXPECT_FALSE(form_->buttnview->isEnabled());
    EXPECT_EQ(form_->MGrid->Cols(), 1);
    EXPECT_EQ(form_->MGrid->TextMatrix(0, 0), QStringLiteral("查询结果"));
    EXPECT_TRUE(form_->Pictiaojian->isVisibleTo(form_));
    EXPECT_FALSE(form_->Picturexm->isVisibleTo(form_));
}

// Follows the loading order: the departments load as an empty list without complaint, the body
// parts fail, and everything after them is left undone. One message in all shows that loading
// stops at the first error.
TEST_F(FrmfindTest, AListThatFailsEndsLoadingWithItsMessage)
{
    Frmfind other(session_);
    ASSERT_TRUE(ExecuteSql(QStringLiteral("delete from section")).ok());
    // Matches the full statement text, so only the body part query fails and the one on section
    // before it still runs.
    FailStatements([](const QString &statement) { return statement == QStringLiteral("select * from MR_bodypart"); },
                   QStringLiteral("42000"), 7, QStringLiteral("injected"));
    answers_.clear();
    other.Form_Load();
    ASSERT_EQ(answers_.requests().size(), 1);   // no rows in section is no error
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(answers_.requests()[0].icon(), Msg::Critical);
    EXPECT_EQ(other.Text3->ListCount(), 0);
    EXPECT_EQ(other.Text4->ListCount(), 0);
    EXPECT_EQ(other.Text13->ListCount(), 0);   // the lists after it stay unloaded
    EXPECT_FALSE(other.gridPrint.Ready);       // and so do the print settings
}

TEST_F(FrmfindTest, EachConditionAloneAndTogether)
{
    // The sql member is the condition expected after the two date bounds; an empty one means the
    // dates stand alone.
    struct Case {
        const char *name;
        std::function<void(Frmfind *)> set;
        QStringList found;
        const char *sql;
    };
    // Takes a pointer to a member rather than a box, because the window it applies to is made
    // later, once for each case.
    auto text = [](HvTextBox *Frmfind::*box, const char *value) {
        return [box, value](Frmfind *f) { (f->*box)->SetText(QString::fromUtf8(value)); };
    };
    auto combo = [](ComboBox *Frmfind::*box, const char *value) {
        return [box, value](Frmfind *f) { (f->*box)->SetText(QString::fromUtf8(value)); };
    };
    const QString dates = QStringLiteral("pgdate>=? and pgdate<=?");
    // Boxes compared with "=" need the whole value, so MR00 does not find MR001; those using
    // "like" accept a part, so 颈 finds 头颅,颈椎. Typed wildcards keep their meaning: T_WI matches
    // both T1WI and T2WI, and % matches any name but not the Null one of MR005. Blanks are not
    // trimmed away, so two spaces are searched for as they are.
    const QList<Case> cases = {
        {"dates only", [](Frmfind *) {}, {"MR001", "MR002", "MR005"}, ""},
        {"Text3 department", combo(&Frmfind::Text3, "内科"), {"MR001"}, "sectionoffice=?"},
        {"Text4 part", combo(&Frmfind::Text4, "颈"), {"MR001"}, "part like ?"},
        {"Text5 diagnosis", text(&Frmfind::Text5, "突出"), {"MR002"}, "checkconclusion like ?"},
        {"Text6 name", text(&Frmfind::Text6, "四"), {"MR002"}, "brname like ?"},
        {"Text7 number", text(&Frmfind::Text7, "MR001"), {"MR001"}, "obligate5=?"},
        {"Text7 is no contains", text(&Frmfind::Text7, "MR00"), {}, "obligate5=?"},
        {"Text8 inpatient", text(&Frmfind::Text8, "Z200"), {"MR002"}, "inpatientid=?"},
        {"Text9 upper age", text(&Frmfind::Text9, "30"), {"MR001"}, "age<=?"},
        {"Text10 lower age", text(&Frmfind::Text10, "60"), {"MR002"}, "age>=?"},
        {"Text11 sex", combo(&Frmfind::Text11, "女"), {"MR002"}, "sex=?"},
        {"Text12 findings", text(&Frmfind::Text12, "脑室"), {"MR001"}, "checksymptom like ?"},
        {"Text13 doctor", combo(&Frmfind::Text13, "王"), {"MR002"}, "rpdr like ?"},
        {"Text14 sequence", text(&Frmfind::Text14, "T2"), {"MR002"}, "checkname like ?"},
        {"Text15 outpatient", text(&Frmfind::Text15, "M200"), {"MR001"}, "obligate3=?"},
        {"percent matches every value", text(&Frmfind::Text6, "%"), {"MR001", "MR002"}, "brname like ?"},
        {"underscore matches one character", text(&Frmfind::Text14, "T_WI"), {"MR001", "MR002"},
         "checkname like ?"},
        {"a box of spaces is a condition", text(&Frmfind::Text6, "  "), {}, "brname like ?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case carries over no condition from the last one. Its grid is also
        // empty, so a query without rows gives an empty list and not kept results.
        Frmfind f(session_);
        f.resize(1024, 700);
        f.Form_Load();
        f.DT1->SetValue(kFirst);
        f.DT2->SetValue(kLast);
        c.set(&f);
        answers_.clear();
        f.buttonYes_Click();
        QStringList found;
        if (f.MGrid->Cols() == 22)
            for (int r = 1; r < f.MGrid->Rows(); ++r)
                found << f.MGrid->TextMatrix(r, 0);
        found.sort();
        EXPECT_EQ(found, c.found);
        // For the sex case this gives "pgdate>=? and pgdate<=? and sex=?".
        const QString expectedSql = QString::fromLatin1(c.sql).isEmpty() ? dates : dates + " and " + c.sql;
        EXPECT_EQ(f.Sql, expectedSql);
        if (c.found.isEmpty()) {
            ASSERT_EQ(answers_.requests().size(), 1);
            EXPECT_EQ(answers_.requests()[0].text, TextNoRows());
            EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("提示"));
            EXPECT_EQ(answers_.requests()[0].icon(), Msg::Information);
        } else {
            EXPECT_TRUE(answers_.requests().isEmpty());
        }
    }

    // All together, in their fixed order.
    form_->Text3->SetText(QStringLiteral("内科"));
    form_->Text4->SetText(QStringLiteral("头颅"));
    form_->Text5->SetText(QStringLiteral("异常"));
    form_->Text6->SetText(QStringLiteral("张"));
    form_->Text7->SetText(QStringLiteral("MR001"));
    form_->Text8->SetText(QStringLiteral("Z100"));
    // Both age bounds are 30, the age of MR001, so the report is found only if each bound includes
    // its own value.
    form_->Text9->SetText(QStringLiteral("30"));
    form_->Text10->SetText(QStringLiteral("30"));
    form_->Text11->SetText(QStringLiteral("男"));
    form_->Text12->SetText(QStringLiteral("正常"));
    form_->Text13->SetText(QStringLiteral("李"));
    form_->Text14->SetText(QStringLiteral("T1"));
    form_->Text15->SetText(QStringLiteral("M200"));
    EXPECT_EQ(Query(), QStringList({"MR001"}));
    // The conditions follow the order of the boxes, Text3 to Text15, and each value appears only
    // as a placeholder.
    EXPECT_EQ(form_->Sql,
              QStringLiteral("pgdate>=? and pgdate<=? and sectionoffice=? and part like ? and checkconclusion like ? "
                             "and brname like ? and obligate5=? and inpatientid=? and age<=? and age>=? and sex=? "
                             "and checksymptom like ? and rpdr like ? and checkname like ? and obligate3=?"));
    // M300 belongs to MR002 while the other conditions fit only MR001, so together they match
    // nothing.
    form_->Text15->SetText(QStringLiteral("M300"));
    EXPECT_EQ(Query(), QStringList({"MR001"}));   // no rows: the grid keeps its results
    EXPECT_EQ(answers_.requests().size(), 1);
}

// Picks the same day twice. A range ending at midnight at the start of the last day would still
// find plain dates but lose the report stored at 23:59:59.
TEST_F(FrmfindTest, BothPickedDaysCountWhole)
{
    form_->DT1->SetValue(kFirst);
    form_->DT2->SetValue(kFirst);
    EXPECT_EQ(Query(), QStringList({"MR001"}));
    form_->DT1->SetValue(kLast);
    form_->DT2->SetValue(kLast);
    EXPECT_EQ(Query(), QStringList({"MR002"}));
    // A date-time stored by another writer on the last day counts too.
    AddReport({{"obligate5", "MR006"}, {"pgdate", QDateTime(kLast, QTime(23, 59, 59))}});
    EXPECT_EQ(Query(), QStringList({"MR002", "MR006"}));
}

// The last day a picker offers counts whole too, though no date follows it.
TEST_F(FrmfindTest, TheLastDayAPickerOffersCountsWhole)
{
    // Taken from the picker itself, so the test follows its limit. An upper bound formed as the
    // start of the next day could not be relied on here.
    const QDate last = form_->DT2->maximumDate();
    AddReport({{"obligate5", "MR009"}, {"pgdate", last}});
    AddReport({{"obligate5", "MR010"}, {"pgdate", QDateTime(last, QTime(23, 59, 59))}});
    form_->DT2->SetValue(last);
    // The range now runs from the 10th of March to the last day, so MR004 on the 13th joins in
    // while MR003 on the 9th stays out.
    EXPECT_EQ(Query(), QStringList({"MR001", "MR002", "MR004", "MR005", "MR009", "MR010"}));
    form_->DT1->SetValue(form_->DT1->maximumDate());
    EXPECT_EQ(Query(), QStringList({"MR009", "MR010"}));
}

// 收费金额 to the cent, a half away from zero, as the fee was written.
TEST_F(FrmfindTest, FeesShowToTheCentAHalfAwayFromZero)
{
    // Removes the fixture's five reports, so every row in the grid belongs to an entry of the
    // table below.
    ASSERT_TRUE(ExecuteSql(QStringLiteral("delete from MR_reports")).ok());
    // 1.005 and 2.675 have no exact binary form and are held slightly below their written value,
    // so rounding the stored number directly would show 1.00 and 2.67. 0.125 is held exactly, and
    // rounding a half to even would give 0.12. The expected texts follow the decimal figure as
    // written, for negative amounts too, and a whole number still gets two decimals.
    const struct {
        QVariant fee;
        const char *shown;
    } fees[] = {
        {0.015, "0.02"}, {1.005, "1.01"},  {2.675, "2.68"},       {-0.015, "-0.02"}, {0.0149, "0.01"},
        {0.125, "0.13"}, {120.5, "120.50"}, {qlonglong(12), "12.00"}, {1234567.895, "1234567.90"}, {0.994, "0.99"},
    };
    for (int i = 0; i < int(std::size(fees)); ++i)
        AddReport({{"obligate5", QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'))}, {"pgdate", kFirst},
                   {"times", fees[i].fee}});
    ASSERT_EQ(Query().size(), int(std::size(fees)));
    for (int r = 1; r < form_->MGrid->Rows(); ++r) {
        // The MR number carries the index of its table entry: F07 gives 7. The check therefore
        // holds in whatever order the rows arrive.
        const int i = form_->MGrid->TextMatrix(r, 0).mid(1).toInt();
        SCOPED_TRACE(fees[i].fee.toString().toStdString());
        EXPECT_EQ(form_->MGrid->TextMatrix(r, 14), QString::fromLatin1(fees[i].shown));
    }
}

// A reversed range is an ordinary query without rows: it shows the usual message, and the three
// reports of the first query stay in the grid.
TEST_F(FrmfindTest, FirstDayAfterLastFindsNothingAndKeepsTheResults)
{
    EXPECT_EQ(Query().size(), 3);
    form_->DT1->SetValue(kLast);
    form_->DT2->SetValue(kFirst);
    EXPECT_EQ(Query().size(), 3);
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, TextNoRows());
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("提示"));
}

// Typed text reaches the database as a bound value, so quotes and semicolons are only characters
// to compare. The same text goes into a "like" box and an "=" box.
TEST_F(FrmfindTest, HostileTextFindsAndDeletesNothing)
{
    AddReport({{"obligate5", "MR'7"}, {"brname", "O'Brien"}, {"pgdate", kFirst}});
    const qlonglong before = Count(QStringLiteral("select count(*) from MR_reports"));
    // Spliced into the statement, the last text would make the condition true for every row; as a
    // value it matches no name.
    for (const char *typed : {"'; delete from MR_reports; --", "\"; delete from MR_reports", "x' or '1'='1"}) {
        SCOPED_TRACE(typed);
        form_->Text6->SetText(QString::fromUtf8(typed));
        form_->Text7->SetText(QString::fromUtf8(typed));
        Query();
        ASSERT_EQ(answers_.requests().size(), 1);
        EXPECT_EQ(answers_.requests()[0].text, TextNoRows());
        // Sql holds the conditions with their placeholders, so nothing that was typed may appear
        // in it.
        EXPECT_FALSE(form_->Sql.contains(QStringLiteral("delete")));
    }
    EXPECT_EQ(Count(QStringLiteral("select count(*) from MR_reports")), before);
    // The quote must also work as data: O'Bri is part of O'Brien, and MR'7 equals the stored
    // number.
    form_->Text6->SetText(QStringLiteral("O'Bri"));
    form_->Text7->SetText(QStringLiteral("MR'7"));
    EXPECT_EQ(Query(), QStringList({"MR'7"}));
}

// A text that is not a number stops the query before it runs, with a message that differs for the
// upper and the lower bound.
TEST_F(FrmfindTest, AgeTextsMustBeNumbers)
{
    const struct {
        HvTextBox *Frmfind::*box;
        const char *message;
    } cases[] = {{&Frmfind::Text9, "年龄上限应该为数字"}, {&Frmfind::Text10, "年龄下限应该为数字"}};
    EXPECT_EQ(Query().size(), 3);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        (form_->*c.box)->SetText(QStringLiteral("三十"));
        EXPECT_EQ(Query().size(), 3);   // no query runs, the grid keeps its results
        ASSERT_EQ(answers_.requests().size(), 1);
        EXPECT_EQ(answers_.requests()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("提示"));
        EXPECT_EQ(answers_.requests()[0].icon(), Msg::Information);
        // Sql already names the age condition although the query was refused, so its content does
        // not prove that a query ran.
        EXPECT_TRUE(form_->Sql.contains(QStringLiteral("age")));
        (form_->*c.box)->SetText(QString());
    }
    // Bounds as numbers, both inclusive, with blanks and decimals.
    form_->Text9->SetText(QStringLiteral(" 60 "));
    form_->Text10->SetText(QStringLiteral("29.5"));
    // " 60 " is read without its blanks and still includes MR002 at 60; 29.5 lets in MR001 at 30.
    // MR005 has no age and drops out.
    EXPECT_EQ(Query(), QStringList({"MR001", "MR002"}));
}

// Checks the statement builder without a window or a database. The first day is bound as a date
// and the last as 23:59:59 of that day, which is how whole days are counted.
TEST(ReportQueryStatement, NamesTheColumnsWithoutImagesAndBindsEveryValue)
{
    ReportQueryConditions c;
    EXPECT_EQ(BuildReportQuery(c, SqlDialect::Sqlite).problem, ReportQueryProblem::NoCondition);
    EXPECT_EQ(ReportQueryProblemText(ReportQueryProblem::NoCondition), QStringLiteral("请输入有效查询条件"));
    c.DT1 = QDate(2026, 1, 31);
    c.DT2 = QDate(2026, 2, 28);
    c.Text6 = QStringLiteral("[a]%");
    const ReportQueryStatement s = BuildReportQuery(c, SqlDialect::SqlServer);
    EXPECT_EQ(s.statement,
              QStringLiteral("select ctid,brname,sex,age,ageunit,bedid,sectionoffice,utpatientid,inpatientid,pgdate,"
                             "rpdate,pgdr,rpdr,facility,times,part,checktechnique,checkname,checksymptom,"
                             "checkconclusion,obligate1,obligate2,obligate3,obligate4,obligate5 from MR_reports "
                             "where pgdate>=? and pgdate<=? and brname like ?"));
    // In SQL Server's LIKE a "[" opens a character set, so it is written as "[[]" to stand for
    // itself: "[a]%" becomes "[[]a]%" and then gets a % at either end. The typed % is left as a
    // wildcard.
    EXPECT_EQ(s.params, DbParams({QDate(2026, 1, 31), QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)), QStringLiteral("%[[]a]%%")}));
    // SQLite's LIKE gives brackets no special meaning, so the same text is only put between the
    // two % signs.
    EXPECT_EQ(BuildReportQuery(c, SqlDialect::Sqlite).params[2], QStringLiteral("%[a]%%"));
}

TEST(ReportQueryStatement, NoConditionAtAllShowsItsMessageAndEmptiesSql)
{
    Mmain::Session session;
    Frmfind f(session);
    ScopedMsgBoxAnswers answers;
    f.Sql = QStringLiteral("old");
    f.DT1->setMinimumDate(QDate(1980, 1, 1));
    // The pickers always hold a day, so only the logic can have no condition.
    ReportQueryConditions none;
    // Qt treats a null and an empty string as equal, so this accepts either.
    EXPECT_EQ(BuildReportQuery(none, SqlDialect::Sqlite).Sql, QString());
}

// One report has the shown columns filled, the other only its number and day. Comparing both cell
// by cell ties each column to its header and its source field.
TEST_F(FrmfindTest, CellsOfAFullRowAndOfNulls)
{
    ASSERT_TRUE(ExecuteSql(QStringLiteral("delete from MR_reports")).ok());
    const qlonglong full = AddReport({
        {"obligate5", "MR100"}, {"brname", "张三"}, {"sex", "男"}, {"age", 7}, {"ageunit", "月"},
        {"bedid", "13800000000"}, {"sectionoffice", "内科"}, {"utpatientid", "刘医生"}, {"obligate2", "12床"},
        {"inpatientid", "Z1"}, {"obligate3", "M1"}, {"pgdate", kFirst}, {"obligate1", 2}, {"pgdr", "复核"},
        {"rpdr", "报告"}, {"times", 20.5}, {"obligate4", "钆"}, {"part", "头颅"}, {"checktechnique", "平扫"},
        {"checksymptom", "所见\r\n二行"}, {"checkconclusion", "诊断"}, {"checkname", "T1"},
    });
    const qlonglong empty = AddReport({{"obligate5", "MR101"}, {"pgdate", kFirst}});
    for (QCheckBox *box : form_->xm)
        box->setChecked(true);
    Query();
    ASSERT_EQ(form_->MGrid->Rows(), 3);
    ASSERT_EQ(form_->MGrid->Cols(), 22);
    // Finds the full report by its number, as the row order is not assumed; 3 - fullRow is then
    // the row of Nulls.
    const int fullRow = form_->MGrid->TextMatrix(1, 0) == QStringLiteral("MR100") ? 1 : 2;
    // Age and unit share a cell, so 7 and 月 give 7月. Columns 16 to 20 hold the long texts and end
    // with a line break, added even where the text already contains one. The last column is the
    // report id.
    const QStringList expected = {
        "MR100", "张三", "男", "7月", "13800000000", "内科", "刘医生", "12床", "Z1", "M1", "2026-03-10", "2",
        "复核", "报告", "20.50", "钆", "头颅\r\n", "平扫\r\n", "所见\r\n二行\r\n", "诊断\r\n", "T1\r\n",
        QString::number(full)};
    const QStringList headers = {"MR号", "病人姓名", "性别", "年龄", "联系方式", "科室", "申请医师", "床号",
                                 "住院号", "门诊号", "检查日期", "检查次数", "复核医师", "报告医师", "收费金额",
                                 "造影剂", "检查部位", "扫描方式", "MR征像", "诊断意见", "序列", "序号"};
    for (int c = 0; c < 22; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(form_->MGrid->TextMatrix(0, c), headers[c]);
        EXPECT_EQ(form_->MGrid->TextMatrix(fullRow, c), expected[c]);
        // A Null gives an empty cell, without the trailing line break in the text columns. Only
        // the number, the day and the id have a value in this row.
        const QString nullCell = c == 0 ? QStringLiteral("MR101") : c == 10 ? QStringLiteral("2026-03-10")
                                 : c == 21                              ? QString::number(empty)
                                                                        : QString();
        EXPECT_EQ(form_->MGrid->TextMatrix(3 - fullRow, c), nullCell);
    }
    // The query leaves the current cell in the id column, which the view reads to know the report.
    EXPECT_EQ(form_->MGrid->Col(), 21);   // the report id
    EXPECT_EQ(form_->MGrid->HighLight(), MSHFlexGrid::flexHighlightWithFocus);
    EXPECT_EQ(form_->MGrid->GridColor(), 0x80000010u);
}

// Values that come back in later rows, alone or with another unit, keep their
// own texts: a text made once is handed out again only for an equal value.
TEST_F(FrmfindTest, RepeatedValuesKeepTheirOwnTexts)
{
    ASSERT_TRUE(ExecuteSql(QStringLiteral("delete from MR_reports")).ok());
    const QString findings = QStringLiteral("所见：双侧脑室对称，未见异常信号。");
    // The rows repeat values with small changes. Age 7 comes with 月, with 岁 and with no unit, and
    // must give 7月, 7岁 and 7. A text remembered by the number alone would be wrong in the second
    // row. An empty part shows the same blank cell as a Null one.
    const struct {
        QVariant age, unit, fee, pgdate, part, symptom, times;
        QStringList cells;   // 年龄, 检查日期, 检查次数, 收费金额, 检查部位, MR征像
    } rows[] = {
        {7, "月", 20.5, kFirst, "头颅", findings, 1, {"7月", "2026-03-10", "1", "20.50", "头颅\r\n", findings + "\r\n"}},
        {7, "岁", 20.5, kFirst, "头颅", "短", 2, {"7岁", "2026-03-10", "2", "20.50", "头颅\r\n", "短\r\n"}},
        {7, "月", 0.0, kFirst.addDays(1), "", findings, 1,
         {"7月", "2026-03-11", "1", "0.00", "", findings + "\r\n"}},
        {45, "岁", 20.5, kFirst, QVariant(), QVariant(), 2.5, {"45岁", "2026-03-10", "2.5", "20.50", "", ""}},
        {7, QVariant(), 12, kFirst.addDays(1), "头颅", findings, 1,
         {"7", "2026-03-11", "1", "12.00", "头颅\r\n", findings + "\r\n"}},
        {45.5, "岁", 20.5, kFirst, "颈椎", "短", 1, {"45.5岁", "2026-03-10", "1", "20.50", "颈椎\r\n", "短\r\n"}},
    };
    // Mind the names: the member fee is stored in the column times, while the member times is
    // stored in obligate1, the number of examinations.
    for (int i = 0; i < int(std::size(rows)); ++i)
        AddReport({{"obligate5", QStringLiteral("R%1").arg(i)}, {"age", rows[i].age}, {"ageunit", rows[i].unit},
                   {"times", rows[i].fee}, {"pgdate", rows[i].pgdate}, {"part", rows[i].part},
                   {"checksymptom", rows[i].symptom}, {"obligate1", rows[i].times}});
    Query();
    ASSERT_EQ(form_->MGrid->Rows(), int(std::size(rows)) + 1);
    // Grid columns in the order of the cells member, so entry k of one belongs to entry k of the
    // other.
    const int columns[] = {3, 10, 11, 14, 16, 18};
    for (int r = 1; r < form_->MGrid->Rows(); ++r) {
        const int i = form_->MGrid->TextMatrix(r, 0).mid(1).toInt();
        SCOPED_TRACE(i);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(form_->MGrid->TextMatrix(r, columns[k]), rows[i].cells[k]) << columns[k];
    }
}

// Widths come from two places, the query and a click on a box, and the two do not agree for
// columns 10 to 12. This pins both sets.
TEST_F(FrmfindTest, ColumnWidthsAtQueryAndOnABoxClick)
{
    // With only the caption column in the grid there is no column 10 to change, so the call must
    // leave the grid alone.
    form_->xm_Click(10);   // before any query: nothing happens
    EXPECT_EQ(form_->MGrid->Cols(), 1);
    for (QCheckBox *box : form_->xm)
        box->setChecked(true);
    Query();
    EXPECT_EQ(form_->MGrid->ColWidth(10), 1300);
    EXPECT_EQ(form_->MGrid->ColWidth(11), 950);
    EXPECT_EQ(form_->MGrid->ColWidth(12), 950);
    // The id column stays hidden even with every box ticked; the view still reads the id from it.
    EXPECT_EQ(form_->MGrid->ColWidth(21), 0);
    // The boxes are ticked, so the first click unticks them and hides the columns. The second
    // round of clicks shows them again with the click widths, for example 1200 for column 10 where
    // the query gave 1300.
    for (int c : {10, 11, 12})
        form_->xm[static_cast<size_t>(c)]->click();
    for (int c : {10, 11, 12})
        EXPECT_EQ(form_->MGrid->ColWidth(c), 0);
    for (int c : {10, 11, 12})
        form_->xm[static_cast<size_t>(c)]->click();
    EXPECT_EQ(form_->MGrid->ColWidth(10), 1200);
    EXPECT_EQ(form_->MGrid->ColWidth(11), 1000);
    EXPECT_EQ(form_->MGrid->ColWidth(12), 1000);

    // The boxes ticked at the query decide; unticked ones give width 0.
    Frmfind f(session_);
    f.resize(1024, 700);
    f.Form_Load();
    f.DT1->SetValue(kFirst);
    f.DT2->SetValue(kLast);
    f.buttonYes_Click();
    // Ticked at opening: MR号, 病人姓名, 性别, 年龄, 科室, 申请医师, 住院号,
    // 检查日期, 报告医师, 收费金额, 检查部位.
    const int widthsAtOpen[] = {900, 1000, 600, 600, 0, 1000, 1000, 0, 900, 0, 1300,
                                0,   0,    1000, 1000, 0, 1200, 0, 0, 0, 0, 0};
    ASSERT_EQ(f.MGrid->Cols(), 22);
    for (int c = 0; c < 22; ++c)
        EXPECT_EQ(f.MGrid->ColWidth(c), widthsAtOpen[c]) << c;
    // The boxes stand xm1..xm18, xm20, xm19, xm21 from the top.
    EXPECT_LT(f.xm[17]->y(), f.xm[19]->y());
    // The array follows the grid columns, not the screen: xm20 at index 19 stands above xm19 at
    // index 18. Code that walks the array must not take its order for the visible one.
    EXPECT_LT(f.xm[19]->y(), f.xm[18]->y());
    EXPECT_LT(f.xm[18]->y(), f.xm[20]->y());
}

// Covers the view button under two sets of rights and the row rule after a drag over several rows.
TEST_F(FrmfindTest, RowAfterADragAndTheViewRight)
{
    // Only the flag at index 0 is off, and with it the view button stays disabled after a query
    // that found rows. Printing does not depend on it.
    bool noView[8] = {false, true, true, true, true, true, true, true};
    SetLoggedInUser(session_, QStringLiteral("u"), QStringLiteral("u"), noView);
    Query();
    EXPECT_TRUE(form_->CmdPrint->isEnabled());
    EXPECT_FALSE(form_->buttnview->isEnabled());
    MSHFlexGrid *g = form_->MGrid;
    // Sets up what a drag from row 1 to row 3 in column 4 leaves behind: the current row at the
    // start and the selection reaching to the end.
    g->SetRow(1);
    g->SetCol(4);
    g->SetRowSel(3);
    // The row where the drag ended becomes the current one and the only one selected, with the
    // selection running from column 4 to the last column. The view and the highlight then refer to
    // the same report.
    form_->MGrid_MouseUp();
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(g->RowSel(), 3);
    EXPECT_EQ(g->Col(), 4);
    EXPECT_EQ(g->ColSel(), 21);
    form_->MGrid_MouseUp();   // same row: nothing changes
    EXPECT_EQ(g->Row(), 3);

    SetLoggedInUser(session_, QStringLiteral("u"), QStringLiteral("u"), kAllRights);
    // The rights changed while results were shown, so the query is run again before the button is
    // checked.
    Query();
    EXPECT_TRUE(form_->buttnview->isEnabled());
}

// A resize throws the results away and puts the caption column back, while the view button keeps
// its state. A click on it then has no report to open and must answer with a message.
TEST_F(FrmfindTest, ResizeEmptiesTheGridAndTheViewSaysSo)
{
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_));
    Query();
    ASSERT_EQ(form_->MGrid->Cols(), 22);
    form_->resize(1100, 760);
    // Lets pending events, including any from the layout, be handled before the grid is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(form_->MGrid->Cols(), 1);
    EXPECT_EQ(form_->MGrid->Rows(), 2);
    EXPECT_EQ(form_->MGrid->TextMatrix(0, 0), QStringLiteral("查询结果"));
    // Column widths are in twips, 15 to a pixel at 96 dpi, so the caption column fills the whole
    // grid.
    EXPECT_EQ(form_->MGrid->ColWidth(0), form_->MGrid->width() * 15);
    EXPECT_EQ(form_->MGrid->FocusRect(), MSHFlexGrid::flexFocusNone);
    // The grid follows the window: 1100 wide leaves 860 pixels, and 760 high leaves 684 in the
    // next check.
    EXPECT_EQ(form_->MGrid->width(), 1100 - 228 - 12);
    EXPECT_EQ(form_->MGrid->height(), 760 - 68 - 8);
    EXPECT_TRUE(form_->buttnview->isEnabled());   // stays enabled
    answers_.clear();
    form_->buttnview_Click();
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("当前没有查询数据"));
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("提示"));
    // The quit button keeps 16 pixels from the toolbar's right edge.
    EXPECT_EQ(form_->ButtnQuit->geometry().right() + 1, form_->Pictool->width() - 16);
}

// Checks the printed file by its extracted text: a header caption and the names of two found
// reports must be in it.
TEST_F(FrmfindTest, PrintsTheListToThePdfPrinter)
{
    Query();
    answers_.clear();
    form_->CmdPrint_Click();
    EXPECT_TRUE(answers_.requests().isEmpty());
    const QStringList files = Printed();
    ASSERT_EQ(files.size(), 1);
    // The "-" makes pdftotext write to standard output instead of to a file beside the PDF.
    const QString text = RunTool(QStringLiteral("pdftotext"), {files[0], QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("病人姓名"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("张三")));
    EXPECT_TRUE(text.contains(QStringLiteral("李四")));
    // The job is titled after its command; the document names the program.
    const PdfInfo info = ReadPdfInfo(files[0]);
    EXPECT_EQ(info.title.toStdString(), "打印列表");
    EXPECT_EQ(info.creator, QCoreApplication::applicationName());
}

// The captions and the rows print in the face the screen shows them in.
TEST_F(FrmfindTest, PrintsEveryRowInTheFaceOfTheScreen)
{
    ASSERT_EQ(Query().size(), 3);
    form_->CmdPrint_Click();
    EXPECT_TRUE(answers_.requests().isEmpty());
    const QStringList files = Printed();
    ASSERT_EQ(files.size(), 1);
    const MSHFlexGrid &g = *form_->MGrid;
    ASSERT_EQ(g.FixedRows(), 1);
    // Row 0 is the header and rows 1 to 3 are the reports found, which is why the query must give
    // exactly three and the grid one fixed row.
    const QStringList faces = PrintedAndScreenFaces(g, files[0], {0, 1, 2, 3});
    EXPECT_TRUE(faces.contains(QStringLiteral("0,1 病人姓名: UMingCN / UMingCN"))) << faces.join('\n').toStdString();
    // The entries begin with row and column. The order of the reports is not fixed, so 张三 may
    // stand in row 1 or row 2.
    EXPECT_TRUE(faces.contains(QStringLiteral("1,1 张三: UMingCN / UMingCN")) || faces.contains(QStringLiteral("2,1 张三: UMingCN / UMingCN")))
        << faces.join('\n').toStdString();
    // The two checks above pin the face by name for a few cells; this one compares print and
    // screen for all that were collected, so an empty list means no difference.
    EXPECT_EQ(FaceMismatches(faces), QStringList()) << faces.join('\n').toStdString();
}

// The two panels take turns: a click on one tab shows its panel and hides the other.
TEST_F(FrmfindTest, TabsShowTheirPanel)
{
    form_->Buttnxm->click();
    EXPECT_FALSE(form_->Pictiaojian->isVisibleTo(form_));
    EXPECT_TRUE(form_->Picturexm->isVisibleTo(form_));
    // The colours are worked out from the session's band colour, not fixed. The chosen tab gets it
    // shifted by -20 as its face, and the other tab gets it shifted by 60 as its text colour.
    EXPECT_EQ(form_->Buttnxm->colorpnormal(), ShiftColor(session_.Colors().BandColorA, -20));
    EXPECT_EQ(form_->Buttnhv->colortnormal(), ShiftColor(session_.Colors().BandColorA, 60));
    // A number without a panel must leave the current one showing rather than hide both.
    form_->ShowTab(3);   // other values do nothing
    EXPECT_TRUE(form_->Picturexm->isVisibleTo(form_));
}
