// The main window on the demo database: loading, enabling by list and rights,
// list and skin switches, the grid's pop-ups, resizing, help, exit and re-login.
#include "clock.h"
#include "datepicker.h"
#include "db.h"
#include "demofixture.h"
#include "flexgrid.h"
#include "formskin.h"
#include "frmmain.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "ini.h"
#include "login.h"
#include "maincommands.h"
#include "loginstate.h"
#include "msgbox.h"
#include "picturebox.h"
#include "reportprinter.h"
#include "startup.h"
#include "theme.h"
#include "twips.h"
#include "ucHvmenuBarV2.h"
#include "worklistselection.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Objects dropped with deleteLater stay alive through a plain processEvents at the same loop
// level, so the DeferredDelete events are sent by hand first. The second call then delivers
// whatever those deletions posted. Checks that a window is gone have to come after this.
void ProcessDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Gives a test its own session, demo database and message box answers. TearDown runs before the
// members are destroyed, so a window still open is closed and deleted while the session and
// database it works on exist.
class MainWindowTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs against a
    // database that did not connect.
    void SetUp() override { ASSERT_TRUE(db_.connected()); }
    void TearDown() override
    {
        // A test may already have closed its window, and after an exit MainForm() is null, hence
        // the check.
        if (MainForm())
            MainForm()->close();
        ProcessDeletes();
    }

    // Logs a user in with `rights` and opens the window on `list`, skin `skin`.
    frmMain *Open(const bool rights[8], int list, int skin = 1)
    {
        // Leaving through the 退出 entry disconnects the database, and a test may open several
        // windows in turn, so the connection is restored before a window loads its list.
        if (!IsConnected())
            db_.connect();
        // The session must be filled in before OpenMainWindow, which is given nothing else: user,
        // rights, list and skin all reach the window through it.
        SetLoggedInUser(session_, QStringLiteral("u1"), QStringLiteral("测试医生"), rights);
        session_.ListMode = list;
        session_.SkinId = skin;
        OpenMainWindow(session_);
        return MainForm();
    }

    // Reads the options file and not session_, so a test can tell a value that was stored from one
    // merely held in the session.
    QString Ini(const QString &key)
    {
        return ReadIniString(QStringLiteral("system"), key, QString(), ProgramFile(QStringLiteral("options.ini")));
    }

    // Declared first and therefore destroyed last, after the answers and the database.
    Mmain::Session session_;   // the program's session, as main makes it
    DemoDatabase db_;
    // Message boxes raised during a test end up in requests(), where their text, title and icon
    // can be checked.
    ScopedMsgBoxAnswers answers_;
};

const bool kAll[8] = {true, true, true, true, true, true, true, true};

// The command groups: the rights each needs (index 0..7 = qx1..qx8), the list
// it belongs to, and its tool bar buttons, menu entries and pop-up entries.
struct CommandGroup {
    const char *name;
    // Zero-based indexes into the rights array, all of which must be held: {3, 1} asks for both
    // qx4 and qx2.
    std::vector<int> needs;
    int list;
    // Names for Button() and Action(). Button names are plain ASCII and are converted with
    // fromLatin1; entry names are Chinese and need fromUtf8.
    std::vector<const char *> buttons, entries;
};
const CommandGroup kGroups[] = {
    {"report edit", {1}, 1, {"ButtnNew", "buttnfix", "ButtnDel"},
     {"新建报告", "修改报告m", "删除报告m", "修改报告", "删除报告"}},
    {"report view", {0}, 1, {"buttnview", "ButtnPrint"}, {"查看报告m", "打印报告m", "查看报告", "打印报告"}},
    {"study", {3}, 2, {"buttnPicview", "ButtnPicDel"}, {"浏览图像m", "删除图像m", "浏览图像", "删除图像"}},
    {"study report", {3, 1}, 2, {"buttnPicreport"}, {"图文报告m", "图文报告"}},
};

// What loading disables once for good without a right: the menu entries and
// tool bar buttons gated by qx5, qx6 and qx7.
const struct {
    // Index into the rights array, counted as in CommandGroup: 4 stands for qx5. One right decides
    // the whole row, whichever list is shown.
    int right;
    std::vector<const char *> entries, buttons;
} kGatedAtLoading[] = {
    {4,
     {"用户设置", "科室设置", "开单医师设置", "扫描技术设置", "系统设置", "报告项目设置", "检查部位设置",
      "部位分类设置", "造影剂设置", "扫描序列设置"},
     {}},
    {5, {"词库维护", "模板管理"}, {}},
    {6, {"查询报告", "统计报告"}, {"ButtnGraph", "ButtnFind"}},
};

// A group is enabled exactly in its own list when every right it needs is held.
void ExpectGroups(frmMain *w, int list, const bool rights[8], const std::string &where)
{
    // The list match is the starting value and each needed right is ANDed in. For "study report"
    // in list 2 with right 3 alone: true for the list, true for 3, false for 1, so disabled. No
    // group has list 3, so there everything is expected to be off.
    for (const CommandGroup &g : kGroups) {
        bool expected = g.list == list;
        for (int r : g.needs)
            expected = expected && rights[r];
        // The result of Button() is used without a null check, so a name in the table has to be
        // spelled exactly as the window knows it.
        for (const char *b : g.buttons)
            EXPECT_EQ(w->Button(QString::fromLatin1(b))->isEnabled(), expected) << where << " " << g.name << " " << b;
        for (const char *e : g.entries)
            EXPECT_EQ(w->Action(QString::fromUtf8(e))->isEnabled(), expected) << where << " " << g.name << " " << e;
    }
}

}  // namespace

TEST_F(MainWindowTest, LoadsWithItsControls)
{
    frmMain *w = Open(kAll, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Radmira"));
    // The caption list below also fixes the order, which is the left-to-right order of the
    // positions in ToolbarAndPanelLayout.
    EXPECT_EQ(w->ToolbarButtons().size(), 11);
    QStringList captions;
    for (HvButton *b : w->ToolbarButtons()) {
        captions << b->Caption();
        EXPECT_FALSE(b->Picture().isNull());
    }
    EXPECT_EQ(captions, (QStringList{"新建报告", "查看报告", "修改报告", "删除报告", "打印报告", "浏览图像", "删除图像",
                                     "图文报告", "查询报告", "统计报告", "刷新列表"}));
    // The trailing spaces belong to the caption and take part in the comparison.
    EXPECT_EQ(w->BtnList1->Caption(), QStringLiteral("报告信息管理      "));
    EXPECT_EQ(w->LabUser->text(), QStringLiteral("用户: 测试医生"));
    EXPECT_EQ(w->DTPicker1->Value(), CurrentDate());
    EXPECT_EQ(w->MSHFlexGrid1->Cols(), 11);
    QStringList menus;
    for (QMenu *m : w->TopMenus())
        menus << m->title();
    EXPECT_EQ(menus, (QStringList{"报告(&R)", "图像(&P)", "设置(&S)", "模板(&M)", "维护(&F)", "系统(&Y)"}));
    // Pairs an entry's lookup name with its key sequence; both sides are compared as QKeySequence,
    // so the spelling of the text does not matter beyond what it parses to.
    struct Shortcut {
        const char *entry;
        const char *keys;
    } shortcuts[] = {{"新建报告", "F2"},     {"查看报告m", "F4"},    {"修改报告m", "F3"},    {"删除报告m", "Del"},
                     {"打印报告m", "F8"},    {"浏览图像m", "Ctrl+W"}, {"删除图像m", "Ctrl+D"}, {"图文报告m", "Ctrl+R"},
                     {"图像接收设置", "Ctrl+P"}, {"用户设置", "Ctrl+U"}, {"科室设置", "Ctrl+K"}, {"开单医师设置", "Ctrl+M"},
                     {"扫描技术设置", "Ctrl+J"}, {"扫描序列设置", "Ctrl+X"}, {"造影剂设置", "Ctrl+F"},
                     {"检查部位设置", "Ctrl+B"}, {"部位分类设置", "Ctrl+L"}, {"查询报告", "F11"}, {"统计报告", "F12"},
                     {"刷新列表", "F9"}, {"关于本软件", "Ctrl+A"}, {"主题帮助", "F1"}, {"退出", "Ctrl+E"}};
    for (const Shortcut &s : shortcuts)
        EXPECT_EQ(w->Action(QString::fromUtf8(s.entry))->shortcut(), QKeySequence(QString::fromLatin1(s.keys)))
            << s.entry;
    // Action() finds an entry by its name, which may differ from the text shown: 开单医师设置 is
    // displayed as 申请医师设置. Renaming the visible text must leave the lookup name alone.
    EXPECT_EQ(w->Action(QStringLiteral("开单医师设置"))->text(), QStringLiteral("申请医师设置"));
    EXPECT_EQ(w->Action(QStringLiteral("打印纸张设置"))->text(), QStringLiteral("打印选项设置"));
    // The skin object got the theme colours and the window.
    ASSERT_NE(session_.FormSkin, nullptr);
    // Compared with the session's colours and not with literals, so this checks that they were
    // handed over; the values themselves are checked in SkinSwitchPersistsAndRestyles.
    EXPECT_EQ(session_.FormSkin->LineColor(), session_.Colors().LineColor);
    EXPECT_EQ(session_.FormSkin->BandColorA(), session_.Colors().BandColorA);
    EXPECT_EQ(session_.FormSkin->BandColorB(), session_.Colors().BandColorB);
    EXPECT_EQ(session_.FormSkin->Flag(), 0);
    EXPECT_TRUE(session_.FormSkin->AttachedForms().contains(w));
    // Check marks: only the current skin's entry.
    EXPECT_TRUE(w->Action(QStringLiteral("金属"))->isChecked());
    EXPECT_FALSE(w->Action(QStringLiteral("海洋"))->isChecked());
    EXPECT_FALSE(w->Action(QStringLiteral("秋实"))->isChecked());
}

// The checked skin entry shows a mark in its icon cell; the other two show none.
TEST_F(MainWindowTest, CheckedSkinEntryShowsItsMark)
{
    frmMain *w = Open(kAll, 1, 1);
    ASSERT_NE(w, nullptr);
    auto *skins = w->findChild<QMenu *>(QStringLiteral("皮肤选择"));
    ASSERT_NE(skins, nullptr);
    // popup() returns at once, unlike exec(), so the test can go on to take a picture of the open
    // menu.
    skins->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    const QImage shot = skins->grab().toImage();
    skins->hide();
    // Counts pixels with a grey value below 64 in the first 22 columns of an entry's row. That
    // strip holds the mark but no caption text, so a count of 0 means no mark. The row and column
    // limits also stay inside the picture, since reading a pixel outside it is invalid.
    auto darkInIconCell = [&](const char *entry) {
        const QRect row = skins->actionGeometry(w->Action(QString::fromUtf8(entry)));
        int dark = 0;
        for (int y = row.top(); y <= row.bottom() && y < shot.height(); ++y)
            for (int x = row.left(); x < row.left() + 22 && x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 64;
        return dark;
    };
    EXPECT_GT(darkInIconCell("金属"), 0);
    EXPECT_EQ(darkInIconCell("海洋"), 0);
    EXPECT_EQ(darkInIconCell("秋实"), 0);
}

TEST_F(MainWindowTest, ToolbarAndPanelLayout)
{
    frmMain *w = Open(kAll, 1);
    ASSERT_NE(w, nullptr);
    // Sizes are written in twips and converted with the same helper the layout is compared in. At
    // 15 twips to the pixel (96 dots per inch), 1000 is about 67 pixels and 375 is 25.
    EXPECT_EQ(w->Pictool->height(), Twips(1000));
    EXPECT_EQ(w->PicStatusBar->height(), Twips(375));
    // Tool bar buttons: 870 x 870 at top 60, picture of 32 above the caption
    // (style 1) with 70 per cent of the height, the whole caption readable.
    const int lefts[] = {120, 1005, 1890, 2775, 3660, 4920, 5805, 6690, 7950, 8835, 9720};
    // Neighbouring buttons start 885 twips apart, which is 870 of width and a gap of 15. The steps
    // from 3660 to 4920 and from 6690 to 7950 are 1260, leaving room for the separator lines.
    QVector<HvButton *> buttons = w->ToolbarButtons();
    ASSERT_EQ(buttons.size(), 11);
    for (int i = 0; i < buttons.size(); ++i) {
        HvButton *b = buttons[i];
        EXPECT_EQ(b->geometry(), TwipsRect(lefts[i], 60, 870, 870)) << i;
        EXPECT_EQ(b->Style(), 1) << i;
        EXPECT_EQ(b->PictureShare(), 70) << i;
        EXPECT_EQ(b->iconSize(), QSize(32, 32)) << i;
        EXPECT_EQ(b->font().pointSizeF(), 9.0) << i;
        // Six pixels of the width are kept for the button's edges: at 15 twips to the pixel a
        // button is 58 wide, so its caption may take 52.
        EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->Caption()), b->width() - 6) << i;
    }
    // The line at 4710 lies between the button ending at 3660 + 870 = 4530 and the next at 4920.
    // Top and bottom are converted separately and then subtracted, so rounding cannot move the
    // lower end away from Twips(900).
    EXPECT_EQ(w->Linetool2->geometry(), QRect(Twips(4710), Twips(120), 1, Twips(900) - Twips(120)));
    EXPECT_EQ(w->Linetool1->geometry(), QRect(Twips(7740), Twips(120), 1, Twips(900) - Twips(120)));
    // List panel and its buttons.
    EXPECT_EQ(w->Picgl->geometry().topLeft(), QPoint(0, Twips(1000)));
    EXPECT_EQ(w->Picgl->width(), Twips(2445));
    // Steps of 390 twips: a button height of 375 and a gap of 15.
    const int tops[] = {360, 750, 1140};
    HvButton *lists[] = {w->BtnList1, w->BtnList2, w->BtnList3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lists[i]->geometry(), TwipsRect(45, tops[i], 2355, 375)) << i;
        EXPECT_EQ(lists[i]->PictureShare(), 20) << i;
        EXPECT_EQ(lists[i]->iconSize(), QSize(16, 16)) << i;
    }
    EXPECT_EQ(w->DTPicker1->geometry(), TwipsRect(960, 3120, 1335, 300));
    // The grid begins 60 twips to the right of the list panel (2445 + 60 = 2505) and directly
    // below the tool bar.
    EXPECT_EQ(w->MSHFlexGrid1->geometry().topLeft(), QPoint(Twips(2505), Twips(1000)));
}

// Ten sets of rights on three lists make 30 windows. Each is checked after loading and after seven
// list switches, because loading and switching must arrive at the same enabled state.
TEST_F(MainWindowTest, RightsMatrixOverListsAndSwitches)
{
    // No right, each right alone, and all rights; opened on each list, then
    // switched through the lists.
    QList<QVector<bool>> sets;
    sets << QVector<bool>(8, false);
    // Single rights show which one a command depends on. They also prove that "study report",
    // which needs two, stays off with either of them alone.
    for (int i = 0; i < 8; ++i) {
        QVector<bool> one(8, false);
        one[i] = true;
        sets << one;
    }
    sets << QVector<bool>(8, true);
    for (const QVector<bool> &set : sets) {
        bool rights[8];
        // Open() takes a plain array of eight, so the set is copied out of its vector.
        std::copy(set.begin(), set.end(), rights);
        for (int list : {1, 2, 3}) {
            // The sets all differ, so indexOf gives the position: 0 is no right, 1 to 8 the single
            // right with index one lower, 9 all rights.
            std::string where = "rights " + std::to_string(sets.indexOf(set)) + " list " + std::to_string(list);
            frmMain *w = Open(rights, list);
            ASSERT_NE(w, nullptr);
            ExpectGroups(w, list, rights, where + " at load");
            for (const auto &gate : kGatedAtLoading) {
                for (const char *e : gate.entries)
                    EXPECT_EQ(w->Action(QString::fromUtf8(e))->isEnabled(), rights[gate.right]) << where << " " << e;
                for (const char *b : gate.buttons)
                    EXPECT_EQ(w->Button(QString::fromLatin1(b))->isEnabled(), rights[gate.right]) << where << " " << b;
            }
            // False in one case only: opened on list 1 without qx1. The value is kept because it
            // is checked again after the switches.
            bool printSettings = !(list == 1 && !rights[0]);
            EXPECT_EQ(w->Action(QStringLiteral("打印纸张设置"))->isEnabled(), printSettings) << where;
            // Entries that no right and no list turn off, checked with every combination.
            for (const char *never : {"图像接收设置", "密码设置", "刷新列表", "关于本软件", "主题帮助", "金属", "海洋",
                                      "秋实", "重新登录", "退出", "yy新建报告", "刷新列表pop"})
                EXPECT_TRUE(w->Action(QString::fromUtf8(never))->isEnabled()) << where << never;
            EXPECT_TRUE(w->ButtnRefresh->isEnabled());
            // After the first step this order passes through all six changes between two different
            // lists: 1-2, 2-3, 3-1, 1-3, 3-2 and 2-1. A command left enabled by one particular
            // change would show up.
            for (int next : {1, 2, 3, 1, 3, 2, 1}) {
                w->BtnList_Click(next);
                ExpectGroups(w, next, rights, where + " after switch to " + std::to_string(next));
            }
            // Disabled at load in list 1 without qx1, the print settings entry stays so.
            EXPECT_EQ(w->Action(QStringLiteral("打印纸张设置"))->isEnabled(), printSettings) << where;
            // The old window has to be closed and deleted before the next Open(), so that
            // MainForm() refers to the new one.
            w->close();
            ProcessDeletes();
        }
    }
}

TEST_F(MainWindowTest, PrintSettingsEntryIsDisabledOnlyByTheThemeStepInListOne)
{
    const bool none[8] = {};
    frmMain *w = Open(none, 2);
    QAction *entry = w->Action(QStringLiteral("打印纸张设置"));
    EXPECT_TRUE(entry->isEnabled());
    // Switching to list 1 leaves the entry as it is, although the same list and rights at loading
    // would have disabled it.
    w->BtnList_Click(1);
    EXPECT_TRUE(entry->isEnabled());
    w->SwitchSkin(1);   // the theme step while list 1 is shown
    EXPECT_FALSE(entry->isEnabled());
    w->BtnList_Click(2);
    // A theme step in list 2 does not bring the entry back: once disabled, it stays disabled in
    // this window.
    w->SwitchSkin(2);
    EXPECT_FALSE(entry->isEnabled());
}

TEST_F(MainWindowTest, UnknownSkinKeepsTheDesignMarksAndUnknownListLoadsNothing)
{
    SetLoggedInUser(session_, QStringLiteral("u1"), QStringLiteral("测试医生"), kAll);
    session_.ListMode = 7;
    // Neither 7 nor 5 belongs to a known list or skin, so no branch for one of them applies and
    // the controls keep the state they were designed with.
    session_.SkinId = 5;
    OpenMainWindow(session_);
    frmMain *w = MainForm();
    ASSERT_NE(w, nullptr);
    for (const char *e : {"金属", "海洋", "秋实"})
        EXPECT_TRUE(w->Action(QString::fromUtf8(e))->isChecked()) << e;
    // Two rows and two columns are what a new MSHFlexGrid has, so no list has set up the grid.
    EXPECT_EQ(w->MSHFlexGrid1->Rows(), 2);
    EXPECT_EQ(w->MSHFlexGrid1->Cols(), 2);
    for (HvButton *b : {w->BtnList1, w->BtnList2, w->BtnList3}) {
        // With a known skin an unselected list button has the colour 0xFFFFFF; 0 here means that
        // no theme was applied to it.
        EXPECT_EQ(b->borderstyleout(), 0);
        EXPECT_EQ(b->colorpnormal(), 0);
    }
    // Every group is off: no list owns them.
    for (const char *b : {"ButtnNew", "buttnview", "buttnPicview", "buttnPicreport"})
        EXPECT_FALSE(w->Button(QString::fromLatin1(b))->isEnabled()) << b;
}

TEST_F(MainWindowTest, ListSwitchStoresListIndexAndLooks)
{
    frmMain *w = Open(kAll, 1);
    // Plants a value that no list would store. Had the click on the list already shown written
    // anything, the file would hold 1 and not 9.
    WriteIniString(QStringLiteral("system"), QStringLiteral("listindex"), QStringLiteral("9"),
                   ProgramFile(QStringLiteral("options.ini")));
    // A reload would fill the grid anew, so a surviving marker proves that none took place.
    w->MSHFlexGrid1->SetTextMatrix(1, 0, QStringLiteral("marker"));
    w->BtnList1->click();   // the list shown: nothing happens
    EXPECT_EQ(Ini(QStringLiteral("listindex")), QStringLiteral("9"));
    EXPECT_EQ(w->MSHFlexGrid1->TextMatrix(1, 0), QStringLiteral("marker"));

    w->BtnList3->click();
    EXPECT_EQ(session_.ListMode, 3);
    EXPECT_EQ(Ini(QStringLiteral("listindex")), QStringLiteral("3"));
    EXPECT_EQ(w->MSHFlexGrid1->Cols(), 18);
    EXPECT_EQ(w->BtnList3->borderstyleout(), 1);
    EXPECT_EQ(w->BtnList3->colorpnormal(), session_.Colors().ListHighlightColor);
    EXPECT_EQ(w->BtnList1->borderstyleout(), 0);
    EXPECT_EQ(w->BtnList1->colorpnormal(), 0xFFFFFF);

    w->BtnList1->click();
    EXPECT_EQ(Ini(QStringLiteral("listindex")), QStringLiteral("1"));
    EXPECT_EQ(w->MSHFlexGrid1->Cols(), 11);
    // Column 10 is the last of the 11; its caption confirms that the headings of list 1 replaced
    // the 18 of list 3.
    EXPECT_EQ(w->MSHFlexGrid1->TextMatrix(0, 10), QStringLiteral("序号"));
}

TEST_F(MainWindowTest, SkinSwitchPersistsAndRestyles)
{
    frmMain *w = Open(kAll, 2, 1);
    // The size is settled before the first snapshot, because pictures of different sizes never
    // compare equal.
    w->resize(1000, 700);
    QCoreApplication::processEvents();

    // Holds what a skin changes: painted pictures, colours, check marks and the window background.
    // Equality after going to skin 2 and back shows that nothing of skin 2 stays behind. A new
    // themed property needs adding both here and in snap.
    struct Snapshot {
        QImage tool, panel, status;
        // Holds the colours and border styles of 14 buttons, nine each, followed by nine menu bar
        // colours: 135 values. Only their order matters, since two snapshots are compared position
        // by position.
        QList<std::int32_t> buttons;
        QList<bool> checks;
        std::int32_t skinLine;
        QColor back;
        bool operator==(const Snapshot &o) const
        {
            return tool == o.tool && panel == o.panel && status == o.status && buttons == o.buttons &&
                   checks == o.checks && skinLine == o.skinLine && back == o.back;
        }
    };
    auto snap = [this, w] {
        Snapshot s;
        s.tool = w->Pictool->Image();
        s.panel = w->Picgl->Image();
        s.status = w->PicStatusBar->Image();
        QVector<HvButton *> all = w->ToolbarButtons();
        all << w->BtnList1 << w->BtnList2 << w->BtnList3;
        for (HvButton *b : all)
            s.buttons << b->colorpnormal() << b->colortnormal() << b->colorpmove() << b->colortmove()
                      << b->colorfnormal() << b->colorfmove() << b->bordercolor() << b->borderstyleout()
                      << b->borderstylemove();
        for (const char *e : {"金属", "海洋", "秋实"})
            s.checks << w->Action(QString::fromUtf8(e))->isChecked();
        s.skinLine = session_.FormSkin->LineColor();
        ucHvmenuBarV2 *bar = w->ucHvmenuBarV21;
        s.buttons << std::int32_t(bar->ColorLeft()) << std::int32_t(bar->ColorRight())
                  << std::int32_t(bar->ColorRightSel()) << std::int32_t(bar->ColorFore())
                  << std::int32_t(bar->ColorForeSel()) << std::int32_t(bar->MenuBarcolA())
                  << std::int32_t(bar->MenuBarcolB()) << std::int32_t(bar->MenuLineCol())
                  << std::int32_t(bar->BorderColor());
        s.back = w->palette().color(QPalette::Window);
        return s;
    };
    Snapshot skin1 = snap();
    QCoreApplication::processEvents();
    const QImage window1 = w->grab().toImage();

    // Panel: band rows between the lines at 0 and 21, separator at 200.
    const QImage &panel = w->Picgl->Image();
    // rgb() returns alpha in the top byte, 0xFF404040 for an opaque pixel; the mask removes it so
    // that the colour alone is compared.
    EXPECT_EQ(panel.pixelColor(50, 0).rgb() & 0xFFFFFF, 0x404040u);
    EXPECT_EQ(panel.pixelColor(50, 10).rgb() & 0xFFFFFF, 0xCCCCCCu);
    EXPECT_EQ(panel.pixelColor(50, 21).rgb() & 0xFFFFFF, 0x404040u);
    EXPECT_EQ(panel.pixelColor(50, 200).rgb() & 0xFFFFFF, 0x404040u);
    EXPECT_EQ(panel.pixelColor(50, 150).rgb() & 0xFFFFFF, 0xFFFFFFu);
    const QImage &status = w->PicStatusBar->Image();
    EXPECT_EQ(status.pixelColor(50, 0).rgb() & 0xFFFFFF, 0xF0F0F0u);
    EXPECT_EQ(status.pixelColor(50, status.height() - 1).rgb() & 0xFFFFFF, 0x404040u);

    // The menu bar control is installed with the theme's colours.
    ASSERT_NE(w->ucHvmenuBarV21->ActiveMenu(), nullptr);
    EXPECT_EQ(w->ucHvmenuBarV21->ColorLeft(), uint(session_.Colors().MenuIconBackColor));
    EXPECT_EQ(w->ucHvmenuBarV21->MenuBarcolA(), uint(session_.Colors().BandColorB));
    EXPECT_EQ(w->ucHvmenuBarV21->ItemHeight(), 22);
    w->Action(QStringLiteral("海洋"))->trigger();
    EXPECT_EQ(Ini(QStringLiteral("skinid")), QStringLiteral("2"));
    EXPECT_NE(w->ucHvmenuBarV21->ActiveMenu(), nullptr);
    EXPECT_EQ(w->ucHvmenuBarV21->ColorRightSel(), 0x90FF90u);
    EXPECT_EQ(session_.SkinId, 2);
    // Session colours keep red in the lowest byte: 0x9C3801 is red 01, green 38, blue 9C. The
    // pixel check on the panel below reads the same colour as 0x01389C, because QRgb has red on
    // top.
    EXPECT_EQ(session_.Colors().LineColor, 0x9C3801);
    Snapshot skin2 = snap();
    QCoreApplication::processEvents();
    // The whole window must look different as well, so a skin that changed the properties without
    // repainting fails here.
    EXPECT_FALSE(w->grab().toImage() == window1);
    EXPECT_FALSE(skin2 == skin1);
    EXPECT_EQ(skin2.checks, (QList<bool>{false, true, false}));
    EXPECT_EQ(session_.FormSkin->LineColor(), 0x9C3801);
    // List 2 keeps its highlight face and border; the others stay white.
    EXPECT_EQ(w->BtnList2->colorpnormal(), 0xFFF7EB);
    EXPECT_EQ(w->BtnList2->borderstyleout(), 1);
    EXPECT_EQ(w->BtnList1->colorpnormal(), 0xFFFFFF);
    EXPECT_EQ(w->BtnList3->borderstyleout(), 0);
    EXPECT_EQ(w->Picgl->Image().pixelColor(50, 200).rgb() & 0xFFFFFF, 0x01389Cu);

    w->Action(QStringLiteral("金属"))->trigger();
    EXPECT_EQ(Ini(QStringLiteral("skinid")), QStringLiteral("1"));
    EXPECT_TRUE(snap() == skin1);
    QCoreApplication::processEvents();
    // Requires the picture to match pixel for pixel, which also covers parts of the window the
    // snapshot does not list.
    EXPECT_TRUE(w->grab().toImage() == window1);
    // The menus are back on the bar.
    for (QMenu *m : w->TopMenus())
        EXPECT_TRUE(m->menuAction()->isVisible());
}

TEST_F(MainWindowTest, GridMouseUpSelectsRowAndPopsUpTheListMenu)
{
    // Inserted before the window opens, with today's date, because the date picker starts on the
    // current date and list 3 is read while loading.
    QueryResult r = ExecuteSql(QStringLiteral("insert into yyxx (brid, brname, yylx, yydate, zt) values (?,?,?,?,?)"),
                               {QStringLiteral("A1"), QStringLiteral("甲"), 3,
                                QDateTime(CurrentDate(), QTime(9, 0)), 0});
    ASSERT_EQ(r.errorNumber, 0) << r.errorText.toStdString();
    frmMain *w = Open(kAll, 3);
    MSHFlexGrid *g = w->MSHFlexGrid1;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_GE(g->Rows(), 2);
    // Row 0 is the fixed heading row and means that nothing is selected, which the first right
    // click depends on.
    ASSERT_EQ(g->Row(), 0);
    // CellRect() is in the grid's coordinates while the clicks go to its viewport, so the
    // viewport's offset is subtracted from each position.
    QPoint origin = g->viewport()->mapTo(g, QPoint(0, 0));

    // Right button with no row selected: no pop-up.
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, g->CellRect(1, 1).center() - origin);
    EXPECT_EQ(w->LastPopup(), nullptr);

    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(1, 1).center() - origin);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->RowSel(), 1);
    // The right click opens the menu but does not select, so the left click before it is needed.
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, g->CellRect(1, 1).center() - origin);
    EXPECT_EQ(w->LastPopup(), w->Popmenuyy);
    EXPECT_TRUE(w->Popmenuyy->isVisible());
    w->Popmenuyy->close();

    // A selection dragged over several rows becomes the one row under the pointer.
    g->SetRow(1);
    // Row stays at 1 while RowSel moves to the last row. The handler must then bring Row to that
    // end and ColSel to the last column, so that one row is covered in full.
    g->SetRowSel(g->Rows() - 1);
    w->MSHFlexGrid1_MouseUp(1, 0, 5, 5);
    EXPECT_EQ(g->Row(), g->Rows() - 1);
    EXPECT_EQ(g->ColSel(), g->Cols() - 1);

    // An empty list shows no pop-up even with a row set.
    w->DTPicker1->SetValue(QDate(2040, 1, 1));
    // Setting the date by program does not reload the list, so the refresh is called explicitly to
    // get the empty one.
    w->ButtnRefresh_Click();
    ASSERT_EQ(g->HighLight(), 0);
    // With a row set, a missing pop-up can only be due to the list being empty and not to the "no
    // row" rule tested above.
    g->SetRow(1);
    QMenu *before = w->LastPopup();
    // LastPopup() may still name this menu from the earlier click, so an unchanged value alone
    // proves little. Hiding the menu first lets the visibility check tell whether it was opened
    // again.
    w->Popmenuyy->hide();
    w->MSHFlexGrid1_MouseUp(2, 0, 5, 5);
    EXPECT_EQ(w->LastPopup(), before);
    EXPECT_FALSE(w->Popmenuyy->isVisible());
}

TEST_F(MainWindowTest, DateChangeReloadsAndProgramSetDoesNot)
{
    frmMain *w = Open(kAll, 3);
    // The record is added after the window has loaded, and for another day, so it can only appear
    // in the grid through a reload for that date.
    QueryResult r = ExecuteSql(QStringLiteral("insert into yyxx (brid, yylx, yydate, zt) values (?,?,?,?)"),
                               {QStringLiteral("B1"), 3, QDateTime(QDate(2035, 5, 5), QTime(8, 0)), 1});
    ASSERT_EQ(r.errorNumber, 0);
    w->MSHFlexGrid1->SetTextMatrix(1, 2, QStringLiteral("marker"));
    w->DTPicker1->SetValue(QDate(2035, 5, 5));   // by program: no reload
    EXPECT_EQ(w->MSHFlexGrid1->TextMatrix(1, 2), QStringLiteral("marker"));
    // The picker already stands on 5 May, and setting the same date again would be no change.
    // Going to 6 May and back produces a real change to the wanted day.
    w->DTPicker1->setDate(QDate(2035, 5, 6));    // as the user does
    w->DTPicker1->setDate(QDate(2035, 5, 5));
    EXPECT_EQ(w->MSHFlexGrid1->TextMatrix(1, 2), QStringLiteral("B1"));
    // The record was stored with zt 1, which column 17, the last of the 18, shows as 完成.
    EXPECT_EQ(w->MSHFlexGrid1->TextMatrix(1, 17), QStringLiteral("完成"));
}

TEST_F(MainWindowTest, SmallWindowKeepsTheLastLayout)
{
    frmMain *w = Open(kAll, 1);
    // The window opens maximized, so it is returned to the normal state before it is given sizes
    // of its own.
    w->setWindowState(Qt::WindowNoState);
    w->resize(900, 650);
    QCoreApplication::processEvents();
    // Taken at 900 x 650 as the reference: after shrinking to 300 x 200 the grid must still have
    // exactly this size.
    QSize grid = w->MSHFlexGrid1->size();
    EXPECT_EQ(grid.width(), w->centralWidget()->width() - w->MSHFlexGrid1->x());
    EXPECT_EQ(w->Picgl->height(), grid.height());
    w->resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->MSHFlexGrid1->size(), grid);
}

namespace {
// QDesktopServices calls its handler by slot name through the meta-object, so this must be a
// QObject with Q_OBJECT and a slot. As the class lives in a .cpp file, the .moc include at the end
// is what supplies its meta-object.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};
}  // namespace

TEST_F(MainWindowTest, HelpOpensHelpFileOfTheProgramFolder)
{
    frmMain *w = Open(kAll, 1);
    UrlCatcher catcher;
    // From here on, file URLs go to the catcher's slot "open" and no help viewer is started. The
    // string must match the slot's name.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    // Without the file nothing is opened.
    QFile::remove(ProgramFile(QStringLiteral("help.chm")));
    w->Action(QStringLiteral("主题帮助"))->trigger();
    EXPECT_TRUE(catcher.urls.isEmpty());
    QFile help(ProgramFile(QStringLiteral("help.chm")));
    // An empty file is enough: what is tested is that it exists, not what it contains.
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    w->Action(QStringLiteral("主题帮助"))->trigger();
    // Unregistered ahead of the ASSERT below, which would leave the function on failure while the
    // handler still pointed at the local catcher.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first().toLocalFile(), ProgramFile(QStringLiteral("help.chm")));
}

TEST_F(MainWindowTest, PrintSettingsNeedAPrinter)
{
    frmMain *w = Open(kAll, 2);
    int opened = 0;
    // Replaces the real command with a counter, so the test sees whether the dialog would have
    // been opened without showing it.
    SetMainCommandHandler(MainCommand::PrintSettings, [&](WorklistSelection &) { ++opened; });
    SetTestPrinters(QStringList());
    w->Action(QStringLiteral("打印纸张设置"))->trigger();
    // Asserted and not merely expected, since first() on an empty list is invalid.
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests().first().text, QStringLiteral("未打印机，安装打印机后才能使用打印设置功能。"));
    EXPECT_EQ(answers_.requests().first().title, QStringLiteral("错误"));
    EXPECT_EQ(answers_.requests().first().icon(), int(Msg::Critical));
    EXPECT_EQ(opened, 0);
    SetTestPrinters({QStringLiteral("PDF")});
    w->Action(QStringLiteral("打印纸张设置"))->trigger();
    EXPECT_EQ(opened, 1);
    // Still one request, the earlier one: with a printer present no message is shown.
    EXPECT_EQ(answers_.requests().size(), 1);
    ClearTestPrinters();
    // The handler is registered outside the fixture and refers to the local counter, so it has to
    // be removed before the test returns.
    SetMainCommandHandler(MainCommand::PrintSettings, nullptr);
}

TEST_F(MainWindowTest, EntriesRunTheirOperations)
{
    // The name may belong to a button or to an entry. Between them the rows reach commands through
    // the tool bar, the menus and the pop-ups, and some commands appear under several names.
    struct Entry {
        const char *name;
        MainCommand command;
        int list;   // the list on which the entry is enabled
    } entries[] = {
        {"ButtnNew", MainCommand::NewReport, 1},          {"新建报告", MainCommand::NewReport, 1},
        {"buttnview", MainCommand::ViewReport, 1},        {"查看报告m", MainCommand::ViewReport, 1},
        {"查看报告", MainCommand::ViewReport, 1},         {"修改报告", MainCommand::ModifyReport, 1},
        {"ButtnDel", MainCommand::DeleteReport, 1},       {"删除报告m", MainCommand::DeleteReport, 1},
        {"打印报告", MainCommand::PrintReport, 1},        {"浏览图像", MainCommand::BrowseImages, 2},
        {"ButtnPicDel", MainCommand::DeleteImage, 2},     {"图文报告m", MainCommand::ReportFromStudy, 2},
        {"yy新建报告", MainCommand::NewReportFromAppointment, 3}, {"ButtnFind", MainCommand::ReportQuery, 3},
        {"统计报告", MainCommand::Statistics, 3},         {"图像接收设置", MainCommand::ImageServerSettings, 3},
        {"用户设置", MainCommand::UserAccounts, 3},       {"开单医师设置", MainCommand::RequestingDoctors, 3},
        {"造影剂设置", MainCommand::ContrastAgents, 3},   {"报告项目设置", MainCommand::ReportItemCaptions, 3},
        {"检查部位设置", MainCommand::ExaminationParts, 3}, {"模板管理", MainCommand::TemplateManager, 3},
        {"词库维护", MainCommand::PhraseBank, 3},
    };
    frmMain *w = Open(kAll, 1);
    for (const Entry &e : entries) {
        int runs = 0;
        // Each command is handed the window's own list.
        SetMainCommandHandler(e.command, [&](WorklistSelection &list) {
            ++runs;
            // Compares addresses: the command must get the window's own selection object and not a
            // copy of it.
            EXPECT_EQ(&list, &w->Selection()) << e.name;
            EXPECT_EQ(list.Window(), w) << e.name;
        });
        // The entry has to be enabled before it is used, so its list is shown first.
        w->BtnList_Click(e.list);
        QString name = QString::fromUtf8(e.name);
        // Button() gives null for a name that is not a button, and the name is then taken as an
        // entry.
        if (HvButton *b = w->Button(name))
            b->click();
        else
            w->Action(name)->trigger();
        EXPECT_EQ(runs, 1) << e.name;
        // Out of its list the entry is disabled and runs nothing.
        if (e.list != 3) {
            w->BtnList_Click(3);
            if (HvButton *b = w->Button(name))
                b->click();
            else
                w->Action(name)->trigger();
            EXPECT_EQ(runs, 1) << e.name;
        }
        // Removed in the same pass, because the handler captures runs, which ends with this
        // iteration.
        SetMainCommandHandler(e.command, nullptr);
    }
}

TEST_F(MainWindowTest, ExitUnloadsAndClosesTheDatabase)
{
    frmMain *w = Open(kAll, 1);
    // QPointer turns null when the window is destroyed, which tells a deleted window from one that
    // is merely closed or hidden.
    QPointer<frmMain> guard(w);
    w->Action(QStringLiteral("退出"))->trigger();
    ProcessDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(MainForm(), nullptr);
    EXPECT_EQ(session_.FormSkin, nullptr);
    EXPECT_FALSE(IsConnected());
}

TEST_F(MainWindowTest, ReloginReconnectsAndSwapsWindows)
{
    // Logging in again needs a way to open the main window. The opener passes the same session, so
    // the list and skin carry over to the second window.
    SetMainWindowOpener([this] { OpenMainWindow(session_); });
    frmMain *first = Open(kAll, 1);
    QPointer<frmMain> guard(first);
    first->Action(QStringLiteral("重新登录"))->trigger();
    ProcessDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(IsConnected());
    login *dialog = nullptr;
    // The test holds no pointer to the login dialog, so it is looked up among the top-level
    // windows. Hidden ones are passed over, as they may be left from earlier use.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *l = qobject_cast<login *>(top); l && l->isVisible())
            dialog = l;
    ASSERT_NE(dialog, nullptr);

    // The demo administrator logs in again: a freshly loaded main window.
    dialog->Text1->SetText(QStringLiteral("admin"));
    dialog->Text2->SetText(QString());
    dialog->DoLogin();
    ProcessDeletes();
    frmMain *second = MainForm();
    ASSERT_NE(second, nullptr);
    // The name differs from the 测试医生 set by Open(), so the session's user was replaced by the
    // login and not carried over.
    EXPECT_EQ(second->LabUser->text(), QStringLiteral("用户: 系统管理员"));
    EXPECT_EQ(second->MSHFlexGrid1->Cols(), 11);
    ASSERT_NE(session_.FormSkin, nullptr);
    EXPECT_TRUE(session_.FormSkin->AttachedForms().contains(second));
    // The opener captures this test object and must not outlive it.
    SetMainWindowOpener(nullptr);
}

#include "frmmain_test.moc"
