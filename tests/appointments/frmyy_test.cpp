// Tavolo's appointment window on a fresh demo database, offscreen: loading
// with each type setting, the list's looks and cell texts, picking rows, the
// pickers, Enter navigation, clear and the layout rule.
#include "combobox.h"
#include "datepicker.h"
#include "flexgrid.h"
#include "frmyy.h"
#include "hvbutton.h"
#include "hvimagelist.h"
#include "hvtextbox.h"
#include "ini.h"
#include "picturebox.h"
#include "frmyyfixture.h"
#include "ucHvmenuBarV2.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <memory>

using Tavolo::Frmyy;


// The setting is corrected and written back before the appointments are read. Each round sets a
// value, opens a new window and compares the file, the session, the type list and the rows.
TEST_F(FrmyyTest, TypeSettingTableWrittenBeforeTheListLoads)
{
    // Values that are no usable type fall back to 1: the null string, "abc" and 7, which is beyond
    // the three types. 2.9 loses its fraction and becomes 2, it is not rounded up to 3.
    struct Case {
        QString value;
        int type;
        QString shown;
    } cases[] = {{QString(), 1, QStringLiteral("CT检查")},     {QStringLiteral("abc"), 1, QStringLiteral("CT检查")},
                 {QStringLiteral("3"), 3, QStringLiteral("MR检查")}, {QStringLiteral("2.9"), 2, QStringLiteral("X线检查")},
                 {QStringLiteral("7"), 1, QStringLiteral("CT检查")}};
    for (const Case &c : cases) {
        setType(c.value);
        // What options.ini holds when the list's statement runs.
        QString atListLoad = QStringLiteral("<not loaded>");
        QVariant boundType;
        // The injector serves as an observer here: returning false lets every statement run as
        // usual, while the one reading yyxx records what the file holds at that moment.
        SetFailureInjector([&](DbStep step, const QString &statement, InjectedFailure *) {
            if (step == DbStep::Statement && statement.contains(QStringLiteral("from yyxx")))
                atListLoad = ReadIniString(QStringLiteral("system"), QStringLiteral("yylx"), QString(), options());
            return false;
        });
        Frmyy &w = open();
        // Removed inside the round, because the function holds references to this round's local
        // variables.
        SetFailureInjector(nullptr);
        EXPECT_EQ(atListLoad, QString::number(c.type)) << c.value.toStdString();
        EXPECT_EQ(session->AppointmentType, c.type);
        EXPECT_EQ(w.Combolx->Text(), c.shown);
        EXPECT_EQ(w.Combolx->ItemData(w.Combolx->ListIndex()), c.type);
        // Today's demo rows of the type, and nothing else.
        for (int r = 1; r < w.MSHFlexGrid1->Rows(); ++r) {
            const QString brid = w.MSHFlexGrid1->TextMatrix(r, 2);
            // The demo ids carry the type in their prefix, so a row of another type shows up at
            // once.
            EXPECT_TRUE(brid.startsWith(c.type == 1 ? QStringLiteral("CT01") : c.type == 2 ? QStringLiteral("XR02")
                                                                                             : QStringLiteral("MR000")))
                << brid.toStdString();
        }
        // The window goes before the next setting is written, so each round loads from the start.
        window.reset();
    }
    EXPECT_TRUE(answers.requests().isEmpty());
}

TEST_F(FrmyyTest, XRayTypeListsXRayUsersAndChoosingAnotherTypeReloads)
{
    setType(QStringLiteral("2"));
    Frmyy &w = open();
    // The captions and two X-ray appointments.
    EXPECT_EQ(w.MSHFlexGrid1->Rows(), 3);
    EXPECT_EQ(w.MSHFlexGrid1->TextMatrix(1, 2), QStringLiteral("XR0201"));
    EXPECT_EQ(ComboItems(w.Text12), (QStringList{QStringLiteral("何建平"), QStringLiteral("马丽娟")}));
    // The row shown keeps its appointment doctor across the refill of the list.
    EXPECT_EQ(w.Text12->Text(), QStringLiteral("何建平"));

    // The type number is the list index plus one: entry 0 writes "1" to the file and reloads both
    // the rows and the doctor list.
    w.Combolx->SetListIndex(0);
    EXPECT_EQ(ReadIniString(QStringLiteral("system"), QStringLiteral("yylx"), QString(), options()),
              QStringLiteral("1"));
    EXPECT_EQ(w.MSHFlexGrid1->TextMatrix(1, 2), QStringLiteral("CT0101"));
    EXPECT_EQ(ComboItems(w.Text12), (QStringList{QStringLiteral("陈志远"), QStringLiteral("林晓燕")}));
    w.Combolx->SetListIndex(2);
    // The expected number comes from the table itself, so the check follows the demo data. The
    // error number is tested before the data is used.
    const QueryResult mr = QueryRecordset(QStringLiteral("select * from MR_users"));
    ASSERT_EQ(mr.errorNumber, 0);
    EXPECT_EQ(w.Text12->ListCount(), mr.data->RecordCount());
    EXPECT_TRUE(answers.requests().isEmpty());
}

// The type is still chosen and listed; the user learns that the next start
// will not begin with it.
TEST_F(FrmyyTest, ATypeThatCannotBeWrittenIsReported)
{
    // The window is loaded while the file is still intact; only the later choice of a type meets
    // the obstacle.
    Frmyy &w = open();
    ASSERT_TRUE(QFile::remove(options()));
    // A folder cannot be opened for writing as a file, so saving the setting fails at this path.
    ASSERT_TRUE(QDir().mkdir(options()));   // a folder in the file's place
    w.Combolx->SetListIndex(0);
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("设置保存失败：") + options());
    EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(answers.requests()[0].icon(), Msg::Critical);
    // The session and the list take the new type despite the failed write.
    EXPECT_EQ(session->AppointmentType, 1);
    EXPECT_EQ(w.MSHFlexGrid1->TextMatrix(1, 2), QStringLiteral("CT0101"));
    // rmdir removes only an empty folder, so this also confirms that nothing was put into it.
    ASSERT_TRUE(QDir().rmdir(options()));
}

TEST_F(FrmyyTest, WindowControlsMenusAndRights)
{
    // The login comes before open(), so that the window loads with right 2 and with this
    // registrar's name.
    logIn(QStringLiteral("djy"), QStringLiteral("登记员"), 2);
    Frmyy &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tavolo"));
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);

    QStringList captions;
    for (HvButton *b : w.ToolbarButtons())
        captions << b->Caption();
    EXPECT_EQ(captions, (QStringList{"新建", "修改", "删除", "清空", "保存", "查询", "刷新"}));
    // The separator stands between Save and Find.
    EXPECT_GT(w.Line1->x(), w.ButtnSave->geometry().right());
    EXPECT_LT(w.Line2->x(), w.ButtnFind->x());

    // The first text is the key that Action() looks up, the second the caption shown. They differ
    // where the caption ends in dots: 保存 is shown as "保存...".
    struct Entry {
        const char *name, *caption, *shortcut;
    } entries[] = {
        {"新建", "新建", "Ctrl+N"},         {"修改", "修改", "Ctrl+E"},         {"删除", "删除", "Ctrl+D"},
        {"保存", "保存...", "Ctrl+S"},      {"清空", "清空", "Ctrl+O"},         {"用户设置", "用户设置", "Ctrl+U"},
        {"密码设置", "密码设置", "Ctrl+M"}, {"查询", "查询...", "Ctrl+F"},      {"数据刷新", "数据刷新", "Ctrl+R"},
        {"打印设置", "打印设置", "Ctrl+K"}, {"列表打印", "列表打印", "Ctrl+P"}, {"关于本软件", "关于本软件", "Ctrl+A"},
        {"退出系统", "退出系统", "Ctrl+Q"},
    };
    for (const Entry &e : entries) {
        QAction *a = w.Action(QString::fromUtf8(e.name));
        // Stops before an unknown key leads to a null pointer below.
        ASSERT_NE(a, nullptr) << e.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(e.caption));
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(e.shortcut)));
    }
    QStringList menus;
    for (QMenu *m : w.TopMenus())
        menus << m->title();
    EXPECT_EQ(menus, (QStringList{"数据(&D)", "设置(&S)", "列表(&T)", "系统(&Y)"}));
    // Right 2: user management off, its shortcut with it.
    EXPECT_FALSE(w.Action(QStringLiteral("用户设置"))->isEnabled());
    EXPECT_TRUE(w.Action(QStringLiteral("密码设置"))->isEnabled());

    QStringList tags;
    // The image list counts from 1, so the last index is Count() itself.
    for (int i = 1; i <= w.Images->Count(); ++i)
        tags << w.Images->Tag(i);
    EXPECT_EQ(tags, (QStringList{"新建", "清空", "保存", "删除", "打印报告", "修改", "用户设置", "密码设置", "查询",
                                 "统计数据", "帮助", "退出", "数据刷新", "列表打印", "打印设置"}));
    EXPECT_EQ(w.ucHvmenuBarV21->ItemHeight(), 22);
    EXPECT_EQ(w.ucHvmenuBarV21->ColorRightSel(), 0xC0E0FFu);
    EXPECT_EQ(w.ucHvmenuBarV21->BorderColor(), 0x40C0u);
    EXPECT_EQ(w.ucHvmenuBarV21->MenuBarcolA(), 0x8000000Fu);
    EXPECT_EQ(w.ucHvmenuBarV21->MenuLineCol(), 0x80000010u);
    EXPECT_TRUE(w.ucHvmenuBarV21->MenuFlat());

    // Labels, list entries and the registrar.
    EXPECT_EQ(w.LabelOf(w.Combolx)->text(), QStringLiteral("预约类型"));
    EXPECT_EQ(w.LabelOf(w.Text3)->text(), QStringLiteral("性　　别"));
    EXPECT_EQ(w.LabelOf(w.Text14)->text(), QStringLiteral("登 记 人"));
    EXPECT_EQ(ComboItems(w.Combolx), (QStringList{"CT检查", "X线检查", "MR检查"}));
    EXPECT_EQ(w.Combolx->Style(), ComboBox::DropdownList);
    EXPECT_EQ(ComboItems(w.Text5), (QStringList{"岁", "月", "天"}));
    EXPECT_EQ(ComboItems(w.Text3), (QStringList{"男", "女"}));
    EXPECT_EQ(w.Text14->Text(), QStringLiteral("登记员"));
    EXPECT_FALSE(w.Text14->isEnabled());
    // The disabled list fields look disabled, as the text boxes do.
    EXPECT_FALSE(w.Text6->isEnabled());
    // The colours are compared in the palette of the inner line edit, which draws the text of the
    // combo box.
    EXPECT_NE(w.Text6->lineEdit()->palette().color(QPalette::Disabled, QPalette::Text),
              w.Text6->lineEdit()->palette().color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(w.Text6->ListCount(), 5);
    EXPECT_GT(w.Text15->ListCount(), 0);

    // The status bar: operator, date and time.
    EXPECT_EQ(w.StatusUser->text(), QStringLiteral("操作者：登记员"));
    EXPECT_EQ(w.StatusDate->text(), today.toString(QStringLiteral("yyyy-MM-dd")));
    // The clock moves on during the test, so only the format of the time is checked, not its
    // value.
    EXPECT_TRUE(QTime::fromString(w.StatusTime->text(), QStringLiteral("HH:mm:ss")).isValid());
    EXPECT_EQ(w.DTPicker1->Value(), today);
}

TEST_F(FrmyyTest, LooksAndCellTexts)
{
    // With the demo appointments gone, the rows below are exactly known and can be compared cell
    // by cell.
    clearAppointments();
    const QDate tomorrow = today.addDays(1);
    // The generated id is kept, since the grid shows it in column 1.
    const qlonglong first = insert(QStringLiteral("A1"), 3, ts(today, "08:00:00"),
           {{"sfje", 12.5}, {"zt", 0}, {"age", 30}, {"ageunit", QStringLiteral("岁")}, {"brname", QStringLiteral("甲")},
            {"sex", QStringLiteral("男")}, {"bedid", QStringLiteral("骨科")}, {"sectionoffice", QStringLiteral("12")},
            {"utpatientid", QStringLiteral("ZY1")}, {"inpatientid", QStringLiteral("MZ1")},
            {"pgdate", QStringLiteral("明天上午")}, {"rpdr", QStringLiteral("王建国")}, {"djz", QStringLiteral("登记员")},
            {"sqdoctor", QStringLiteral("赵强")}, {"lxfs", QStringLiteral("139")}, {"lczd", QStringLiteral(" 腰痛 ")}});
    // Written as a plain statement because the test chooses the id itself; 40000 does not fit a
    // signed 16-bit number.
    exec(QStringLiteral("insert into yyxx (yyid, brid, yylx, yydate, sfje, zt) values (40000, 'A2', 3, ?, 0, 1)"),
         {ts(today, "09:00:00")});
    // Midnight of tomorrow is the end of today's range as well, so this row is expected in today's
    // list. Its state is Null, which differs from 0 and shows as an empty cell.
    insert(QStringLiteral("A3"), 3, ts(tomorrow, "00:00:00"), {{"sfje", 7}, {"zt", QVariant()}});
    // An appointment of type 1 on the same day has to stay out of the type 3 list.
    insert(QStringLiteral("CT"), 1, ts(today, "10:00:00"));

    Frmyy &w = open();
    MSHFlexGrid &g = *w.MSHFlexGrid1;
    // Not asked for an order: the rows as the result delivers them.
    ASSERT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.Cols(), 18);
    // The amount 12.5 gets two decimals, age 30 and its unit are joined to "30岁", and state 0
    // becomes "--". The blanks around the diagnosis are kept.
    EXPECT_EQ(GridRow(g, 1),
              (QStringList{ts(today, "08:00:00"), QString::number(first), "A1", "甲", "男", "30岁", "骨科", "12", "ZY1",
                           "MZ1", "明天上午", "139", "王建国", "12.50", "登记员", "赵强", " 腰痛 ", "--"}));
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("40000"));
    EXPECT_EQ(g.TextMatrix(2, 13), QStringLiteral("0.00"));
    EXPECT_EQ(g.TextMatrix(2, 17), QStringLiteral("完成"));
    EXPECT_EQ(g.TextMatrix(3, 0), tomorrow.toString(QStringLiteral("yyyy-MM-dd")));   // midnight: the date alone
    EXPECT_EQ(g.TextMatrix(3, 13), QStringLiteral("7.00"));
    EXPECT_EQ(g.TextMatrix(3, 17), QString());
    EXPECT_EQ(g.TextMatrix(3, 5), QString());

    // Captions, widths (hidden columns), centring, filled look.
    const char *captions[] = {"预约时间", "预约编号", "检查号",   "病人姓名", "性别",     "年龄",
                              "科别",     "床号",     "住院号",   "门诊号",   "检查日期", "联系方式",
                              "预约医师", "收费金额", "登记人",   "申请医师", "临床诊断", "状态"};
    // Width 0 hides columns 10, 11, 12 and 16, but their texts stay in the grid and the panel
    // still shows them for the selected row.
    const int widths[] = {2300, 1000, 1000, 1000, 800, 850, 1000, 850, 1100, 1000, 0, 0, 0, 1000, 1000, 1000, 0, 1235};
    for (int c = 0; c < 18; ++c) {
        EXPECT_EQ(g.TextMatrix(0, c), QString::fromUtf8(captions[c]));
        EXPECT_EQ(g.ColWidth(c), widths[c]) << c;
        EXPECT_EQ(g.ColAlignment(c), MSHFlexGrid::flexAlignCenterCenter);
        EXPECT_EQ(g.FixedAlignment(c), MSHFlexGrid::flexAlignCenterCenter);
    }
    EXPECT_EQ(g.HighLight(), MSHFlexGrid::flexHighlightWithFocus);
    EXPECT_EQ(g.GridColor(), 0x80000011u);
    EXPECT_EQ(g.BackColor(), 0x80000005u);
    EXPECT_EQ(g.FillStyle(), MSHFlexGrid::flexFillRepeat);
    // Row 1 selected over columns 0 to 16; the panel shows it, disabled.
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.RowSel(), 1);
    EXPECT_EQ(g.Col(), 0);
    // The selection ends at column 16, one short of the state in column 17.
    EXPECT_EQ(g.ColSel(), 16);
    EXPECT_EQ(w.Text1->Text(), QStringLiteral("A1"));
    EXPECT_EQ(w.Text10->Text(), QStringLiteral("明天上午"));
    EXPECT_EQ(w.Text11->Text(), QStringLiteral("139"));
    EXPECT_EQ(w.Text16->Text(), QStringLiteral(" 腰痛 "));
    EXPECT_EQ(w.Text13->Text(), QStringLiteral("12.50"));
    EXPECT_EQ(w.SelectedYyid, g.TextMatrix(1, 1).toInt());
    EXPECT_FALSE(w.Text1->isEnabled());
    EXPECT_TRUE(w.EditMode.isEmpty());

    // Tomorrow: the appointment at its midnight is listed under both days.
    w.DTPicker1->setDate(tomorrow);
    // The captions and A3 alone; today's other appointments are gone from the list.
    ASSERT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("A3"));
    // The id above 32767 is picked like any other.
    w.DTPicker1->setDate(today);
    // Setting the row is enough here: the selection change reaches the window and updates the
    // selected id without a separate call.
    g.SetRow(2);
    EXPECT_EQ(w.SelectedYyid, 40000);
    EXPECT_TRUE(answers.requests().isEmpty());
}

TEST_F(FrmyyTest, EmptyDayAndFailingStatement)
{
    Frmyy &w = open();
    MSHFlexGrid &g = *w.MSHFlexGrid1;
    ASSERT_GT(g.Rows(), 2);
    // The panel is enabled and a mode set by hand, so that the empty day has something to reset.
    w.SetPanelEnabled(true);
    w.EditMode = QStringLiteral("insert");
    QString registrar = w.Text14->Text();
    w.DTPicker1->setDate(today.addYears(-20));
    // One set of expectations serves both an empty result and a failed statement, which must leave
    // the window in the same state. The registrar is captured by reference, so the value read
    // again further down is the one compared then.
    auto expectEmpty = [&] {
        EXPECT_EQ(g.Rows(), 2);
        // Eighteen empty texts, one per column: the blank row has no leftovers from the list
        // before.
        EXPECT_EQ(GridRow(g, 1), QStringList(QVector<QString>(18)));
        EXPECT_EQ(g.HighLight(), MSHFlexGrid::flexHighlightNever);
        EXPECT_EQ(g.GridColor(), 0x80000011u);
        EXPECT_EQ(g.BackColor(), 0x80000011u);
        EXPECT_EQ(g.Row(), 1);
        EXPECT_EQ(g.Col(), 0);
        EXPECT_EQ(g.ColSel(), 16);
        EXPECT_FALSE(w.Text1->isEnabled());
        EXPECT_FALSE(w.Text15->isEnabled());
        EXPECT_TRUE(w.Text1->Text().isEmpty());
        EXPECT_TRUE(w.Text6->Text().isEmpty());
        // Sex and age unit return to their defaults here, whereas ClearPanel empties them.
        EXPECT_EQ(w.Text3->Text(), QStringLiteral("男"));
        EXPECT_EQ(w.Text5->Text(), QStringLiteral("岁"));
        EXPECT_EQ(w.Text14->Text(), registrar);   // not touched
        EXPECT_TRUE(w.EditMode.isEmpty());
        EXPECT_EQ(w.SelectedYyid, 0);
    };
    expectEmpty();
    EXPECT_TRUE(answers.requests().isEmpty());

    w.DTPicker1->setDate(today);
    // Rows are listed again before the failure, otherwise the emptying could not be seen.
    ASSERT_GT(g.Rows(), 2);
    registrar = w.Text14->Text();
    // The table does not exist, so the database refuses the statement, and its name must turn up
    // in the message.
    w.LoadAppointmentList(QStringLiteral("select * from yyxx_missing where yylx=?"), {3});
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].title, QStringLiteral("系统错误"));
    EXPECT_EQ(answers.requests()[0].icon(), Msg::Critical);
    EXPECT_TRUE(answers.requests()[0].text.contains(QStringLiteral("yyxx_missing")));
    expectEmpty();
}

TEST_F(FrmyyTest, TheLastDayAPickerOffersListsItsAppointments)
{
    Frmyy &w = open();
    const QDate last = w.DTPicker1->maximumDate();
    // A day's range reaches to the following midnight, which for this date lies past the picker's
    // maximum. An end held back to that maximum would lose the evening appointment.
    insert(QStringLiteral("LAST1"), 3, ts(last, "23:30:00"));
    w.DTPicker1->setDate(last);
    MSHFlexGrid &g = *w.MSHFlexGrid1;
    ASSERT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("LAST1"));
}

TEST_F(FrmyyTest, AgeSplitThroughRowPicks)
{
    clearAppointments();
    // The panel splits the age into count and unit. Each part may be Null without affecting the
    // other, a unit of two characters stays whole, and 2.5 keeps its decimal.
    struct Case {
        QVariant age, unit;
        QString count, shownUnit;
    } cases[] = {
        {30, QVariant(), "30", ""},
        {3, QStringLiteral("月"), "3", "月"},
        {3, QStringLiteral("个月"), "3", "个月"},
        {QVariant(), QStringLiteral("岁"), "", "岁"},
        {2.5, QStringLiteral("岁"), "2.5", "岁"},
    };
    for (const Case &c : cases)
        insert(QStringLiteral("B"), 3, ts(today, "08:00:00"), {{"age", c.age}, {"ageunit", c.unit}});
    insert(QStringLiteral("B"), 3, ts(today, "08:00:00"), {});   // both Null: both fields empty
    Frmyy &w = open();
    MSHFlexGrid &g = *w.MSHFlexGrid1;
    // Five cases, the row with both parts Null, and the captions.
    ASSERT_EQ(g.Rows(), 7);
    for (int i = 0; i < 5; ++i) {
        // Case i stands in row i + 1, because row 0 holds the captions.
        g.SetRow(i + 1);
        EXPECT_EQ(w.Text4->Text(), cases[i].count) << i;
        EXPECT_EQ(w.Text5->Text(), cases[i].shownUnit) << i;
    }
    // Not the age of the row shown before.
    g.SetRow(6);
    EXPECT_EQ(w.Text4->Text(), QString());
    EXPECT_EQ(w.Text5->Text(), QString());
}

TEST_F(FrmyyTest, DepartmentPickAndTyping)
{
    clearAppointments();
    insert(QStringLiteral("C1"), 3, ts(today, "08:00:00"),
           {{"bedid", QStringLiteral("骨科")}, {"sqdoctor", QStringLiteral("赵强")}});
    insert(QStringLiteral("C2"), 3, ts(today, "09:00:00"),
           {{"bedid", QStringLiteral("神经内科")}, {"sqdoctor", QStringLiteral("外院医生")}});
    Frmyy &w = open();
    const QueryResult all = QueryRecordset(QStringLiteral("select * from doctor"));
    ASSERT_EQ(all.errorNumber, 0);
    const int doctors = all.data->RecordCount();
    // Loading: every doctor once, the row's doctor shown.
    EXPECT_EQ(w.Text15->ListCount(), doctors);
    EXPECT_EQ(w.Text15->Text(), QStringLiteral("赵强"));

    // A row of another department: all doctors, and the row's doctor kept.
    w.MSHFlexGrid1->SetRow(2);
    EXPECT_EQ(w.Text6->Text(), QStringLiteral("神经内科"));
    EXPECT_EQ(w.Text15->ListCount(), doctors);
    // The doctor is shown as the field's text and adds no entry to the list, whose count is
    // unchanged.
    EXPECT_EQ(w.Text15->Text(), QStringLiteral("外院医生"));

    // A pick: that department's doctors, the pick's text, nothing typed.
    w.SetPanelEnabled(true);
    const int index = ComboItems(w.Text6).indexOf(QStringLiteral("骨科"));
    ASSERT_GE(index, 0);
    // The expected doctors are read straight from the table, with the item data of the department
    // entry as the key.
    const QueryResult own = QueryRecordset(QStringLiteral("select * from doctor where ksid=?"),
                                           {QString::number(w.Text6->ItemData(index))});
    ASSERT_EQ(own.errorNumber, 0);
    QStringList ownNames;
    for (own.data->MoveFirst(); !own.data->EOF_(); own.data->MoveNext())
        ownNames << own.data->Fields(1).toString();
    // The department must have fewer doctors than the whole table, or a pick that loads everything
    // would pass unnoticed.
    ASSERT_LT(ownNames.size(), doctors);
    w.Text6->SetListIndex(index);
    EXPECT_EQ(w.Text6->Text(), QStringLiteral("骨科"));
    EXPECT_EQ(ComboItems(w.Text15), ownNames);
    EXPECT_TRUE(w.Text15->Text().isEmpty());

    // Typing one character: all doctors again, the doctor field empty.
    w.Text15->SetText(QStringLiteral("手写"));
    w.Text6->SetFocus();
    QTest::keyClicks(w.Text6->lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(w.Text15->ListCount(), doctors);
    EXPECT_TRUE(w.Text15->Text().isEmpty());

    // A failing pick: "错误", the list and the text as they were.
    w.Text15->SetText(QStringLiteral("留下"));
    // Failures begin only now, after the full list is back, so the unchanged count below tells a
    // kept list from one narrowed by the pick.
    failStatements();
    w.Text6->SetListIndex(index);
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(w.Text15->ListCount(), doctors);
    EXPECT_EQ(w.Text15->Text(), QStringLiteral("留下"));
    EXPECT_EQ(w.MSHFlexGrid1->Rows(), 3);   // the list stays
}

TEST_F(FrmyyTest, DragFromRowTwoToFiveLeavesRowFive)
{
    clearAppointments();
    // With row 0 for the captions, appointment Dn stands in row n, which lets the panel's text
    // name the row shown.
    for (int i = 1; i <= 6; ++i)
        insert(QStringLiteral("D%1").arg(i), 3, ts(today, "08:00:00"));
    Frmyy &w = open();
    MSHFlexGrid &g = *w.MSHFlexGrid1;
    ASSERT_EQ(g.Rows(), 7);
    QWidget *vp = g.viewport();
    // CellRect gives grid coordinates, while the mouse events go to the viewport, so both points
    // are converted.
    const QPoint from = vp->mapFrom(&g, g.CellRect(2, 3).center());
    const QPoint to = vp->mapFrom(&g, g.CellRect(5, 6).center());
    QMouseEvent press(QEvent::MouseButtonPress, from, vp->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &press);
    EXPECT_EQ(w.Text1->Text(), QStringLiteral("D2"));
    // A Qt move event names no button as its cause; the held left button appears only in the set
    // of pressed buttons, and that is what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &move);
    // The panel follows the drag before the button is released.
    EXPECT_EQ(w.Text1->Text(), QStringLiteral("D5"));
    QMouseEvent release(QEvent::MouseButtonRelease, to, vp->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(vp, &release);
    // The dragged range of rows 2 to 5 shrinks to row 5 alone. The column stays where the press
    // was, 3, while the selection runs to column 16 and not to column 6 under the pointer.
    EXPECT_EQ(g.Row(), 5);
    EXPECT_EQ(g.RowSel(), 5);
    EXPECT_EQ(g.Col(), 3);
    EXPECT_EQ(g.ColSel(), 16);
    EXPECT_EQ(w.Text1->Text(), QStringLiteral("D5"));
    EXPECT_EQ(w.SelectedYyid, g.TextMatrix(5, 1).toInt());
}

TEST_F(FrmyyTest, EnterNavigationAndClear)
{
    Frmyy &w = open();
    // The window is made active because the steps below move the keyboard focus.
    w.activateWindow();
    // Browsing: clear changes nothing.
    const QString shown = w.Text1->Text();
    ASSERT_FALSE(shown.isEmpty());
    w.ClearPanel();
    EXPECT_EQ(w.Text1->Text(), shown);

    // Enabling the panel makes the fields focusable, and it is also what lets the second
    // ClearPanel take effect.
    w.SetPanelEnabled(true);
    w.Text13->SetFocus();
    QTest::keyClick(w.Text13, Qt::Key_Return);
    // A combo box may hold the focus in its inner line edit, so a focused child counts as the box
    // itself.
    EXPECT_EQ(w.focusWidget() == w.Text12 || w.Text12->isAncestorOf(w.focusWidget()), true);
    w.Text16->SetFocus();
    QTest::keyClick(w.Text16, Qt::Key_Return);
    // Enter does not leave this field.
    EXPECT_EQ(w.focusWidget(), w.Text16);
    w.Text1->SetFocus();
    QTest::keyClick(w.Text1, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.Text2);
    // Text14 is skipped: Enter in Text12 goes to Text10.
    w.Text12->SetFocus();
    // The key goes to the inner line edit, where typing in an editable combo box arrives.
    QTest::keyClick(w.Text12->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.Text10);
    // The date picker: on along the tab order, round to the first entry field.
    w.DTPicker1->setFocus();
    QTest::keyClick(w.DTPicker1, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.Text1);

    // Entering: clear empties every field but the registrar, sex and unit too.
    const QString registrar = w.Text14->Text();
    ASSERT_FALSE(registrar.isEmpty());
    w.ClearPanel();
    for (HvTextBox *t : {w.Text1, w.Text2, w.Text4, w.Text7, w.Text8, w.Text9, w.Text10, w.Text11, w.Text13, w.Text16})
        EXPECT_TRUE(t->Text().isEmpty()) << t->objectName().toStdString();
    for (ComboBox *c : {w.Text3, w.Text5, w.Text6, w.Text12, w.Text15})
        EXPECT_TRUE(c->Text().isEmpty()) << c->objectName().toStdString();
    // Clearing empties the text of the lists but keeps their entries.
    EXPECT_EQ(w.Text3->ListCount(), 2);
    EXPECT_EQ(w.Text5->ListCount(), 3);
    EXPECT_EQ(w.Text14->Text(), registrar);
    // The id of the picked row survives the clearing, since only the fields are emptied.
    EXPECT_NE(w.SelectedYyid, 0);
}

TEST_F(FrmyyTest, LayoutRule)
{
    Frmyy &w = open();
    // The window opens maximized, so it returns to the normal state before a size is set.
    w.showNormal();
    w.resize(900, 600);
    // The controls are placed in response to the resize, so pending events run before anything is
    // measured.
    QCoreApplication::processEvents();
    // The expected sizes derive from the inner width: with 900 pixels the grid and the frame are
    // 892 wide and the panel inside the frame is 876.
    const int inner = w.centralWidget()->width();
    EXPECT_EQ(w.Pictool->width(), inner);
    EXPECT_EQ(w.MSHFlexGrid1->width(), inner - 8);
    EXPECT_EQ(w.Framedata->width(), inner - 8);
    EXPECT_EQ(w.Picdata->width(), w.Framedata->width() - 16);
    // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the real lower edge.
    // The grid ends 2 pixels above the status bar.
    EXPECT_EQ(w.MSHFlexGrid1->geometry().bottom() + 1,
              w.centralWidget()->height() - w.StatusBar1->height() - 2);
    const int gridWidth = w.MSHFlexGrid1->width(), gridHeight = w.MSHFlexGrid1->height();
    // Below 4800 by 3200 twips nothing follows the window.
    w.resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.MSHFlexGrid1->width(), gridWidth);
    EXPECT_EQ(w.MSHFlexGrid1->height(), gridHeight);
    // The status bar is the exception and still sits on the lower edge of the small window.
    EXPECT_EQ(w.StatusBar1->geometry().bottom() + 1, w.centralWidget()->height());
}

TEST_F(FrmyyTest, AboutPasswordAndExit)
{
    Frmyy &w = open();
    QStringList seen;
    // Has to be called before each trigger that opens a dialog: the trigger returns only after the
    // dialog is closed, and the queued function does that from the dialog's event loop.
    auto closeModal = [&] {
        QTimer::singleShot(0, [&] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                // The title and the label texts are collected before the dialog is closed, since
                // they may be gone once the trigger returns.
                seen << m->windowTitle();
                for (QLabel *l : m->findChildren<QLabel *>())
                    seen << l->text();
                m->close();
            }
        });
    };
    closeModal();
    w.Action(QStringLiteral("关于本软件"))->trigger();
    EXPECT_TRUE(seen.contains(QStringLiteral("关于本软件")));
    EXPECT_TRUE(seen.contains(QStringLiteral("Tavolo")));
    EXPECT_TRUE(seen.contains(QStringLiteral("版  本： 2.0")));
    // Forgets the texts of the first dialog, so that the checks below can be met by the password
    // dialog alone.
    seen.clear();
    closeModal();
    w.Action(QStringLiteral("密码设置"))->trigger();
    EXPECT_TRUE(seen.contains(QStringLiteral("修改密码")));
    EXPECT_TRUE(seen.contains(QStringLiteral("确认新密码：")));

    // No closing function is queued here, so a modal question on exit would block the test.
    w.Action(QStringLiteral("退出系统"))->trigger();
    EXPECT_FALSE(w.isVisible());
}
