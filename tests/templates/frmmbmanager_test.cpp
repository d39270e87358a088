// The template manager on the demo database: tree, listings, detail, Save's
// checks, Delete, the right-6 matrix and the hand-off to a recording editor.
#include "listedit_fixture.h"

#include "failstatements.h"
#include "formskin.h"
#include "frmmbmanager.h"
#include "maincommands.h"
#include "memoryworklist.h"
#include "multilinetextbox.h"
#include "treeview.h"
#include "windowfit.h"

#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QTimer>

namespace {

using C = TemplateTargetControl;

// The report editor's four controls, recorded.
class RecordingEditor : public QWidget, public TemplateLoadTarget {
public:
    QMap<C, QString> texts;
    // Keeps each written text in order, so a test can tell "nothing was written" from "the same
    // text was written again", which the map alone would not show.
    QStringList writes;
    QString TemplateTargetText(C control) const override { return texts.value(control); }
    void SetTemplateTargetText(C control, const QString &text) override
    {
        texts[control] = text;
        writes << text;
    }
};

// Opens manager windows on the demo database and reads them as short values: the listed ids, the
// button states as digits and the last message. Handlers are called directly instead of through
// mouse events, and message boxes are answered and recorded by answers_. Windows stay owned by
// managers_ even after they close, so their state can still be checked.
class ManagerTest : public ListEditFixture {
protected:
    void SetUp() override
    {
        ListEditFixture::SetUp();
        SetRight6(true);
    }
    void TearDown() override
    {
        // The windows were built on the base fixture's session_, so they are destroyed before that
        // fixture is taken down.
        managers_.clear();
        ListEditFixture::TearDown();
    }
    void SetRight6(bool on)
    {
        // Only index 5, the sixth right, varies; the other seven stay granted so that a difference
        // in behaviour comes from this one.
        bool rights[8] = {true, true, true, true, true, on, true, true};
        SetLoggedInUser(session_, QStringLiteral("u"), QStringLiteral("用户"), rights);
    }
    // Loaded and configured as the menu (or, with "load", the picker) does.
    FrmMBmanager *Open(const QString &openStatus = QString(), TemplateLoadTarget *target = nullptr)
    {
        // The window gets no parent, which leaves managers_ as its only owner. Loading comes
        // before configuring, and both come before show, so the first state a test sees is the
        // finished one.
        auto *m = new FrmMBmanager(session_, nullptr, target);
        managers_.emplace_back(m);
        m->Form_Load();
        m->ConfigureForBrowsing(openStatus);
        m->show();
        return m;
    }
    static void Click(FrmMBmanager *m, const QString &key)
    {
        // An unknown key ends only this helper, not the calling test: the ASSERT marks the failure
        // and returns before the selection is touched.
        Node *n = m->TreeView1->Nodes().Item(key);
        ASSERT_TRUE(n) << key.toStdString();
        m->TreeView1->SetSelectedItem(n);
        m->TreeView1_Click();
    }
    static void SelectRow(FrmMBmanager *m, int row)
    {
        // Moving the row and then the selection end is enough for the window to show that row's
        // detail; callers do not call the SelChange handler themselves.
        m->MSHFlexGrid1->SetRow(row);
        m->MSHFlexGrid1->SetColSel(1);
    }
    static QStringList Listed(FrmMBmanager *m)
    {
        QStringList ids;
        // Row 0 holds the headings and column 0 the mbid. An emptied grid keeps one blank row, so
        // "nothing listed" reads as a list with one empty string, not as an empty list.
        for (int r = 1; r < m->MSHFlexGrid1->Rows(); ++r)
            ids << m->MSHFlexGrid1->TextMatrix(r, 0);
        return ids;
    }
    // New Update Delete Save Load as 1/0.
    static std::string Buttons(FrmMBmanager *m)
    {
        // For example "11101" is a selected template outside an edit, where only Save is off, and
        // "00010" is an open edit, where only Save is on.
        std::string s;
        for (HvButton *b : {m->ButtnNew, m->ButtnUpdate, m->ButtnDel, m->ButtnSave, m->ButtnLoad})
            s += b->isEnabled() ? '1' : '0';
        return s;
    }
    static void Choose(ComboBox *box, const QString &text)
    {
        // findText gives the first exact match, so with two entries of the same name this picks
        // the upper one, and a missing name gives index -1.
        box->SetListIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    QString Last() const { return answers_.requests().isEmpty() ? QString() : answers_.requests().last().text; }

    std::vector<std::unique_ptr<FrmMBmanager>> managers_;
};

TEST_F(ManagerTest, LoadsWindowTreeCaptionsAndEmptyGrid)
{
    // A class (and template) of a deleted part never shows.
    Exec(QStringLiteral("insert into MR_assortpart (assortid, assortname, partid) values (9, '孤儿', 99)"));
    // Its class 9 names part 99, which is not among the demo parts 1 to 5, so neither the tree nor
    // the part list may pick it up.
    Exec(QStringLiteral("insert into MR_templet (assortid, checksymptom, checkconclusion) values (9, 'a', 'b')"));
    // Offset 16 skips sixteen rows in xmid order, so the seventeenth caption is changed; Label1
    // must show it further down.
    Exec(QStringLiteral("update MR_bgxm set xmmc = '检查部位' where xmid = (select xmid from MR_bgxm order by xmid limit 1 offset 16)"));
    FormSkin skin;
    // The skin must be known to the session before the window loads, as the window attaches itself
    // on the way to being shown.
    session_.FormSkin = &skin;
    FrmMBmanager *m = Open();
    EXPECT_TRUE(skin.AttachedForms().contains(m));
    // Closing hides the window and detaches it from the skin but does not destroy it, which is why
    // the same window can be shown again below.
    m->close();
    EXPECT_FALSE(skin.AttachedForms().contains(m));
    // The skin is a local of this test, so the session must not keep pointing to it.
    session_.FormSkin = nullptr;
    m->show();
    EXPECT_EQ(m->windowTitle(), QStringLiteral("模板管理"));
    // Grown from the classic client area (784 x 545) to hold the tree, the
    // grid and the edit panel whole.
    EXPECT_EQ(m->size(), QSize(789, 569));
    EXPECT_EQ(ControlsCutOff(m), "");
    EXPECT_TRUE(answers_.requests().isEmpty());
    EXPECT_FALSE(m->ButtnLoad->isVisible());
    EXPECT_EQ(m->ButtnQuit->TipText(), QStringLiteral("退 出(Q)"));

    TreeNodes &nodes = m->TreeView1->Nodes();
    // The part list below holds five entries, which leaves five of the ten nodes for classes; the
    // orphan class would make it eleven.
    EXPECT_EQ(nodes.Count(), 10);
    EXPECT_FALSE(nodes.Exists(QStringLiteral("xu9")));
    // Keys are "ro" with the part id or "xu" with the class id. Parts use image 1 and have no
    // parent, classes use image 2 and hang under their part. The sample holds a part with two
    // classes, one with a single class and one with none.
    const struct { const char *key; const char16_t *text; int image; const char *parent; int children; } tree[] = {
        {"ro1", u"头颅", 1, "", 2}, {"xu1", u"正常", 2, "ro1", 0}, {"xu2", u"脑梗塞", 2, "ro1", 0},
        {"ro4", u"膝关节", 1, "", 1}, {"ro5", u"上腹部", 1, "", 0}};
    for (const auto &t : tree) {
        const Node *n = nodes.Item(QString::fromLatin1(t.key));
        ASSERT_TRUE(n) << t.key;
        EXPECT_EQ(n->Text(), QString::fromUtf16(t.text));
        EXPECT_EQ(n->Image(), t.image);
        EXPECT_EQ(n->Parent() ? n->Parent()->Key() : QString(), QString::fromLatin1(t.parent));
        EXPECT_EQ(n->Children(), t.children);
    }
    EXPECT_EQ(m->Label1->text(), QStringLiteral("检查部位"));
    EXPECT_EQ(m->Combopart->ListCount(), 5);
    // The ids run in the same order as the entries of the part box, so a list index leads to the
    // right id.
    EXPECT_EQ(m->PartIds(), (QVector<qlonglong>{1, 2, 3, 4, 5}));
    EXPECT_EQ(m->MSHFlexGrid1->HighLight(), 0);
    EXPECT_EQ(m->MSHFlexGrid1->TextMatrix(0, 1), QStringLiteral("模板的诊断意见"));
    // With no template selected, only New can be used; Update, Delete and Load need a row, and
    // Save needs an open edit.
    EXPECT_EQ(Buttons(m), "10000");
    // Locked, never disabled, in the view look.
    for (QWidget *w : std::initializer_list<QWidget *>{m->Combopart, m->Comboassort, m->Text2, m->Text3})
        EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(m->Text2->Locked());
    EXPECT_EQ(m->Text2->ForeColor(), 0x404040u);
}

TEST_F(ManagerTest, TwentyTwoCaptionRowsKeepDesignLabelsAndTheWindowWorks)
{
    // Taking away the last caption row leaves one too few. The window then reports this once and
    // keeps its built-in captions, for example "部    位" in Label1, instead of using part of the
    // set.
    Exec(QStringLiteral("delete from MR_bgxm where xmid = (select max(xmid) from MR_bgxm)"));
    FrmMBmanager *m = Open();
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("打印项目设置错误"));
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(m->Label1->text(), QStringLiteral("部    位"));
    EXPECT_EQ(m->Label4->text(), QStringLiteral(" MR 征象"));
    EXPECT_EQ(m->Label5->text(), QStringLiteral("诊断意见"));
    EXPECT_EQ(m->Label3->text(), QStringLiteral("建    议"));
    // The tree and the grid do not depend on the captions, so listing still works after the
    // message.
    Click(m, QStringLiteral("ro1"));
    EXPECT_EQ(Listed(m), (QStringList{"1", "2"}));
}

TEST_F(ManagerTest, ListsByPartAndByClassAndShowsTheDetail)
{
    FrmMBmanager *m = Open();
    // A part lists the templates of all its classes: part 1 has classes 1 and 2, which gives
    // templates 1 and 2. The first row is selected at once and fills the panel.
    Click(m, QStringLiteral("ro1"));
    EXPECT_EQ(Listed(m), (QStringList{"1", "2"}));
    EXPECT_EQ(m->MSHFlexGrid1->HighLight(), 1);
    EXPECT_EQ(m->SelectedMbid(), 1);
    EXPECT_EQ(m->Combopart->Text(), QStringLiteral("头颅"));
    // The Text of a box is the name and its Tag is the id as text. The two must stay together,
    // because names may repeat.
    EXPECT_EQ(m->Combopart->Tag(), QStringLiteral("1"));
    EXPECT_EQ(m->Comboassort->Text(), QStringLiteral("正常"));
    EXPECT_EQ(m->Comboassort->Tag(), QStringLiteral("1"));
    // Showing a template also fills the class box with the classes of that template's part, with
    // the ids in list order.
    EXPECT_EQ(m->AssortIds(), (QVector<qlonglong>{1, 2}));
    EXPECT_EQ(m->Text1->Text(), QStringLiteral("T1WI、T2WI、FLAIR"));
    EXPECT_TRUE(m->Text2->Text().contains(QStringLiteral("清楚。\r\n脑室")));
    EXPECT_EQ(Buttons(m), "11101");

    // Moving to row 2 changes the detail without a new listing; the class Tag goes from 1 to 2
    // with it.
    SelectRow(m, 2);
    EXPECT_EQ(m->SelectedMbid(), 2);
    EXPECT_EQ(m->Comboassort->Tag(), QStringLiteral("2"));
    EXPECT_EQ(m->Text3->Text(), QStringLiteral("左侧基底节区急性脑梗塞。"));

    Click(m, QStringLiteral("xu2"));
    // A class node narrows the listing to its own templates, so template 1 of class 1 drops out.
    EXPECT_EQ(Listed(m), QStringList{"2"});
    // Clicking again reads again.
    Exec(QStringLiteral("insert into MR_templet (assortid, checksymptom, checkconclusion) values (2, 'x', 'y')"));
    Click(m, QStringLiteral("xu2"));
    // The row was inserted past the window, so two entries can only come from a fresh query.
    EXPECT_EQ(Listed(m).size(), 2);

    // A Null checkname shows as empty.
    Click(m, QStringLiteral("xu5"));
    EXPECT_EQ(m->Text1->Text(), QString());
    EXPECT_EQ(m->Combopart->Text(), QStringLiteral("膝关节"));

    // A part without classes lists nothing and clears the panel.
    Click(m, QStringLiteral("ro5"));
    EXPECT_EQ(Listed(m), QStringList{""});
    EXPECT_EQ(m->MSHFlexGrid1->HighLight(), 0);
    // Id 0 stands for "no template selected"; the blank row must not leave the former id behind,
    // or Update and Delete would still have a target.
    EXPECT_EQ(m->SelectedMbid(), 0);
    EXPECT_EQ(m->Text2->Text(), QString());
    EXPECT_EQ(m->Combopart->Text(), QString());
    EXPECT_EQ(Buttons(m), "10000");
    // The blank row's SelChange and a click without a node change nothing.
    m->MSHFlexGrid1_SelChange();
    // A click on free space in the tree is imitated by clearing the selection first; the handler
    // has to cope with no node.
    m->TreeView1->SetSelectedItem(nullptr);
    m->TreeView1_Click();
    EXPECT_EQ(m->SelectedMbid(), 0);
    EXPECT_EQ(Buttons(m), "10000");
    EXPECT_TRUE(answers_.requests().isEmpty());
}

TEST_F(ManagerTest, SaveChecksInOrderThenStoresExactlyWhatWasTyped)
{
    FrmMBmanager *m = Open();
    // Without an open edit Save only answers that the data is already saved and goes no further.
    m->ButtnSave_Click();
    EXPECT_EQ(Last(), QStringLiteral("数据已经保存"));
    m->ButtnNew_Click();
    EXPECT_EQ(Buttons(m), "00010");
    EXPECT_FALSE(m->Text2->Locked());
    EXPECT_EQ(m->Text2->ForeColor(), 0u);
    // Savebj carries the state of the edit: "insert" after New, "update" after Update and empty
    // after a successful save. It tells Save which statement to run.
    EXPECT_EQ(m->Savebj, QStringLiteral("insert"));

    // The apostrophe and the line break are there to prove that typed text reaches the table
    // unchanged.
    const QString symptom = QStringLiteral("病人's 征象\r\n第二行");
    // The steps build on each other: each one fills what the message before it asked for, so the
    // next message proves the order symptom, diagnosis, part, class. The first step does nothing
    // and meets the empty form.
    const struct { std::function<void()> step; const char16_t *message; } checks[] = {
        {[] {}, u"MR征像不能为空,请输入"},
        {[&] { m->Text2->SetText(symptom); }, u"诊断意见不能为空,请输入"},
        {[&] { m->Text3->SetText(QStringLiteral("O'Brien 诊断")); }, u"请在部位列表中选择所属检查部位"},
        {[&] { Choose(m->Combopart, QStringLiteral("头颅")); }, u"请在二级分类列表中选择所属分类"},
    };
    for (const auto &c : checks) {
        c.step();
        // Cleared after each step, so the count of one belongs to this Save alone.
        answers_.clear();
        m->ButtnSave_Click();
        ASSERT_EQ(answers_.requests().size(), 1);
        EXPECT_EQ(answers_.requests()[0].text, QString::fromUtf16(c.message));
        EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("错误"));
        EXPECT_EQ(answers_.requests()[0].icon(), Msg::Critical);
        // A failed check must leave the edit open, otherwise the next step would have nothing to
        // save.
        EXPECT_EQ(m->Savebj, QStringLiteral("insert"));
    }
    const qlonglong before = Count(QStringLiteral("MR_templet"));
    // The last missing value; from here the same edit goes through to the table.
    Choose(m->Comboassort, QStringLiteral("脑梗塞"));
    answers_.clear();
    m->ButtnSave_Click();
    EXPECT_TRUE(answers_.requests().isEmpty()) << Last().toStdString();
    EXPECT_EQ(Count(QStringLiteral("MR_templet")), before + 1);
    // After an insert the window selects its new row, so this id leads to what was just stored.
    const QString id = QString::number(m->SelectedMbid());
    EXPECT_EQ(ScalarText(QStringLiteral("select checksymptom from MR_templet where mbid=?"), {id}), symptom);
    // Text1 was left empty in this edit, and it is stored as Null, not as an empty string.
    // ScalarText gives Null back as "<null>", which keeps the two apart.
    EXPECT_EQ(ScalarText(QStringLiteral("select checkname from MR_templet where mbid=?"), {id}), QStringLiteral("<null>"));
    EXPECT_EQ(ScalarText(QStringLiteral("select assortid from MR_templet where mbid=?"), {id}), QStringLiteral("2"));
    // Into the empty grid: row 1, has-rows look.
    EXPECT_EQ(Listed(m), QStringList{id});
    EXPECT_EQ(m->MSHFlexGrid1->TextMatrix(1, 1), QStringLiteral("O'Brien 诊断"));
    EXPECT_EQ(m->MSHFlexGrid1->HighLight(), 1);
    EXPECT_EQ(Buttons(m), "11101");
    EXPECT_TRUE(m->Savebj.isEmpty());
    EXPECT_TRUE(m->Text2->Locked());

    // Choosing another part empties the class: Save asks for it again.
    m->ButtnNew_Click();
    m->Text2->SetText(QStringLiteral("a"));
    m->Text3->SetText(QStringLiteral("b"));
    Choose(m->Combopart, QStringLiteral("头颅"));
    Choose(m->Comboassort, QStringLiteral("正常"));
    Choose(m->Combopart, QStringLiteral("颈椎"));
    // The old class belongs to the old part. Keeping it would store a template under 头颅 while the
    // box shows 颈椎.
    EXPECT_EQ(m->Comboassort->Text(), QString());
    m->ButtnSave_Click();
    EXPECT_EQ(Last(), QStringLiteral("请在二级分类列表中选择所属分类"));
}

TEST_F(ManagerTest, InsertKeepsItsOwnIdUnderATriggerThatAddsARow)
{
    // Each insert makes a second row with a higher mbid. The "when" condition keeps the trigger
    // from firing on its own 'shadow' row. A window that took the highest mbid as its new id would
    // therefore select the shadow row.
    Exec(QStringLiteral("create trigger shadow_row after insert on MR_templet when new.checksymptom <> 'shadow' "
                        "begin insert into MR_templet (assortid, checksymptom, checkconclusion) "
                        "values (new.assortid, 'shadow', 'shadow'); end"));
    FrmMBmanager *m = Open();
    // Lists template 1 first, so the new row has to be added below it as row 2, unlike the insert
    // into an empty grid.
    Click(m, QStringLiteral("xu1"));
    m->ButtnNew_Click();
    m->Text1->SetText(QStringLiteral("序列"));
    m->Text2->SetText(QStringLiteral("own"));
    m->Text3->SetText(QStringLiteral("own diagnosis"));
    Choose(m->Combopart, QStringLiteral("头颅"));
    Choose(m->Comboassort, QStringLiteral("正常"));
    m->ButtnSave_Click();
    ASSERT_TRUE(answers_.requests().isEmpty()) << Last().toStdString();
    const QString id = QString::number(m->SelectedMbid());
    EXPECT_EQ(ScalarText(QStringLiteral("select checksymptom from MR_templet where mbid=?"), {id}), QStringLiteral("own"));
    // The shadow row is in the table but not in the grid, as saving adds only the window's own row
    // and does not list the class again.
    EXPECT_EQ(Listed(m), (QStringList{"1", id}));
    EXPECT_EQ(m->MSHFlexGrid1->RowSel(), 2);
}

TEST_F(ManagerTest, UpdateMovesATemplateAndAVanishedRowKeepsTheEdit)
{
    FrmMBmanager *m = Open();
    Click(m, QStringLiteral("ro1"));
    m->ButtnUpdate_Click();
    EXPECT_EQ(Buttons(m), "00010");
    EXPECT_EQ(m->Savebj, QStringLiteral("update"));
    // Moves template 1 from class 1 to class 2 within the same part, together with a new
    // diagnosis.
    Choose(m->Comboassort, QStringLiteral("脑梗塞"));
    m->Text3->SetText(QStringLiteral("新的诊断"));
    m->ButtnSave_Click();
    EXPECT_TRUE(answers_.requests().isEmpty()) << Last().toStdString();
    EXPECT_EQ(ScalarText(QStringLiteral("select assortid from MR_templet where mbid=1")), QStringLiteral("2"));
    // The grid row is rewritten in place, and the unchanged count after it shows that the update
    // made no second row.
    EXPECT_EQ(m->MSHFlexGrid1->TextMatrix(1, 1), QStringLiteral("新的诊断"));
    EXPECT_EQ(Count(QStringLiteral("MR_templet")), 5);

    // Deleted on another workstation meanwhile.
    m->ButtnUpdate_Click();
    m->Text3->SetText(QStringLiteral("再改"));
    // Runs after Update has opened the edit, so the window still holds id 1 while the statement
    // behind Save finds no row to change.
    Exec(QStringLiteral("delete from MR_templet where mbid=1"));
    m->ButtnSave_Click();
    EXPECT_EQ(Last(), TextRowGone());
    // The edit stays open with the typed text, so the user can still copy it out.
    EXPECT_EQ(m->Savebj, QStringLiteral("update"));
    EXPECT_EQ(m->Text3->Text(), QStringLiteral("再改"));
    EXPECT_FALSE(m->Text3->Locked());
    EXPECT_EQ(Buttons(m), "00010");
    // Five templates less the deleted one: Save must not bring the row back as a new one.
    EXPECT_EQ(Count(QStringLiteral("MR_templet")), 4);
}

TEST_F(ManagerTest, NamesakesKeepTheirIds)
{
    // A second class "正常" of part 1 and a second part "头颅" with a class.
    Exec(QStringLiteral("insert into MR_assortpart (assortid, assortname, partid) values (6, '正常', 1)"));
    // The new class shares its name with class 1, so only the id can tell which of the two a
    // template belongs to.
    Exec(QStringLiteral("insert into MR_templet (mbid, assortid, checksymptom, checkconclusion) values (6, 6, 's', 'c6')"));
    Exec(QStringLiteral("insert into MR_bodypart (partid, partname) values (7, '头颅')"));
    Exec(QStringLiteral("insert into MR_assortpart (assortid, assortname, partid) values (8, '正常', 7)"));
    Exec(QStringLiteral("insert into MR_templet (mbid, assortid, checksymptom, checkconclusion) values (8, 8, 's', 'c8')"));
    FrmMBmanager *m = Open();
    Click(m, QStringLiteral("xu6"));
    EXPECT_EQ(m->Comboassort->Tag(), QStringLiteral("6"));
    // Part 1 now has the classes 1, 2 and 6, so class 6 stands at index 2. A search by the name
    // "正常" would stop at index 0, which is class 1.
    EXPECT_EQ(m->Comboassort->ListIndex(), 2);
    m->ButtnUpdate_Click();
    // Saved without any change; had the id been looked up by name, the template would have moved
    // to class 1 here.
    m->ButtnSave_Click();
    EXPECT_EQ(ScalarText(QStringLiteral("select assortid from MR_templet where mbid=6")), QStringLiteral("6"));

    Click(m, QStringLiteral("xu8"));
    EXPECT_EQ(m->Combopart->Tag(), QStringLiteral("7"));
    EXPECT_EQ(m->Comboassort->Tag(), QStringLiteral("8"));
    // The second 头颅 has only class 8. Ids 1, 2 and 6 in this list would mean the part had been
    // found by name.
    EXPECT_EQ(m->AssortIds(), QVector<qlonglong>{8});
    m->ButtnUpdate_Click();
    m->ButtnSave_Click();
    EXPECT_EQ(ScalarText(QStringLiteral("select assortid from MR_templet where mbid=8")), QStringLiteral("8"));
}

TEST_F(ManagerTest, IdsAboveSixteenBitsAreShownUpdatedAndDeleted)
{
    // 40000 and 50000 are above 32767, the limit of a signed 16-bit number, and 70000 is above
    // 65535 as well, so a narrow type anywhere on the way would change or lose an id.
    Exec(QStringLiteral("insert into MR_bodypart (partid, partname) values (40000, '胸部')"));
    Exec(QStringLiteral("insert into MR_assortpart (assortid, assortname, partid) values (50000, '肺炎', 40000)"));
    Exec(QStringLiteral("insert into MR_templet (mbid, assortid, checksymptom, checkconclusion) values (70000, 50000, 's', 'c')"));
    FrmMBmanager *m = Open();
    Click(m, QStringLiteral("ro40000"));
    EXPECT_EQ(m->SelectedMbid(), 70000);
    EXPECT_EQ(m->Combopart->Tag(), QStringLiteral("40000"));
    EXPECT_EQ(m->Comboassort->Tag(), QStringLiteral("50000"));
    m->ButtnUpdate_Click();
    m->Text3->SetText(QStringLiteral("c2"));
    m->ButtnSave_Click();
    // The diagnosis and the class id are joined: "c2" and 50000 give "c250000", so one value
    // proves both.
    EXPECT_EQ(ScalarText(QStringLiteral("select checkconclusion || assortid from MR_templet where mbid=70000")),
              QStringLiteral("c250000"));
    // The answer is queued first, because the question is asked and answered inside the click.
    answers_.push(Msg::OK);
    m->ButtnDel_Click();
    EXPECT_EQ(ScalarText(QStringLiteral("select count(*) from MR_templet where mbid=70000")), QStringLiteral("0"));
}

TEST_F(ManagerTest, DeletesTheOnlyAndOneOfSeveral)
{
    FrmMBmanager *m = Open();
    // No row is selected yet, so Delete explains that instead of asking for confirmation.
    m->ButtnDel_Click();
    EXPECT_EQ(Last(), QStringLiteral("请选择你要删除的模板"));
    EXPECT_EQ(answers_.requests().last().title, QStringLiteral("系统错误"));

    Click(m, QStringLiteral("ro1"));
    answers_.clear();
    // Cancel must leave the table alone; the question names the id of the selected template, here
    // 1.
    answers_.push(Msg::Cancel);
    m->ButtnDel_Click();
    EXPECT_EQ(Last(), QStringLiteral("你将删除自动编号为 1 的模板,删除后将不能恢复.请确认是否删除?"));
    EXPECT_EQ(answers_.requests().last().buttons(), Msg::OKCancel);
    EXPECT_EQ(Count(QStringLiteral("MR_templet")), 5);

    answers_.push(Msg::OK);
    m->ButtnDel_Click();
    EXPECT_EQ(Count(QStringLiteral("MR_templet")), 4);
    // With template 1 gone, template 2 moves up into its place and is selected and shown, so the
    // panel never keeps the texts of the deleted one.
    EXPECT_EQ(Listed(m), QStringList{"2"});
    EXPECT_EQ(m->SelectedMbid(), 2);
    EXPECT_EQ(m->Comboassort->Text(), QStringLiteral("脑梗塞"));
    EXPECT_EQ(Buttons(m), "11101");

    answers_.push(Msg::OK);
    m->ButtnDel_Click();
    EXPECT_EQ(Count(QStringLiteral("MR_templet")), 3);
    // Deleting the last row brings back the look of an empty listing: one blank row, no highlight,
    // white grid lines, an empty panel and only New enabled.
    EXPECT_EQ(Listed(m), QStringList{""});
    EXPECT_EQ(m->MSHFlexGrid1->HighLight(), 0);
    EXPECT_EQ(m->MSHFlexGrid1->GridColor(), 0xFFFFFFu);
    EXPECT_EQ(m->SelectedMbid(), 0);
    EXPECT_EQ(m->Text3->Text(), QString());
    EXPECT_EQ(Buttons(m), "10000");
}

TEST_F(ManagerTest, WithoutRightSixNothingIsWrittenOnAnyPath)
{
    SetRight6(false);
    FrmMBmanager *m = Open();
    // Without the right New is off too. Load comes on with a selected template, since it does not
    // write to the template table.
    EXPECT_EQ(Buttons(m), "00000");
    Click(m, QStringLiteral("ro1"));
    EXPECT_EQ(Buttons(m), "00001");
    SelectRow(m, 2);
    EXPECT_EQ(Buttons(m), "00001");
    // Ids and diagnoses of all templates in one string, compared again at the end, so a changed,
    // added or removed row shows up.
    const QString before = ScalarText(QStringLiteral("select group_concat(mbid || checkconclusion) from MR_templet"));
    m->ButtnNew_Click();
    EXPECT_TRUE(m->Text2->Locked());
    m->ButtnUpdate_Click();
    // Set by hand, as Update refused to open an edit. Save now finds an edit state and still must
    // not write, which shows that it does not rely on the buttons being off.
    m->Savebj = QStringLiteral("update");
    m->ButtnSave_Click();
    // OK is ready in case Delete should ask, so that a Cancel could not be the reason why the row
    // survives.
    answers_.push(Msg::OK);
    m->ButtnDel_Click();
    EXPECT_EQ(ScalarText(QStringLiteral("select group_concat(mbid || checkconclusion) from MR_templet")), before);
    EXPECT_EQ(Buttons(m), "00001");
}

// A failing statement shows its text and changes nothing else.
TEST_F(ManagerTest, FailingStatementsShowTheirTextAndKeepTheState)
{
    FrmMBmanager *m = Open();
    Click(m, QStringLiteral("ro1"));
    // Makes statements fail whose text begins with the given words; the others run as usual, so a
    // test can break one step and leave the rest working.
    auto failOn = [](const char *start) {
        FailStatements([start](const QString &sql) { return sql.startsWith(QLatin1String(start)); },
                       QStringLiteral("42S02"), 208, QStringLiteral("no such table"));
    };
    // The class listing: grid emptied, panel and buttons untouched.
    failOn("select * from MR_templet where");
    Click(m, QStringLiteral("xu2"));
    EXPECT_TRUE(Last().contains(QStringLiteral("no such table")));
    EXPECT_EQ(answers_.requests().last().title, QStringLiteral("错误"));
    EXPECT_EQ(Listed(m), QStringList{""});
    // The grid was emptied for the new listing, but the panel still holds template 1 and its id,
    // so the buttons rightly stay on.
    EXPECT_EQ(m->SelectedMbid(), 1);
    EXPECT_EQ(m->Text3->Text(), QStringLiteral("头颅MR平扫未见明显异常。"));
    EXPECT_EQ(Buttons(m), "11101");

    // The insert: the edit and the typed values stay for a second try.
    SetFailureInjector(nullptr);
    // Lists again after the failure is lifted, so the insert starts from a filled grid.
    Click(m, QStringLiteral("ro1"));
    m->ButtnNew_Click();
    m->Text2->SetText(QStringLiteral("a"));
    m->Text3->SetText(QStringLiteral("b"));
    Choose(m->Combopart, QStringLiteral("头颅"));
    Choose(m->Comboassort, QStringLiteral("正常"));
    answers_.clear();
    failOn("insert into MR_templet");
    m->ButtnSave_Click();
    // Lifted before the checks, so the second Save below meets a working table.
    SetFailureInjector(nullptr);
    EXPECT_TRUE(Last().contains(QStringLiteral("no such table")));
    EXPECT_EQ(m->Savebj, QStringLiteral("insert"));
    EXPECT_EQ(m->Text2->Text(), QStringLiteral("a"));
    EXPECT_EQ(Buttons(m), "00010");
    EXPECT_EQ(Count(QStringLiteral("MR_templet")), 5);
    answers_.clear();
    // Nothing is typed again: the second try uses the kept values and takes the count from 5 to 6.
    m->ButtnSave_Click();
    EXPECT_TRUE(answers_.requests().isEmpty()) << Last().toStdString();
    EXPECT_EQ(Count(QStringLiteral("MR_templet")), 6);
}

// One row of the hand-off table: the editor's texts before the load and the texts expected after
// it. A control missing from the map counts as empty.
struct HandOffCase {
    const char *name;
    QMap<C, QString> before;
    QMap<C, QString> after;
};

TEST_F(ManagerTest, LoadAppendsToTheEditorAsTheTableSays)
{
    const QString symptom1 = QStringLiteral("脑实质内未见异常信号影，灰白质分界清楚。\r\n脑室系统大小、形态正常，脑沟、脑裂未见增宽，中线结构居中。");
    const QString conclusion1 = QStringLiteral("头颅MR平扫未见明显异常。");
    const QString name1 = QStringLiteral("T1WI、T2WI、FLAIR");
    // A separator is added only when the target already has text: a comma for the part, two blanks
    // for Text14, two line breaks for Text15 and one for Text16. Old text is not trimmed, so "旧征象"
    // with its own line break ends up with three before the new text. An equal part name is
    // appended again.
    const HandOffCase cases[] = {
        {"empty targets", {}, {{C::Combopart, "头颅"}, {C::Text14, name1}, {C::Text15, symptom1}, {C::Text16, conclusion1}}},
        {"filled targets, equal part name",
         {{C::Combopart, "头颅"}, {C::Text14, "T2"}, {C::Text15, "旧征象\r\n"}, {C::Text16, "旧诊断"}},
         {{C::Combopart, "头颅,头颅"},
          {C::Text14, "T2  " + name1},
          {C::Text15, "旧征象\r\n\r\n\r\n" + symptom1},
          {C::Text16, "旧诊断\r\n" + conclusion1}}},
    };
    for (const HandOffCase &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEditor editor;
        editor.texts = c.before;
        FrmMBmanager *m = Open(QStringLiteral("load"), &editor);
        EXPECT_TRUE(m->ButtnLoad->isVisible());
        Click(m, QStringLiteral("xu1"));
        m->ButtnLoad_Click();
        // Load finishes the window's work, so it hides itself, while OpenStatus keeps "load".
        EXPECT_FALSE(m->isVisible());
        EXPECT_EQ(m->OpenStatus, QStringLiteral("load"));
        // Compared control by control, because the map after a load may hold entries that the
        // expected map leaves out.
        for (C control : {C::Combopart, C::Text14, C::Text15, C::Text16})
            EXPECT_EQ(editor.texts.value(control), c.after.value(control)) << int(control);
        managers_.clear();
    }

    // An empty checkname appends two blanks; a second load appends again.
    RecordingEditor editor;
    editor.texts[C::Text14] = QStringLiteral("T1");
    for (int i = 0; i < 2; ++i) {
        FrmMBmanager *m = Open(QStringLiteral("load"), &editor);
        Click(m, QStringLiteral("xu5"));
        m->ButtnLoad_Click();
    }
    // "T1" with two blanks from each of the two loads gives four; the empty name itself adds
    // nothing.
    EXPECT_EQ(editor.texts[C::Text14], QStringLiteral("T1    "));
    EXPECT_EQ(editor.texts[C::Combopart], QStringLiteral("膝关节,膝关节"));
    // The first load meets an empty Text16 and adds no line break, the second puts one between the
    // two copies.
    EXPECT_EQ(editor.texts[C::Text16], QStringLiteral("内侧半月板后角撕裂（III度）。\r\n内侧半月板后角撕裂（III度）。"));

    // Quit and the close box write nothing; Quit empties OpenStatus.
    editor.writes.clear();
    FrmMBmanager *m = Open(QStringLiteral("load"), &editor);
    Click(m, QStringLiteral("xu1"));
    m->close();
    EXPECT_EQ(m->OpenStatus, QStringLiteral("load"));
    m = Open(QStringLiteral("load"), &editor);
    Click(m, QStringLiteral("xu1"));
    m->ButtnQuit_Click();
    EXPECT_TRUE(m->OpenStatus.isEmpty());
    EXPECT_TRUE(editor.writes.isEmpty());
}

TEST_F(ManagerTest, SetAsTemplateSavesTheReportTextsAndKeepsThemOnAFailedCheck)
{
    // Built by hand, as ConfigureFromReport takes the place of the browsing setup that Open uses.
    auto *m = new FrmMBmanager(session_, nullptr);
    managers_.emplace_back(m);
    m->Form_Load();
    m->ConfigureFromReport(QStringLiteral("T1WI、DWI"), QStringLiteral("征象\r\n两行"), QStringLiteral("诊断"));
    m->show();
    // The window opens with the insert already under way, so the fields are unlocked and Save can
    // be used without pressing New.
    EXPECT_EQ(Buttons(m), "00010");
    EXPECT_FALSE(m->Combopart->Locked());
    EXPECT_EQ(m->Text2->ForeColor(), 0u);
    EXPECT_EQ(m->Savebj, QStringLiteral("insert"));
    m->ButtnSave_Click();
    // The handed-over texts pass the first two checks, so the first thing asked for is the part,
    // which the report does not supply.
    EXPECT_EQ(Last(), QStringLiteral("请在部位列表中选择所属检查部位"));
    EXPECT_EQ(m->Text2->Text(), QStringLiteral("征象\r\n两行"));
    EXPECT_EQ(m->Text1->Text(), QStringLiteral("T1WI、DWI"));
    Choose(m->Combopart, QStringLiteral("颈椎"));
    Choose(m->Comboassort, QStringLiteral("颈椎病"));
    answers_.clear();
    m->ButtnSave_Click();
    ASSERT_TRUE(answers_.requests().isEmpty()) << Last().toStdString();
    const QString id = QString::number(m->SelectedMbid());
    EXPECT_EQ(ScalarText(QStringLiteral("select checkname from MR_templet where mbid=?"), {id}), QStringLiteral("T1WI、DWI"));
    EXPECT_EQ(ScalarText(QStringLiteral("select checksymptom from MR_templet where mbid=?"), {id}), QStringLiteral("征象\r\n两行"));
    // Nothing was listed before, so the stored template becomes the only row and the window
    // returns to its normal state.
    EXPECT_EQ(Listed(m), QStringList{id});
    EXPECT_EQ(Buttons(m), "11101");
}

// The three openers through the registry, by right 6: what the modal window
// shows when it opens, and the picker writing into the editor it was opened over.
WindowArgs OnSession(WindowArgs args, const Mmain::Session &session)
{
    // The arguments come in as a copy, so a list written directly in the call can get its session
    // and be passed on.
    SetSessionArg(&args, session);
    return args;
}

TEST_F(ManagerTest, OpenersConfigureTheModalWindow)
{
    InstallTemplateCommands();
    // What the window showed at the moment it became modal. The name stays empty if no manager was
    // found, which makes the name check fail.
    struct Seen {
        QString name, text2;
        std::string buttons;
        bool modal = false, loadVisible = false, locked = true;
        QString openStatus, savebj;
    };
    // Queues the look at the window before the call that blocks on it. The record is filled
    // through a pointer, so it must live until that call has returned.
    auto inspect = [](Seen *seen, std::function<void(FrmMBmanager *)> act) {
        QTimer::singleShot(0, [seen, act] {
            auto *m = qobject_cast<FrmMBmanager *>(QApplication::activeModalWidget());
            if (!m)
                return;
            seen->name = m->objectName();
            seen->modal = m->isModal();
            seen->buttons = Buttons(m);
            seen->loadVisible = m->ButtnLoad->isVisible();
            seen->locked = m->Text2->Locked();
            seen->text2 = m->Text2->Text();
            seen->openStatus = m->OpenStatus;
            seen->savebj = m->Savebj;
            // Comes last because it closes the window: the state has to be copied before, and
            // without this the opening call would not return.
            act(m);
        });
    };
    for (bool right6 : {true, false}) {
        SCOPED_TRACE(right6);
        SetRight6(right6);
        Seen menu;
        inspect(&menu, [](FrmMBmanager *m) { m->ButtnQuit_Click(); });
        // The command takes its session from the worklist; no reports are needed for it.
        MemoryWorklist noList;
        noList.session = &session_;
        EXPECT_TRUE(RunMainCommand(MainCommand::TemplateManager, noList));
        EXPECT_EQ(menu.name, QStringLiteral("FrmMBmanager"));
        EXPECT_TRUE(menu.modal);
        // Right 6 decides about New here; the window opens either way.
        EXPECT_EQ(menu.buttons, right6 ? "10000" : "00000");
        EXPECT_FALSE(menu.loadVisible);
        EXPECT_TRUE(menu.openStatus.isEmpty());

        RecordingEditor editor;
        Seen picker;
        inspect(&picker, [](FrmMBmanager *m) {
            Click(m, QStringLiteral("xu3"));
            m->ButtnLoad_Click();
        });
        // The editor is both a widget and a load target, so the one pointer given here is enough
        // for the picked texts to arrive in it.
        EXPECT_TRUE(OpenWindowByName(QStringLiteral("FrmMBmanager"), &editor, OnSession({{QStringLiteral("OpenStatus"), QStringLiteral("load")}}, session_)));
        EXPECT_EQ(picker.buttons, right6 ? "10000" : "00000");
        EXPECT_TRUE(picker.loadVisible);
        EXPECT_EQ(picker.openStatus, QStringLiteral("load"));
        // Checked for both values of the right, so picking a template must work without right 6.
        EXPECT_EQ(editor.texts.value(C::Combopart), QStringLiteral("颈椎"));
        EXPECT_EQ(editor.texts.value(C::Text16), QStringLiteral("颈椎退行性变；C4/5、C5/6椎间盘突出。"));
        // Carries out pending deletions at once, so no closed window is left over for the next
        // round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SetRight6(true);
    Seen report;
    inspect(&report, [](FrmMBmanager *m) { m->close(); });
    // "insert" in Savebj and the three texts make this the opening from a report: the window
    // starts in an unlocked edit with these texts, and there is no editor to load into.
    EXPECT_TRUE(OpenWindowByName(QStringLiteral("FrmMBmanager"), nullptr,
                                 OnSession({{QStringLiteral("OpenStatus"), QString()}, {QStringLiteral("Savebj"), QStringLiteral("insert")},
                                  {QStringLiteral("Text1"), QStringLiteral("T1")}, {QStringLiteral("Text2"), QStringLiteral("征象")},
                                  {QStringLiteral("Text3"), QStringLiteral("诊断")}}, session_)));
    EXPECT_EQ(report.buttons, "00010");
    EXPECT_FALSE(report.locked);
    EXPECT_EQ(report.text2, QStringLiteral("征象"));
    EXPECT_EQ(report.savebj, QStringLiteral("insert"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both registrations are global, so they are emptied for the tests that follow.
    SetWindowOpener(QStringLiteral("FrmMBmanager"), {});
    SetMainCommandHandler(MainCommand::TemplateManager, {});
}

}  // namespace
