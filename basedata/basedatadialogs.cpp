/*
 * Describes each base data window as a ListEditDescription, with its store, grid columns, edit
 * boxes and messages, and hands that to the shared ListEditDialog. The subclasses override hooks
 * only where a table differs: the check and plain form of a department number, and for the user
 * accounts the rights panel and the protection of the administrator. InstallBaseDataCommands ties
 * each window to a main window command; the window is then built anew at each call, with the skin
 * and parent of the worklist that called. The SQL stays in the stores.
 */
#include "basedatadialogs.h"

#include "maincommands.h"
#include "picturebox.h"
#include "twips.h"
#include "useraccountstore.h"
#include "vbcolor.h"
#include "worklistselection.h"

#include <QCheckBox>
#include <QLabel>


namespace {
// The wording and the few measures in which the four dictionary windows differ;
// DictionaryDescription adds what they share. The texts hold Chinese as UTF-8, so they go through
// U and not through a Latin-1 conversion.
struct DictionaryTexts {
    const char *formName, *caption;
    const char *keyHeader, *nameHeader;
    int nameWidth, nameAlignment;
    const char *keyLabel, *nameLabel;
    int boxWidth, nameHeight;
    bool multiLine;
    // confirmBefore and confirmAfter enclose the key, blanks included: for key 12 the departments
    // ask "你将删除科室编号为 12 的科室,…".
    const char *keyEmpty, *nameEmpty, *noSelection, *confirmBefore, *confirmAfter;
};

// The rows stand in the order of the Dictionary enumerators, whose values index them directly. A
// new enumerator needs its row at the same place here and in the column table of the store;
// nothing checks the range.
const DictionaryTexts &Texts(Dictionary which)
{
    static const DictionaryTexts texts[] = {
        {"FrmJCsection", "科室设置", "科室编号", "科室名称", 2000, 4, "科室编号：",
         "科室名称：", 2175, 360, false, "科室编号不能为空,请输入", "科室名称名称不能为空,请输入",
         "请选择你要删除的科室", "你将删除科室编号为 ", " 的科室,删除后将不能恢复,请确认是否删除?"},
        {"FrmJCsmjs", "扫描技术设置", "编号", "扫描技术", 2000, 4, "编    号：",
         "扫描技术：", 2295, 345, true, "编号不能为空,请输入", "扫描技术描述不能为空,请输入", "请选择你要删除的记录",
         "你将删除编号为 ", " 的记录,删除后将不能恢复,请确认是否删除?"},
        {"FrmJCsmxl", "扫描序列设置", "编号", "序列", 2000, 4, "编    号：",
         "序    列：", 2295, 345, true, "编号不能为空,请输入", "扫描序列描述不能为空,请输入", "请选择你要删除的记录",
         "你将删除编号为 ", " 的记录,删除后将不能恢复,请确认是否删除?"},
        {"FrmJCzyj", "设置造影剂", "编号", "造影剂", 2400, 1, "编    号：",
         "造 影 剂：", 2535, 345, true, "编号不能为空,请输入", "造影剂名称不能为空,请输入", "请选择你要删除的记录",
         "你将删除编号为 ", " 的记录,删除后将不能恢复,请确认是否删除?"},
    };
    return texts[static_cast<int>(which)];
}

QString U(const char *text) { return QString::fromUtf8(text); }

// Builds two grid columns and two edit boxes, key and description. The database columns of the
// boxes come from the store's side, so that window and store cannot name different ones.
ListEditDescription DictionaryDescription(Dictionary which)
{
    const DictionaryTexts &t = Texts(which);
    ListEditDescription s;
    s.formName = U(t.formName);
    s.caption = U(t.caption);
    s.store = DictionaryStore(which);
    s.columns = {{U(t.keyHeader), 1200, 4}, {U(t.nameHeader), t.nameWidth, t.nameAlignment}};
    EditBoxDescription key = EditBox("Text1", "Label1", U(t.keyLabel), 240, 0, s.store->Table().keyColumn);
    key.width = t.boxWidth;
    key.emptyMessage = U(t.keyEmpty);
    key.emptyStyle = InformationHint();
    EditBoxDescription name = EditBox("Text2", "Label2", U(t.nameLabel), 720, 1, DictionaryNameColumn(which));
    name.width = t.boxWidth;
    name.height = t.nameHeight;
    name.kind = t.multiLine ? BoxKind::MultiLine : BoxKind::Line;
    name.emptyMessage = U(t.nameEmpty);
    name.emptyStyle = InformationHint();
    s.boxes = {key, name};
    s.savedStyle = InformationHint();
    // Departments take the information style here, the other three dictionaries the critical one.
    s.noRecordStyle = which == Dictionary::Departments ? InformationHint() : CriticalError();
    s.deleteNoSelection = U(t.noSelection);
    const QString before = U(t.confirmBefore), after = U(t.confirmAfter);
    // The two texts are captured by value, because the dialog calls this after the function has
    // returned.
    s.deleteConfirmation = [before, after](const QString &key) { return before + key + after; };
    return s;
}
}  // namespace

// toInt in base 10 also does the range check: 2147483648 fails, as do an empty text, 1.5 and 0x10.
// Going back through QString::number drops leading zeros and a plus sign, so " 007" and "+7" both
// give 7. `plain` may be null when only the check is wanted, and stays untouched on failure.
bool DepartmentKeyText(const QString &typed, QString *plain)
{
    const QString t = typed.trimmed();
    bool ok = false;
    const int value = t.toInt(&ok, 10);
    if (!ok)
        return false;
    if (plain)
        *plain = QString::number(value);
    return true;
}

// which_ is set only after the base constructor has run. The overrides below read it, and C++ does
// not dispatch to them before that point either.
DictionaryDialog::DictionaryDialog(Dictionary which, const WindowSkin &skin, QWidget *parent)
    : ListEditDialog(DictionaryDescription(which), skin, parent), which_(which)
{
}

// Box 0 is the key box. On a bad number the user is told, the focus goes back to the box and the
// result is false; other boxes and dictionaries pass at once.
bool DictionaryDialog::CheckBox(int i)
{
    if (which_ != Dictionary::Departments || i != 0 || DepartmentKeyText(BoxText(0), nullptr))
        return true;
    ShowMessage(QStringLiteral("科室编号必须为数字,请重新输入"), InformationHint());
    FocusBox(0, true);
    return false;
}

// Turns " 0012" in the departments' key box into 12. A key that does not parse comes back as
// typed; turning it away is the task of CheckBox.
QString DictionaryDialog::StoredText(int i, const QString &typed) const
{
    QString plain;
    if (which_ == Dictionary::Departments && i == 0 && DepartmentKeyText(typed, &plain))
        return plain;
    return typed;
}

// --- requesting doctors --------------------------------------------------------

namespace {
// The four grid columns follow the select in DoctorsTable: dcid, dcname, ksname, ksid. Whoever
// reorders one side must change the other, and idGridColumn with it.
ListEditDescription DoctorDescription()
{
    ListEditDescription s;
    s.formName = QStringLiteral("FrmJCbgdc");
    s.caption = QStringLiteral("申请医师设置");
    s.centreOnOwner = true;
    s.store = std::make_shared<ListTableStore>(DoctorsTable());
    // Column 3, hidden, keeps the doctor's ksid: the department is chosen by it.
    s.columns = {{QStringLiteral("医师代号"), 1000, 4}, {QStringLiteral("医师姓名"), 1340, 4},
                 {QStringLiteral("所属科室"), 1330, 4}, {QStringLiteral("ksid"), 0, 4}};
    EditBoxDescription code = EditBox("Text1", "Label1", QStringLiteral("医师代号："), 240, 0, QStringLiteral("dcid"));
    code.width = 1935;
    code.emptyMessage = QStringLiteral("医师代号不能为空,请输入");
    EditBoxDescription name = EditBox("Text2", "Label2", QStringLiteral("医师姓名："), 720, 1, QStringLiteral("dcname"));
    name.width = 1935;
    name.emptyMessage = QStringLiteral("医师姓名不能为空,请输入");
    EditBoxDescription department = EditBox("Comboks", "Label3", QStringLiteral("所属科室："), 1200, 2, QStringLiteral("ksid"));
    department.width = 1935;
    department.height = 330;
    department.kind = BoxKind::List;
    // The reading function itself is handed over, not a list read now, so the entries are not
    // fixed when the description is built.
    department.listEntries = ReadDepartmentEntries;
    // Counted from 0, so 3 is the hidden ksid and 2 would be the department's name.
    department.idGridColumn = 3;
    department.idAsText = true;
    department.emptyMessage = QStringLiteral("所属科室不能为空,请输入");
    department.notChosenMessage = QStringLiteral("所属科室输入不正确");
    s.boxes = {code, name, department};
    s.deleteNoSelection = QStringLiteral("请选择你要删除的申请医师");
    s.deleteConfirmation = [](const QString &key) {
        return QStringLiteral("你将删除医师代号为 ") + key + QStringLiteral(" 的申请医师,删除后将不能恢复,请确认是否删除?");
    };
    return s;
}
}  // namespace

FrmJCbgdc::FrmJCbgdc(const WindowSkin &skin, QWidget *parent) : ListEditDialog(DoctorDescription(), skin, parent) {}

// --- user accounts ------------------------------------------------------------

namespace {
// Only id and name are ordinary boxes here. The rights have none: they are shown by ShowRights and
// reach a save through AddValues.
ListEditDescription UserDescription()
{
    ListEditDescription s;
    s.formName = QStringLiteral("FrmJCdoctor");
    s.caption = QStringLiteral("用户管理");
    s.centreOnOwner = true;
    s.store = UserAccountStore();
    s.columns = {{QStringLiteral("用户代号"), 1200, 4}, {QStringLiteral("用户姓名"), 2000, 4}};
    EditBoxDescription code = EditBox("Text1", "Label1", QStringLiteral("用户代号："), 240, 0, QStringLiteral("userid"));
    code.width = 1695;
    code.emptyMessage = QStringLiteral("用户代号不能为空,请输入");
    EditBoxDescription name = EditBox("Text2", "Label2", QStringLiteral("用户姓名："), 720, 1, QStringLiteral("username"));
    name.width = 1695;
    name.emptyMessage = QStringLiteral("用户名称不能为空,请输入");
    s.boxes = {code, name};
    s.deleteNoSelection = QStringLiteral("请选择你要删除的用户");
    s.deleteConfirmation = [](const QString &key) {
        return QStringLiteral("你将删除用户代号为 ") + key + QStringLiteral(" 的用户,删除后将不能恢复,请确认是否删除?");
    };
    return s;
}

// One check box of the rights panel, with its top in twips inside Picqx. The tops do not follow
// the numbering of the rights, because the panel groups them: 120 to 1320 are the general rights,
// 1800 to 2400 those of an administrator.
struct RightBox {
    const char *caption, *tip;
    int top;
};
// Rights 1 to 8 in order, with their places in the rights panel.
const RightBox kRights[8] = {
    {"浏览报告权限", "可以查看、打印已经有的报告", 120},
    {"编辑报告权限", "可以新建、修改、删除自己的报告", 420},
    {"编辑他人报告", "可以修改、删除他人写的报告", 2100},
    {"图像接收管理权限", "", 1020},
    {"基础数据维护", "可以编辑包括用户、科室、医师、部位分类、二级分类等的基本设置", 1800},
    {"编辑模板词库权限", "可以新建、修改、删除模板和词库", 720},
    {"查询统计权限", "", 1320},
    {"数据备份还原", "", 2400},
};
// A new user: rights 1, 2, 4, 6 and 7.
const bool kNewUserRights[8] = {true, true, false, true, false, true, true, false};
constexpr std::uint32_t kWindowColor = 0x80000005;
constexpr std::uint32_t kWindowTextColor = 0x80000008;
constexpr std::uint32_t kRightTextColor = 0x303030;

// Place and size are in twips relative to the parent, which also owns the label.
QLabel *PanelLabel(QWidget *parent, const char *name, const QString &caption, int left, int top, int width,
                   int height)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(TwipsRect(left, top, width, height));
    return label;
}
}  // namespace

// The base class has to be complete first, since the rights panel is placed in its Picdata and the
// focus order continues from its second box.
FrmJCdoctor::FrmJCdoctor(const WindowSkin &skin, QWidget *parent) : ListEditDialog(UserDescription(), skin, parent)
{
    Picqx = new PictureBox(Picdata);
    Picqx->setObjectName(QStringLiteral("Picqx"));
    Picqx->setGeometry(TwipsRect(240, 1200, 3495, 2775));
    Picqx->SetBackColor(kWindowColor);
    // The line at 1680 parts the two groups: the lowest general right ends at 1320 + 255 = 1575,
    // the first administrator right begins at 1800. The handler gets the box as its argument and
    // captures nothing.
    Picqx->SetRedrawHandler([](PictureBox *box) {
        box->Line(Twips(120), Twips(1680), Twips(3360), Twips(1680), kWindowTextColor);
    });
    Picqx->Redraw();
    QPalette pal = Picqx->palette();
    pal.setColor(QPalette::Window, VbColor(kWindowColor));
    pal.setColor(QPalette::WindowText, VbColor(kRightTextColor));
    Label4 = PanelLabel(Picqx, "Label4", QStringLiteral("一般权限："), 300, 160, 975, 255);
    Label3 = PanelLabel(Picqx, "Label3", QStringLiteral("管理员权限："), 120, 1840, 1215, 255);
    for (int k = 0; k < 8; ++k) {
        auto *box = new QCheckBox(QString::fromUtf8(kRights[k].caption), Picqx);
        // Names count from 1, the array from 0: Checkqx[2] is named Checkqx3 and holds the column
        // qx3.
        box->setObjectName(QStringLiteral("Checkqx%1").arg(k + 1));
        box->setGeometry(TwipsRect(1320, kRights[k].top, 1980, 255));
        box->setToolTip(QString::fromUtf8(kRights[k].tip));
        box->setPalette(pal);
        // Needed beside the palette: a child widget paints its Window colour only when it fills
        // its own background.
        box->setAutoFillBackground(true);
        Checkqx[k] = box;
    }
    // Focus order: the boxes, then the rights in the order of the panel.
    QWidget *previous = Box(1);
    // By their tops this runs 120, 420, 720, 1020, 1320, 1800, 2100, 2400. Moving a right in
    // kRights means changing this order too.
    for (int k : {0, 1, 5, 3, 6, 4, 2, 7}) {
        setTabOrder(previous, Checkqx[k]);
        previous = Checkqx[k];
    }
    // Disabling the panel disables the check boxes inside it, so the rights start locked until
    // SetExtrasEnabled opens them.
    Picqx->setEnabled(false);
}

void FrmJCdoctor::ShowRights(const AccountRights &rights)
{
    for (int k = 0; k < 8; ++k)
        Checkqx[k]->setChecked(rights[k]);
}

// The listing selects whole rows, so the rights come straight from it, without the second read
// that ShowRow makes.
void FrmJCdoctor::OnFirstRecord(const Recordset &rs) { ShowRights(RightsOfAccountRow(rs)); }

// Reads the account again by its key, since it may have changed or gone after the list was filled.
// The key must be taken from the row before SelectedKey is used. If the read fails, boxes and
// rights keep what they showed.
bool FrmJCdoctor::ShowRow(int row)
{
    TakeSelectedKey(row);
    UserAccount account;
    const QueryResult r = ReadUserAccount(SelectedKey(), &account);
    if (!r.ok()) {
        // An account deleted in the meantime passes without a message here; other failures show
        // their text.
        if (r.errorNumber != kErrNoRows)
            ShowMessage(r.errorText, CriticalError());
        return false;
    }
    SetBoxText(0, account.userid);
    SetBoxText(1, account.username);
    ShowRights(account.rights);
    return true;
}

void FrmJCdoctor::SetExtrasEnabled(bool enabled) { Picqx->setEnabled(enabled); }

// One pass serves both cases: for a new user the defaults, otherwise all rights off.
void FrmJCdoctor::ResetExtras(bool forNew)
{
    for (int k = 0; k < 8; ++k)
        Checkqx[k]->setChecked(forNew && kNewUserRights[k]);
}

// Looks at both ids, because either can be the administrator's: with admin selected and bob typed
// over it the selection matches, with bob selected and admin typed the box does.
bool FrmJCdoctor::ShowsAdmin() const
{
    const QString admin = AdministratorUserId();
    return BoxText(0) == admin || SelectedKey() == admin;
}

// Refuses in the window, with a message. The account store also leaves the administrator's row out
// by its own condition, without telling the user why.
bool FrmJCdoctor::MayUpdate()
{
    if (!ShowsAdmin())
        return true;
    ShowMessage(QStringLiteral("不能修改管理员用户信息"), InformationHint());
    return false;
}

bool FrmJCdoctor::MayDelete()
{
    if (!ShowsAdmin())
        return true;
    ShowMessage(QStringLiteral("不能删除管理员用户信息"), InformationHint());
    return false;
}

// Hands over all eight rights, ticked or not, so that a right taken away is written as well as one
// given.
void FrmJCdoctor::AddValues(bool insert, QStringList *columns, DbParams *values) const
{
    AccountRights rights{};
    for (int k = 0; k < 8; ++k)
        rights[k] = Checkqx[k]->isChecked();
    AddAccountValues(insert, rights, columns, values);
}

// --- openers ----------------------------------------------------------------

void InstallBaseDataCommands()
{
    // Makes the opener for one dictionary. `which` is captured by value because the handler
    // outlives this call; the dialog is created only when the command runs.
    auto dictionary = [](Dictionary which) {
        return [which](WorklistSelection &list) { ShowListEditDialog(new DictionaryDialog(which, list.Session().Skin(), list.Window())); };
    };
    SetMainCommandHandler(MainCommand::Departments, dictionary(Dictionary::Departments));
    SetMainCommandHandler(MainCommand::ScanTechniques, dictionary(Dictionary::ScanTechniques));
    SetMainCommandHandler(MainCommand::ScanSequences, dictionary(Dictionary::ScanSequences));
    SetMainCommandHandler(MainCommand::ContrastAgents, dictionary(Dictionary::ContrastAgents));
    SetMainCommandHandler(MainCommand::RequestingDoctors,
                          [](WorklistSelection &list) { ShowListEditDialog(new FrmJCbgdc(list.Session().Skin(), list.Window())); });
    SetMainCommandHandler(MainCommand::UserAccounts,
                          [](WorklistSelection &list) { ShowListEditDialog(new FrmJCdoctor(list.Session().Skin(), list.Window())); });
}
