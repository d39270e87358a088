/*
 * Guards for commands on a received study: the list must have rows and one must be chosen before
 * its UID is read.
 */
#include "worklistselection.h"

#include "msgbox.h"

bool ReceivedStudySelected(const WorklistSelection &list, const QString &emptyListTitle)
{
    if (list.IsEmpty()) {
        MsgBox(QStringLiteral("当前图像接收列表为空，操作取消"), Msg::OKOnly | Msg::Critical, emptyListTitle,
               list.Window());
        return false;
    }
    if (list.CurrentRow() == 0) {
        MsgBox(QStringLiteral("请选择相关图像记录再进行此操作"), Msg::OKOnly | Msg::Critical, QStringLiteral("提示"),
               list.Window());
        return false;
    }
    return true;
}

bool SelectedPatientUid(const WorklistSelection &list, std::int64_t *uid)
{
    // An empty or non-numeric cell gives false and leaves 0 in `uid`, so test the result first.
    bool ok = false;
    *uid = list.SelectedCell(Worklist::StudyColumn::PatientUid).trimmed().toLongLong(&ok);
    return ok;
}
