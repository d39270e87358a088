/*
 * Builds and runs the main appointment window. The constructor only creates and connects the
 * controls; Form_Load then reads the data and must follow it, as OpenAppointmentWindow does.
 * Choosing a type, changing the day, refreshing or querying ends in LoadAppointmentList, which
 * fills the grid and shows its first row in the panel, or resets the panel when there is no row.
 * Selecting a row copies its cells into the panel and its number into SelectedYyid. The flag
 * settingSelection_ keeps selection changes made by the code from being taken for the user's.
 */
#include "frmyy.h"

#include "appointmentlist.h"
#include "appointmentstore.h"
#include "clock.h"
#include "combobox.h"
#include "datepicker.h"
#include "flexgrid.h"
#include "frmabout.h"
#include "tavolofind.h"
#include "frmfindgrid.h"
#include "frmuser.h"
#include "hvbutton.h"
#include "hvimagelist.h"
#include "hvtextbox.h"
#include "icons.h"
#include "ini.h"
#include "msgbox.h"
#include "picturebox.h"
#include "smalldialog.h"
#include "tavolodictionary.h"
#include "tavolopassword.h"
#include "tavolostate.h"
#include "tavolousers.h"
#include "twips.h"
#include "ucHvmenuBarV2.h"
#include "fonts.h"
#include "linecontrol.h"
#include "windowparts.h"
#include "yyxx.h"

#include <QDateTime>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

namespace Tavolo {

namespace {
// A QPointer turns null when the window is destroyed, so AppointmentWindow gives null and not a
// dangling pointer after a close.
QPointer<Frmyy> g_window;

// Designed sizes (twips).
constexpr int kToolbarHeight = 960;
constexpr int kFrameTop = 1000;
constexpr int kFrameHeight = 2280;
// 1000 + 2280 + 60 = 3340: the grid starts 60 twips below the frame and moves with it when the
// frame's height is changed.
constexpr int kGridTop = kFrameTop + kFrameHeight + 60;
constexpr int kStatusHeight = 375;
constexpr int kFieldHeight = 330;
constexpr int kRowTop[4] = {150, 600, 1050, 1500};
constexpr int kPairLeft = 2820;
constexpr int kPairWidth = 2980;
constexpr int kLabelWidth = 960;
constexpr int kFieldWidth = 1900;
} // namespace

Frmyy *AppointmentWindow()
{
    return g_window.data();
}

void OpenAppointmentWindow(std::shared_ptr<TavoloSession> session)
{
    auto *form = new Frmyy(std::move(session));
    // Nobody else owns the window, which has no parent: closing it deletes it.
    form->setAttribute(Qt::WA_DeleteOnClose);
    // Set before Form_Load, so AppointmentWindow already answers while the first list is loading.
    g_window = form;
    form->Form_Load();
    ShowMaximizedCentred(form);
}

// Creates the controls in dependency order: the tab chain needs the toolbar, panel and grid, so it
// comes after them. No data is read here.
Frmyy::Frmyy(std::shared_ptr<TavoloSession> session, QWidget *parent)
    : QMainWindow(parent), session_(std::move(session))
{
    setObjectName(QStringLiteral("Frmyy"));
    setWindowTitle(QStringLiteral("Tavolo"));
    setFont(SongFont(10.5));
    resize(Twips(15240), Twips(10185));

    auto *client = new ClientArea(this);
    client_ = client;
    setCentralWidget(client);

    BuildToolbar(client);
    BuildPanel(client);

    MSHFlexGrid1 = new MSHFlexGrid(client);
    MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
    MSHFlexGrid1->setGeometry(TwipsRect(60, kGridTop, 15240 - 120, 10185 - kGridTop - kStatusHeight - 30));
    connect(MSHFlexGrid1, &MSHFlexGrid::SelChange, this, &Frmyy::MSHFlexGrid1_SelChange);
    connect(MSHFlexGrid1, &MSHFlexGrid::MouseUp, this, &Frmyy::MSHFlexGrid1_MouseUp);

    BuildStatusBar(client);
    BuildMenus();
    BuildImageList();

    ucHvmenuBarV21 = new ucHvmenuBarV2(this);
    ucHvmenuBarV21->setObjectName(QStringLiteral("ucHvmenuBarV21"));
    ucHvmenuBarV21->setItemHeight(22);
    ucHvmenuBarV21->setColorRight(0xFFFFFF);
    ucHvmenuBarV21->setColorRightSel(0xC0E0FF);
    ucHvmenuBarV21->setColorForeSel(0xFF0000);
    ucHvmenuBarV21->setBorderColor(0x40C0);
    ucHvmenuBarV21->setMenuBarcolA(0x8000000F);
    ucHvmenuBarV21->setMenuBarcolB(0xC0FFC0);
    ucHvmenuBarV21->setMenuFlat(true);
    ucHvmenuBarV21->setMenuLineCol(0x80000010);
    ucHvmenuBarV21->hide();

    // Tab order: the entry fields, the grid, the tool bar, then type and day.
    entryOrder_ = {Text1,  Text2,  Text3,  Text4,  Text5,  Text11, Text6,  Text15, Text7,
                   Text8,  Text9,  Text13, Text12, Text14, Text10, Text16, MSHFlexGrid1};
    // The 17 panel entries and grid, seven buttons, type and day make a chain of 26. It is kept in
    // entryOrder_ as well, so Enter walks the same order as Tab.
    QVector<QWidget *> chain = entryOrder_;
    for (HvButton *b : ToolbarButtons())
        chain.append(b);
    chain << Combolx << DTPicker1;
    entryOrder_ = chain;
    // setTabOrder links two widgets at a time, so the pairs have to be set from front to back.
    for (int i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);

    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &Frmyy::UpdateClock);

    // Connected last, because Form_Resize touches the toolbar, panel, grid and status bar, which
    // must exist by its first call.
    client->onResize = [this] { Form_Resize(); };
}

Frmyy::~Frmyy()
{
    // The image list is created without a parent, so the window has to delete it itself.
    delete Images;
    // Only the window's own entry is cleared; if another window has been opened since, it stays
    // registered.
    if (g_window == this)
        g_window = nullptr;
}

// --- building --------------------------------------------------------------

void Frmyy::BuildToolbar(QWidget *client)
{
    Pictool = new PictureBox(client);
    Pictool->setObjectName(QStringLiteral("Pictool"));
    Pictool->setFont(SongFont(9));
    Pictool->setGeometry(0, 0, Twips(15240), Twips(kToolbarHeight));

    // One row per button: the address of the member to fill, the object name, the left edge in
    // twips and the caption.
    struct Spec {
        HvButton **member;
        const char *name;
        int left;
        const char *caption;
    };
    const Spec specs[] = {
        {&ButtnNew, "ButtnNew", 120, "新建"},     {&ButtnUpdate, "ButtnUpdate", 960, "修改"},
        {&ButtnDel, "ButtnDel", 1800, "删除"},    {&ButtnClear, "ButtnClear", 2640, "清空"},
        {&ButtnSave, "ButtnSave", 3480, "保存"},  {&ButtnFind, "ButtnFind", 4500, "查询"},
        {&ButtnRefresh, "ButtnRefresh", 5340, "刷新"},
    };
    for (const Spec &s : specs) {
        auto *b = new HvButton(Pictool);
        b->setObjectName(QString::fromLatin1(s.name));
        b->SetCaption(QString::fromUtf8(s.caption));
        // The caption is also the name under which the icon is looked up, so changing the wording
        // changes the icon asked for.
        b->SetPicture(MainWindowIcon(QString::fromUtf8(s.caption)));
        b->setIconSize(QSize(24, 24));
        b->setFont(SongFont(9));
        // Buttons are 800 wide and start 840 apart. After the fifth, which ends at 3480 + 800 =
        // 4280, a wider gap up to 4500 leaves room for the separator at 4380.
        b->setGeometry(TwipsRect(s.left, 80, 800, 800));
        b->SetStyle(1);
        b->SetPictureShare(65);
        b->setBorderstyleout(0);
        *s.member = b;
    }
    // The etched separator: a shadow line and a light line beside it.
    Line1 = MakeLine(Pictool, QRect(Twips(4380), Twips(120), 1, Twips(720)), 0x80000010);
    Line1->setObjectName(QStringLiteral("Line1"));
    // One device pixel to the right, added after the conversion from twips, so the two lines touch
    // at any scale.
    Line2 = MakeLine(Pictool, QRect(Twips(4380) + 1, Twips(120), 1, Twips(720)), 0x80000014);
    Line2->setObjectName(QStringLiteral("Line2"));

    connect(ButtnNew, &HvButton::Click, this, &Frmyy::NewAppointment);
    connect(ButtnUpdate, &HvButton::Click, this, &Frmyy::ModifyAppointment);
    connect(ButtnDel, &HvButton::Click, this, &Frmyy::DeleteAppointment);
    connect(ButtnClear, &HvButton::Click, this, &Frmyy::ClearPanel);
    connect(ButtnSave, &HvButton::Click, this, &Frmyy::SaveAppointment);
    connect(ButtnFind, &HvButton::Click, this, &Frmyy::FindAppointments);
    connect(ButtnRefresh, &HvButton::Click, this, &Frmyy::ReloadAppointmentList);
}

void Frmyy::BuildPanel(QWidget *client)
{
    Framedata = new QGroupBox(client);
    Framedata->setObjectName(QStringLiteral("Framedata"));
    Framedata->setGeometry(TwipsRect(60, kFrameTop, 15240 - 120, kFrameHeight));
    Picdata = new PictureBox(Framedata);
    Picdata->setObjectName(QStringLiteral("Picdata"));
    Picdata->setGeometry(TwipsRect(120, 180, 15240 - 120 - 240, kFrameHeight - 300));

    // The caption sits 60 twips below the field's top to line up with its text. It is stored under
    // its field, so a label can be found from the widget.
    auto label = [this](QWidget *field, const QString &caption, int left, int top) {
        auto *l = new QLabel(caption, Picdata);
        l->move(Twips(left), Twips(top + 60));
        l->adjustSize();
        labels_.insert(field, l);
    };
    auto place = [](QWidget *w, const char *name, int left, int top, int width) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(TwipsRect(left, top, width, kFieldHeight));
    };
    auto text = [&](HvTextBox **member, const char *name) {
        *member = new HvTextBox(Picdata);
        (*member)->setObjectName(QString::fromLatin1(name));
        return *member;
    };
    auto combo = [&](ComboBox **member, const char *name, int style) {
        *member = new ComboBox(Picdata, style);
        (*member)->setObjectName(QString::fromLatin1(name));
        return *member;
    };

    // The left column: type and day.
    combo(&Combolx, "Combolx", ComboBox::DropdownList);
    // 150 + 225 = 375 lies halfway between the first two field rows, and the day at 1050 + 225 =
    // 1275 halfway between the last two.
    place(Combolx, "Combolx", 1020, kRowTop[0] + 225, 1560);
    label(Combolx, QStringLiteral("预约类型"), 120, kRowTop[0] + 225);
    DTPicker1 = new DTPicker(Picdata);
    place(DTPicker1, "DTPicker1", 1020, kRowTop[2] + 225, 1560);
    label(DTPicker1, QStringLiteral("预约日期"), 120, kRowTop[2] + 225);

    // Four rows of four label and field pairs.
    struct Pair {
        QWidget *field;
        const char *caption;
        int row, col, width;
    };
    text(&Text1, "Text1");
    text(&Text2, "Text2");
    combo(&Text3, "Text3", ComboBox::DropdownCombo);
    text(&Text4, "Text4");
    combo(&Text5, "Text5", ComboBox::DropdownCombo);
    text(&Text11, "Text11");
    combo(&Text6, "Text6", ComboBox::DropdownCombo);
    combo(&Text15, "Text15", ComboBox::DropdownCombo);
    text(&Text7, "Text7");
    text(&Text8, "Text8");
    text(&Text9, "Text9");
    text(&Text13, "Text13");
    combo(&Text12, "Text12", ComboBox::DropdownCombo);
    text(&Text14, "Text14");
    text(&Text10, "Text10");
    text(&Text16, "Text16");
    const Pair pairs[] = {
        {Text1, "检 查 号", 0, 0, kFieldWidth},        {Text2, "病人姓名", 0, 1, kFieldWidth},
        {Text3, "性　　别", 0, 2, kFieldWidth},        {Text4, "年　　龄", 0, 3, 800},
        {Text11, "联系方式", 1, 0, kFieldWidth},       {Text6, "科　　别", 1, 1, kFieldWidth},
        {Text15, "申请医师", 1, 2, kFieldWidth},       {Text7, "床　　号", 1, 3, kFieldWidth},
        {Text8, "住 院 号", 2, 0, kFieldWidth},        {Text9, "门 诊 号", 2, 1, kFieldWidth},
        {Text13, "收费金额", 2, 2, kFieldWidth},       {Text12, "预约医师", 2, 3, kFieldWidth},
        {Text14, "登 记 人", 3, 0, kFieldWidth},       {Text10, "检查日期", 3, 1, kFieldWidth},
        {Text16, "临床诊断", 3, 2, kFieldWidth + kPairWidth},
    };
    for (const Pair &p : pairs) {
        // Column 3 starts at 2820 + 3 * 2980 = 11760, and its field, after the 960 for the label,
        // at 12720. Text16 in column 2 takes one pair width more, so it ends at 14620, level with
        // the fields of column 3.
        const int left = kPairLeft + p.col * kPairWidth;
        p.field->setGeometry(TwipsRect(left + kLabelWidth, kRowTop[p.row], p.width, kFieldHeight));
        label(p.field, QString::fromUtf8(p.caption), left, kRowTop[p.row]);
    }
    // The unit shares the age's place: Text4 covers 12720 to 13520, and Text5 starts 860 after the
    // same edge and ends at 14620 like the fields below it.
    Text5->setGeometry(TwipsRect(kPairLeft + 3 * kPairWidth + kLabelWidth + 860, kRowTop[0], 1040, kFieldHeight));
    // Both halves of the age point to one label, so the same pointer stands twice in labels_ and
    // must not be deleted per entry.
    labels_.insert(Text5, labels_.value(Text4));

    SetPanelEnabled(false);
    // SetPanelEnabled leaves the registrar out, so it is disabled here on its own and opening the
    // panel does not open it.
    Text14->setEnabled(false);

    // Enter moves on, as Tab does; Text14 and Text16 have no Enter handling.
    for (HvTextBox *t : {Text1, Text2, Text4, Text7, Text8, Text9, Text10, Text11, Text13})
        connect(t, &HvTextBox::KeyPress, this, [this, t](int key) {
            if (key == 13)
                MoveToNextEntry(t);
        });
    for (ComboBox *c : {Text3, Text5, Text6, Text12, Text15})
        connect(c, &ComboBox::KeyPress, this, [this, c](int key) {
            if (key == 13)
                MoveToNextEntry(c);
        });
    // The date picker's Enter key is caught in eventFilter, where the other fields use their
    // KeyPress signal.
    DTPicker1->installEventFilter(this);

    // These connections stand before Form_Load runs, which relies on them: choosing the start type
    // there is what loads the first list.
    connect(Combolx, &ComboBox::Click, this, &Frmyy::TypeChosen);
    connect(DTPicker1, &DTPicker::Change, this, &Frmyy::DayChanged);
    connect(Text6, &ComboBox::Change, this, &Frmyy::DepartmentChanged);
    // Text6 has two paths: a changed text loads the doctors without regard to a department, a pick
    // from the list loads those of the chosen one.
    connect(Text6, &ComboBox::Click, this, &Frmyy::DepartmentPicked);
}

void Frmyy::BuildStatusBar(QWidget *client)
{
    StatusBar1 = new QStatusBar(client);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFont(SongFont(9));

    // Icon and operator name share one fixed-width pane, so the status bar treats them as a single
    // item; the name starts at pixel 22, clear of the 16-pixel icon.
    auto *user = new QWidget(StatusBar1);
    user->setFixedWidth(Twips(2200));
    auto *icon = new QLabel(user);
    icon->setObjectName(QStringLiteral("StatusUserIcon"));
    icon->setPixmap(MainWindowPixmap(QStringLiteral("用户设置"), 16));
    icon->setGeometry(2, 2, 16, 16);
    StatusUser = new QLabel(user);
    StatusUser->setObjectName(QStringLiteral("StatusUser"));
    StatusUser->setGeometry(22, 0, Twips(2200) - 22, 20);
    StatusDate = new QLabel(StatusBar1);
    StatusDate->setObjectName(QStringLiteral("StatusDate"));
    StatusDate->setFixedWidth(Twips(2000));
    StatusTime = new QLabel(StatusBar1);
    StatusTime->setObjectName(QStringLiteral("StatusTime"));
    StatusTime->setFixedWidth(Twips(1800));
    StatusBar1->addWidget(user);
    StatusBar1->addWidget(StatusDate);
    StatusBar1->addWidget(StatusTime);
    StatusBar1->setGeometry(0, Twips(10185 - kStatusHeight), Twips(15240), Twips(kStatusHeight));
}

void Frmyy::BuildMenus()
{
    QMenuBar *bar = menuBar();
    auto top = [&](const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        // The first two characters drop the accelerator part: "数据(&D)" is named "数据".
        m->setObjectName(caption.left(2));
        topMenus_.append(m);
        return m;
    };
    // Adds a menu action and files it under its plain name, so "保存..." is found as "保存". Actions
    // that also have a toolbar button use the same handler, and both ways run the same code.
    auto entry = [&](QMenu *menu, const QString &name, const QString &caption, const char *shortcut,
                     void (Frmyy::*handler)()) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        connect(a, &QAction::triggered, this, handler);
        actions_.insert(name, a);
        return a;
    };
    auto separator = [](QMenu *menu, const char *name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    QMenu *m = top(QStringLiteral("数据(&D)"));
    entry(m, QStringLiteral("新建"), QStringLiteral("新建"), "Ctrl+N", &Frmyy::NewAppointment);
    entry(m, QStringLiteral("修改"), QStringLiteral("修改"), "Ctrl+E", &Frmyy::ModifyAppointment);
    entry(m, QStringLiteral("删除"), QStringLiteral("删除"), "Ctrl+D", &Frmyy::DeleteAppointment);
    entry(m, QStringLiteral("保存"), QStringLiteral("保存..."), "Ctrl+S", &Frmyy::SaveAppointment);
    separator(m, "temp1");
    entry(m, QStringLiteral("清空"), QStringLiteral("清空"), "Ctrl+O", &Frmyy::ClearPanel);

    m = top(QStringLiteral("设置(&S)"));
    entry(m, QStringLiteral("用户设置"), QStringLiteral("用户设置"), "Ctrl+U", &Frmyy::OpenUserManagement);
    entry(m, QStringLiteral("密码设置"), QStringLiteral("密码设置"), "Ctrl+M", &Frmyy::OpenPassword);

    m = top(QStringLiteral("列表(&T)"));
    entry(m, QStringLiteral("查询"), QStringLiteral("查询..."), "Ctrl+F", &Frmyy::FindAppointments);
    entry(m, QStringLiteral("数据刷新"), QStringLiteral("数据刷新"), "Ctrl+R", &Frmyy::ReloadAppointmentList);
    separator(m, "temp3");
    entry(m, QStringLiteral("打印设置"), QStringLiteral("打印设置"), "Ctrl+K", &Frmyy::OpenGridPrintSettings);
    entry(m, QStringLiteral("列表打印"), QStringLiteral("列表打印"), "Ctrl+P", &Frmyy::PrintList);

    m = top(QStringLiteral("系统(&Y)"));
    entry(m, QStringLiteral("关于本软件"), QStringLiteral("关于本软件"), "Ctrl+A", &Frmyy::OpenAbout);
    separator(m, "temp2");
    // Calls Exit, which closes the window in the ordinary way.
    entry(m, QStringLiteral("退出系统"), QStringLiteral("退出系统"), "Ctrl+Q", &Frmyy::Exit);
}

void Frmyy::BuildImageList()
{
    Images = new ImageList(16, 16);
    const char *tags[] = {"新建", "清空",     "保存", "删除", "打印报告", "修改",     "用户设置", "密码设置",
                          "查询", "统计数据", "帮助", "退出", "数据刷新", "列表打印", "打印设置"};
    // Each picture is filed under the same text that fetched it, so the tags must be names
    // MainWindowPixmap is asked for elsewhere in the same spelling.
    for (const char *tag : tags)
        Images->Add(MainWindowPixmap(QString::fromUtf8(tag), 16), QString::fromUtf8(tag));
}

QVector<HvButton *> Frmyy::ToolbarButtons() const
{
    return {ButtnNew, ButtnUpdate, ButtnDel, ButtnClear, ButtnSave, ButtnFind, ButtnRefresh};
}

// --- loading and layout ----------------------------------------------------

void Frmyy::Form_Load()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    // The menus drawn by the control from now on (the result is not used).
    ucHvmenuBarV21->Convert(this, Images, true);
    // User management for administrators only (its shortcut goes with it).
    if (session_->CurrentUserRight != 1)
        Action(QStringLiteral("用户设置"))->setEnabled(false);
    // Today, without running the day change.
    DTPicker1->SetValue(CurrentDate());
    // The age units, the sexes and the registrar before the type choice
    // below: its list shows row 1 in the panel, which must not be
    // overwritten afterwards. The panel and the list's selection then name
    // one appointment from the start (the owner test reads Text14); an empty
    // list leaves these defaults and the operator.
    for (const char *unit : {"岁", "月", "天"})
        Text5->AddItem(QString::fromUtf8(unit));
    // The defaults are set after the items, so each text names an entry the list already has.
    Text5->SetText(QStringLiteral("岁"));
    Text3->AddItem(QStringLiteral("男"));
    Text3->AddItem(QStringLiteral("女"));
    Text3->SetText(QStringLiteral("男"));
    Text14->SetText(session_->CurrentUserName);
    // The types; choosing the start type runs the type choice (setting,
    // list, appointment doctors).
    Combolx->AddItem(QStringLiteral("CT检查"));
    Combolx->SetItemData(0, Yyxx::CT);
    Combolx->AddItem(QStringLiteral("X线检查"));
    Combolx->SetItemData(1, Yyxx::XRay);
    Combolx->AddItem(QStringLiteral("MR检查"));
    Combolx->SetItemData(2, Yyxx::MR);
    // Type minus one is taken as the row, which needs the types to be numbered from 1 in the order
    // added above: type 2 selects row 1, X线检查. The day must be set by now, because the list loaded
    // through this choice reads it.
    Combolx->SetListIndex(session_->AppointmentType - 1);
    // The status bar: operator, date and time.
    StatusUser->setText(QStringLiteral("操作者：") + session_->CurrentUserName);
    // Called once by hand, as the timer's first tick comes only a second after the start.
    UpdateClock();
    clock_->start();
    // Departments. A failure ends the loading here, doctors unloaded.
    const DepartmentList departments = ReadDepartments();
    if (departments.failed()) {
        MsgBox(departments.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), this);
        return;
    }
    for (const Department &d : departments.departments) {
        Text6->AddItem(d.name);
        // Names and keys are appended in step, so a row of Text6 is also the index into
        // departmentKeys_; DepartmentPicked depends on it.
        Text6->SetItemData(Text6->ListCount() - 1, d.id);
        departmentKeys_.append(d.key);
    }
    // Requesting doctors. The list may already hold them (a row shown by the
    // type choice reloads it): it is filled afresh, keeping the doctor shown.
    const QString shown = Text15->Text();
    FillDoctorList(ReadDoctorNames());
    Text15->SetText(shown);
}

// Fits the controls to the client area. Widths and heights are handled apart, so a window too
// small in one direction still follows the other.
void Frmyy::Form_Resize()
{
    QWidget *c = client_;
    const int w = c->width(), h = c->height();
    const int statusHeight = Twips(kStatusHeight);
    StatusBar1->setGeometry(0, h - statusHeight, w, statusHeight);
    // Below this width the controls keep their last size; the fixed margins subtracted here would
    // otherwise leave next to nothing.
    if (frameGeometry().width() > Twips(4800)) {
        Pictool->resize(w, Pictool->height());
        // Drawn after the resize, so that the white top edge spans the new width.
        Pictool->Line(0, 0, Pictool->ScaleWidth(), 0, 0xFFFFFF);
        MSHFlexGrid1->resize(w - Twips(120), MSHFlexGrid1->height());
        Framedata->resize(w - Twips(120), Framedata->height());
        // Comes after the frame, because its width is taken from the frame's new one.
        Picdata->resize(Framedata->width() - Twips(240), Picdata->height());
    }
    // The grid takes what is left between its own top and the status bar; the lower limit of 0
    // keeps the height from going negative.
    if (frameGeometry().height() > Twips(3200))
        MSHFlexGrid1->resize(MSHFlexGrid1->width(),
                             std::max(0, h - MSHFlexGrid1->y() - statusHeight - Twips(30)));
}

void Frmyy::UpdateClock()
{
    // The clock is read once for both labels, so around midnight the date cannot belong to another
    // day than the time.
    const QDateTime now = CurrentDateTime();
    StatusDate->setText(now.toString(QStringLiteral("yyyy-MM-dd")));
    StatusTime->setText(now.toString(QStringLiteral("HH:mm:ss")));
}

// --- entry panel -------------------------------------------------------------

void Frmyy::SetPanelEnabled(bool enabled)
{
    // Fifteen fields; Text14 is missing on purpose of the layout rule that the registrar is shown
    // but not typed.
    for (QWidget *w : QVector<QWidget *>{Text1, Text2, Text3, Text4, Text5, Text6, Text7, Text8, Text9, Text10,
                                         Text11, Text12, Text13, Text15, Text16})
        w->setEnabled(enabled);
}

void Frmyy::MoveToNextEntry(QWidget *from)
{
    // Walks the chain from the given field and wraps at its end. With the panel locked, Enter in
    // the day picker at index 25 goes past the disabled fields 0 to 15 and lands on the grid at
    // 16. If nothing else can take the focus, it stays.
    const int at = entryOrder_.indexOf(from);
    if (at < 0)
        return;
    for (int step = 1; step < entryOrder_.size(); ++step) {
        QWidget *next = entryOrder_[(at + step) % entryOrder_.size()];
        if (next->isEnabled() && next->isVisibleTo(this)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool Frmyy::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DTPicker1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main and the keypad key separately, so both are tested.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            MoveToNextEntry(DTPicker1);
            // The key counts as handled and does not reach the picker.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Frmyy::ClearPanel()
{
    // Locked fields show a stored appointment; clearing applies only while an entry is open.
    if (!Text1->isEnabled())
        return;
    EmptyPanelTexts();
}

// Also used by ResetPanel while the panel is locked, which is why the enabled test stays in
// ClearPanel. The registrar in Text14 is left as it is.
void Frmyy::EmptyPanelTexts()
{
    // In field order: the department before the requesting doctor.
    for (HvTextBox *t : {Text1, Text2})
        t->SetText(QString());
    Text3->SetText(QString());
    Text4->SetText(QString());
    Text5->SetText(QString());
    Text6->SetText(QString());
    for (HvTextBox *t : {Text7, Text8, Text9, Text10, Text11})
        t->SetText(QString());
    Text12->SetText(QString());
    Text13->SetText(QString());
    Text15->SetText(QString());
    Text16->SetText(QString());
}

// State of the panel for an empty list: locked, and with the same sex and age unit that Form_Load
// starts with.
void Frmyy::ResetPanel()
{
    SetPanelEnabled(false);
    EmptyPanelTexts();
    Text3->SetText(QStringLiteral("男"));
    Text5->SetText(QStringLiteral("岁"));
}

// --- list ----------------------------------------------------------------------

void Frmyy::TypeChosen()
{
    const int index = Combolx->ListIndex();
    if (index < 0)
        return;
    // Goes into the session first, because the user names below are read for the type held there.
    session_->AppointmentType = Combolx->ItemData(index);
    SettingsSaved(SaveAppointmentType(session_->AppointmentType), this);
    // Has to run before Text12 is remembered: loading the list puts the first row's doctor there.
    ReloadAppointmentList();

    // The users of the type's workstation. The list is refilled; the doctor
    // that the shown row put there stays.
    const QString shown = Text12->Text();
    Text12->Clear();
    // A failed read is reported but does not end the method, so the doctor shown is still put
    // back.
    const NameList users = ReadWorkstationUserNames(session_->AppointmentType);
    if (users.failed())
        MsgBox(users.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), this);
    for (const QString &name : users.names)
        Text12->AddItem(name);
    Text12->SetText(shown);
}

void Frmyy::DayChanged()
{
    ReloadAppointmentList();
}

// Reads type and day from the controls each time, so after a query it leads back from the query's
// result to the list of the day.
void Frmyy::ReloadAppointmentList()
{
    const int type = Combolx->ItemData(Combolx->ListIndex());
    LoadAppointmentList(Yyxx::DayStatement(), Yyxx::DayParams(type, DTPicker1->Value()));
}

// The one way into the grid, for the day's list and for a query alike. On return the grid, the
// panel, EditMode and SelectedYyid describe the same state, whether or not rows came.
void Frmyy::LoadAppointmentList(const QString &statement, const DbParams &params)
{
    MSHFlexGrid &grid = *MSHFlexGrid1;
    // The grid's own selection events are not the user's while it loads.
    settingSelection_ = true;
    // Prepared before the read, so a failure leaves an empty list and not the rows of the former
    // one.
    PrepareAppointmentGrid(grid);
    const QueryResult r = ReadAppointmentList(statement, params);
    // A failure and an empty result end alike, with one blank row and a reset panel; only the
    // failure brings a message, since kErrNoRows is an ordinary answer.
    if (r.errorNumber != 0 || !r.data || r.data->RecordCount() <= 0) {
        grid.SetRow(1);
        grid.SetCol(0);
        grid.SetColSel(0);
        if (r.errorNumber != 0 && r.errorNumber != kErrNoRows)
            MsgBox(r.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("系统错误"), this);
        ResetPanel();
        EditMode.clear();
        // 0 stands for no appointment; without this the number of a row from the former list would
        // remain selected.
        SelectedYyid = 0;
        grid.SetColSel(kLastSelectedColumn);
        // Both ways out have to lower the flag, or later clicks in the grid would be ignored.
        settingSelection_ = false;
        return;
    }
    WriteAppointmentRows(grid, *r.data);
    grid.SetRow(1);
    grid.SetRowSel(1);
    grid.SetCol(0);
    // The selection runs from column 0 to 16 and so leaves out the status in column 17.
    grid.SetColSel(kLastSelectedColumn);
    settingSelection_ = false;
    // Called directly, because the selection change above was muted and did not fill the panel.
    ShowRowInPanel(1);
}

// Makes a grid row the current appointment. The registrar is set here and not in FillPanelFromRow,
// which handles the fields that can be edited.
void Frmyy::ShowRowInPanel(int r)
{
    FillPanelFromRow(r);
    Text14->SetText(MSHFlexGrid1->TextMatrix(r, 14));
    const QString id = MSHFlexGrid1->TextMatrix(r, 1);
    // The blank row of an empty list has no number; SelectedYyid then keeps its value, 0 after
    // such a load.
    if (!id.isEmpty())
        SelectedYyid = id.toLongLong();
    // Moving to a row ends an entry in progress: what was typed has been overwritten by the row,
    // and the fields are locked again.
    EditMode.clear();
    SetPanelEnabled(false);
}

// The grid is the source, not the database. Columns 10, 11, 12 and 16 have width 0 but keep their
// text, which is why they can be read here; columns 0, 1, 14 and 17 have no field in this method.
void Frmyy::FillPanelFromRow(int r)
{
    const MSHFlexGrid &g = *MSHFlexGrid1;
    Text1->SetText(g.TextMatrix(r, 2));
    Text2->SetText(g.TextMatrix(r, 3));
    Text3->SetText(g.TextMatrix(r, 4));
    // An empty age cell empties both fields: they must not keep the age of
    // the row shown before, which a save would write into this row.
    QString count, unit;
    SplitAge(g.TextMatrix(r, 5), &count, &unit);
    Text4->SetText(count);
    Text5->SetText(unit);
    // Before the requesting doctor: a new department reloads the doctors.
    Text6->SetText(g.TextMatrix(r, 6));
    Text7->SetText(g.TextMatrix(r, 7));
    Text8->SetText(g.TextMatrix(r, 8));
    Text9->SetText(g.TextMatrix(r, 9));
    Text10->SetText(g.TextMatrix(r, 10));
    Text11->SetText(g.TextMatrix(r, 11));
    Text12->SetText(g.TextMatrix(r, 12));
    Text13->SetText(g.TextMatrix(r, 13));
    Text15->SetText(g.TextMatrix(r, 15));
    Text16->SetText(g.TextMatrix(r, 16));
}

void Frmyy::MSHFlexGrid1_SelChange()
{
    if (settingSelection_)
        return;
    const int row = MSHFlexGrid1->RowSel();
    // Leaves out the caption row 0 and a row number past the end.
    if (row >= 1 && row < MSHFlexGrid1->Rows())
        ShowRowInPanel(row);
}

// Brings a selection dragged over several rows down to one. Dragging from row 2 to row 5 gives Row
// 2 and RowSel 5; Row is moved to 5 and the columns are selected again.
void Frmyy::MSHFlexGrid1_MouseUp(int, int, int, int)
{
    MSHFlexGrid &g = *MSHFlexGrid1;
    if (g.Row() == g.RowSel())
        return;
    // Muted, because SelChange has already followed RowSel during the drag and the panel shows
    // that row.
    settingSelection_ = true;
    g.SetRow(g.RowSel());
    g.SetColSel(kLastSelectedColumn);
    settingSelection_ = false;
}

// --- pickers ---------------------------------------------------------------------

void Frmyy::DepartmentChanged()
{
    FillDoctorList(ReadDoctorNames());
}

void Frmyy::DepartmentPicked()
{
    const int index = Text6->ListIndex();
    // No row is chosen when the text was typed, and the key list is empty if the departments could
    // not be read.
    if (index < 0 || index >= departmentKeys_.size())
        return;
    FillDoctorList(ReadDoctorNamesOf(departmentKeys_.at(index)));
}

void Frmyy::FillDoctorList(const NameList &doctors)
{
    // Checked before the list is cleared, so a failed read leaves the former doctors to choose
    // from.
    if (doctors.failed()) {
        MsgBox(doctors.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), this);
        return;
    }
    Text15->Clear();
    for (const QString &name : doctors.names)
        Text15->AddItem(name);
}

// --- commands --------------------------------------------------------------------

void Frmyy::FindAppointments()
{
    const FindCondition condition = ShowFrmfind(this, session_);
    // An empty condition means there is nothing to query; the list and the selected appointment
    // stay as they are.
    if (condition.isEmpty())
        return;
    // Type and day in the panel are not changed by a query, so they may differ from the rows now
    // listed.
    LoadAppointmentList(FindStatement(condition), condition.params);
}
void Frmyy::OpenUserManagement()
{
    ShowFrmUser(this, session_);
}
void Frmyy::OpenGridPrintSettings()
{
    ShowFrmfindGrid(this, GridPrintStyle::Tavolo, session_->Colors());
}

void Frmyy::PrintList()
{
    // The list as it stands; the load and the print tell the user what fails.
    LoadGridPrintSettings(gridPrint_, this);
    // Prints from the grid itself, so a query's result is printed as readily as a day's list. The
    // settings are loaded anew before each print and so include changes saved meanwhile.
    PrintGrid(*MSHFlexGrid1, gridPrint_, GridPrintStyle::Tavolo, this, QStringLiteral("列表打印"));
}

void Frmyy::OpenPassword()
{
    ShowFrmPassword(this, session_);
}

void Frmyy::OpenAbout()
{
    ShowFrmAbout(this, session_->Colors(), QStringLiteral("Tavolo"), QStringLiteral("版  本： 2.0"));
}

void Frmyy::Exit()
{
    // Closing also deletes the window, through the attribute set in OpenAppointmentWindow.
    close();
}

} // namespace Tavolo
