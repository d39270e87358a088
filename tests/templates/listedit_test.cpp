// The list-and-edit pattern, run over every maintenance dialog: empty and
// failing tables, the states and buttons, inserting into an empty grid and
// appending, deleting, the drag, values kept verbatim, Null for an empty
// optional value, a refused duplicate; identities of the dialog's own row;
// an update whose row went away meanwhile.
#include "listedit_fixture.h"

#include "bareconnection.h"
#include "demodb.h"
#include "failstatements.h"
#include "picturebox.h"
#include "vbcolor.h"
#include "windowfit.h"

#include <QApplication>
#include <QMouseEvent>
#include <functional>

namespace {

// One maintenance dialog as the tests see it: how to build it, the table behind it and what to
// type into it. The tests loop over these records, so a new dialog joins the pattern by one more
// entry. Grid column 0 holds the key. Where the database makes the key it has no box, so the cell
// of box n is column n + 1, otherwise column n. For FrmMBpart box 0 is column 1; for FrmJCsection
// box 1 is column 1 too. The tests write this as textBox + (identity ? 1 : 0).
struct Instance {
    const char *name;
    std::function<ListEditDialog *(const WindowSkin &)> make;
    const char *table;
    // Column compared in the where clauses. The tests also recognise the user dialog by the value
    // "userid", so renaming it there would switch off those special cases without an error.
    const char *key;
    // True when the database generates the key. Then the grid has one column more than there are
    // boxes, and queries bind the key as a number instead of text.
    bool identity;
    bool inserts;             // New and Delete present
    // Values in box order, one for each enabled box. Both sets go into the same table in some
    // tests, so where the key is typed, the first values must differ.
    QStringList first, second;   // typed into the enabled boxes of New
    const char *textColumn;   // a text column written from box `textBox`
    // Index of the box, not of the grid column; see the offset for identity tables.
    int textBox;
};

// Builds the records anew on each call. The make functions return a dialog that is not yet shown
// and belongs to the caller, which passes it to Open(). One test runs all instances on a single
// DemoDatabase, so rows changed or deleted for one dialog are still changed for the next.
std::vector<Instance> Instances()
{
    // The two with lists come first: later instances empty the parts and
    // departments their lists are filled from.
    return {
        {"FrmMBassort", [](const WindowSkin &s) { return new FrmMBassort(s); }, "MR_assortpart", "assortid", true, true, {"分类甲", "头颅"},
         {"分类乙", "颈椎"}, "assortname", 0},
        {"FrmJCbgdc", [](const WindowSkin &s) { return new FrmJCbgdc(s); }, "doctor", "dcid", false, true, {"d91", "新医师", "放射科"},
         {"d92", "另一医师", "骨科"}, "dcname", 1},
        {"FrmMBpart", [](const WindowSkin &s) { return new FrmMBpart(s); }, "MR_bodypart", "partid", true, true, {"头部A"}, {"头部B"},
         "partname", 0},
        {"Frmck", [](const WindowSkin &s) { return new Frmck(s); }, "MR_zymc", "id", true, true, {"短语一", "关键"}, {"短语二", "k2"},
         "name", 0},
        {"Frmbgxm", [](const WindowSkin &s) { return new Frmbgxm(s); }, "MR_bgxm", "xmid", false, false, {}, {}, "xmmc", 1},
        {"FrmJCsection", [](const WindowSkin &s) { return new DictionaryDialog(Dictionary::Departments, s); }, "section", "ksid", false,
         true, {"91", "眼科"}, {"92", "皮肤科"}, "ksname", 1},
        {"FrmJCsmjs", [](const WindowSkin &s) { return new DictionaryDialog(Dictionary::ScanTechniques, s); }, "MR_checkjs", "smjsid",
         false, true, {"a1", "平扫A"}, {"a2", "平扫B"}, "smjs", 1},
        {"FrmJCsmxl", [](const WindowSkin &s) { return new DictionaryDialog(Dictionary::ScanSequences, s); }, "MR_checkxl", "smjsid",
         false, true, {"b1", "T1"}, {"b2", "T2"}, "smjs", 1},
        {"FrmJCzyj", [](const WindowSkin &s) { return new DictionaryDialog(Dictionary::ContrastAgents, s); }, "MR_zyj", "zyjid", false,
         true, {"c1", "钆"}, {"c2", "碘"}, "zyjname", 1},
        {"FrmJCdoctor", [](const WindowSkin &s) { return new FrmJCdoctor(s); }, "MR_users", "userid", false, true, {"u91", "新用户"},
         {"u92", "另一个"}, "username", 1},
    };
}

QString Q(const char *s) { return QString::fromUtf8(s); }

// Delivers one mouse event straight to the viewport. sendEvent returns after the event has been
// handled, so the result can be checked on the next line. `buttons` is the state after the event:
// the left button for a press or a drag, none for a release.
void SendMouse(QWidget *viewport, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    // Qt reports no causing button for a move; the button held during a drag is found in `buttons`
    // alone.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, pos, viewport->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &ev);
}

class PatternTest : public ListEditFixture {
protected:
    // Skin() is read here, so skinId must be set before the call. The fixture owns the dialog from
    // now on and keeps it open until the test ends, also while later instances run.
    ListEditDialog *OpenInstance(const Instance &in) { return Open(in.make(Skin())); }
    // Call this before OpenInstance(): the dialog loads its rows when it is shown and would
    // otherwise still display the deleted ones. A failed assertion inside Exec() leaves only
    // Exec(), not the calling test.
    void EmptyTable(const Instance &in) { Exec(QStringLiteral("delete from ") + Q(in.table)); }
    // Deletes a row over a second connection, so the open dialog learns nothing of it. The key is
    // written as quoted text even for identity tables, where it holds digits.
    static void BareDelete(const Instance &in, const QString &key)
    {
        BareConnection other(kDemoDsn);
        ASSERT_TRUE(other.ok());
        const QByteArray sql = QStringLiteral("delete from %1 where %2 = '%3'").arg(Q(in.table), Q(in.key), key).toUtf8();
        ASSERT_TRUE(other.exec(sql.constData()));
    }
};

// Expects an empty table to be a normal state without a message, then tries the blank row that the
// grid keeps.
TEST_F(PatternTest, EmptyTableShowsTheEmptyLook)
{
    for (const Instance &in : Instances()) {
        SCOPED_TRACE(in.name);
        EmptyTable(in);
        ListEditDialog *d = OpenInstance(in);
        EXPECT_EQ(d->objectName(), Q(in.name));
        MSHFlexGrid *g = d->MSHFlexGrid1;
        // The header and one blank row: the grid does not shrink below two rows, so Rows() alone
        // cannot tell an empty table from one with a single record. HighLight and GridColor make
        // the difference.
        EXPECT_EQ(g->Rows(), 2);
        EXPECT_EQ(g->HighLight(), 0);
        EXPECT_EQ(g->GridColor(), 0xFFFFFFu);
        // The order is New, Update, Delete, Save. "1000" leaves just New usable; "-0-0" is the
        // dialog that has neither New nor Delete.
        EXPECT_EQ(Buttons(d), in.inserts ? "1000" : "-0-0");
        for (int i = 0; i < d->BoxCount(); ++i) {
            EXPECT_FALSE(d->Box(i)->isEnabled());
            EXPECT_TRUE(d->BoxText(i).isEmpty());
        }
        EXPECT_TRUE(answers_.requests().isEmpty());
        // The blank row clicked, in its first and in its last cell, as a user
        // clicks it: Update and Delete are enabled, refuse, and change nothing.
        MSHFlexGrid *grid = d->MSHFlexGrid1;
        QWidget *vp = grid->viewport();
        for (int col : {0, grid->Cols() - 1}) {
            SCOPED_TRACE(col);
            // CellRect() is in grid coordinates while the events go to the viewport, so the point
            // has to be converted.
            const QPoint at = vp->mapFrom(grid, grid->CellRect(1, col).center());
            SendMouse(vp, QEvent::MouseButtonPress, at, Qt::LeftButton);
            SendMouse(vp, QEvent::MouseButtonRelease, at, Qt::NoButton);
            if (in.key == std::string("userid"))
                continue;   // its selection reads the row from the table: none, nothing changes
            EXPECT_EQ(Buttons(d), in.inserts ? "1110" : "-1-0");
            answers_.clear();
            d->ButtnUpdate->click();
            EXPECT_EQ(LastMessage(), "没有符合条件的数据记录");
            EXPECT_EQ(d->EditMode(), QString());
            if (d->ButtnDel) {
                d->ButtnDel->click();
                // The first request is the refusal of Update above. A total of two means that
                // Delete reported its error at once, without asking for confirmation first.
                ASSERT_EQ(answers_.requests().size(), 2);
                EXPECT_EQ(answers_.requests().last().title, QStringLiteral("系统错误"));
            }
            EXPECT_EQ(grid->Rows(), 2);
            EXPECT_EQ(grid->HighLight(), 0);
        }
        // The recorded messages outlive the dialog. Left in place they would break the check for
        // no messages in the next instance.
        answers_.clear();
    }
}

// The grid and the edit panel reach past the classic client area of the
// window's outer size; with a full grid its scroll bars, and the user
// dialog's last right, were cut off.
TEST_F(PatternTest, EveryControlLiesWholeInsideTheWindow)
{
    for (const Instance &in : Instances()) {
        SCOPED_TRACE(in.name);
        ListEditDialog *d = OpenInstance(in);
        EXPECT_EQ(ControlsCutOff(d), "");
    }
}

// Opens the dialogs in two skins, so a colour fixed in a dialog instead of taken from the skin
// would show up in at least one of them wherever the two skins differ.
TEST_F(PatternTest, ThemeColoursOnToolBarPanelAndButtons)
{
    for (int skin : {1, 3}) {
        skinId = skin;
        const SkinColors &theme = ColorsOfSkin(skin);
        for (const Instance &in : Instances()) {
            SCOPED_TRACE(in.name);
            ListEditDialog *d = OpenInstance(in);
            EXPECT_EQ(d->Pictool->BackColor(), std::uint32_t(theme.ToolbarBackColor));
            EXPECT_EQ(d->Picdata->BackColor(), std::uint32_t(theme.PanelBackColor));
            const QImage &bar = d->Pictool->Image();
            // Samples the middle of the lowest pixel row of the tool bar picture, where the
            // separating line is expected in the line colour of the skin.
            EXPECT_EQ(bar.pixelColor(bar.width() / 2, bar.height() - 1), VbColor(std::uint32_t(theme.LineColor)));
            int buttons = 0;
            for (HvButton *b : {d->ButtnNew, d->ButtnUpdate, d->ButtnDel, d->ButtnSave, d->ButtnQuit}) {
                if (!b)
                    continue;
                ++buttons;
                EXPECT_EQ(b->colorpnormal(), theme.ButtonBackColor);
                EXPECT_EQ(b->colortnormal(), theme.ButtonBackColor2);
                EXPECT_EQ(b->colorpmove(), theme.ButtonHotColor);
                EXPECT_EQ(b->colortdown(), theme.ButtonHotColor2);
                EXPECT_EQ(b->colorfnormal(), theme.ButtonTextColor);
                EXPECT_EQ(b->colorfmove(), theme.ButtonHotTextColor);
                EXPECT_EQ(b->bordercolor(), theme.LineColor);
                EXPECT_EQ(b->borderstyleout(), theme.ButtonExtraColor);
            }
            // The loop skips null buttons, so the count is what catches a button that is missing
            // unexpectedly: five with New and Delete, three without.
            EXPECT_EQ(buttons, in.inserts ? 5 : 3);
        }
    }
}

TEST_F(PatternTest, FailingQueryShowsItsTextAndTheEmptyLook)
{
    for (const Instance &in : Instances()) {
        SCOPED_TRACE(in.name);
        // Built but not shown yet, because the query text has to be read and the failure installed
        // before showing starts the load.
        ListEditDialog *d = in.make(Skin());
        const QString query = d->Description().query;
        // Matches the full text of this one query, so other statements, such as those filling a
        // list box, still run. The lambda holds its own copy of the text.
        FailStatements([query](const QString &sql) { return sql == query; }, QStringLiteral("42S02"), 208,
                       QStringLiteral("no such table"));
        Open(d);
        // Removed right after loading, or a later statement with the same text would fail as well.
        // TearDown() does it again for a test that ends early.
        SetFailureInjector(nullptr);
        ASSERT_EQ(answers_.requests().size(), 1);
        const MsgBoxRequest &m = answers_.requests().first();
        EXPECT_EQ(m.title, QStringLiteral("系统错误"));
        EXPECT_EQ(m.icon(), Msg::Critical);
        EXPECT_TRUE(m.text.contains(QStringLiteral("no such table")));
        EXPECT_EQ(d->MSHFlexGrid1->HighLight(), 0);
        EXPECT_EQ(d->MSHFlexGrid1->Rows(), 2);
        EXPECT_EQ(Buttons(d), in.inserts ? "1000" : "-0-0");
        answers_.clear();
    }
}

// Walks through browsing, update, dropped update, insert and refused insert, checking mode and
// buttons at each stop.
TEST_F(PatternTest, StatesAndButtonsFollowNewUpdateSave)
{
    for (const Instance &in : Instances()) {
        SCOPED_TRACE(in.name);
        ListEditDialog *d = OpenInstance(in);
        MSHFlexGrid *g = d->MSHFlexGrid1;
        // Needs two data rows at least, since the selection is moved to row 2 further down.
        ASSERT_GT(g->Rows(), 2);
        EXPECT_EQ(g->HighLight(), 1);
        EXPECT_EQ(g->GridColor(), 0x80000010u);
        EXPECT_EQ(g->Row(), 1);
        EXPECT_EQ(g->ColSel(), g->Cols() - 1);
        EXPECT_EQ(d->SelectedKey(), g->TextMatrix(1, 0));
        EXPECT_EQ(Buttons(d), in.inserts ? "1110" : "-1-0");

        // Calls the handler directly because the Save button is disabled in this state. Outside an
        // edit it answers with a message and changes no mode.
        d->ButtnSave_Click();   // nothing to save
        EXPECT_EQ(LastMessage(), "数据已经保存");

        // Row 3 and not row 2: the step below selects row 2 and has to be a real change of row to
        // end the edit.
        if (in.key == std::string("userid"))   // "admin" is row 1
            g->SetRow(3);
        d->ButtnUpdate_Click();
        EXPECT_EQ(d->EditMode(), QStringLiteral("update"));
        EXPECT_EQ(Buttons(d), in.inserts ? "0001" : "-0-1");
        // Choosing another row drops the edit silently.
        g->SetRow(2);
        EXPECT_EQ(d->EditMode(), QString());
        EXPECT_EQ(d->SelectedKey(), g->TextMatrix(2, 0));
        EXPECT_EQ(Buttons(d), in.inserts ? "1110" : "-1-0");
        for (int i = 0; i < d->BoxCount(); ++i)
            EXPECT_FALSE(d->Box(i)->isEnabled());

        if (in.inserts) {
            d->ButtnNew_Click();
            EXPECT_EQ(d->EditMode(), QStringLiteral("insert"));
            EXPECT_EQ(Buttons(d), "0001");
            for (int i = 0; i < d->BoxCount(); ++i)
                EXPECT_TRUE(d->BoxText(i).isEmpty());
            EXPECT_EQ(d->focusWidget(), d->Box(0));
            // The empty first box is refused, the mode stays.
            answers_.clear();
            // A single message and an unchanged mode: the user can go on typing in the same
            // insert.
            d->ButtnSave_Click();
            EXPECT_EQ(answers_.requests().size(), 1);
            EXPECT_EQ(d->EditMode(), QStringLiteral("insert"));
        }
        answers_.clear();
    }
}

// Separates the two ways a saved row reaches the grid. The first record takes over the blank row,
// so Rows() stays 2; the second adds a row and makes it 3.
TEST_F(PatternTest, FirstInsertFillsRowOneThenRowsAreAppended)
{
    for (const Instance &in : Instances()) {
        if (!in.inserts)
            continue;
        SCOPED_TRACE(in.name);
        EmptyTable(in);
        ListEditDialog *d = OpenInstance(in);
        MSHFlexGrid *g = d->MSHFlexGrid1;
        d->ButtnNew_Click();
        Type(d, in.first);
        d->ButtnSave_Click();
        ASSERT_TRUE(answers_.requests().isEmpty()) << LastMessage();
        EXPECT_EQ(g->Rows(), 2);
        EXPECT_EQ(g->HighLight(), 1);
        EXPECT_EQ(g->GridColor(), 0x80000010u);
        EXPECT_EQ(Count(Q(in.table)), 1);
        // No where clause is needed because the table holds exactly one row here. For identity
        // tables this is how the test learns the generated key.
        const QString key1 = ScalarText(QStringLiteral("select %1 from %2").arg(Q(in.key), Q(in.table)));
        EXPECT_EQ(g->TextMatrix(1, 0), key1);
        EXPECT_EQ(d->SelectedKey(), key1);
        EXPECT_EQ(Buttons(d), "1110");
        EXPECT_EQ(d->EditMode(), QString());

        d->ButtnNew_Click();
        Type(d, in.second);
        d->ButtnSave_Click();
        EXPECT_EQ(g->Rows(), 3);
        EXPECT_EQ(g->Row(), 2);
        EXPECT_EQ(g->RowSel(), 2);
        EXPECT_EQ(g->ColSel(), g->Cols() - 1);
        EXPECT_EQ(Count(Q(in.table)), 2);
        // Checks row 1 again after the second insert, so that an append which overwrote the first
        // record would be noticed.
        EXPECT_EQ(g->TextMatrix(1, in.textBox + (in.identity ? 1 : 0)), in.first[in.textBox]);
        EXPECT_EQ(g->TextMatrix(2, in.textBox + (in.identity ? 1 : 0)), in.second[in.textBox]);
        EXPECT_EQ(d->SelectedKey(), g->TextMatrix(2, 0));
        EXPECT_NE(d->SelectedKey(), key1);
    }
}

// Inserts two records, then goes from two rows to one and from one to none, since the last
// deletion must bring back the blank row instead of removing it.
TEST_F(PatternTest, DeletingOneOfSeveralAndTheOnlyRow)
{
    for (const Instance &in : Instances()) {
        if (!in.inserts)
            continue;
        SCOPED_TRACE(in.name);
        EmptyTable(in);
        ListEditDialog *d = OpenInstance(in);
        MSHFlexGrid *g = d->MSHFlexGrid1;
        for (const QStringList &v : {in.first, in.second}) {
            d->ButtnNew_Click();
            Type(d, v);
            d->ButtnSave_Click();
        }
        ASSERT_EQ(g->Rows(), 3);
        // The second insert left row 2 selected; the deletion below is meant for row 1.
        g->SetRow(1);
        const QString first = g->TextMatrix(1, 0), second = g->TextMatrix(2, 0);
        // Cancel changes nothing.
        answers_.push(Msg::Cancel);
        // Uses up the queued Cancel. The later deletions have no answer queued and are expected to
        // go through.
        d->ButtnDel_Click();
        EXPECT_EQ(answers_.requests().last().title, QStringLiteral("提示"));
        // The key is looked for with a blank on both sides, so that 9 is not taken as found inside
        // 91.
        EXPECT_TRUE(answers_.requests().last().text.contains(QLatin1Char(' ') + first + QLatin1Char(' ')));
        EXPECT_EQ(Count(Q(in.table)), 2);
        d->ButtnDel_Click();
        EXPECT_EQ(Count(Q(in.table)), 1);
        EXPECT_EQ(g->Rows(), 2);
        // The remaining record moved up into row 1 and became the selected one, so the next Delete
        // needs no new selection.
        EXPECT_EQ(g->TextMatrix(1, 0), second);
        EXPECT_EQ(d->SelectedKey(), second);
        EXPECT_EQ(Buttons(d), "1110");
        d->ButtnDel_Click();
        EXPECT_EQ(Count(Q(in.table)), 0);
        EXPECT_EQ(g->Rows(), 2);
        EXPECT_EQ(g->TextMatrix(1, 0), QString());
        EXPECT_EQ(g->HighLight(), 0);
        EXPECT_EQ(g->GridColor(), 0xFFFFFFu);
        EXPECT_EQ(Buttons(d), "1000");
        EXPECT_EQ(d->SelectedKey(), QString());
        for (int i = 0; i < d->BoxCount(); ++i)
            EXPECT_TRUE(d->BoxText(i).isEmpty());
    }
}

// Presses on row 2, drags to row 5 and releases. While the button is down the grid may span
// several rows; after the release the selection must be one row, because key and boxes can
// describe just one record.
TEST_F(PatternTest, ADragEndsOnOneWholeRow)
{
    for (const Instance &in : Instances()) {
        SCOPED_TRACE(in.name);
        ListEditDialog *d = OpenInstance(in);
        MSHFlexGrid *g = d->MSHFlexGrid1;
        if (in.inserts)
            while (g->Rows() < 6) {
                QStringList v = in.first;
                // Gives each added row its own first value, which is the key where the key is
                // typed. With 4 rows it is "804", with 5 it is "805", so no insert is refused as a
                // duplicate.
                v[0] = QString::number(800 + g->Rows());
                d->ButtnNew_Click();
                Type(d, v);
                d->ButtnSave_Click();
                ASSERT_TRUE(answers_.requests().isEmpty()) << LastMessage();
            }
        // The dialog without New cannot be filled up here, so its demo data must bring five
        // records itself.
        ASSERT_GE(g->Rows(), 6);
        QWidget *vp = g->viewport();
        const QPoint p2 = vp->mapFrom(g, g->CellRect(2, 0).center());
        const QPoint p5 = vp->mapFrom(g, g->CellRect(5, 0).center());
        SendMouse(vp, QEvent::MouseButtonPress, p2, Qt::LeftButton);
        SendMouse(vp, QEvent::MouseMove, p5, Qt::LeftButton);
        // During the drag Row() stays where the button went down and RowSel() follows the pointer.
        EXPECT_EQ(g->Row(), 2);
        EXPECT_EQ(g->RowSel(), 5);
        SendMouse(vp, QEvent::MouseButtonRelease, p5, Qt::NoButton);
        EXPECT_EQ(g->Row(), 5);
        EXPECT_EQ(g->RowSel(), 5);
        EXPECT_EQ(g->Col(), 0);
        EXPECT_EQ(g->ColSel(), g->Cols() - 1);
        // The key and the boxes must follow the row of the release, not the row where the drag
        // began.
        EXPECT_EQ(d->SelectedKey(), g->TextMatrix(5, 0));
        EXPECT_EQ(d->BoxText(in.textBox), g->TextMatrix(5, in.textBox + (in.identity ? 1 : 0)));
    }
}

TEST_F(PatternTest, ValuesAreStoredVerbatim)
{
    // Holds what careless SQL building or trimming would damage: an apostrophe, a semicolon,
    // double quotes, a line break and a trailing blank.
    const QString odd = QStringLiteral("O'Neil; \"x\"\r\n第二行 ");
    for (const Instance &in : Instances()) {
        SCOPED_TRACE(in.name);
        ListEditDialog *d = OpenInstance(in);
        MSHFlexGrid *g = d->MSHFlexGrid1;
        if (in.key == std::string("userid"))   // "admin" is row 1
            g->SetRow(2);
        d->ButtnUpdate_Click();
        ASSERT_EQ(d->EditMode(), QStringLiteral("update"));
        d->SetBoxText(in.textBox, odd);
        d->ButtnSave_Click();
        ASSERT_TRUE(answers_.requests().isEmpty()) << LastMessage();
        const QString key = d->SelectedKey();
        // The key is bound as a parameter, as a number for identity tables and as text for the
        // others, and the stored value is compared without any clean-up.
        EXPECT_EQ(ScalarText(QStringLiteral("select %1 from %2 where %3 = ?").arg(Q(in.textColumn), Q(in.table), Q(in.key)),
                         {in.identity ? QVariant(key.toLongLong()) : QVariant(key)}),
                  odd);
        EXPECT_EQ(g->TextMatrix(g->RowSel(), in.textBox + (in.identity ? 1 : 0)), odd);
        if (!in.inserts)
            continue;
        // A new row too, a tab included: its cells are written one by one.
        QStringList v = in.first;
        v[in.textBox] = odd + QLatin1Char('\t') + QStringLiteral("末");
        d->ButtnNew_Click();
        Type(d, v);
        d->ButtnSave_Click();
        ASSERT_TRUE(answers_.requests().isEmpty()) << LastMessage();
        EXPECT_EQ(g->TextMatrix(g->Rows() - 1, in.textBox + (in.identity ? 1 : 0)), v[in.textBox]);
        EXPECT_EQ(g->TextMatrix(g->Rows() - 1, 0), d->SelectedKey());
        EXPECT_EQ(ScalarText(QStringLiteral("select %1 from %2 where %3 = ?").arg(Q(in.textColumn), Q(in.table), Q(in.key)),
                         {in.identity ? QVariant(d->SelectedId()) : QVariant(d->SelectedKey())}),
                  v[in.textBox]);
    }
}

// The second box of this dialog is optional. Left empty, it must reach the table as Null and not
// as an empty string.
TEST_F(PatternTest, AnEmptyOptionalValueIsStoredAsNull)
{
    Frmck *d = Open(new Frmck(Skin()));
    d->ButtnNew_Click();
    Type(d, {QStringLiteral("无关键词的短语"), QString()});
    d->ButtnSave_Click();
    ASSERT_TRUE(answers_.requests().isEmpty()) << LastMessage();
    // ScalarText() gives a Null as the text "<null>", which keeps it apart from an empty string.
    EXPECT_EQ(ScalarText(QStringLiteral("select fl from MR_zymc where id = ?"), {d->SelectedId()}), QStringLiteral("<null>"));
    EXPECT_EQ(d->MSHFlexGrid1->TextMatrix(d->MSHFlexGrid1->RowSel(), 2), QString());
    // A Null read back shows as an empty cell.
    Frmck *again = Open(new Frmck(Skin()));
    // Read from the table by a second dialog, so this covers loading, while the check above covers
    // the cell written after saving. The new record is expected in the last row.
    EXPECT_EQ(again->MSHFlexGrid1->TextMatrix(again->MSHFlexGrid1->Rows() - 1, 2), QString());
}

TEST_F(PatternTest, ADuplicateKeyIsRefusedThenCorrected)
{
    for (const Instance &in : Instances()) {
        // Where the database makes the key, or where there is no New, a user cannot type a
        // duplicate.
        if (in.identity || !in.inserts)
            continue;
        SCOPED_TRACE(in.name);
        ListEditDialog *d = OpenInstance(in);
        MSHFlexGrid *g = d->MSHFlexGrid1;
        // The key of an existing row, so the insert is bound to collide.
        const QString taken = g->TextMatrix(1, 0);
        const int rows = g->Rows();
        QStringList v = in.first;
        v[0] = taken;
        v[1] = QStringLiteral("重复");
        d->ButtnNew_Click();
        Type(d, v);
        d->ButtnSave_Click();
        ASSERT_EQ(answers_.requests().size(), 1);
        EXPECT_EQ(answers_.requests().first().title, QStringLiteral("错误"));
        EXPECT_EQ(answers_.requests().first().icon(), Msg::Critical);
        EXPECT_EQ(d->EditMode(), QStringLiteral("insert"));
        EXPECT_EQ(d->BoxText(0), taken);
        EXPECT_EQ(d->BoxText(1), QStringLiteral("重复"));
        EXPECT_TRUE(d->ButtnSave->isEnabled());
        EXPECT_EQ(g->Rows(), rows);
        // Corrects the key alone, within the same insert. The message count staying at one below
        // shows that the second save was accepted.
        d->SetBoxText(0, QStringLiteral("977"));
        d->ButtnSave_Click();
        EXPECT_EQ(answers_.requests().size(), 1);
        EXPECT_EQ(g->Rows(), rows + 1);
        EXPECT_EQ(ScalarText(QStringLiteral("select count(*) from %1 where %2 = '977'").arg(Q(in.table), Q(in.key))),
                  QStringLiteral("1"));
        answers_.clear();
    }
}

// --- identities -----------------------------------------------------------

TEST_F(PatternTest, IdentityOfTheDialogsOwnInsert)
{
    // Has its own list because just the tables with generated keys matter here. The first entry of
    // `values` is the text by which the test finds its row again.
    struct Case {
        const char *table, *key, *column;
        std::function<ListEditDialog *(const WindowSkin &)> make;
        QStringList values;
    };
    const Case cases[] = {
        {"MR_bodypart", "partid", "partname", [](const WindowSkin &s) { return new FrmMBpart(s); }, {QStringLiteral("触发部位")}},
        {"MR_assortpart", "assortid", "assortname", [](const WindowSkin &s) { return new FrmMBassort(s); },
         {QStringLiteral("触发分类"), QStringLiteral("头颅")}},
        {"MR_zymc", "id", "name", [](const WindowSkin &s) { return new Frmck(s); }, {QStringLiteral("触发短语"), QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        // The trigger below makes the extra row the newest one: if ours gets 10, the extra gets
        // 11. A dialog that took the highest key after saving would then edit the wrong record.
        // The when clause stops the trigger from firing on the row it inserts itself.
        const QString t = Q(c.table), key = Q(c.key), column = Q(c.column);
        // Every insert of ours brings a second row along.
        Exec(QStringLiteral("create trigger extra_%1 after insert on %1 when new.%2 <> 'extra' begin "
                            "insert into %1 (%2) values ('extra'); end").arg(t, column));
        ListEditDialog *d = Open(c.make(Skin()));
        MSHFlexGrid *g = d->MSHFlexGrid1;
        d->ButtnNew_Click();
        Type(d, c.values);
        d->ButtnSave_Click();
        ASSERT_TRUE(answers_.requests().isEmpty()) << LastMessage();
        // Finds the real key by the text typed, independently of what the dialog believes.
        const QString own = ScalarText(QStringLiteral("select %1 from %2 where %3 = ?").arg(key, t, column), {c.values[0]});
        EXPECT_EQ(g->TextMatrix(g->RowSel(), 0), own);
        EXPECT_EQ(QString::number(d->SelectedId()), own);
        d->ButtnUpdate_Click();
        // Keeps the beginning of the text, so the like pattern in the last check would still find
        // the row if it were not deleted.
        d->SetBoxText(0, c.values[0] + QStringLiteral("改"));
        d->ButtnSave_Click();
        ASSERT_TRUE(answers_.requests().isEmpty()) << LastMessage();
        // The trigger fires on inserts alone, so a single extra row shows that Save updated the
        // record and did not insert a new one.
        EXPECT_EQ(ScalarText(QStringLiteral("select count(*) from %1 where %2 = 'extra'").arg(t, column)), QStringLiteral("1"));
        EXPECT_EQ(ScalarText(QStringLiteral("select %1 from %2 where %3 = %4").arg(column, t, key, own)),
                  c.values[0] + QStringLiteral("改"));
        d->ButtnDel_Click();
        EXPECT_EQ(ScalarText(QStringLiteral("select count(*) from %1 where %2 = 'extra'").arg(t, column)), QStringLiteral("1"));
        EXPECT_EQ(ScalarText(QStringLiteral("select count(*) from %1 where %2 like '触发%'").arg(t, column)), QStringLiteral("0"));
        answers_.clear();
    }
}

// 32767 is the largest signed 16-bit number. A key of 40000 squeezed into 16 bits would turn into
// -25536, and the edit or the deletion would miss its row.
TEST_F(PatternTest, IdentitiesAbove32767AreEditedAndDeleted)
{
    Exec(QStringLiteral("insert into MR_bodypart (partid, partname) values (40000, '大编号')"));
    FrmMBpart *d = Open(new FrmMBpart(Skin()));
    MSHFlexGrid *g = d->MSHFlexGrid1;
    // Stays 0, the header row, if the record is not found; the assertion after the loop relies on
    // that.
    int row = 0;
    for (int r = 1; r < g->Rows(); ++r)
        if (g->TextMatrix(r, 0) == QLatin1String("40000"))
            row = r;
    ASSERT_GT(row, 0);
    g->SetRow(row);
    EXPECT_EQ(d->SelectedId(), 40000);
    d->ButtnUpdate_Click();
    d->SetBoxText(0, QStringLiteral("大编号改"));
    d->ButtnSave_Click();
    EXPECT_EQ(ScalarText(QStringLiteral("select partname from MR_bodypart where partid = 40000")), QStringLiteral("大编号改"));
    d->ButtnDel_Click();
    EXPECT_TRUE(answers_.requests().last().text.contains(QStringLiteral(" 40000 ")));
    EXPECT_EQ(ScalarText(QStringLiteral("select count(*) from MR_bodypart where partid = 40000")), QStringLiteral("0"));
    // The next new part takes an identity above it, never a reused one.
    d->ButtnNew_Click();
    Type(d, {QStringLiteral("新部位")});
    d->ButtnSave_Click();
    // Strictly greater, because 40000 itself was deleted just above and getting it again would
    // count as reuse.
    EXPECT_GT(d->SelectedId(), 40000);
}

// --- the row that went away ------------------------------------------------

TEST_F(PatternTest, AnUpdateWhoseRowWasDeletedElsewhereIsNoSuccess)
{
    for (const Instance &in : Instances()) {
        SCOPED_TRACE(in.name);
        ListEditDialog *d = OpenInstance(in);
        MSHFlexGrid *g = d->MSHFlexGrid1;
        if (in.key == std::string("userid"))
            g->SetRow(2);
        d->ButtnUpdate_Click();
        ASSERT_EQ(d->EditMode(), QStringLiteral("update"));
        const QString key = d->SelectedKey();
        // Kept for the last check: since nothing was stored, the grid must go on showing the old
        // text.
        const QString before = g->TextMatrix(g->RowSel(), in.textBox + (in.identity ? 1 : 0));
        d->SetBoxText(in.textBox, QStringLiteral("改后的值"));
        // The order matters: the edit is already open and the row vanishes before Save, so the
        // update runs without an SQL error but finds no row to change.
        BareDelete(in, key);   // another workstation, meanwhile
        d->ButtnSave_Click();
        ASSERT_EQ(answers_.requests().size(), 1);
        EXPECT_EQ(answers_.requests().first().text, TextRowGone());
        EXPECT_EQ(answers_.requests().first().title, QStringLiteral("错误"));
        EXPECT_EQ(answers_.requests().first().icon(), Msg::Critical);
        // Mode and typed text survive the refusal, so the user does not lose the input.
        EXPECT_EQ(d->EditMode(), QStringLiteral("update"));
        EXPECT_EQ(d->BoxText(in.textBox), QStringLiteral("改后的值"));
        EXPECT_EQ(g->TextMatrix(g->RowSel(), in.textBox + (in.identity ? 1 : 0)), before);
        answers_.clear();
    }
}

}  // namespace
