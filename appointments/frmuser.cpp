/*
 * Fits the general list-edit dialog to the yyuser rows: a description supplies columns, boxes and
 * messages, and the overrides add what is special to users. The stored right is a number, so after
 * a load the grid's digits are replaced by list texts and the selected row is shown again. Update
 * and delete both pass through one check that protects the logged-in user.
 */
#include "frmuser.h"

#include "combobox.h"
#include "flexgrid.h"
#include "tavolousers.h"

namespace Tavolo {

namespace {
const QString kAdministrator = QStringLiteral("管理员");
const QString kOrdinary = QStringLiteral("一般用户");

ListEditDescription UserDescription()
{
    ListEditDescription s;
    s.formName = QStringLiteral("FrmUser");
    s.caption = QStringLiteral("用户设置");
    s.centreOnOwner = true;
    s.store = UserManagementStore();
    s.columns = {{QStringLiteral("用户代号"), 1600, 4}, {QStringLiteral("用户姓名"), 1600, 4},
                 {QStringLiteral("用户权限"), 1600, 4}};
    EditBoxDescription id = EditBox("Text1", "Label1", QStringLiteral("用户代号"), 240, 0, QStringLiteral("userid"));
    id.emptyMessage = QStringLiteral("用户代号不能为空,请输入");
    EditBoxDescription name = EditBox("Text2", "Label2", QStringLiteral("用户姓名"), 720, 1, QStringLiteral("username"));
    name.emptyMessage = QStringLiteral("用户名称不能为空,请输入");
    EditBoxDescription right = EditBox("Text3", "Label3", QStringLiteral("用户权限"), 1200, 2, QStringLiteral("userqx"));
    right.height = 330;
    right.kind = BoxKind::List;
    // The codes 1 and 2 are the ones ShowRights translates in the grid; a new right must be added
    // in both places.
    right.entries = {{1, kAdministrator}, {2, kOrdinary}};
    right.notChosenMessage = QStringLiteral("用户权限不能为空,请输入");
    s.boxes = {id, name, right};
    s.selectInserted = false;
    // Its buttons stay enabled: Save outside an entry answers "数据已经保存".
    s.buttonsFollowState = false;
    // Three 1600-twip columns are wider than the pattern's grid.
    s.gridHoldsColumns = true;
    s.noRecordStyle = CriticalError();
    s.savedStyle = CriticalError();
    s.deleteNoSelection = QStringLiteral("请选择你要删除的报告");
    s.deleteConfirmation = [](const QString &key) {
        return QStringLiteral("你将删除用户代号为 ") + key + QStringLiteral(" 的用户,删除后将不能恢复,请确认是否删除?");
    };
    return s;
}
} // namespace

// The base class is initialised before session_, so the colours are read while the pointer is
// still there, and only then is it moved.
FrmUser::FrmUser(std::shared_ptr<const TavoloSession> session, QWidget *parent)
    : ListEditDialog(UserDescription(), WindowSkin{session->Colors()}, parent), session_(std::move(session))
{
}

void FrmUser::ChooseRight()
{
    SyncComboIndex(ListBox(2));
}

void FrmUser::LoadUserGrid()
{
    FillGrid();
    ShowRights();
}

void FrmUser::ShowRights()
{
    // The right as its list text; one this program never writes stays a number.
    MSHFlexGrid &g = *MSHFlexGrid1;
    // Row 0 holds the captions. A cell already translated matches neither digit, so running this
    // twice changes nothing more.
    for (int r = 1; r < g.Rows(); ++r) {
        const QString right = g.TextMatrix(r, 2);
        if (right == QLatin1String("1"))
            g.SetTextMatrix(r, 2, kAdministrator);
        else if (right == QLatin1String("2"))
            g.SetTextMatrix(r, 2, kOrdinary);
    }
    // The box may have been filled while the cell still held a digit; showing the row again gives
    // it the translated text.
    if (!SelectedKey().isEmpty())
        ShowRow(g.RowSel());
}

void FrmUser::AfterLoad()
{
    ShowRights();
}

bool FrmUser::ShowRow(int row)
{
    ShowRowFromGrid(row);
    ChooseRight();
    return true;
}

void FrmUser::FillBoxesForUpdate(int row)
{
    ShowRow(row);
}

void FrmUser::ResetExtras(bool forNew)
{
    // Index 1 is the second entry, so a new user starts as 一般用户 and not as administrator.
    if (forNew)
        ListBox(2)->SetListIndex(1);
}

bool FrmUser::RefuseLoggedInUser(const QString &id)
{
    // Despite the name, true means the action may go on; false comes after the message.
    if (id != session_->CurrentUserId)
        return true;
    ShowMessage(QStringLiteral("不能对现在登陆的管理员进行删除或者修改！"), InformationHint());
    return false;
}

bool FrmUser::MayUpdate()
{
    return RefuseLoggedInUser(GridKey(MSHFlexGrid1->RowSel()));
}

bool FrmUser::MayDelete()
{
    return RefuseLoggedInUser(SelectedKey());
}

void FrmUser::AddValues(bool insert, QStringList *columns, DbParams *values) const
{
    AddUserValues(insert, columns, values);
}

void ShowFrmUser(QWidget *owner, std::shared_ptr<const TavoloSession> session)
{
    ShowListEditDialog(new FrmUser(std::move(session), owner));
}

} // namespace Tavolo
