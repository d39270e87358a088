// Frmyy's entry commands: New, Save, Modify and Delete.
#include "frmyy.h"

#include "appointmentstore.h"
#include "appointmentlist.h"
#include "clock.h"
#include "combobox.h"
#include "datepicker.h"
#include "flexgrid.h"
#include "hvtextbox.h"
#include "msgbox.h"
#include "yyxx.h"

#include <QDateTime>

namespace Tavolo {

namespace {
// EditMode is empty when nothing is being entered. SaveAppointment inserts for kInsert and updates
// for any other text that is not empty.
const QString kInsert = QStringLiteral("insert");
const QString kUpdate = QStringLiteral("update");
} // namespace

// The order matters: the reload resets the panel and EditMode, and may show row 1, so the fields
// are enabled, emptied and given their defaults after it. EditMode is set last, once the panel is
// ready.
void Frmyy::NewAppointment()
{
    DTPicker1->SetValue(CurrentDate());
    ReloadAppointmentList();
    SetPanelEnabled(true);
    EmptyPanelTexts();
    Text3->SetText(QStringLiteral("男"));
    Text5->SetText(QStringLiteral("岁"));
    Text1->setFocus(Qt::OtherFocusReason);
    EditMode = kInsert;
}

bool Frmyy::SaveChecks()
{
    // Returns false so that each check can show its message, move the focus and leave in one
    // statement.
    auto hint = [this](const QString &text, QWidget *focus) {
        MsgBox(text, Msg::OKOnly | Msg::Information, QStringLiteral("提示"), this);
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
        return false;
    };
    if (EditMode.isEmpty())
        return hint(QStringLiteral("请在新建或修改后保存"), nullptr);
    if (Text2->Text().isEmpty())
        return hint(QStringLiteral("病人姓名不能为空,请输入"), Text2);
    if (Combolx->ListIndex() < 0)
        return hint(QStringLiteral("预约类型不能为空,请输入"), Combolx);
    QString fee;
    if (!NormaliseFee(Text13->Text(), &fee))
        return hint(QStringLiteral("收费金额必须为数字,请重新输入"), Text13);
    // Checked here: the number column would otherwise keep the text on SQLite.
    const QString ageRefusal = AgeRefusal(Text4->Text());
    if (!ageRefusal.isEmpty())
        return hint(ageRefusal, Text4);
    // Written back only when every check has passed, because SaveAppointment takes the fee from
    // Text13 and from there to the store and the grid.
    Text13->SetText(fee);
    return true;
}

// Copies the panel into one set of values, stores it, then brings the grid into line without a
// full reload. A refused insert or update returns early with EditMode and the panel untouched, so
// the user can correct the entry and save again.
void Frmyy::SaveAppointment()
{
    if (!SaveChecks())
        return;
    AppointmentValues v;
    v.brid = Text1->Text();
    v.brname = Text2->Text();
    v.sex = Text3->Text();
    v.age = Text4->Text();
    v.ageunit = Text5->Text();
    v.bedid = Text6->Text();
    v.sectionoffice = Text7->Text();
    v.utpatientid = Text8->Text();
    v.inpatientid = Text9->Text();
    v.pgdate = Text10->Text();
    v.lxfs = Text11->Text();
    v.rpdr = Text12->Text();
    v.fee = Text13->Text();
    v.sqdoctor = Text15->Text();
    v.lczd = Text16->Text();
    // SaveChecks has refused a negative ListIndex, so there is an entry to read here.
    v.type = Combolx->ItemData(Combolx->ListIndex());

    MSHFlexGrid &g = *MSHFlexGrid1;
    if (EditMode == kInsert) {
        qlonglong id = 0;
        const QueryResult r = InsertAppointment(v, session_->CurrentUserName, CurrentDateTime(), &id);
        if (!r.ok()) {
            MsgBox(r.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), this);
            return;
        }
        const QueryResult row = ReadAppointment(id);
        if (!row.ok() || !row.data) {
            // The row is stored: a second save must not insert it again.
            if (row.errorNumber != kErrNoRows)
                MsgBox(row.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), this);
            // The reload empties EditMode, which makes another save stop at the first check.
            ReloadAppointmentList();
            return;
        }
        QStringList cells = AppointmentCells(*row.data);
        cells[kListColumns - 1].clear();   // the status shows from the next load
        // Row 0 holds the headings, and an empty-looking list already has a blank row 1 to fill.
        // Otherwise a row is appended: with Rows() at 5 the last row is 4, so the new one is 5 and
        // the count becomes 6.
        int at = 1;
        if (IsEmptyListLook(g)) {
            SetFilledListLook(g);
        } else {
            at = g.Rows();
            g.SetRows(at + 1);
        }
        for (int c = 0; c < kListColumns; ++c)
            g.SetTextMatrix(at, c, cells[c]);
        // The saved appointment is the selection, so that Modify and Delete
        // act on the appointment the panel shows.
        settingSelection_ = true;
        g.SetRow(at);
        g.SetRowSel(at);
        g.SetCol(0);
        g.SetColSel(kLastSelectedColumn);
        settingSelection_ = false;
        // ChangeChecks compares Text14 with the current user, so it must hold the new row's owner
        // before Modify or Delete is used.
        Text14->SetText(g.TextMatrix(at, 14));
    } else {
        qlonglong rows = 0;
        const QueryResult r = UpdateAppointment(v, SelectedYyid, session_->CurrentUserName, &rows);
        if (!r.ok()) {
            MsgBox(r.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), this);
            return;
        }
        // The statement ran but changed no row. The user is told why, and the edit stays open.
        if (rows == 0) {
            bool gone = false;
            const Refusal refusal = UntouchedRefusal(SelectedYyid, session_->CurrentUserName, false, &gone);
            MsgBox(refusal.text, Msg::OKOnly | Msg::Critical, refusal.title, this);
            return;
        }
        const int at = g.RowSel();
        // Twelve texts for columns 2 to 13: brid goes to 2 and the fee to 13. Age and unit share
        // column 5, so 30 and 岁 show as 30岁. Column 14, the owner, is left alone, which is why 15
        // and 16 are set separately.
        const QStringList cells = {v.brid,  v.brname, v.sex,  v.age + v.ageunit, v.bedid, v.sectionoffice,
                                   v.utpatientid, v.inpatientid, v.pgdate, v.lxfs, v.rpdr, v.fee};
        for (int i = 0; i < cells.size(); ++i)
            g.SetTextMatrix(at, 2 + i, cells[i]);
        g.SetTextMatrix(at, 15, v.sqdoctor);
        g.SetTextMatrix(at, 16, v.lczd);
    }
    SetPanelEnabled(false);
    // RowSel is the saved row in both branches. An empty id cell gives 0, meaning no selection.
    const QString id = g.TextMatrix(g.RowSel(), 1);
    SelectedYyid = id.isEmpty() ? 0 : id.toLongLong();
    EditMode.clear();
}

// The first failing check gives the message, and the later ones are not run. Selection comes first
// because the status check needs a yyid.
bool Frmyy::ChangeChecks(bool forDelete)
{
    auto refuse = [this](const QString &text, const QString &title) {
        MsgBox(text, Msg::OKOnly | Msg::Critical, title, this);
        return false;
    };
    if (SelectedYyid == 0)
        return forDelete ? refuse(QStringLiteral("请选择你要删除的预约记录"), QStringLiteral("系统错误"))
                         : refuse(QStringLiteral("没有符合条件的数据记录"), QStringLiteral("错误"));
    if (Text14->Text() != session_->CurrentUserName)
        return refuse(OwnerRefusalText(Text14->Text()), QStringLiteral("操作无效"));
    const Refusal status = StatusRefusal(SelectedYyid, forDelete);
    if (status.refused())
        return refuse(status.text, status.title);
    return true;
}

void Frmyy::ModifyAppointment()
{
    if (!ChangeChecks(false))
        return;
    SetPanelEnabled(true);
    const int row = MSHFlexGrid1->RowSel();
    FillPanelFromRow(row);
    Text1->setFocus(Qt::OtherFocusReason);
    Text1->selectAll();
    EditMode = kUpdate;
    // Save updates the record by SelectedYyid but rewrites the grid at RowSel, so the id is taken
    // from that same row to keep the two together.
    const QString id = MSHFlexGrid1->TextMatrix(row, 1).trimmed();
    SelectedYyid = id.isEmpty() ? 0 : id.toLongLong();
}

void Frmyy::DeleteAppointment()
{
    if (!ChangeChecks(true))
        return;
    const QString question = QStringLiteral("你将删除编号为 ") + QString::number(SelectedYyid)
                             + QStringLiteral(" 的预约记录,删除后将不能恢复.\r\n请确认是否删除?");
    if (MsgBox(question, Msg::OKCancel | Msg::DefaultButton1, QStringLiteral("提示"), this) != Msg::OK)
        return;
    qlonglong rows = 0;
    // The user name goes along with the yyid, and a result of zero rows is sorted out below.
    const QueryResult r = DeleteAppointmentRow(SelectedYyid, session_->CurrentUserName, &rows);
    if (!r.ok()) {
        MsgBox(r.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("系统错误"), this);
        return;
    }
    if (rows == 0) {
        // A row deleted elsewhere counts as done; one reported or taken over
        // meanwhile stays.
        bool gone = false;
        const Refusal refusal = UntouchedRefusal(SelectedYyid, session_->CurrentUserName, true, &gone);
        if (!gone) {
            MsgBox(refusal.text, Msg::OKOnly | Msg::Critical, refusal.title, this);
            return;
        }
    }
    MSHFlexGrid &g = *MSHFlexGrid1;
    settingSelection_ = true;
    // Two rows mean the headings and the last appointment. That row is blanked, not removed,
    // leaving the blank row 1 that a later insert fills.
    if (g.Rows() == 2) {
        for (int c = 0; c < kListColumns; ++c)
            g.SetTextMatrix(1, c, QString());
        SetEmptyListLook(g);
    } else {
        g.RemoveItem(g.RowSel());
        g.SetRow(g.RowSel());
        g.SetCol(0);
        g.SetColSel(kLastSelectedColumn);
    }
    settingSelection_ = false;
    // Must come before the id and owner are set below, or it would wipe them.
    ResetPanel();
    // The row now selected supplies only the yyid and the owner; the other fields stay as
    // ResetPanel left them.
    const int row = g.RowSel();
    const QString id = g.TextMatrix(row, 1).trimmed();
    if (!id.isEmpty()) {
        SelectedYyid = id.toLongLong();
        Text14->SetText(g.TextMatrix(row, 14));
    } else {
        SelectedYyid = 0;
    }
    EditMode.clear();
}

} // namespace Tavolo
