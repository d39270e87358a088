#pragma once
// Tavolo's appointment query dialog `Frmfind` ("请输入查询条件"): type,
// examination number, patient name, registration days, department and
// status combine into a condition on yyxx that the dialog hands back through
// `Sql`; the appointment window lists the matching rows.
#include "appointmentstore.h"
#include "smalldialog.h"
#include "tavolostate.h"

#include <memory>

class ComboBox;
class DTPicker;
class QGroupBox;

namespace Tavolo {

class Frmfind : public SmallDialog {
    Q_OBJECT
public:
    // The type list starts at the type of `session`.
    explicit Frmfind(std::shared_ptr<const TavoloSession> session, QWidget *parent = nullptr);

    // The condition 查 询 made; empty until then. ShowFrmfind hands it back.
    FindCondition Sql;

    QGroupBox *Frame1 = nullptr;
    PictureBox *Pictiaojian = nullptr;
    ComboBox *Text1 = nullptr, *Text6 = nullptr, *Text7 = nullptr;
    HvTextBox *Text2 = nullptr, *Text3 = nullptr;
    DTPicker *DT1 = nullptr, *DT2 = nullptr;
    HvButton *buttonNo = nullptr, *buttonYes = nullptr;

    void Form_Load();
    void buttonYes_Click();   // 查 询
    void buttonNo_Click();    // 返 回

private:
    std::shared_ptr<const TavoloSession> session_;
};

// Shows the dialog modal over `owner`, on the owner's session, and returns
// its Sql.
FindCondition ShowFrmfind(QWidget *owner, std::shared_ptr<const TavoloSession> session);

} // namespace Tavolo
