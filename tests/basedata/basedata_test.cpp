// What the dialogs add to the list-and-edit pattern: department keys and
// renumbering, choice of parts and departments by id, user accounts and their
// protected administrator, and the report item captions.
#include "listedit_fixture.h"

#include "failstatements.h"
#include "picturebox.h"
#include "printsettings.h"
#include "templatestore.h"

#include <QCheckBox>

namespace {

// The case tables hold plain char literals in UTF-8, Chinese text included, so they are decoded as
// UTF-8 before they meet a QString.
QString Q(const char *s) { return QString::fromUtf8(s); }

// Rows are found by key and not by position, so rows that a test inserts beforehand do not shift
// the ones it means.
class BaseDataTest : public ListEditFixture {
protected:
    // Index of the grid row whose column 0 is `key` (0 when none).
    static int RowOf(ListEditDialog *d, const QString &key)
    {
        // Row 0 is the heading, which is why the search starts at 1 and 0 is free to mean "none".
        for (int r = 1; r < d->MSHFlexGrid1->Rows(); ++r)
            if (d->MSHFlexGrid1->TextMatrix(r, 0) == key)
                return r;
        return 0;
    }
    static void Select(ListEditDialog *d, const QString &key)
    {
        // A failed assertion here leaves only Select, not the test that called it; the test then
        // goes on with the row selected before.
        const int row = RowOf(d, key);
        ASSERT_GT(row, 0) << key.toStdString();
        // Moving the current row makes the dialog load its panel; the tests read BoxText and
        // SelectedKey straight afterwards.
        d->MSHFlexGrid1->SetRow(row);
    }
};

// --- departments -------------------------------------------------------------

TEST_F(BaseDataTest, DepartmentKeysMustBeWhole32BitNumbers)
{
    // A null `stored` marks a text to be refused. The others give the key in its plain form: " 007
    // " is saved as "7", "+15" as "15". The limits are tried from both sides at the top:
    // 2147483647 passes, 2147483648 does not.
    const struct { const char *typed; const char *stored; } cases[] = {
        {"12", "12"}, {" 007 ", "7"}, {"+15", "15"}, {"-3", "-3"}, {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"}, {"A12", nullptr}, {"12.5", nullptr}, {"1e3", nullptr},
        {"2147483648", nullptr}, {"1 2", nullptr}, {"0x10", nullptr}, {"1,000", nullptr}, {"-", nullptr},
    };
    // One dialog serves all cases. A refused case leaves it in insert mode, so the next New has to
    // start over from there too.
    DictionaryDialog *d = Open(new DictionaryDialog(Dictionary::Departments, Skin()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied for each case, so that the count of boxes below belongs to this text alone.
        answers_.clear();
        d->ButtnNew_Click();
        d->SetBoxText(0, Q(c.typed));
        d->SetBoxText(1, QStringLiteral("测试科"));
        d->ButtnSave_Click();
        if (!c.stored) {
            ASSERT_EQ(answers_.requests().size(), 1);
            EXPECT_EQ(LastMessage(), "科室编号必须为数字,请重新输入");
            EXPECT_EQ(answers_.requests().first().icon(), Msg::Information);
            EXPECT_EQ(answers_.requests().first().title, QStringLiteral("提示"));
            // After a refusal the key box has the focus with its whole text selected, so typing
            // replaces it. The text is still as typed, not brought into the plain form.
            EXPECT_EQ(d->focusWidget(), d->Box(0));
            EXPECT_EQ(static_cast<QLineEdit *>(d->Box(0))->selectedText(), Q(c.typed));
            EXPECT_EQ(d->EditMode(), QStringLiteral("insert"));
            continue;
        }
        ASSERT_TRUE(answers_.requests().isEmpty()) << LastMessage();
        EXPECT_EQ(ScalarText(QStringLiteral("select ksname from section where ksid = ?"), {Q(c.stored)}),
                  QStringLiteral("测试科"));
        // Saving reloads the grid and selects the saved row. That search must use the stored key
        // as well: looking for "+15" would miss the row "15".
        EXPECT_EQ(d->MSHFlexGrid1->TextMatrix(d->MSHFlexGrid1->RowSel(), 0), Q(c.stored));
        EXPECT_EQ(d->SelectedKey(), Q(c.stored));
        EXPECT_EQ(d->BoxText(0), Q(c.stored));
    }
}

// One fault is mended before each Save, so each message shows that the check before it now passes:
// empty key, key not a number, empty name.
TEST_F(BaseDataTest, DepartmentChecksComeInOrder)
{
    DictionaryDialog *d = Open(new DictionaryDialog(Dictionary::Departments, Skin()));
    d->ButtnNew_Click();
    d->ButtnSave_Click();
    EXPECT_EQ(LastMessage(), "科室编号不能为空,请输入");
    // The name is empty too, yet only one box appears: checking stops at the first fault.
    EXPECT_EQ(answers_.requests().size(), 1);
    d->SetBoxText(0, QStringLiteral("A12"));
    d->ButtnSave_Click();
    EXPECT_EQ(LastMessage(), "科室编号必须为数字,请重新输入");
    d->SetBoxText(0, QStringLiteral("88"));
    d->ButtnSave_Click();
    EXPECT_EQ(LastMessage(), "科室名称名称不能为空,请输入");
    EXPECT_EQ(d->focusWidget(), d->Box(1));
    d->SetBoxText(1, QStringLiteral("新科"));
    d->ButtnSave_Click();   // corrected without pressing New again
    // Three refusals gave three boxes; the last Save added none.
    EXPECT_EQ(answers_.requests().size(), 3);
    EXPECT_EQ(ScalarText(QStringLiteral("select ksname from section where ksid = '88'")), QStringLiteral("新科"));
}

// The dialog stays open throughout, and department 2 goes to 20, fails to go to 3, goes to 21 and
// is then deleted, its two doctors being counted after each step.
TEST_F(BaseDataTest, RenumberingADepartmentCarriesItsDoctors)
{
    DictionaryDialog *d = Open(new DictionaryDialog(Dictionary::Departments, Skin()));
    Select(d, QStringLiteral("2"));
    d->ButtnUpdate_Click();
    // The leading blank must be gone from both tables; doctors stored under " 20" would no longer
    // match department "20".
    d->SetBoxText(0, QStringLiteral(" 20"));
    d->ButtnSave_Click();
    ASSERT_TRUE(answers_.requests().isEmpty()) << LastMessage();
    EXPECT_EQ(ScalarText(QStringLiteral("select count(*) from section where ksid = '2'")), QStringLiteral("0"));
    EXPECT_EQ(ScalarText(QStringLiteral("select ksname from section where ksid = '20'")), QStringLiteral("神经内科"));
    EXPECT_EQ(ScalarText(QStringLiteral("select count(*) from doctor where ksid = '20'")), QStringLiteral("2"));
    EXPECT_EQ(ScalarText(QStringLiteral("select count(*) from doctor where ksid = '2'")), QStringLiteral("0"));
    EXPECT_EQ(d->MSHFlexGrid1->TextMatrix(d->MSHFlexGrid1->RowSel(), 0), QStringLiteral("20"));

    // A number that another department has: refused, and nothing moves.
    d->ButtnUpdate_Click();
    d->SetBoxText(0, QStringLiteral("3"));
    d->ButtnSave_Click();
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests().first().title, QStringLiteral("错误"));
    // The edit stays open after the refusal, so the key can be corrected without pressing Update
    // again.
    EXPECT_EQ(d->EditMode(), QStringLiteral("update"));
    EXPECT_EQ(ScalarText(QStringLiteral("select count(*) from doctor where ksid = '20'")), QStringLiteral("2"));
    // Department 3 has one doctor of its own. Had the two of department 20 moved before the
    // refusal, the count here would be 3.
    EXPECT_EQ(ScalarText(QStringLiteral("select count(*) from doctor where ksid = '3'")), QStringLiteral("1"));
    EXPECT_EQ(ScalarText(QStringLiteral("select ksname from section where ksid = '20'")), QStringLiteral("神经内科"));
    EXPECT_EQ(ScalarText(QStringLiteral("select ksname from section where ksid = '3'")), QStringLiteral("骨科"));
    // The layer is out of its transaction: the next save works.
    d->SetBoxText(0, QStringLiteral("21"));
    // The row being edited is still 20, so this save takes 20 to 21. The box count stays at the
    // one from the refusal.
    d->ButtnSave_Click();
    EXPECT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(ScalarText(QStringLiteral("select count(*) from doctor where ksid = '21'")), QStringLiteral("2"));

    // Deleting a department leaves its doctors.
    d->ButtnDel_Click();
    EXPECT_EQ(ScalarText(QStringLiteral("select count(*) from section where ksid = '21'")), QStringLiteral("0"));
    // The doctors keep ksid 21, which now names no department: the delete neither removes them nor
    // clears their column.
    EXPECT_EQ(ScalarText(QStringLiteral("select count(*) from doctor where ksid = '21'")), QStringLiteral("2"));
}

// --- requesting doctors ------------------------------------------------------

TEST_F(BaseDataTest, NamesakeDepartmentsKeepTheirNumbers)
{
    // Two departments now share a caption, so the text of the list cannot tell them apart.
    // ListIds(2) can: it holds the department number of each list entry, at the same index.
    Exec(QStringLiteral("insert into section values ('6', '神经内科')"));   // namesake of 2
    Exec(QStringLiteral("insert into doctor values ('06', '周婷', '6')"));
    Exec(QStringLiteral("insert into section values ('007', '旧编号科')"));   // not a plain number
    Exec(QStringLiteral("insert into doctor values ('07', '无科室', null)"));
    FrmJCbgdc *d = Open(new FrmJCbgdc(Skin()));
    ComboBox *list = d->Comboks();
    // The table has seven rows by now, five from the demo and two inserted here.
    EXPECT_EQ(list->ListCount(), 6);   // the five demo departments and 6; "007" stays out
    // The ids are held as numbers, so "007" would become 7, and a doctor saved with it would point
    // at a department that does not exist.
    EXPECT_EQ(d->ListIds(2).indexOf(7), -1);
    // Row 1's department is chosen on loading: it saves without choosing.
    const QString first = d->SelectedKey();
    const QString firstKsid = ScalarText(QStringLiteral("select ksid from doctor where dcid = ?"), {first});
    d->ButtnUpdate_Click();
    d->ButtnSave_Click();
    EXPECT_TRUE(answers_.requests().isEmpty()) << LastMessage();
    EXPECT_EQ(ScalarText(QStringLiteral("select ksid from doctor where dcid = ?"), {first}), firstKsid);

    // One doctor from each namesake: 01 belongs to 2, 06 to 6. Choosing by caption would give both
    // the same entry, and one of them would change department on saving.
    for (const char *dcid : {"01", "06"}) {
        SCOPED_TRACE(dcid);
        const QString ksid = ScalarText(QStringLiteral("select ksid from doctor where dcid = ?"), {Q(dcid)});
        Select(d, Q(dcid));
        EXPECT_EQ(d->BoxText(2), QStringLiteral("神经内科"));
        // Asserted, because the index is used on the next line and -1 lies outside the list.
        ASSERT_GE(list->ListIndex(), 0);
        EXPECT_EQ(d->ListIds(2)[list->ListIndex()], ksid.toLongLong());
        d->ButtnUpdate_Click();
        // Update must leave the chosen entry alone. Finding it again by its text would stop at the
        // first namesake.
        EXPECT_EQ(d->ListIds(2)[list->ListIndex()], ksid.toLongLong());
        // Another field is changed so that the save has something to write; the department must
        // come through as it was.
        d->SetBoxText(1, d->BoxText(1) + QStringLiteral("甲"));
        d->ButtnSave_Click();
        EXPECT_TRUE(answers_.requests().isEmpty()) << LastMessage();
        EXPECT_EQ(ScalarText(QStringLiteral("select ksid from doctor where dcid = ?"), {Q(dcid)}), ksid);
    }

    // A doctor without a department is listed, with no entry chosen.
    Select(d, QStringLiteral("07"));
    EXPECT_EQ(d->BoxText(2), QString());
    // No entry is chosen, so saving asks for a department instead of quietly taking the first one
    // in the list.
    EXPECT_EQ(list->ListIndex(), -1);
    d->ButtnUpdate_Click();
    d->ButtnSave_Click();
    EXPECT_EQ(LastMessage(), "所属科室不能为空,请输入");
}

TEST_F(BaseDataTest, ATypedDepartmentIsRefused)
{
    FrmJCbgdc *d = Open(new FrmJCbgdc(Skin()));
    // Counted beforehand, since the refused save must not leave a doctor without a valid
    // department.
    const qlonglong doctors = Count(QStringLiteral("doctor"));
    d->ButtnNew_Click();
    Type(d, {QStringLiteral("d50"), QStringLiteral("新医师")});
    // SetText puts text in the box without choosing an entry. The dialog goes by the chosen entry,
    // so even a caption that is in the list is refused.
    d->Comboks()->SetText(QStringLiteral("放射科"));   // typed, though an entry has it
    d->ButtnSave_Click();
    EXPECT_EQ(LastMessage(), "所属科室输入不正确");
    EXPECT_EQ(answers_.requests().last().title, QStringLiteral("错误"));
    EXPECT_EQ(d->focusWidget(), d->Box(2));
    EXPECT_EQ(d->BoxText(2), QStringLiteral("放射科"));
    EXPECT_EQ(Count(QStringLiteral("doctor")), doctors);
    // Choosing an entry is all the correction needed, as insert mode is still on. Entry 0 carries
    // department number 1, which is what the table gets.
    d->Comboks()->SetListIndex(0);
    d->ButtnSave_Click();
    EXPECT_EQ(ScalarText(QStringLiteral("select ksid from doctor where dcid = 'd50'")), QStringLiteral("1"));
    // The grid shows the department's name where the table holds its number.
    EXPECT_EQ(d->MSHFlexGrid1->TextMatrix(d->MSHFlexGrid1->RowSel(), 2), QStringLiteral("放射科"));
}

// --- part classes ------------------------------------------------------------

TEST_F(BaseDataTest, NamesakePartsKeepTheirIds)
{
    Exec(QStringLiteral("insert into MR_bodypart (partid, partname) values (40001, '头颅')"));   // namesake of 1
    Exec(QStringLiteral("insert into MR_assortpart (assortid, assortname, partid) values (40002, '同名部位的分类', 40001)"));
    FrmMBassort *d = Open(new FrmMBassort(Skin()));
    ComboBox *list = d->Text2();
    // Each pair is a class and the id of its part. Both parts are called 头颅, so only the id shows
    // which one was chosen.
    for (const auto &c : {std::pair<const char *, qlonglong>{"1", 1}, {"40002", 40001}}) {
        SCOPED_TRACE(c.first);
        Select(d, Q(c.first));
        EXPECT_EQ(d->BoxText(1), QStringLiteral("头颅"));
        ASSERT_GE(list->ListIndex(), 0);
        EXPECT_EQ(d->PartIds()[list->ListIndex()], c.second);
        // The list's Tag repeats the chosen part's id as text and has to keep step with the index.
        EXPECT_EQ(list->Tag(), QString::number(c.second));
        d->ButtnUpdate_Click();
        d->SetBoxText(0, d->BoxText(0) + QStringLiteral("改"));
        d->ButtnSave_Click();
        EXPECT_TRUE(answers_.requests().isEmpty()) << LastMessage();
        EXPECT_EQ(ScalarText(QStringLiteral("select partid from MR_assortpart where assortid = ?"), {Q(c.first)}),
                  QString::number(c.second));
    }
    // A typed part is refused and emptied.
    const qlonglong classes = Count(QStringLiteral("MR_assortpart"));
    d->ButtnNew_Click();
    d->SetBoxText(0, QStringLiteral("新分类"));
    list->SetText(QStringLiteral("颈椎"));
    d->ButtnSave_Click();
    EXPECT_EQ(LastMessage(), "请在部位列表中选择所属检查部位");
    // Unlike the department box of the doctors' dialog, which keeps the refused text, this one is
    // cleared.
    EXPECT_EQ(d->BoxText(1), QString());
    EXPECT_EQ(d->focusWidget(), d->Box(1));
    EXPECT_EQ(Count(QStringLiteral("MR_assortpart")), classes);
    // A class whose part is gone is not listed.
    Exec(QStringLiteral("delete from MR_bodypart where partid = 40001"));
    // A newly opened dialog reads its rows afresh. Only the part was deleted above, and the class
    // must drop out of the grid with it.
    FrmMBassort *again = Open(new FrmMBassort(Skin()));
    EXPECT_EQ(RowOf(again, QStringLiteral("40002")), 0);
}

TEST_F(BaseDataTest, SyncComboIndexChoosesTheFirstEqualEntry)
{
    // Works on a bare ComboBox without a dialog: the index follows the text, by whole entries.
    ComboBox box;
    SyncComboIndex(&box);   // empty list: nothing
    EXPECT_EQ(box.ListIndex(), -1);
    for (const char *t : {"颈椎", "头颅", "头颅"})
        box.AddItem(Q(t));
    box.SetText(QStringLiteral("头颅"));
    SyncComboIndex(&box);
    // Entries 1 and 2 are equal and the first wins. This is why the dialogs above cannot rely on
    // the text where names repeat.
    EXPECT_EQ(box.ListIndex(), 1);
    box.SetText(QStringLiteral("头"));
    SyncComboIndex(&box);
    // 头 is only the beginning of 头颅. A partial match does not count, and the index 1 left from
    // before is reset to -1.
    EXPECT_EQ(box.ListIndex(), -1);
}

// --- user accounts -------------------------------------------------------------

std::string Rights(FrmJCdoctor *d)
{
    // One digit for each box in the order of Checkqx, so a set of rights compares as a short text:
    // "11010110" has the first, second, fourth, sixth and seventh box checked.
    std::string s;
    for (QCheckBox *b : d->Checkqx)
        s += b->isChecked() ? '1' : '0';
    return s;
}

TEST_F(BaseDataTest, ANewUserGetsTheDefaultRightsAndNoPassword)
{
    FrmJCdoctor *d = Open(new FrmJCdoctor(Skin()));
    EXPECT_EQ(Rights(d), "11111111");   // admin, row 1, from the first record
    // The rights can be changed only during an edit: Picqx is enabled by New or Update and
    // disabled again by a successful Save.
    EXPECT_FALSE(d->Picqx->isEnabled());
    d->ButtnNew_Click();
    // The checks of the administrator, shown until now, must not carry over to the new user.
    EXPECT_EQ(Rights(d), "11010110");
    EXPECT_TRUE(d->Picqx->isEnabled());
    Type(d, {QStringLiteral("zhao"), QStringLiteral("赵医生")});
    d->ButtnSave_Click();
    ASSERT_TRUE(answers_.requests().isEmpty()) << LastMessage();
    EXPECT_FALSE(d->Picqx->isEnabled());
    // "<null>" is how ScalarText reports Null, so this tells a missing password from an empty one.
    EXPECT_EQ(ScalarText(QStringLiteral("select userpassword from MR_users where userid = 'zhao'")), QStringLiteral("<null>"));
    // The columns are joined in the order of the boxes. A Null in one of them would turn the whole
    // text into Null and fail the comparison.
    EXPECT_EQ(ScalarText(QStringLiteral("select qx1||qx2||qx3||qx4||qx5||qx6||qx7||qx8 from MR_users where userid = 'zhao'")),
              QStringLiteral("11010110"));
}

TEST_F(BaseDataTest, AnUpdateKeepsThePasswordRecord)
{
    // The dialog has no need to understand this text; it must come back character for character.
    const QString record = QStringLiteral("pbkdf2-sha256$100000$c2FsdA==$aGFzaA==");
    Exec(QStringLiteral("update MR_users set userpassword = ? where userid = 'wang'"), {record});
    FrmJCdoctor *d = Open(new FrmJCdoctor(Skin()));
    Select(d, QStringLiteral("wang"));
    EXPECT_EQ(Rights(d), "11010110");
    d->ButtnUpdate_Click();
    EXPECT_TRUE(d->Picqx->isEnabled());
    // Index 4 is the fifth box, column qx5, which is 0 in "11010110".
    d->Checkqx[4]->setChecked(true);
    // The user id changes in the same save, so the password record has to stay with the row under
    // its new key.
    d->SetBoxText(0, QStringLiteral("wang2"));
    d->ButtnSave_Click();
    ASSERT_TRUE(answers_.requests().isEmpty()) << LastMessage();
    EXPECT_EQ(ScalarText(QStringLiteral("select userpassword from MR_users where userid = 'wang2'")), record);
    EXPECT_EQ(ScalarText(QStringLiteral("select qx5 from MR_users where userid = 'wang2'")), QStringLiteral("1"));
    // Selection reads the row again from the database.
    Exec(QStringLiteral("update MR_users set username = '王某' where userid = 'li'"));
    Select(d, QStringLiteral("li"));
    // The grid was filled before the name was changed behind the dialog's back; the new name can
    // only come from a fresh read.
    EXPECT_EQ(d->BoxText(1), QStringLiteral("王某"));
}

TEST_F(BaseDataTest, TheAdministratorIsNeitherChangedNorDeleted)
{
    // Differs from "admin" in letter case alone. Both rows exist side by side, so the protection
    // must compare exactly as well.
    Exec(QStringLiteral("insert into MR_users values ('Admin', '大写', null, 0, 0, 0, 0, 0, 0, 0, 0)"));
    FrmJCdoctor *d = Open(new FrmJCdoctor(Skin()));
    Select(d, QStringLiteral("admin"));
    d->ButtnUpdate_Click();
    EXPECT_EQ(LastMessage(), "不能修改管理员用户信息");
    EXPECT_EQ(answers_.requests().last().icon(), Msg::Information);
    EXPECT_EQ(answers_.requests().last().title, QStringLiteral("提示"));
    // The refusal comes before the edit begins, so no Save can follow from it.
    EXPECT_EQ(d->EditMode(), QString());
    d->ButtnDel_Click();
    EXPECT_EQ(LastMessage(), "不能删除管理员用户信息");
    EXPECT_EQ(answers_.requests().size(), 2);

    // A stale panel: the row read fails, the panel still shows "li" while
    // SelectedKey names "admin".
    Select(d, QStringLiteral("li"));
    // Only statements that read by user id fail. The grid still moves to the new row, but the
    // panel is not filled again.
    FailStatements([](const QString &sql) { return sql.contains(QStringLiteral("where userid = ?")); },
                   QStringLiteral("HY000"), 5, QStringLiteral("read failed"));
    Select(d, QStringLiteral("admin"));
    // Removed before the buttons are pressed, so that the refusals below come from the dialog's
    // own check and not from a failed statement.
    SetFailureInjector(nullptr);
    EXPECT_EQ(answers_.requests().last().title, QStringLiteral("错误"));
    EXPECT_EQ(d->BoxText(0), QStringLiteral("li"));
    EXPECT_EQ(d->SelectedKey(), QStringLiteral("admin"));
    // The check has to go by SelectedKey. Going by the box, which says "li", would let the
    // administrator's row be edited or deleted.
    d->ButtnUpdate_Click();
    EXPECT_EQ(LastMessage(), "不能修改管理员用户信息");
    d->ButtnDel_Click();
    EXPECT_EQ(LastMessage(), "不能删除管理员用户信息");
    EXPECT_EQ(ScalarText(QStringLiteral("select qx1||qx2||qx3||qx4||qx5||qx6||qx7||qx8 from MR_users where userid = 'admin'")),
              QStringLiteral("11111111"));

    // A letter-case variant is an ordinary user.
    answers_.clear();
    Select(d, QStringLiteral("Admin"));
    d->ButtnUpdate_Click();
    d->SetBoxText(1, QStringLiteral("改名"));
    d->ButtnSave_Click();
    EXPECT_TRUE(answers_.requests().isEmpty()) << LastMessage();
    EXPECT_EQ(ScalarText(QStringLiteral("select username from MR_users where userid = 'Admin'")), QStringLiteral("改名"));
    d->ButtnDel_Click();
    EXPECT_EQ(ScalarText(QStringLiteral("select count(*) from MR_users where userid = 'Admin'")), QStringLiteral("0"));
}

// The refusals taken away: the statements themselves leave "admin" alone.
class UnguardedUsers : public FrmJCdoctor {
public:
    using FrmJCdoctor::FrmJCdoctor;

protected:
    // These two are asked before an edit or a delete starts. Answering true lets the clicks
    // through to the statements.
    bool MayUpdate() override { return true; }
    bool MayDelete() override { return true; }
};

TEST_F(BaseDataTest, TheStatementsNeverTouchTheAdministratorsRow)
{
    UnguardedUsers *d = Open(new UnguardedUsers(Skin()));
    Select(d, QStringLiteral("admin"));
    d->ButtnUpdate_Click();
    // Shows that the override took effect; without an open edit, the save below would prove
    // nothing about the statement.
    ASSERT_EQ(d->EditMode(), QStringLiteral("update"));
    d->SetBoxText(1, QStringLiteral("改名"));
    d->ButtnSave_Click();
    // The update leaves the administrator out of the rows it matches, finds none and reports the
    // row as gone, although it is still there.
    EXPECT_EQ(LastMessage(), TextRowGone().toStdString());
    d->ButtnDel_Click();   // touches no row
    EXPECT_EQ(ScalarText(QStringLiteral("select username from MR_users where userid = 'admin'")), QStringLiteral("系统管理员"));
}

// --- report item captions ------------------------------------------------------

TEST_F(BaseDataTest, ARenamedCaptionReachesTheReportItems)
{
    QStringList before;
    ASSERT_TRUE(LoadReportItemCaptions(&before).ok());
    ASSERT_EQ(before.size(), 23);
    Frmbgxm *d = Open(new Frmbgxm(Skin()));
    // The 23 captions and the heading row.
    EXPECT_EQ(d->MSHFlexGrid1->Rows(), 24);
    // Grid row 7 is the item with key "07" and stands at index 6 of the caption list, which counts
    // from 0.
    d->MSHFlexGrid1->SetRow(7);
    d->ButtnUpdate_Click();
    // Only the caption can be edited; the key and the type stay locked during the update.
    EXPECT_FALSE(d->Box(0)->isEnabled());
    EXPECT_TRUE(d->Box(1)->isEnabled());
    EXPECT_FALSE(d->Box(2)->isEnabled());
    EXPECT_EQ(d->focusWidget(), d->Box(1));
    d->SetBoxText(1, QString());
    d->ButtnSave_Click();
    EXPECT_EQ(LastMessage(), "请输入项目名称");
    EXPECT_EQ(answers_.requests().last().icon(), Msg::Information);
    d->SetBoxText(1, QStringLiteral("送检医师"));
    d->ButtnSave_Click();
    // Still the one box from the empty caption, so the second Save went through without a message.
    EXPECT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(d->MSHFlexGrid1->TextMatrix(7, 0), QStringLiteral("07"));
    EXPECT_EQ(d->MSHFlexGrid1->TextMatrix(7, 1), QStringLiteral("送检医师"));
    EXPECT_EQ(d->MSHFlexGrid1->TextMatrix(7, 2), QStringLiteral("文本"));
    QStringList after;
    ASSERT_TRUE(LoadReportItemCaptions(&after).ok());
    // Whole lists are compared, so a caption written to the wrong item would show as well as one
    // not written.
    QStringList expected = before;
    expected[6] = QStringLiteral("送检医师");
    EXPECT_EQ(after, expected);
}

}  // namespace
