// Tavolo's user management on the demo database: the grid, the messages of
// its commands, a new user without a password, the protected logged-in user,
// an id change, and the grid kept up to date without a reload.
#include "combobox.h"
#include "flexgrid.h"
#include "frmuser.h"
#include "hvbutton.h"
#include "picturebox.h"
#include "tavolofixture.h"
#include "frmyy.h"
#include "ini.h"
#include "tavolologin.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <memory>

using Tavolo::FrmUser;

namespace {

// Each test works on one dialog, built by open() over the session of the base fixture, with
// `answers` recording the messages it raises. row(), pick() and rowOf() dereference the dialog
// without a check, so open() has to come first in every test that uses them.
class FrmUserTest : public TavoloTest {
protected:
    void SetUp() override
    {
        TavoloTest::SetUp();
        // Right 1 is the administrator right, and this is the user the dialog protects, so tests
        // that change or delete users work on other ids.
        logIn(QStringLiteral("admin"), QStringLiteral("管理员"), 1);
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base fixture is torn down. Left to the member's own
        // destructor it would go only after TearDown, outliving whatever the base releases there.
        dialog.reset();
        TavoloTest::TearDown();
    }
    FrmUser &open()
    {
        // A second call in one test builds the new dialog and then destroys the old one, so a
        // reference returned earlier dangles.
        dialog = std::make_unique<FrmUser>(session);
        // Loading is called directly, so the grid and fields can be read without showing the
        // window.
        dialog->Form_Load();
        return *dialog;
    }
    QStringList row(int r) const
    {
        const MSHFlexGrid &g = *dialog->MSHFlexGrid1;
        return {g.TextMatrix(r, 0), g.TextMatrix(r, 1), g.TextMatrix(r, 2)};
    }
    void pick(int r)
    {
        // The row is set before the handler runs, so that SelChange sees the new row.
        dialog->MSHFlexGrid1->SetRow(r);
        dialog->SelChange();
    }
    int rowOf(const QString &id) const
    {
        // Row 0 holds the captions, so the search starts at 1. The comparison is case-sensitive:
        // "Admin" and "admin" are two different rows.
        for (int r = 1; r < dialog->MSHFlexGrid1->Rows(); ++r)
            if (dialog->MSHFlexGrid1->TextMatrix(r, 0) == id)
                return r;
        // Callers hand the result straight to row() or pick(), so an id they look up has to be in
        // the grid.
        return -1;
    }
    // With no message recorded yet this yields a default request, which makes a comparison fail
    // instead of reading from an empty list.
    MsgBoxRequest last() const { return answers.requests().isEmpty() ? MsgBoxRequest{} : answers.requests().last(); }
    QVariant stored(const QString &id, int position)
    {
        // The tests read position 0 as the id, 1 as the name, 2 as the password and 3 as the
        // right. The marker text for a user without data cannot be confused with a Null password.
        QueryResult r = QueryRecordset(QStringLiteral("select * from yyuser where userid=?"), {id});
        return r.data ? r.data->Fields(position) : QVariant(QStringLiteral("<missing>"));
    }
    std::unique_ptr<FrmUser> dialog;
};

} // namespace

TEST_F(FrmUserTest, GridFieldsAndButtons)
{
    FrmUser &d = open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("用户设置"));
    const MSHFlexGrid &g = *d.MSHFlexGrid1;
    ASSERT_EQ(g.Cols(), 3);
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("用户代号"), QStringLiteral("用户姓名"), QStringLiteral("用户权限")}));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(g.ColWidth(c), 1600);
    // The right is stored as a number but listed as words: 1 appears as 管理员 here, 2 as 一般用户.
    EXPECT_EQ(row(rowOf(QStringLiteral("admin"))),
              (QStringList{QStringLiteral("admin"), QStringLiteral("管理员"), QStringLiteral("管理员")}));
    EXPECT_EQ(row(rowOf(QStringLiteral("djy"))),
              (QStringList{QStringLiteral("djy"), QStringLiteral("登记员"), QStringLiteral("一般用户")}));
    // Row 1 shown, fields disabled.
    EXPECT_EQ(d.BoxText(0), g.TextMatrix(1, 0));
    EXPECT_EQ(d.SelectedUserId(), g.TextMatrix(1, 0));
    EXPECT_EQ(d.ListBox(2)->Text(), g.TextMatrix(1, 2));
    EXPECT_GE(d.ListBox(2)->ListIndex(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(d.Box(i)->isEnabled());
    struct Button {
        HvButton *b;
        const char *caption, *key, *tip;
    } buttons[] = {{d.ButtnNew, "新 建", "N", "新建(N)"},
                   {d.ButtnUpdate, "修 改", "F", "修改(F)"},
                   {d.ButtnDel, "删 除", "D", "删除(D)"},
                   {d.ButtnSave, "保 存", "S", "保存(S)"},
                   {d.ButtnQuit, "退 出", "Q", "退出(Q)"}};
    for (const Button &b : buttons) {
        // A missing button ends the test here, before the next lines dereference it.
        ASSERT_TRUE(b.b);
        EXPECT_EQ(b.b->Caption(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.b->Keys(), QString::fromUtf8(b.key));
        EXPECT_EQ(b.b->TipText(), QString::fromUtf8(b.tip));
    }
    ASSERT_EQ(d.ListBox(2)->ListCount(), 2);
    EXPECT_EQ(d.ListBox(2)->List(0), QStringLiteral("管理员"));
    // The buttons are never disabled: Save clicked while browsing answers.
    d.show();
    for (const Button &b : buttons)
        EXPECT_TRUE(b.b->isEnabled()) << b.caption;
    d.ButtnSave->click();
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("数据已经保存"));
    // Emptied so that the last check of this test covers the New command alone.
    answers.clear();
    d.ButtnNew->click();
    for (const Button &b : buttons)
        EXPECT_TRUE(b.b->isEnabled()) << b.caption;
    EXPECT_EQ(d.ListBox(2)->List(1), QStringLiteral("一般用户"));
    EXPECT_TRUE(answers.requests().isEmpty());
}

// Three 1600-twip columns: the right column whole, also beside the scroll
// bar of a long list, and the edit panel and Quit inside the window.
TEST_F(FrmUserTest, TheGridShowsEveryColumnWhole)
{
    // Forty extra users make the list longer than the grid, which brings up the vertical scroll
    // bar that takes width from the columns.
    for (int i = 0; i < 40; ++i)
        exec(QStringLiteral("insert into yyuser values (?,?,?,?)"),
             {QStringLiteral("u%1").arg(i), QStringLiteral("用户%1").arg(i), QVariant(), 2});
    FrmUser &d = open();
    d.show();
    // Pending layout and show events are handled first; the geometry read below would otherwise be
    // that of an unfinished window.
    QApplication::processEvents();
    MSHFlexGrid &g = *d.MSHFlexGrid1;
    ASSERT_TRUE(g.verticalScrollBar()->isVisible());
    EXPECT_EQ(g.horizontalScrollBar()->maximum(), 0);
    // CellRect and the viewport's geometry are both in the grid's coordinates, so the two right
    // edges can be compared directly.
    EXPECT_LE(g.CellRect(1, 2).right(), g.viewport()->geometry().right());
    for (QWidget *w : {static_cast<QWidget *>(d.Picdata), static_cast<QWidget *>(d.ButtnQuit)}) {
        // The widgets may have different parents, so each rectangle is mapped to the dialog before
        // it is compared with the window and the grid.
        const QRect inWindow(w->mapTo(&d, QPoint(0, 0)), w->size());
        EXPECT_TRUE(d.rect().contains(inWindow)) << w->objectName().toStdString();
        EXPECT_FALSE(inWindow.intersects(QRect(g.mapTo(&d, QPoint(0, 0)), g.size()))) << w->objectName().toStdString();
    }
}

TEST_F(FrmUserTest, MessagesOfTheCommands)
{
    FrmUser &d = open();
    const QString critical = QStringLiteral("错误");
    // The cases share one dialog and depend on their order. "empty id" starts the insert that
    // "empty name" continues, and "typed right" adds the name to the id already entered. That case
    // also shows that a right set as text counts as empty, even when it equals a list entry.
    // "delete logged-in" uses the row picked by the case before it.
    struct Case {
        const char *name;
        std::function<void()> act;
        QString text, title;
        int icon;
        int focus;   // box that gets the focus, -1 none
    } cases[] = {
        {"save while browsing", [&] { d.ButtnSave_Click(); }, QStringLiteral("数据已经保存"), critical, Msg::Critical, -1},
        {"empty id", [&] { d.ButtnNew_Click(); d.ButtnSave_Click(); }, QStringLiteral("用户代号不能为空,请输入"),
         critical, Msg::Critical, 0},
        {"empty name", [&] { d.SetBoxText(0, QStringLiteral("u1")); d.ButtnSave_Click(); },
         QStringLiteral("用户名称不能为空,请输入"), critical, Msg::Critical, 1},
        {"typed right", [&] { d.SetBoxText(1, QStringLiteral("用户一")); d.SetBoxText(2, QStringLiteral("一般用户")); d.ButtnSave_Click(); },
         QStringLiteral("用户权限不能为空,请输入"), critical, Msg::Critical, 2},
        {"modify logged-in", [&] { pick(rowOf(QStringLiteral("admin"))); d.ButtnUpdate_Click(); },
         QStringLiteral("不能对现在登陆的管理员进行删除或者修改！"), QStringLiteral("提示"), Msg::Information, -1},
        {"delete logged-in", [&] { d.ButtnDel_Click(); },
         QStringLiteral("不能对现在登陆的管理员进行删除或者修改！"), QStringLiteral("提示"), Msg::Information, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the count of one below belongs to this step alone.
        answers.clear();
        c.act();
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_EQ(last().text, c.text);
        EXPECT_EQ(last().title, c.title);
        EXPECT_EQ(last().style, Msg::OKOnly | c.icon);
        if (c.focus >= 0) {
            // The dialog's own focusWidget() is asked because it works without an active window. A
            // box may pass the focus to a child, such as the line edit of a combo box, so the
            // parent is accepted too.
            QWidget *f = d.focusWidget();
            EXPECT_TRUE(f == d.Box(c.focus) || (f && f->parentWidget() == d.Box(c.focus)));
        }
    }
    // None of the refused saves may have written the half-entered user.
    EXPECT_EQ(stored(QStringLiteral("u1"), 0).toString(), QStringLiteral("<missing>"));
}

TEST_F(FrmUserTest, NewUserHasNoPasswordAndLogsInEmpty)
{
    FrmUser &d = open();
    const int rows = d.MSHFlexGrid1->Rows();
    const int selected = d.MSHFlexGrid1->RowSel();
    const QString selectedId = d.SelectedUserId();
    d.ButtnNew_Click();
    EXPECT_EQ(d.EditMode(), QStringLiteral("insert"));
    EXPECT_TRUE(d.BoxText(0).isEmpty());
    // New preselects the ordinary right, which is why the save below stores 2 although the test
    // never touches the list.
    EXPECT_EQ(d.ListBox(2)->Text(), QStringLiteral("一般用户"));
    d.SetBoxText(0, QStringLiteral("nu"));
    d.SetBoxText(1, QStringLiteral("新用户"));
    d.ButtnSave_Click();
    ASSERT_TRUE(answers.requests().isEmpty()) << last().text.toStdString();
    // The password is Null, not an empty string, and the login at the end still accepts an empty
    // one.
    EXPECT_TRUE(stored(QStringLiteral("nu"), 2).isNull());
    EXPECT_EQ(stored(QStringLiteral("nu"), 3).toInt(), 2);
    ASSERT_EQ(d.MSHFlexGrid1->Rows(), rows + 1);
    // The old row count is the index of the appended row: with 3 rows, captions included, the new
    // one is row 3.
    EXPECT_EQ(row(rows), (QStringList{QStringLiteral("nu"), QStringLiteral("新用户"), QStringLiteral("一般用户")}));
    // The selection stays where it was.
    EXPECT_EQ(d.MSHFlexGrid1->RowSel(), selected);
    EXPECT_EQ(d.SelectedUserId(), selectedId);
    EXPECT_TRUE(d.EditMode().isEmpty());
    EXPECT_FALSE(d.Box(0)->isEnabled());
    // A session of its own keeps this login from changing the one the dialog uses.
    Tavolo::TavoloSession elsewhere;
    EXPECT_EQ(Tavolo::AttemptLogin(elsewhere, QStringLiteral("nu"), QString()).outcome, LoginAttempt::LoggedIn);
}

TEST_F(FrmUserTest, OnlyTheExactLoggedInIdIsProtected)
{
    // The id differs from the logged-in one in case only, so a comparison that ignores case would
    // refuse both commands below.
    addUser(QStringLiteral("Admin"), QStringLiteral("大写"), QVariant(), 1);
    FrmUser &d = open();
    pick(rowOf(QStringLiteral("Admin")));
    d.ButtnUpdate_Click();
    EXPECT_TRUE(answers.requests().isEmpty());
    EXPECT_EQ(d.EditMode(), QStringLiteral("update"));
    EXPECT_TRUE(d.Box(0)->isEnabled());
    d.ButtnDel_Click();   // OK by default
    EXPECT_EQ(last().text, QStringLiteral("你将删除用户代号为 Admin 的用户,删除后将不能恢复,请确认是否删除?"));
    EXPECT_EQ(last().style, Msg::OKCancel);
    EXPECT_EQ(stored(QStringLiteral("Admin"), 0).toString(), QStringLiteral("<missing>"));
    // The delete must match the id exactly too; a case-insensitive condition would have removed
    // both users.
    EXPECT_EQ(stored(QStringLiteral("admin"), 0).toString(), QStringLiteral("admin"));
}

TEST_F(FrmUserTest, IdChangeFindsTheRowByTheOldId)
{
    // A recognisable password shows below that the update leaves that column alone.
    exec(QStringLiteral("update yyuser set userpassword='kept' where userid='djy'"));
    FrmUser &d = open();
    const int r = rowOf(QStringLiteral("djy"));
    pick(r);
    d.ButtnUpdate_Click();
    d.SetBoxText(0, QStringLiteral("djy2"));
    d.SetBoxText(1, QStringLiteral("登记员二"));
    // Entry 0 is the administrator right, stored as 1 and shown as 管理员 in the grid.
    d.ListBox(2)->SetListIndex(0);
    d.ButtnSave_Click();
    ASSERT_TRUE(answers.requests().isEmpty()) << last().text.toStdString();
    EXPECT_EQ(stored(QStringLiteral("djy"), 0).toString(), QStringLiteral("<missing>"));
    EXPECT_EQ(stored(QStringLiteral("djy2"), 1).toString(), QStringLiteral("登记员二"));
    EXPECT_EQ(stored(QStringLiteral("djy2"), 2).toString(), QStringLiteral("kept"));
    EXPECT_EQ(stored(QStringLiteral("djy2"), 3).toInt(), 1);
    EXPECT_EQ(row(r), (QStringList{QStringLiteral("djy2"), QStringLiteral("登记员二"), QStringLiteral("管理员")}));
    EXPECT_EQ(d.SelectedUserId(), QStringLiteral("djy2"));
}

TEST_F(FrmUserTest, LastUserDeletedLeavesABlankRow)
{
    // The logged-in id is not among the rows that remain, so the protection does not stand in the
    // way of deleting djy.
    logIn(QStringLiteral("elsewhere"), QStringLiteral("别处"), 1);
    exec(QStringLiteral("delete from yyuser where userid<>'djy'"));
    FrmUser &d = open();
    // The captions and djy. Opening selects row 1, so the delete needs no pick.
    ASSERT_EQ(d.MSHFlexGrid1->Rows(), 2);
    d.ButtnDel_Click();
    EXPECT_EQ(d.MSHFlexGrid1->Rows(), 2);
    EXPECT_EQ(row(1), (QStringList{QString(), QString(), QString()}));
    EXPECT_TRUE(d.SelectedUserId().isEmpty());
    EXPECT_TRUE(d.BoxText(0).isEmpty());
    // Drops the confirmation of the delete, leaving the two refusals below at index 0 and 1.
    answers.clear();
    d.ButtnUpdate_Click();
    d.ButtnDel_Click();
    ASSERT_EQ(answers.requests().size(), 2);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("没有符合条件的数据记录"));
    EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(answers.requests()[1].text, QStringLiteral("请选择你要删除的报告"));
    EXPECT_EQ(answers.requests()[1].title, QStringLiteral("系统错误"));
    // A new user goes into the blank row.
    d.ButtnNew_Click();
    d.SetBoxText(0, QStringLiteral("first"));
    d.SetBoxText(1, QStringLiteral("第一"));
    d.ButtnSave_Click();
    // Elsewhere a new user adds a row; here the count stays at 2 because the blank row is filled.
    EXPECT_EQ(d.MSHFlexGrid1->Rows(), 2);
    EXPECT_EQ(row(1), (QStringList{QStringLiteral("first"), QStringLiteral("第一"), QStringLiteral("一般用户")}));
}

TEST_F(FrmUserTest, EmptyTableOpensWithoutAMessage)
{
    exec(QStringLiteral("delete from yyuser"));
    FrmUser &d = open();
    EXPECT_TRUE(answers.requests().isEmpty());
    EXPECT_EQ(d.MSHFlexGrid1->Rows(), 2);
    EXPECT_EQ(row(1), (QStringList{QString(), QString(), QString()}));
    EXPECT_TRUE(d.SelectedUserId().isEmpty());
}

TEST_F(FrmUserTest, DuplicateIdIsRefusedByTheDatabase)
{
    FrmUser &d = open();
    const int rows = d.MSHFlexGrid1->Rows();
    d.ButtnNew_Click();
    d.SetBoxText(0, QStringLiteral("djy"));
    d.SetBoxText(1, QStringLiteral("重复"));
    d.ButtnSave_Click();
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(last().title, QStringLiteral("错误"));
    // A refused insert stays in insert mode and leaves the grid without a new row.
    EXPECT_EQ(d.EditMode(), QStringLiteral("insert"));
    EXPECT_EQ(d.MSHFlexGrid1->Rows(), rows);
}

TEST_F(FrmUserTest, TheMenuEntryOpensTheDialogModal)
{
    // The type is written and loaded into the session before the appointment window is built on
    // it.
    WriteIniString(QStringLiteral("system"), QStringLiteral("yylx"), QStringLiteral("3"),
                   db.file(QStringLiteral("options.ini")));
    Tavolo::LoadAppointmentType(*session);
    Tavolo::Frmyy w(session);
    w.Form_Load();
    w.show();
    QString seen;
    bool modal = false;
    // The trigger below does not return until the modal dialog closes, so the code that closes it
    // is queued first and runs inside the dialog's own event loop. Without a modal window, `seen`
    // stays empty and the check fails.
    QTimer::singleShot(0, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            seen = m->objectName() + QLatin1Char('/') + m->windowTitle();
            modal = m->isModal();
            m->close();
        }
    });
    w.Action(QStringLiteral("用户设置"))->trigger();
    EXPECT_EQ(seen, QStringLiteral("FrmUser/用户设置"));
    EXPECT_TRUE(modal);
}
