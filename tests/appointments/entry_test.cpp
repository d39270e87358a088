// Tavolo's entry commands on the demo database: New and Save (checks, the
// stored row, the grid kept up to date), Modify and Delete (selection,
// registrar and status checks, the confirmation, the list afterwards) and the
// races with another workstation between a command and its statement.
#include "bareconnection.h"
#include "datepicker.h"
#include "failstatements.h"
#include "demodb.h"
#include "frmyyfixture.h"
#include "hvtextbox.h"
#include "worklist.h"
#include "yyxx.h"

#include <QDateTime>
#include <QLabel>

namespace {

// Logs in as 登记员, so rows with that djz pass the registrar check and rows of other registrars are
// refused. The helpers look rows up by the text in a grid column, because the position of a row
// depends on what the list has loaded.
class EntryTest : public FrmyyTest {
protected:
    void SetUp() override
    {
        FrmyyTest::SetUp();
        logIn(QStringLiteral("djy"), QStringLiteral("登记员"), 2);
    }
    // Gives null both for a missing row and for a failed query. The delete tests use that null as
    // the sign that the row is gone. The shared pointer keeps the recordset alive after the local
    // result has gone.
    std::shared_ptr<Recordset> stored(qlonglong id)
    {
        QueryResult r = QueryRecordset(QStringLiteral("select * from yyxx where yyid=?"), {id});
        return r.ok() ? r.data : nullptr;
    }
    // Counts the whole table and not the list on screen, so a row stored under another day or type
    // is noticed too. A failed query gives -1, which differs from the 0 of an empty table.
    qlonglong count()
    {
        QueryResult r = QueryRecordset(QStringLiteral("select count(*) from yyxx"));
        return r.data ? r.data->Fields(0).toLongLong() : -1;
    }
    // Row 0 is the header, so the search starts at 1. With several matches the first one wins, and
    // -1 means that the patient is not listed. An empty brid would match the blank row that an
    // empty list keeps.
    int rowOf(const Frmyy &w, const QString &brid)
    {
        for (int r = 1; r < w.MSHFlexGrid1->Rows(); ++r)
            if (w.MSHFlexGrid1->TextMatrix(r, 2) == brid)
                return r;
        return -1;
    }
    // Compares the id as text, so ids beyond 32 bits are found without narrowing.
    int rowOfId(const Frmyy &w, qlonglong id)
    {
        for (int r = 1; r < w.MSHFlexGrid1->Rows(); ++r)
            if (w.MSHFlexGrid1->TextMatrix(r, 1) == QString::number(id))
                return r;
        return -1;
    }
    // The tests read SelectedYyid and the panel right after this call, so the window has to follow
    // the selection before it returns. Column 16 is the last one before the status in column 17.
    void pick(Frmyy &w, int row)
    {
        w.MSHFlexGrid1->SetRow(row);
        w.MSHFlexGrid1->SetColSel(16);   // a pick selects the row up to column 16
    }
    // The request recorded last.
    MsgBoxRequest last() const
    {
        // The default request lets an assertion print last().text even when nothing was asked;
        // calling last() on an empty list is not allowed.
        return answers.requests().isEmpty() ? MsgBoxRequest{} : answers.requests().last();
    }
    // The registrar goes in unchanged, so a trailing blank or an empty name must show up between
    // the brackets of the message.
    QString ownerText(const QString &registrar) const
    {
        return QStringLiteral("本预约为 [") + registrar + QStringLiteral("] 创建，你没有删除或者修改本预约的权限");
    }
};

const QString kModifyReported = QStringLiteral("此预约已经完成并打印报告，不能进行修改操作！");
const QString kDeleteReported = QStringLiteral("此预约已经完成并打印报告，不能进行删除操作！");

} // namespace

// --- New and Save -----------------------------------------------------------------

TEST_F(EntryTest, NewReloadsTodayAndOpensAnEmptyPanel)
{
    // Yesterday is shown first so that the reload can be seen: MR0099 is listed yesterday and
    // MR0003 today, and the last two checks hold once the list has really changed days.
    Frmyy &w = open();
    w.DTPicker1->SetValue(today.addDays(-1));
    w.DayChanged();
    w.Text14->SetText(QStringLiteral("kept"));
    w.NewAppointment();
    EXPECT_EQ(w.DTPicker1->Value(), today);
    EXPECT_EQ(w.EditMode, QStringLiteral("insert"));
    // The reload showed row 1.
    EXPECT_EQ(w.SelectedYyid, w.MSHFlexGrid1->TextMatrix(1, 1).toInt());
    EXPECT_TRUE(w.Text1->isEnabled());
    // Text14 shows the registrar and stays closed even while the other boxes are open for entry.
    EXPECT_FALSE(w.Text14->isEnabled());
    EXPECT_EQ(w.focusWidget(), w.Text1);
    // Sex and age unit start with a preset value; the boxes in the loop below start empty.
    EXPECT_EQ(w.Text3->Text(), QStringLiteral("男"));
    EXPECT_EQ(w.Text5->Text(), QStringLiteral("岁"));
    for (HvTextBox *t : {w.Text1, w.Text2, w.Text4, w.Text7, w.Text13, w.Text16})
        EXPECT_TRUE(t->Text().isEmpty()) << t->objectName().toStdString();
    EXPECT_TRUE(w.Text6->Text().isEmpty());
    // Today's MR rows again, not yesterday's.
    EXPECT_GE(rowOf(w, QStringLiteral("MR0003")), 1);
    EXPECT_EQ(rowOf(w, QStringLiteral("MR0099")), -1);
}

// The cases prove the order of the checks by leaving the later fields wrong as well. In "empty
// name" the type is missing and fee and age are both "x", yet the name message comes; "no type"
// then has a name and still carries the bad fee and age.
TEST_F(EntryTest, SaveChecksInOrderWithTheirTextsAndFocus)
{
    struct Case {
        const char *name;
        bool newFirst;
        QString patient, fee, age;
        bool noType;
        QString text;
        const char *focus;
    } cases[] = {
        {"not editing", false, QString(), QString(), QString(), false, QStringLiteral("请在新建或修改后保存"), nullptr},
        {"empty name", true, QString(), QStringLiteral("x"), QStringLiteral("x"), true,
         QStringLiteral("病人姓名不能为空,请输入"), "Text2"},
        {"no type", true, QStringLiteral("张三"), QStringLiteral("x"), QStringLiteral("x"), true,
         QStringLiteral("预约类型不能为空,请输入"), "Combolx"},
        {"fee letters", true, QStringLiteral("张三"), QStringLiteral("12元"), QStringLiteral("x"), false,
         QStringLiteral("收费金额必须为数字,请重新输入"), "Text13"},
        {"age letters", true, QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("五"), false,
         QStringLiteral("年龄必须为数字,请重新输入"), "Text4"},
    };
    Frmyy &w = open();
    const qlonglong before = count();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The "no type" case leaves the list at -1, so a valid type is set again before each case.
        w.Combolx->SetListIndex(2);
        if (c.newFirst)
            w.NewAppointment();
        // The fields are filled after New, because New empties them.
        w.Text2->SetText(c.patient);
        w.Text13->SetText(c.fee);
        w.Text4->SetText(c.age);
        if (c.noType)
            w.Combolx->SetListIndex(-1);
        // The mode is empty in the first case and "insert" in the later ones; a refused save must
        // leave either as it was.
        const QString mode = w.EditMode;
        answers.clear();
        w.SaveAppointment();
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_EQ(last().text, c.text);
        EXPECT_EQ(last().title, QStringLiteral("提示"));
        EXPECT_EQ(last().style, Msg::OKOnly | Msg::Information);
        if (c.focus) {
            EXPECT_EQ(w.focusWidget()->objectName(), QString::fromLatin1(c.focus));
        }
        EXPECT_EQ(w.EditMode, mode);
        EXPECT_EQ(w.Text13->Text(), c.fee);   // not normalised before the checks pass
        EXPECT_EQ(count(), before);
    }
    // A good save, then a second one.
    w.Combolx->SetListIndex(2);
    w.NewAppointment();
    w.Text2->SetText(QStringLiteral("张三"));
    w.SaveAppointment();
    // The good save ended the edit mode, so the save that follows gets the same refusal as the
    // first case and adds no second row.
    EXPECT_EQ(count(), before + 1);
    answers.clear();
    w.SaveAppointment();
    EXPECT_EQ(last().text, QStringLiteral("请在新建或修改后保存"));
    EXPECT_EQ(count(), before + 1);
}

// Boxes left empty are stored as Null, not as empty texts. Age and fee are the exceptions on an
// insert: both are stored as the number 0.
TEST_F(EntryTest, NameOnlyStoresNullsAndDefaults)
{
    Frmyy &w = open();
    w.NewAppointment();
    w.Text2->SetText(QStringLiteral("王五"));
    w.SaveAppointment();
    EXPECT_TRUE(answers.requests().isEmpty());
    ASSERT_NE(w.SelectedYyid, 0);
    auto row = stored(w.SelectedYyid);
    ASSERT_TRUE(row);
    using namespace Yyxx;
    for (int p : {Brid, Bedid, Sectionoffice, Utpatientid, Inpatientid, Pgdate, Rpdr, Sqdoctor, Lxfs, Lczd})
        EXPECT_TRUE(row->IsNull(p)) << p;
    EXPECT_EQ(row->Fields(Brname).toString(), QStringLiteral("王五"));
    EXPECT_EQ(row->Fields(Sex).toString(), QStringLiteral("男"));
    EXPECT_EQ(row->Fields(Ageunit).toString(), QStringLiteral("岁"));
    EXPECT_EQ(row->Fields(Age).toDouble(), 0.0);
    EXPECT_EQ(row->Fields(Sfje).toDouble(), 0.0);
    EXPECT_EQ(row->Fields(Zt).toInt(), 0);
    EXPECT_EQ(row->Fields(Djz).toString(), QStringLiteral("登记员"));
    // The empty fee is also rewritten on screen, in the two-decimal form used for typed fees.
    EXPECT_EQ(w.Text13->Text(), QStringLiteral("0.00"));
    // The stored form of the moment, to the second.
    QueryResult raw = QueryRecordset(
        QStringLiteral("select yylx, yydate || '', ctid from yyxx where yyid=?"), {w.SelectedYyid});
    ASSERT_TRUE(raw.data);
    // Type 3 is stored although the test picks none, so it comes from the window's own preset.
    EXPECT_EQ(raw.data->Fields(0).toInt(), 3);
    // Joining yydate with an empty text makes the database return the stored characters, so no
    // date conversion on the way can hide a wrong format or a fraction of a second.
    const QString moment = raw.data->Fields(1).toString();
    EXPECT_EQ(moment, ts(today, "12:00:00"));   // the program's clock
    EXPECT_TRUE(raw.data->IsNull(2));
    // The panel is disabled with the saved values; the grid shows 0岁.
    EXPECT_TRUE(w.EditMode.isEmpty());
    EXPECT_FALSE(w.Text1->isEnabled());
    // The saved row is the selected one, so RowSel leads to it without a search.
    const int r = w.MSHFlexGrid1->RowSel();
    EXPECT_EQ(w.MSHFlexGrid1->TextMatrix(r, 5), QStringLiteral("0岁"));
    EXPECT_EQ(w.MSHFlexGrid1->TextMatrix(r, 13), QStringLiteral("0.00"));
}

TEST_F(EntryTest, TodayIsTheDayOfTheProgramsClock)
{
    // A moment of the demo's yesterday: the window, New and the stored
    // registration moment all go by it, whatever the wall clock says.
    const QDate yesterday = today.addDays(-1);
    // The clock is set before the window opens, because the window takes its first day from it.
    // The day is captured by value, so the clock does not depend on this function's local
    // variable.
    SetClock([yesterday] { return QDateTime(yesterday, QTime(23, 59, 59)); });
    Frmyy &w = open();
    EXPECT_EQ(w.DTPicker1->Value(), yesterday);
    EXPECT_GE(rowOf(w, QStringLiteral("MR0099")), 1);
    EXPECT_EQ(rowOf(w, QStringLiteral("MR0003")), -1);
    EXPECT_EQ(w.StatusDate->text(), yesterday.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(w.StatusTime->text(), QStringLiteral("23:59:59"));
    // Moves the window to the demo's today, which is one day ahead of the clock. New has to come
    // back to the clock's day; keeping the day shown would store the wrong date.
    w.DTPicker1->SetValue(today);
    w.DayChanged();
    w.NewAppointment();
    EXPECT_EQ(w.DTPicker1->Value(), yesterday);
    w.Text2->SetText(QStringLiteral("钱十一"));
    w.SaveAppointment();
    EXPECT_TRUE(answers.requests().isEmpty());
    QueryResult raw = QueryRecordset(QStringLiteral("select yydate || '' from yyxx where yyid=?"), {w.SelectedYyid});
    ASSERT_TRUE(raw.data);
    EXPECT_EQ(raw.data->Fields(0).toString(), ts(yesterday, "23:59:59"));
}

// Fees are rounded to two decimals before they are stored, so screen and table agree: 7.456 gives
// "7.46" and 7.46. Blanks around the number and a minus sign are accepted. The apostrophes would
// break a statement put together from text.
TEST_F(EntryTest, FeesAndApostrophesAreStoredAsGiven)
{
    struct Case {
        QString fee, shown;
        double stored;
    } cases[] = {{QStringLiteral(" 12.5 "), QStringLiteral("12.50"), 12.5},
                 {QStringLiteral("-3"), QStringLiteral("-3.00"), -3},
                 {QStringLiteral("7.456"), QStringLiteral("7.46"), 7.46}};
    Frmyy &w = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fee.toStdString());
        w.NewAppointment();
        w.Text2->SetText(QStringLiteral("O'Brien"));
        w.Text7->SetText(QStringLiteral("3'"));
        // The blanks around the text are deliberate: the fee loses them, while this field has to
        // keep them.
        w.Text6->SetText(QStringLiteral(" 骨科 "));
        w.Text13->SetText(c.fee);
        w.SaveAppointment();
        EXPECT_TRUE(answers.requests().isEmpty());
        EXPECT_EQ(w.Text13->Text(), c.shown);
        auto row = stored(w.SelectedYyid);
        ASSERT_TRUE(row);
        EXPECT_DOUBLE_EQ(row->Fields(Yyxx::Sfje).toDouble(), c.stored);
        EXPECT_EQ(row->Fields(Yyxx::Brname).toString(), QStringLiteral("O'Brien"));
        // The content of Text7 goes to Sectionoffice and that of Text6 to Bedid. Tests that look
        // at these columns have to follow this pairing and not the names.
        EXPECT_EQ(row->Fields(Yyxx::Sectionoffice).toString(), QStringLiteral("3'"));
        EXPECT_EQ(row->Fields(Yyxx::Bedid).toString(), QStringLiteral(" 骨科 "));   // blanks kept
        EXPECT_EQ(w.MSHFlexGrid1->TextMatrix(w.MSHFlexGrid1->RowSel(), 13), c.shown);
    }
}

TEST_F(EntryTest, FirstRowIntoAnEmptyListTakesTheFilledLook)
{
    clearAppointments();
    Frmyy &w = open();
    ASSERT_EQ(w.MSHFlexGrid1->HighLight(), MSHFlexGrid::flexHighlightNever);   // the empty look
    w.NewAppointment();
    w.Text1->SetText(QStringLiteral("MR7001"));
    w.Text2->SetText(QStringLiteral("赵六"));
    w.Text4->SetText(QStringLiteral("3"));
    w.Text5->SetText(QStringLiteral("月"));
    w.SaveAppointment();
    MSHFlexGrid &g = *w.MSHFlexGrid1;
    EXPECT_EQ(g.HighLight(), MSHFlexGrid::flexHighlightWithFocus);
    EXPECT_EQ(g.BackColor(), 0x80000005u);   // the window colour
    // An empty list already has a blank row under the header, and the first save fills it.
    // Appending instead would give 3 rows with a blank one on top.
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("MR7001"));
    EXPECT_EQ(g.TextMatrix(1, 5), QStringLiteral("3月"));
    EXPECT_EQ(g.TextMatrix(1, 1), QString::number(w.SelectedYyid));
    // A save does not write the status column; it stays empty until the list is loaded again.
    EXPECT_EQ(g.TextMatrix(1, 17), QString());
    EXPECT_EQ(g.RowSel(), 1);
}

// The save adds its row to the grid itself, without a reload. The test keeps the texts of that row
// and compares them with what the loader shows for the same appointment, so the two ways of
// filling a row cannot drift apart.
TEST_F(EntryTest, AppendedRowIsSelectedAndMatchesTheLoader)
{
    Frmyy &w = open();
    w.NewAppointment();
    // Counted after New, because New reloads the list. At least 3 rows means two real
    // appointments, so the save has to append and cannot reuse the blank row.
    const int rows = w.MSHFlexGrid1->Rows();
    ASSERT_GE(rows, 3);
    w.Text1->SetText(QStringLiteral("MR7002"));
    w.Text2->SetText(QStringLiteral("孙七"));
    w.Text6->SetText(QStringLiteral("骨科"));
    w.Text7->SetText(QStringLiteral("12"));
    w.Text11->SetText(QStringLiteral("139"));
    w.Text16->SetText(QStringLiteral("腰痛"));
    w.Text13->SetText(QStringLiteral("650"));
    w.SaveAppointment();
    MSHFlexGrid &g = *w.MSHFlexGrid1;
    ASSERT_EQ(g.Rows(), rows + 1);
    // Row and RowSel are equal and the columns run from 0 to 16: one whole row is selected, as
    // after a pick.
    EXPECT_EQ(g.Row(), rows);
    EXPECT_EQ(g.RowSel(), rows);
    EXPECT_EQ(g.Col(), 0);
    EXPECT_EQ(g.ColSel(), 16);
    EXPECT_EQ(g.TextMatrix(rows, 1), QString::number(w.SelectedYyid));
    EXPECT_EQ(w.Text14->Text(), QStringLiteral("登记员"));
    EXPECT_EQ(g.TextMatrix(rows, 6), QStringLiteral("骨科"));
    EXPECT_EQ(g.TextMatrix(rows, 7), QStringLiteral("12"));
    // Columns 0 to 16 are kept. Column 17 is left out because the save does not fill it and the
    // loader does.
    QStringList saved;
    for (int c = 0; c < 17; ++c)
        saved << g.TextMatrix(rows, c);
    // The loader shows the same texts; the status appears with it.
    const qlonglong id = w.SelectedYyid;
    w.ReloadAppointmentList();
    // The loader may put the row elsewhere, so it is looked up by its id.
    int at = -1;
    for (int r = 1; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 1) == QString::number(id))
            at = r;
    ASSERT_GT(at, 0);
    for (int c = 0; c < 17; ++c)
        EXPECT_EQ(g.TextMatrix(at, c), saved[c]) << c;
    EXPECT_EQ(g.TextMatrix(at, 17), QStringLiteral("--"));
}

TEST_F(EntryTest, UpdateKeepsRegistrationColumnsAndCells)
{
    Frmyy &w = open();
    const int r = rowOf(w, QStringLiteral("MR0003"));
    ASSERT_GT(r, 0);
    pick(w, r);
    const qlonglong id = w.SelectedYyid;
    // The window is not told of this value. If the update wrote ctid at all, 77 would be lost.
    exec(QStringLiteral("update yyxx set ctid=77 where yyid=?"), {id});
    auto before = stored(id);
    MSHFlexGrid &g = *w.MSHFlexGrid1;
    // These are the cells an update must leave alone: the row's first two columns, the registrar
    // and the status.
    const QStringList keep = {g.TextMatrix(r, 0), g.TextMatrix(r, 1), g.TextMatrix(r, 14), g.TextMatrix(r, 17)};
    w.ModifyAppointment();
    ASSERT_EQ(w.EditMode, QStringLiteral("update"));
    w.Text2->SetText(QStringLiteral("韩雪梅"));
    w.Text4->SetText(QStringLiteral("36"));
    w.Text13->SetText(QStringLiteral("5"));
    // Emptying a box that had a value must store Null, as on an insert, and not keep the old text.
    w.Text15->SetText(QString());
    w.SaveAppointment();
    EXPECT_TRUE(answers.requests().isEmpty());
    auto after = stored(id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->Fields(Yyxx::Brname).toString(), QStringLiteral("韩雪梅"));
    EXPECT_EQ(after->Fields(Yyxx::Age).toDouble(), 36.0);
    EXPECT_EQ(after->Fields(Yyxx::Sfje).toDouble(), 5.0);
    EXPECT_TRUE(after->IsNull(Yyxx::Sqdoctor));
    // The moment of registration, the registrar and the status belong to the first save. Rewriting
    // them on an update would move the appointment in time or give it to the operator.
    for (int p : {int(Yyxx::Yydate), int(Yyxx::Djz), int(Yyxx::Zt)})
        EXPECT_EQ(after->Fields(p), before->Fields(p)) << p;
    QueryResult ctid = QueryRecordset(QStringLiteral("select ctid from yyxx where yyid=?"), {id});
    EXPECT_EQ(ctid.data->Fields(0).toInt(), 77);
    EXPECT_EQ((QStringList{g.TextMatrix(r, 0), g.TextMatrix(r, 1), g.TextMatrix(r, 14), g.TextMatrix(r, 17)}), keep);
    EXPECT_EQ(g.TextMatrix(r, 3), QStringLiteral("韩雪梅"));
    EXPECT_EQ(g.TextMatrix(r, 5), QStringLiteral("36岁"));
    EXPECT_EQ(g.TextMatrix(r, 13), QStringLiteral("5.00"));
    EXPECT_TRUE(w.EditMode.isEmpty());
    EXPECT_EQ(w.SelectedYyid, id);
}

// A Null age must survive a change that touches nothing. This differs from the insert, where an
// empty age is stored as 0: here writing 0 would turn an unknown age into a newborn's.
TEST_F(EntryTest, EmptyAgeStaysEmptyThroughModifyAndSave)
{
    clearAppointments();
    const QVariantMap own{{QStringLiteral("djz"), QStringLiteral("登记员")},
                          {QStringLiteral("brname"), QStringLiteral("某")}};
    // An empty QVariant stands for Null in the inserted row, so the three rows differ in age and
    // unit alone.
    auto with = [&](const QVariant &age, const QVariant &unit) {
        QVariantMap more = own;
        more.insert(QStringLiteral("age"), age);
        more.insert(QStringLiteral("ageunit"), unit);
        return more;
    };
    insert(QStringLiteral("E1"), 3, ts(today, "08:00:00"), with(40, QStringLiteral("岁")));
    const qlonglong bothNull = insert(QStringLiteral("E2"), 3, ts(today, "09:00:00"), with(QVariant(), QVariant()));
    const qlonglong unitOnly =
        insert(QStringLiteral("E3"), 3, ts(today, "10:00:00"), with(QVariant(), QStringLiteral("月")));
    Frmyy &w = open();
    MSHFlexGrid &g = *w.MSHFlexGrid1;
    struct Case {
        const char *brid;
        qlonglong id;
        QString count, unit;
    } cases[] = {{"E2", bothNull, QString(), QString()}, {"E3", unitOnly, QString(), QStringLiteral("月")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.brid);
        // E1 is picked first to put 40 into the age box. If a Null age did not clear the box, 40
        // would stay there and be saved into the next patient's row.
        pick(w, rowOf(w, QStringLiteral("E1")));
        ASSERT_EQ(w.Text4->Text(), QStringLiteral("40"));
        const int r = rowOf(w, QString::fromLatin1(c.brid));
        pick(w, r);
        EXPECT_EQ(w.Text4->Text(), c.count);
        EXPECT_EQ(w.Text5->Text(), c.unit);
        // Kept before the change, so that the cell written by the save can be compared with the
        // one the loader made.
        const QString cell = g.TextMatrix(r, 5);
        // 修改 then 保存 without touching anything: the row is as it was.
        w.ModifyAppointment();
        EXPECT_EQ(w.Text4->Text(), c.count);
        w.SaveAppointment();
        EXPECT_TRUE(answers.requests().isEmpty()) << qPrintable(last().text);
        auto row = stored(c.id);
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->IsNull(Yyxx::Age));
        // The two cases differ here: E2 keeps a Null unit, while E3 keeps 月 although it has no
        // number beside it.
        EXPECT_EQ(row->Fields(Yyxx::Ageunit), c.unit.isEmpty() ? QVariant() : QVariant(c.unit));
        EXPECT_EQ(g.TextMatrix(r, 5), cell);
    }
    // The list loaded afresh shows what the saves left in the grid.
    const QStringList shown = {g.TextMatrix(rowOf(w, QStringLiteral("E2")), 5),
                               g.TextMatrix(rowOf(w, QStringLiteral("E3")), 5)};
    w.ReloadAppointmentList();
    EXPECT_EQ((QStringList{g.TextMatrix(rowOf(w, QStringLiteral("E2")), 5),
                           g.TextMatrix(rowOf(w, QStringLiteral("E3")), 5)}),
              shown);
}

// There are two refusals. Signs, blanks and exponents, as in "+3", " 30" or "1e20", get the
// plain-form message. Text that is no number, or has more digits than are kept, gets the other
// one. The cases put the limit at 15 significant digits: 123456789012345 passes and
// 1234567890123456 does not.
TEST_F(EntryTest, AgeIsAPlainDecimalThatReadsBackUnchanged)
{
    const QString letters = QStringLiteral("年龄必须为数字,请重新输入");
    const QString plainOnly = QStringLiteral("年龄只能由数字和一个小数点组成,请重新输入");
    struct Refused {
        QString typed, text;
    } refused[] = {{QStringLiteral("1e20"), plainOnly}, {QStringLiteral("2E1"), plainOnly},
                   {QStringLiteral("-3"), plainOnly},   {QStringLiteral("+3"), plainOnly},
                   {QStringLiteral(" 30"), plainOnly},  {QStringLiteral("30 "), plainOnly},
                   {QStringLiteral("五"), letters},     {QStringLiteral("3.5.1"), letters},
                   {QStringLiteral("."), letters},      {QStringLiteral("３０"), letters},
                   // More digits than the stored number keeps: 99999999999999999999999
                   // would be stored as 1e23 and shown as 1 and 23 zeros.
                   {QStringLiteral("99999999999999999999999"), letters},
                   {QStringLiteral("0.10000000000000000001"), letters},
                   {QStringLiteral("12.3456789012345678"), letters},
                   {QStringLiteral("1234567890123456"), letters}};
    Frmyy &w = open();
    const qlonglong before = count();
    // One New serves all refused cases, because a refusal keeps the insert mode and the name
    // already typed.
    w.NewAppointment();
    w.Text2->SetText(QStringLiteral("张三"));
    for (const Refused &c : refused) {
        SCOPED_TRACE(c.typed.toStdString());
        w.Text4->SetText(c.typed);
        answers.clear();
        w.SaveAppointment();
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_EQ(last().text, c.text);
        EXPECT_EQ(last().title, QStringLiteral("提示"));
        EXPECT_EQ(w.focusWidget(), w.Text4);
        EXPECT_EQ(w.Text4->Text(), c.typed);
        EXPECT_EQ(w.EditMode, QStringLiteral("insert"));
    }
    EXPECT_EQ(count(), before);

    // Accepted: saved, shown, then changed without touching: the stored age,
    // the unit and the cell stay as they were.
    struct Accepted {
        QString typed, cell;
    } accepted[] = {{QStringLiteral("30"), QStringLiteral("30岁")},
                    {QStringLiteral("2.5"), QStringLiteral("2.5岁")},
                    {QStringLiteral("007"), QStringLiteral("7岁")},
                    {QStringLiteral(".5"), QStringLiteral("0.5岁")},
                    {QStringLiteral("5."), QStringLiteral("5岁")},
                    {QStringLiteral("0.0000001"), QStringLiteral("0.0000001岁")},
                    {QStringLiteral("100000000000000000000"), QStringLiteral("100000000000000000000岁")},
                    {QStringLiteral("12.345678901234"), QStringLiteral("12.345678901234岁")},
                    {QStringLiteral("000.500"), QStringLiteral("0.5岁")},
                    {QStringLiteral("123456789012345"), QStringLiteral("123456789012345岁")},
                    {QStringLiteral("0.000123456789012345"), QStringLiteral("0.000123456789012345岁")}};
    for (const Accepted &c : accepted) {
        SCOPED_TRACE(c.typed.toStdString());
        answers.clear();
        w.NewAppointment();
        w.Text2->SetText(QStringLiteral("张三"));
        w.Text4->SetText(c.typed);
        w.SaveAppointment();
        ASSERT_TRUE(answers.requests().isEmpty()) << qPrintable(last().text);
        const qlonglong id = w.SelectedYyid;
        const QVariant age = stored(id)->Fields(Yyxx::Age);
        // The reload replaces the cell written by the save with the loader's, so both have to
        // write the number alike.
        w.ReloadAppointmentList();
        MSHFlexGrid &g = *w.MSHFlexGrid1;
        const int r = rowOfId(w, id);
        ASSERT_GT(r, 0);
        EXPECT_EQ(g.TextMatrix(r, 5), c.cell);
        pick(w, r);
        // The second save parses the text the panel shows. If 0.0000001 were shown as 1e-07, the
        // check for plain decimals would refuse the program's own text.
        w.ModifyAppointment();
        w.SaveAppointment();
        ASSERT_TRUE(answers.requests().isEmpty()) << qPrintable(last().text);
        auto row = stored(id);
        // Compared with the value stored by the first save, not with the typed text, so any drift
        // through the panel would show.
        EXPECT_EQ(row->Fields(Yyxx::Age), age);
        EXPECT_EQ(row->Fields(Yyxx::Ageunit).toString(), QStringLiteral("岁"));
        w.ReloadAppointmentList();
        EXPECT_EQ(g.TextMatrix(rowOfId(w, id), 5), c.cell);
    }
}

TEST_F(EntryTest, FailingStatementKeepsTheEditState)
{
    Frmyy &w = open();
    const int rows = w.MSHFlexGrid1->Rows();
    w.NewAppointment();
    w.Text2->SetText(QStringLiteral("周八"));
    w.Text13->SetText(QStringLiteral("8"));
    failStatements();
    w.SaveAppointment();
    // The injector is removed right after the save, so that the statements of the second save can
    // succeed.
    SetFailureInjector(nullptr);
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(last().title, QStringLiteral("错误"));
    EXPECT_EQ(last().style, Msg::OKOnly | Msg::Critical);
    EXPECT_EQ(w.EditMode, QStringLiteral("insert"));
    EXPECT_TRUE(w.Text2->isEnabled());
    EXPECT_EQ(w.Text2->Text(), QStringLiteral("周八"));
    // The fee is already in its two-decimal form, because the checks had passed before the
    // statement failed. A fee refused by a check keeps the text as typed.
    EXPECT_EQ(w.Text13->Text(), QStringLiteral("8.00"));
    EXPECT_EQ(w.MSHFlexGrid1->Rows(), rows);
    // Corrected, it saves.
    w.SaveAppointment();
    // Nothing is typed again: the fields and the insert mode left by the failure are enough for
    // the second attempt.
    EXPECT_EQ(w.MSHFlexGrid1->Rows(), rows + 1);
    EXPECT_TRUE(w.EditMode.isEmpty());
}

// The insert succeeds and only the select that reads the new row back fails. Treating this as a
// failed save would leave the insert mode on, and the operator's next save would store the patient
// twice.
TEST_F(EntryTest, ReadBackFailureCountsAsSavedAndReloads)
{
    Frmyy &w = open();
    w.NewAppointment();
    w.Text2->SetText(QStringLiteral("吴九"));
    const qlonglong before = count();
    // The prefix matches the read-back and neither the insert nor the count, so the row is stored
    // and can still be counted.
    FailStatements(
        [](const QString &statement) { return statement.startsWith(QStringLiteral("select * from yyxx where yyid")); },
        QStringLiteral("42000"), 1, QStringLiteral("read failed"));
    w.SaveAppointment();
    SetFailureInjector(nullptr);
    EXPECT_EQ(count(), before + 1);
    EXPECT_TRUE(w.EditMode.isEmpty());
    w.SaveAppointment();   // no second insert
    EXPECT_EQ(count(), before + 1);
}

// The other desk's insert falls between New and Save. An id worked out at New would by then belong
// to the row named "other desk", so the window has to learn its id from its own insert.
TEST_F(EntryTest, TwoDesksEachReadBackTheirOwnRow)
{
    BareConnection other(kDemoDsn);
    ASSERT_TRUE(other.ok());
    Frmyy &w = open();
    for (int i = 0; i < 3; ++i) {
        w.NewAppointment();
        const QString name = QStringLiteral("本机%1").arg(i);
        w.Text2->SetText(name);
        // This row carries the machine's clock and not the program's, so it may fall on another
        // day. The test therefore looks at its own row and does not count the list.
        ASSERT_TRUE(other.exec("insert into yyxx (brname, yylx, yydate, djz) values "
                               "('other desk', 3, datetime('now','localtime'), 'x')"));
        w.SaveAppointment();
        auto row = stored(w.SelectedYyid);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Fields(Yyxx::Brname).toString(), name);
        // The grid row has to be this desk's too, not just the id held by the window.
        EXPECT_EQ(w.MSHFlexGrid1->TextMatrix(w.MSHFlexGrid1->RowSel(), 3), name);
    }
}

// --- Modify and Delete ---------------------------------------------------------------

TEST_F(EntryTest, NoSelectionRefusesWithoutReading)
{
    clearAppointments();
    Frmyy &w = open();
    ASSERT_EQ(w.SelectedYyid, 0);
    int reads = 0;
    // This injector fails nothing, since it returns false; it counts the statements that name
    // yyxx. It refers to a local variable and must be removed before the test ends.
    SetFailureInjector([&](DbStep step, const QString &statement, InjectedFailure *) {
        reads += step == DbStep::Statement && statement.contains(QStringLiteral("yyxx"));
        return false;
    });
    w.ModifyAppointment();
    w.DeleteAppointment();
    SetFailureInjector(nullptr);
    EXPECT_EQ(reads, 0);
    // Exactly two messages mean that Delete stopped at the missing selection and did not go on to
    // its confirmation.
    ASSERT_EQ(answers.requests().size(), 2);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("没有符合条件的数据记录"));
    EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(answers.requests()[1].text, QStringLiteral("请选择你要删除的预约记录"));
    EXPECT_EQ(answers.requests()[1].title, QStringLiteral("系统错误"));
    for (const MsgBoxRequest &r : answers.requests())
        EXPECT_EQ(r.style, Msg::OKOnly | Msg::Critical);
    EXPECT_TRUE(w.EditMode.isEmpty());
}

// The operator is "Reg". The rows belong to "reg", to "Reg " with a trailing blank, and to nobody.
// A comparison that ignored case or trailing blanks would let the first two through; the Null
// registrar is refused as well and appears as an empty name in the message.
TEST_F(EntryTest, RegistrarMustMatchExactly)
{
    logIn(QStringLiteral("reg"), QStringLiteral("Reg"), 2);
    clearAppointments();
    const QString day = ts(today, "09:00:00");
    insert(QStringLiteral("A1"), 3, day, {{QStringLiteral("djz"), QStringLiteral("reg")}});
    insert(QStringLiteral("A2"), 3, day, {{QStringLiteral("djz"), QStringLiteral("Reg ")}});
    insert(QStringLiteral("A3"), 3, day, {{QStringLiteral("djz"), QVariant()}});
    const char *shown[] = {"reg", "Reg ", ""};
    Frmyy &w = open();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(shown[i]);
        pick(w, rowOf(w, QStringLiteral("A%1").arg(i + 1)));
        answers.clear();
        w.ModifyAppointment();
        w.DeleteAppointment();
        // One message for each command: Delete refuses on the registrar before it asks for
        // confirmation.
        ASSERT_EQ(answers.requests().size(), 2);
        for (const MsgBoxRequest &r : answers.requests()) {
            EXPECT_EQ(r.text, ownerText(QString::fromUtf8(shown[i])));
            EXPECT_EQ(r.title, QStringLiteral("操作无效"));
            EXPECT_EQ(r.style, Msg::OKOnly | Msg::Critical);
        }
        EXPECT_TRUE(w.EditMode.isEmpty());
    }
    EXPECT_EQ(count(), 3);
}

TEST_F(EntryTest, PanelShowsTheSelectedRowFromTheStart)
{
    // Another registrar's appointment is row 1 right after log-in.
    clearAppointments();
    // The values differ from the presets 男 and 岁, so a panel that still showed the presets would
    // fail the checks below.
    const qlonglong first = insert(QStringLiteral("F1"), 3, ts(today, "08:00:00"),
                                   {{QStringLiteral("djz"), QStringLiteral("别人")},
                                    {QStringLiteral("brname"), QStringLiteral("沈佳")},
                                    {QStringLiteral("sex"), QStringLiteral("女")},
                                    {QStringLiteral("age"), 8},
                                    {QStringLiteral("ageunit"), QStringLiteral("月")}});
    insert(QStringLiteral("F2"), 3, ts(today, "09:00:00"), {{QStringLiteral("djz"), QStringLiteral("登记员")}});
    Frmyy &w = open();
    // No pick is made: the row selected on opening must already fill the panel and SelectedYyid,
    // or the commands would work on something the operator cannot see.
    ASSERT_EQ(w.MSHFlexGrid1->RowSel(), 1);
    EXPECT_EQ(w.SelectedYyid, first);
    EXPECT_EQ(w.Text1->Text(), QStringLiteral("F1"));
    EXPECT_EQ(w.Text3->Text(), QStringLiteral("女"));
    EXPECT_EQ(w.Text4->Text(), QStringLiteral("8"));
    EXPECT_EQ(w.Text5->Text(), QStringLiteral("月"));
    EXPECT_EQ(w.Text14->Text(), QStringLiteral("别人"));
    // The owner test answers at once: no editing, no question before it.
    w.ModifyAppointment();
    w.DeleteAppointment();
    ASSERT_EQ(answers.requests().size(), 2);
    for (const MsgBoxRequest &r : answers.requests()) {
        EXPECT_EQ(r.text, ownerText(QStringLiteral("别人")));
        EXPECT_EQ(r.title, QStringLiteral("操作无效"));
    }
    EXPECT_TRUE(w.EditMode.isEmpty());
    EXPECT_FALSE(w.Text1->isEnabled());
    EXPECT_TRUE(stored(first));

    // An empty day shows the operator as the registrar, as before.
    clearAppointments();
    // Destroys the first window, so the reference w must not be used after this line; the new
    // window has its own name for that reason.
    window.reset();
    Frmyy &empty = open();
    EXPECT_EQ(empty.SelectedYyid, 0);
    EXPECT_EQ(empty.Text14->Text(), QStringLiteral("登记员"));
    EXPECT_EQ(empty.Text3->Text(), QStringLiteral("男"));
    EXPECT_EQ(empty.Text5->Text(), QStringLiteral("岁"));
}

// A status of Null counts as open, just like 0. The third row becomes reported after the list was
// loaded, so a check against the grid would still allow the change.
TEST_F(EntryTest, StatusIsReadFromTheDatabase)
{
    clearAppointments();
    const QString day = ts(today, "09:00:00");
    const QVariantMap own{{QStringLiteral("djz"), QStringLiteral("登记员")}};
    const qlonglong nullId = insert(QStringLiteral("Z0"), 3, day, own);
    const qlonglong zeroId = insert(QStringLiteral("Z1"), 3, day, own);
    const qlonglong doneId = insert(QStringLiteral("Z2"), 3, day, own);
    exec(QStringLiteral("update yyxx set zt=null where yyid=?"), {nullId});
    exec(QStringLiteral("update yyxx set zt=0 where yyid=?"), {zeroId});
    Frmyy &w = open();
    // Reported after the list was loaded: the list still shows it open.
    exec(QStringLiteral("update yyxx set zt=1 where yyid=?"), {doneId});
    for (const char *brid : {"Z0", "Z1"}) {
        pick(w, rowOf(w, QString::fromLatin1(brid)));
        w.ModifyAppointment();
        EXPECT_EQ(w.EditMode, QStringLiteral("update")) << brid;
        EXPECT_TRUE(w.Text1->isEnabled());
        // Modify selects the whole content of the first box, so typing replaces it.
        EXPECT_EQ(w.Text1->selectedText(), QString::fromLatin1(brid));
    }
    EXPECT_TRUE(answers.requests().isEmpty());
    pick(w, rowOf(w, QStringLiteral("Z2")));
    w.ModifyAppointment();
    w.DeleteAppointment();
    // Two messages and no question: a reported appointment is refused before the confirmation.
    ASSERT_EQ(answers.requests().size(), 2);
    EXPECT_EQ(answers.requests()[0].text, kModifyReported);
    EXPECT_EQ(answers.requests()[1].text, kDeleteReported);
    EXPECT_EQ(answers.requests()[1].title, QStringLiteral("错误"));
    EXPECT_TRUE(w.EditMode.isEmpty());
    EXPECT_TRUE(stored(doneId));
}

// Modify fills the panel from the selected row again and drops whatever was typed before, both the
// unsaved new name and the "x" put into the unit after the pick.
TEST_F(EntryTest, ModifyRefillsFromTheSelectedRow)
{
    Frmyy &w = open();
    w.NewAppointment();
    w.Text2->SetText(QStringLiteral("未保存"));
    // New reloaded: the first row is shown; pick MR0003 and modify it.
    const int r = rowOf(w, QStringLiteral("MR0003"));
    pick(w, r);
    w.Text5->SetText(QStringLiteral("x"));
    w.ModifyAppointment();
    EXPECT_EQ(w.Text2->Text(), QStringLiteral("韩雪"));
    EXPECT_EQ(w.Text4->Text(), QStringLiteral("35"));
    EXPECT_EQ(w.Text5->Text(), QStringLiteral("岁"));
    EXPECT_EQ(w.Text6->Text(), QStringLiteral("骨科"));
    EXPECT_EQ(w.Text13->Text(), QStringLiteral("650.00"));
    EXPECT_EQ(w.focusWidget(), w.Text1);
    EXPECT_EQ(w.SelectedYyid, w.MSHFlexGrid1->TextMatrix(r, 1).toInt());
}

TEST_F(EntryTest, DeleteConfirmationAndCancel)
{
    clearAppointments();
    // The id is given explicitly so that the question can be compared word for word. 40000 does
    // not fit a signed 16-bit number.
    exec(QStringLiteral("insert into yyxx (yyid, brid, yylx, yydate, djz) values (40000, 'B1', 3, ?, '登记员')"),
         {ts(today, "08:00:00")});
    insert(QStringLiteral("B2"), 3, ts(today, "09:00:00"), {{QStringLiteral("djz"), QStringLiteral("登记员")}});
    Frmyy &w = open();
    pick(w, rowOf(w, QStringLiteral("B1")));
    ASSERT_EQ(w.SelectedYyid, 40000);
    // Answers one question. When the prepared answers are used up, the next question gets its
    // default, which is OK.
    answers.push(Msg::Cancel);
    w.DeleteAppointment();
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(last().text, QStringLiteral("你将删除编号为 40000 的预约记录,删除后将不能恢复.\r\n请确认是否删除?"));
    EXPECT_EQ(last().style, Msg::OKCancel | Msg::DefaultButton1);
    EXPECT_EQ(last().title, QStringLiteral("提示"));
    EXPECT_TRUE(stored(40000));
    // The header and both appointments: after Cancel the list and the selection are as before.
    EXPECT_EQ(w.MSHFlexGrid1->Rows(), 3);
    EXPECT_EQ(w.SelectedYyid, 40000);
    // OK (the default) deletes; the other row becomes the selection.
    w.DeleteAppointment();
    EXPECT_FALSE(stored(40000));
    EXPECT_EQ(w.MSHFlexGrid1->Rows(), 2);
    EXPECT_EQ(w.MSHFlexGrid1->TextMatrix(w.MSHFlexGrid1->RowSel(), 2), QStringLiteral("B2"));
    EXPECT_EQ(w.SelectedYyid, w.MSHFlexGrid1->TextMatrix(1, 1).toInt());
    EXPECT_EQ(w.Text14->Text(), QStringLiteral("登记员"));
    // After a delete the panel is closed and goes back to its presets. The next row is selected
    // and its registrar is shown, but Text1 stays empty although that row has the patient number
    // B2.
    EXPECT_FALSE(w.Text1->isEnabled());
    EXPECT_EQ(w.Text3->Text(), QStringLiteral("男"));
    EXPECT_EQ(w.Text5->Text(), QStringLiteral("岁"));
    EXPECT_TRUE(w.Text1->Text().isEmpty());
}

// Takes one id above 2147483647 through opening, change and deletion, and its successor through an
// insert. Any step that narrowed the id to 32 bits would show another number or miss the row.
TEST_F(EntryTest, IdsAboveTwoToTheThirtyFirst)
{
    clearAppointments();
    const qlonglong big = 3000000000LL;   // beyond a 32-bit integer, a plain SQLite rowid
    exec(QStringLiteral("insert into yyxx (yyid, brid, brname, yylx, yydate, djz) "
                        "values (?, 'G1', '甲', 3, ?, '登记员')"),
         {big, ts(today, "08:00:00")});
    Frmyy &w = open();
    ASSERT_EQ(w.MSHFlexGrid1->TextMatrix(1, 1), QStringLiteral("3000000000"));
    EXPECT_EQ(w.SelectedYyid, big);
    // A new appointment takes the next id; its row is read back and shown.
    w.NewAppointment();
    w.Text1->SetText(QStringLiteral("G2"));
    w.Text2->SetText(QStringLiteral("乙"));
    w.SaveAppointment();
    ASSERT_TRUE(answers.requests().isEmpty()) << qPrintable(last().text);
    // The table held just this one row, so the database continues from the largest id: 3000000000
    // is followed by 3000000001.
    EXPECT_EQ(w.SelectedYyid, big + 1);
    const int added = rowOf(w, QStringLiteral("G2"));
    ASSERT_GT(added, 0);
    EXPECT_EQ(w.MSHFlexGrid1->TextMatrix(added, 1), QStringLiteral("3000000001"));
    EXPECT_EQ(w.MSHFlexGrid1->TextMatrix(added, 3), QStringLiteral("乙"));
    // Picked, changed and saved.
    pick(w, rowOf(w, QStringLiteral("G1")));
    EXPECT_EQ(w.SelectedYyid, big);
    w.ModifyAppointment();
    ASSERT_EQ(w.EditMode, QStringLiteral("update"));
    EXPECT_EQ(w.SelectedYyid, big);
    w.Text2->SetText(QStringLiteral("丙"));
    w.SaveAppointment();
    ASSERT_TRUE(answers.requests().isEmpty()) << qPrintable(last().text);
    EXPECT_EQ(stored(big)->Fields(Yyxx::Brname).toString(), QStringLiteral("丙"));
    EXPECT_EQ(w.SelectedYyid, big);
    // Deleted after the question that names it.
    w.DeleteAppointment();
    // One request in all: the new appointment and the change went through without a message, so
    // this is the delete question.
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(last().text, QStringLiteral("你将删除编号为 3000000000 的预约记录,删除后将不能恢复.\r\n请确认是否删除?"));
    EXPECT_FALSE(stored(big));
    EXPECT_EQ(rowOf(w, QStringLiteral("G1")), -1);
    EXPECT_EQ(w.SelectedYyid, big + 1);
}

// The grid keeps a blank row under the header, so Rows() is 2 here just as with one appointment.
// Look at SelectedYyid, not the row count, to tell whether the list is empty.
TEST_F(EntryTest, DeletingTheLastRowLeavesTheEmptyLook)
{
    clearAppointments();
    const qlonglong id =
        insert(QStringLiteral("C1"), 3, ts(today, "09:00:00"), {{QStringLiteral("djz"), QStringLiteral("登记员")}});
    Frmyy &w = open();
    ASSERT_EQ(w.SelectedYyid, id);
    w.DeleteAppointment();
    MSHFlexGrid &g = *w.MSHFlexGrid1;
    EXPECT_EQ(g.Rows(), 2);
    ASSERT_EQ(g.Cols(), 18);
    for (int c = 0; c < 18; ++c)
        EXPECT_TRUE(g.TextMatrix(1, c).isEmpty()) << c;
    EXPECT_EQ(g.HighLight(), MSHFlexGrid::flexHighlightNever);
    // Grid lines and background share one colour, so the blank row does not look like a row of
    // cells.
    EXPECT_EQ(g.GridColor(), 0x80000011u);
    EXPECT_EQ(g.BackColor(), 0x80000011u);   // grey
    // With the id back at 0, the next Delete is refused for lack of a selection and cannot reach
    // for the row just deleted.
    EXPECT_EQ(w.SelectedYyid, 0);
    answers.clear();
    w.DeleteAppointment();
    EXPECT_EQ(last().text, QStringLiteral("请选择你要删除的预约记录"));
}

TEST_F(EntryTest, DeletingOneOfSeveralMovesTheSelection)
{
    clearAppointments();
    insert(QStringLiteral("D1"), 3, ts(today, "08:00:00"), {{QStringLiteral("djz"), QStringLiteral("登记员")}});
    insert(QStringLiteral("D2"), 3, ts(today, "09:00:00"), {{QStringLiteral("djz"), QStringLiteral("登记员")}});
    insert(QStringLiteral("D3"), 3, ts(today, "10:00:00"), {{QStringLiteral("djz"), QStringLiteral("别人")}});
    Frmyy &w = open();
    pick(w, rowOf(w, QStringLiteral("D2")));
    w.DeleteAppointment();
    MSHFlexGrid &g = *w.MSHFlexGrid1;
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(rowOf(w, QStringLiteral("D2")), -1);
    // The test does not fix which neighbour gets the selection. It asks that the id and the
    // registrar in the panel belong to whichever row the grid has selected.
    const int r = g.RowSel();
    EXPECT_EQ(w.SelectedYyid, g.TextMatrix(r, 1).toInt());
    EXPECT_EQ(w.Text14->Text(), g.TextMatrix(r, 14));
    EXPECT_TRUE(w.EditMode.isEmpty());
    // The next command tests the row now selected.
    if (g.TextMatrix(r, 2) == QStringLiteral("D3")) {
        // Applies when the selection landed on D3, which another registrar owns. A registrar
        // remembered from the deleted D2 would wrongly allow this delete.
        answers.clear();
        w.DeleteAppointment();
        EXPECT_EQ(last().text, ownerText(QStringLiteral("别人")));
    }
}

// A row that has vanished is handled differently by the commands. Modify still opens the panel,
// Save reports that there was nothing to change and keeps the edit mode, and Delete counts the
// missing row as done.
TEST_F(EntryTest, RowDeletedElsewhere)
{
    Frmyy &w = open();
    const int r = rowOf(w, QStringLiteral("MR0003"));
    pick(w, r);
    const qlonglong id = w.SelectedYyid;
    exec(QStringLiteral("delete from yyxx where yyid=?"), {id});
    w.ModifyAppointment();
    EXPECT_EQ(w.EditMode, QStringLiteral("update"));
    EXPECT_TRUE(answers.requests().isEmpty());
    // Saving the change finds nothing to change and says so.
    w.SaveAppointment();
    EXPECT_EQ(last().text, QStringLiteral("没有符合条件的数据记录"));
    EXPECT_EQ(w.EditMode, QStringLiteral("update"));
    // The grid still shows the vanished row at this point, which is why one row fewer is expected
    // after the delete.
    const int rows = w.MSHFlexGrid1->Rows();
    answers.clear();
    w.DeleteAppointment();
    ASSERT_EQ(answers.requests().size(), 1);   // the question only
    EXPECT_EQ(w.MSHFlexGrid1->Rows(), rows - 1);
    EXPECT_EQ(rowOf(w, QStringLiteral("MR0003")), -1);
}

// The checks made by Modify are not enough, because the row can change while the panel is open.
// Save has to judge the status and the registrar stored at that moment.
TEST_F(EntryTest, ReportFiledBetweenModifyAndSaveIsRefused)
{
    BareConnection other(kDemoDsn);
    ASSERT_TRUE(other.ok());
    Frmyy &w = open();
    pick(w, rowOf(w, QStringLiteral("MR0003")));
    const qlonglong id = w.SelectedYyid;
    w.ModifyAppointment();
    w.Text2->SetText(QStringLiteral("改了"));
    // Runs on a second connection, as another workstation would, so the window learns of it from
    // the database alone.
    ASSERT_TRUE(other.exec(QStringLiteral("update yyxx set zt=1 where yyid=%1").arg(id).toUtf8().constData()));
    w.SaveAppointment();
    EXPECT_EQ(last().text, kModifyReported);
    EXPECT_EQ(last().title, QStringLiteral("错误"));
    EXPECT_EQ(stored(id)->Fields(Yyxx::Brname).toString(), QStringLiteral("韩雪"));
    // The refused save keeps the edit mode and the typed name, which also makes the second attempt
    // below possible.
    EXPECT_EQ(w.EditMode, QStringLiteral("update"));
    EXPECT_EQ(w.Text2->Text(), QStringLiteral("改了"));
    // Another registrar took it over: the registrar message names them.
    ASSERT_TRUE(other.exec(QStringLiteral("update yyxx set zt=0, djz='别人' where yyid=%1").arg(id).toUtf8().constData()));
    w.SaveAppointment();
    EXPECT_EQ(last().text, ownerText(QStringLiteral("别人")));
    EXPECT_EQ(last().title, QStringLiteral("操作无效"));
    EXPECT_EQ(stored(id)->Fields(Yyxx::Brname).toString(), QStringLiteral("韩雪"));
}

TEST_F(EntryTest, ReportFiledWhileTheConfirmationIsOpenIsRefused)
{
    BareConnection other(kDemoDsn);
    ASSERT_TRUE(other.ok());
    Frmyy &w = open();
    pick(w, rowOf(w, QStringLiteral("MR0003")));
    const qlonglong id = w.SelectedYyid;
    const int rows = w.MSHFlexGrid1->Rows();
    QList<MsgBoxRequest> seen;
    // This responder takes the place of the prepared answers, so the requests are collected in
    // seen. The report is filed when the OK/Cancel question appears, after Delete's first check
    // and before its statement. That is the gap under test.
    SetMsgBoxResponder([&](const MsgBoxRequest &r) {
        seen << r;
        if (r.buttons() == Msg::OKCancel)
            other.exec(QStringLiteral("update yyxx set zt=1 where yyid=%1").arg(id).toUtf8().constData());
        return int(Msg::OK);
    });
    w.DeleteAppointment();
    // The responder refers to local variables and has to be removed before they go out of scope.
    SetMsgBoxResponder(nullptr);
    // The question comes first and the refusal second: agreeing to the question does not overrule
    // the status found afterwards.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].text, kDeleteReported);
    EXPECT_TRUE(stored(id));
    EXPECT_EQ(w.MSHFlexGrid1->Rows(), rows);
    EXPECT_EQ(w.SelectedYyid, id);
}

// --- the report workstation ----------------------------------------------------------

TEST_F(EntryTest, SavedMrBookingAppearsInRadmirasAppointmentList)
{
    Frmyy &w = open();
    w.NewAppointment();
    w.Text1->SetText(QStringLiteral("MR8001"));
    w.Text2->SetText(QStringLiteral("郑十"));
    w.Text4->SetText(QStringLiteral("41"));
    w.Text6->SetText(QStringLiteral("骨科"));
    w.Text7->SetText(QStringLiteral("5"));
    w.Text13->SetText(QStringLiteral("600"));
    w.SaveAppointment();
    ASSERT_TRUE(answers.requests().isEmpty());
    const QString id = QString::number(w.SelectedYyid);
    // A separate grid filled by the worklist's own statement and loader, so the test shows that a
    // saved booking is readable there and not just in the window that wrote it.
    MSHFlexGrid list;
    Worklist::FillWorklist(list, 3, Worklist::ListStatement(3, today), ColorsOfSkin(1));
    int at = -1;
    for (int r = 1; r < list.Rows(); ++r)
        if (list.TextMatrix(r, 1) == id)
            at = r;
    // Found by id, since the demo's own appointments share the list. A booking saved with another
    // type or day would be missing here.
    ASSERT_GT(at, 0);
    EXPECT_EQ(list.TextMatrix(at, 2), QStringLiteral("MR8001"));
    EXPECT_EQ(list.TextMatrix(at, 3), QStringLiteral("郑十"));
    EXPECT_EQ(list.TextMatrix(at, 5), QStringLiteral("41岁"));
    EXPECT_EQ(list.TextMatrix(at, 6), QStringLiteral("骨科"));   // the department, not the bed
    EXPECT_EQ(list.TextMatrix(at, 14), QStringLiteral("登记员"));
}
