// Tavolo's appointment query: the condition built from the dialog's fields,
// the dialog's loading, and the find command listing what it matches.
#include "datepicker.h"
#include "failstatements.h"
#include "tavolofind.h"
#include "frmyyfixture.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "appointmentlist.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QTimer>
#include <functional>

using Tavolo::FindCondition;
using Tavolo::FindTerms;
using Tavolo::Frmfind;

namespace {

QDateTime At(const QDate &d, int h, int m, int s)
{
    return QDateTime(d, QTime(h, m, s));
}

// Qt blocks the caller while a modal dialog is up, so the helpers here queue the work on the
// dialog before opening it. `find` goes through the window's command and so refreshes its grid;
// `chosen` calls the dialog directly and yields only the condition.
class FindTest : public FrmyyTest {
protected:
    // Runs `open`, which shows the dialog modal; `act` works it while it is open.
    void working(const std::function<void()> &open, const std::function<void(Frmfind &)> &act)
    {
        // Stays false when no Frmfind is the active modal widget, so a test whose dialog never
        // appeared fails instead of passing with `act` never run.
        bool opened = false;
        // Must be queued before `open()`, which returns only once the dialog has closed. The zero
        // timeout fires from the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<Frmfind *>(QApplication::activeModalWidget());
            if (!d)
                return;
            opened = true;
            act(*d);
        });
        open();
        EXPECT_TRUE(opened);
    }
    // The find command.
    void find(Frmyy &w, const std::function<void(Frmfind &)> &act)
    {
        working([&] { w.FindAppointments(); }, act);
    }
    // The condition the dialog hands back when `act` has worked it.
    FindCondition chosen(Frmyy &w, const std::function<void(Frmfind &)> &act)
    {
        FindCondition c;
        working([&] { c = Tavolo::ShowFrmfind(&w, session); }, act);
        return c;
    }
    // Reads the numbers in column 2 from row 1 down, skipping rows whose column 1 is empty. The
    // result is sorted, so expected lists must be written in ascending order and the grid's own
    // order is not checked.
    QStringList bridsShown(const Frmyy &w)
    {
        QStringList out;
        for (int r = 1; r < w.MSHFlexGrid1->Rows(); ++r)
            if (!w.MSHFlexGrid1->TextMatrix(r, 1).isEmpty())
                out << w.MSHFlexGrid1->TextMatrix(r, 2);
        out.sort();
        return out;
    }
};

} // namespace

// The type and both day bounds appear in every condition, and the optional terms slot in at fixed
// places. Parameters are bound by position, so their order has to follow the question marks in the
// text.
TEST(FindCondition, TermsInOrderWithTheirValuesBound)
{
    const QDate d1(2026, 3, 1), d2(2026, 3, 5);
    FindTerms base;
    base.type = 3;
    base.from = d1;
    base.to = d2;
    // The values reach the parameters as typed: the apostrophe in MR'01 is not doubled, and the
    // name 雪% becomes %雪%% with its own percent sign kept. A department of one space and a status
    // of 0 still add their terms, so neither counts as unset.
    struct Case {
        const char *name;
        std::function<void(FindTerms &)> set;
        QString text;
        DbParams params;
    } cases[] = {
        {"untouched", [](FindTerms &) {}, QStringLiteral("yylx=? and yydate>=? and yydate<=?"),
         {3, At(d1, 0, 0, 0), At(d2, 23, 59, 59)}},
        {"number", [](FindTerms &t) { t.brid = QStringLiteral("MR'01"); },
         QStringLiteral("yylx=? and brid=? and yydate>=? and yydate<=?"),
         {3, QStringLiteral("MR'01"), At(d1, 0, 0, 0), At(d2, 23, 59, 59)}},
        {"name", [](FindTerms &t) { t.brname = QStringLiteral("雪%"); },
         QStringLiteral("yylx=? and brname like ? and yydate>=? and yydate<=?"),
         {3, QStringLiteral("%雪%%"), At(d1, 0, 0, 0), At(d2, 23, 59, 59)}},
        {"department and status", [](FindTerms &t) { t.department = QStringLiteral(" "); t.status = 0; },
         QStringLiteral("yylx=? and yydate>=? and yydate<=? and bedid=? and zt=?"),
         {3, At(d1, 0, 0, 0), At(d2, 23, 59, 59), QStringLiteral(" "), 0}},
        {"all", [](FindTerms &t) {
             t.brid = QStringLiteral("A");
             t.brname = QStringLiteral("B");
             t.department = QStringLiteral("C");
             t.status = 1;
         },
         QStringLiteral("yylx=? and brid=? and brname like ? and yydate>=? and yydate<=? and bedid=? and zt=?"),
         {3, QStringLiteral("A"), QStringLiteral("%B%"), At(d1, 0, 0, 0), At(d2, 23, 59, 59), QStringLiteral("C"), 1}},
    };
    // Each case changes a fresh copy of `base`, so no term carries over. The last day counts in
    // full: 2026-03-05 is bound as 23:59:59 of that day.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FindTerms t = base;
        c.set(t);
        const FindCondition f = Tavolo::BuildFindCondition(t);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.params, c.params);
        EXPECT_EQ(Tavolo::FindStatement(f), QStringLiteral("select * from yyxx where ") + c.text);
    }
}

TEST_F(FindTest, DialogLoadsWithTheWindowsType)
{
    Frmyy &w = open();
    const FindCondition c = chosen(w, [&](Frmfind &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("请输入查询条件"));
        EXPECT_EQ(d.Text1->Text(), QStringLiteral("MRI检查"));
        // The item data holds the type used in the query, which is not the same as the position in
        // the list.
        EXPECT_EQ(d.Text1->ItemData(d.Text1->ListIndex()), 3);
        EXPECT_EQ(ComboItems(d.Text7), (QStringList{QStringLiteral("否"), QStringLiteral("是")}));
        // No status is preselected, so an untouched dialog does not filter by status.
        EXPECT_EQ(d.Text7->ListIndex(), -1);
        EXPECT_EQ(d.DT1->Value(), today);
        EXPECT_EQ(d.DT2->Value(), today);
        EXPECT_TRUE(d.Text6->ListCount() > 0);
        EXPECT_EQ(d.buttonNo->Caption(), QStringLiteral("返 回"));
        EXPECT_EQ(d.buttonYes->Caption(), QStringLiteral("查 询"));
        d.buttonNo_Click();
    });
    EXPECT_TRUE(c.isEmpty());
}

// The query starts from the type last chosen in the window, not from the one
// the window opened with.
TEST_F(FindTest, DialogFollowsTheTypeChosenInTheWindow)
{
    // The type is one more than the list index, for example index 1 gives type 2. The first case
    // moves away from the MRI type the window opens with, so a dialog that kept the opening type
    // would fail at once.
    const struct {
        int chosen;           // the window's list index chosen
        const char *shown;    // the query's type then
        int type;
    } cases[] = {{1, "X线检查", 2}, {0, "CT检查", 1}, {2, "MRI检查", 3}};
    Frmyy &w = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        w.Combolx->SetListIndex(c.chosen);
        find(w, [&](Frmfind &d) {
            EXPECT_EQ(d.Text1->Text(), QString::fromUtf8(c.shown));
            EXPECT_EQ(d.Text1->ItemData(d.Text1->ListIndex()), c.type);
            d.buttonNo_Click();
        });
    }
    EXPECT_TRUE(answers.requests().isEmpty());
}

TEST_F(FindTest, FindCommandListsWhatTheConditionMatches)
{
    // The number must match whole, so MR000 finds nothing, while the name matches on a part.
    // Moving the start back one day adds MR0099, and a start after the end gives an empty list,
    // not an error. A status counts only when picked from the list: typing 是 leaves the result the
    // same as untouched.
    struct Case {
        const char *name;
        std::function<void(Frmfind &)> set;
        QStringList brids;
    } cases[] = {
        {"untouched", [](Frmfind &) {}, {"MR0001", "MR0003", "MR0004"}},
        {"number", [](Frmfind &d) { d.Text2->SetText(QStringLiteral("MR0003")); }, {"MR0003"}},
        {"number part", [](Frmfind &d) { d.Text2->SetText(QStringLiteral("MR000")); }, {}},
        {"name part", [](Frmfind &d) { d.Text3->SetText(QStringLiteral("雪")); }, {"MR0003"}},
        {"days", [](Frmfind &d) { d.DT1->SetValue(today.addDays(-1)); }, {"MR0001", "MR0003", "MR0004", "MR0099"}},
        {"start after end", [](Frmfind &d) { d.DT1->SetValue(today.addDays(1)); }, {}},
        {"department chosen",
         [](Frmfind &d) {
             // The department is looked up by its text, so the case does not depend on the order
             // in which the departments were loaded.
             for (int i = 0; i < d.Text6->ListCount(); ++i)
                 if (d.Text6->List(i) == QStringLiteral("骨科"))
                     d.Text6->SetListIndex(i);
         },
         {"MR0003"}},
        {"done", [](Frmfind &d) { d.Text7->SetListIndex(1); }, {"MR0001"}},
        {"open", [](Frmfind &d) { d.Text7->SetListIndex(0); }, {"MR0003", "MR0004"}},
        {"typed status", [](Frmfind &d) { d.Text7->SetText(QStringLiteral("是")); }, {"MR0001", "MR0003", "MR0004"}},
        {"other type", [](Frmfind &d) { d.Text1->SetListIndex(0); }, {"CT0101", "CT0102"}},
    };
    Frmyy &w = open();
    // Puts the window on a different day from the dialog, whose dates start at today. The checks
    // after each search can then show that the query neither uses nor moves the window's day.
    w.DTPicker1->SetValue(today.addDays(-3));
    w.DayChanged();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        find(w, [&](Frmfind &d) {
            c.set(d);
            d.buttonYes_Click();
        });
        EXPECT_EQ(bridsShown(w), c.brids);
        EXPECT_EQ(w.Combolx->ListIndex(), 2);
        EXPECT_EQ(w.DTPicker1->Value(), today.addDays(-3));
        EXPECT_TRUE(w.EditMode.isEmpty());
    }
    EXPECT_TRUE(answers.requests().isEmpty());
}

TEST_F(FindTest, BackAndCloseBoxLeaveTheList)
{
    Frmyy &w = open();
    // Narrows the list to one known row first, so that a search wrongly run on leaving the dialog
    // would show up as a changed list.
    find(w, [](Frmfind &d) {
        d.Text3->SetText(QStringLiteral("雪"));
        d.buttonYes_Click();
    });
    ASSERT_EQ(bridsShown(w), QStringList{QStringLiteral("MR0003")});
    const auto back = [](Frmfind &d) {
        d.Text3->SetText(QStringLiteral("国"));
        d.buttonNo_Click();
    };
    const auto closeBox = [](Frmfind &d) {
        d.Text3->SetText(QStringLiteral("国"));
        d.close();
    };
    // The same input confirmed with the query button gives a condition, which proves that the
    // empty ones below come from how the dialog was left and not from what was typed.
    EXPECT_FALSE(chosen(w, [](Frmfind &d) {
                     d.Text3->SetText(QStringLiteral("国"));
                     d.buttonYes_Click();
                 }).isEmpty());
    // The two lambdas have different types, so both are wrapped in std::function to share one
    // list.
    for (const auto &leave : {std::function<void(Frmfind &)>(back), std::function<void(Frmfind &)>(closeBox)}) {
        EXPECT_TRUE(chosen(w, leave).isEmpty());
        find(w, leave);
        EXPECT_EQ(bridsShown(w), QStringList{QStringLiteral("MR0003")});
    }
}

TEST_F(FindTest, TypedValuesNeverEnterTheStatement)
{
    Frmyy &w = open();
    QStringList statements;
    // Only records: returning false lets every statement run as usual. The lambda holds a
    // reference to the local `statements`, so it is removed again before the test ends.
    SetFailureInjector([&](DbStep step, const QString &statement, InjectedFailure *) {
        if (step == DbStep::Statement)
            statements << statement;
        return false;
    });
    find(w, [](Frmfind &d) {
        d.Text2->SetText(QStringLiteral("x' or '1'='1"));
        d.Text3->SetText(QStringLiteral("O'Neil"));
        d.Text6->SetText(QStringLiteral("dept'"));
        d.buttonYes_Click();
    });
    SetFailureInjector(nullptr);
    // Without this the loop below would pass on an empty list, having checked nothing.
    ASSERT_FALSE(statements.isEmpty());
    // Each typed value contains an apostrophe, so one pasted into the SQL text would show here. A
    // statement with a quoted literal of its own would fail this check too.
    for (const QString &s : statements)
        EXPECT_FALSE(s.contains(u'\'')) << s.toStdString();
    EXPECT_TRUE(bridsShown(w).isEmpty());
    EXPECT_TRUE(answers.requests().isEmpty());
}

TEST_F(FindTest, DepartmentQueryFailureStillOpens)
{
    Frmyy &w = open();
    // The exact text match makes only the loading of departments fail; the appointment query
    // itself still runs.
    FailStatements([](const QString &statement) { return statement == QStringLiteral("select * from section"); },
                   QStringLiteral("42S02"), 208, QStringLiteral("no section"));
    find(w, [](Frmfind &d) {
        EXPECT_EQ(d.Text6->ListCount(), 0);
        // With an empty list the department can still be typed, and it filters just as a chosen
        // one does.
        d.Text6->SetText(QStringLiteral("骨科"));
        d.buttonYes_Click();
    });
    SetFailureInjector(nullptr);
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(bridsShown(w), QStringList{QStringLiteral("MR0003")});
}

// 查询 lists appointments of every type while the window stays on its own: a
// change saved without an edit of the type keeps the appointment's type (an
// MR appointment stays on Radmira's worklist), a new one takes the window's.
TEST_F(FindTest, AChangeKeepsTheAppointmentsTypeANewOneTakesTheWindows)
{
    auto storedType = [](qlonglong id) {
        const QueryResult r = QueryRecordset(QStringLiteral("select yylx, brname from yyxx where yyid=?"), {id});
        return (r.ok() && r.data ? r.data->Fields(0).toString() + QLatin1Char(' ') + r.data->Fields(1).toString()
                                 : QStringLiteral("<none>"))
            .toStdString();
    };
    // Covers all nine pairs, including those where both types agree.
    for (int windowType = 1; windowType <= 3; ++windowType) {
        for (int ownType = 1; ownType <= 3; ++ownType) {
            SCOPED_TRACE(QStringLiteral("window %1, appointment %2").arg(windowType).arg(ownType).toStdString());
            setType(QString::number(windowType));
            Frmyy &w = open();
            // Unique to each pass, for example T23 for own type 2 in a window of type 3, so the
            // search by number finds exactly one row.
            const QString brid = QStringLiteral("T%1%2").arg(ownType).arg(windowType);
            const qlonglong id = insert(brid, ownType, ts(today, "09:00:00"),
                                        {{QStringLiteral("brname"), QStringLiteral("李四")},
                                         {QStringLiteral("djz"), QStringLiteral("管理员")}});
            find(w, [&](Frmfind &d) {
                d.Text1->SetListIndex(ownType - 1);
                d.Text2->SetText(brid);
                d.buttonYes_Click();
            });
            ASSERT_EQ(bridsShown(w), QStringList{brid});
            // The single match sits in row 1. It has to be selected across its columns before the
            // change command, which works on the selection.
            w.MSHFlexGrid1->SetRow(1);
            w.MSHFlexGrid1->SetColSel(Tavolo::kLastSelectedColumn);
            w.ModifyAppointment();
            ASSERT_EQ(w.EditMode, QStringLiteral("update"));
            w.Text2->SetText(QStringLiteral("李四改"));
            w.SaveAppointment();
            EXPECT_TRUE(answers.requests().isEmpty()) << qPrintable(answers.requests().value(0).text);
            EXPECT_EQ(storedType(id), std::to_string(ownType) + " 李四改");
            // Neither the search nor the saved change may move the window's own type, since the
            // new appointment below takes it.
            EXPECT_EQ(w.Combolx->ItemData(w.Combolx->ListIndex()), windowType);

            w.NewAppointment();
            w.Text2->SetText(QStringLiteral("王五"));
            w.SaveAppointment();
            EXPECT_TRUE(answers.requests().isEmpty()) << qPrintable(answers.requests().value(0).text);
            // Relies on the save leaving the new appointment's id in `SelectedYyid`.
            EXPECT_EQ(storedType(w.SelectedYyid), std::to_string(windowType) + " 王五");
            // Drops any messages gathered in this pass, so one failing pair does not make the
            // later ones fail as well.
            answers.clear();
        }
    }
}
