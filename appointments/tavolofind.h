#pragma once
// Tavolo's appointment query dialog `Frmfind` ("请输入查询条件"): type,
// examination number, patient name, registration days, department and
// status combine into a condition on yyxx that the dialog hands back through
// `Sql`; the appointment window lists the matching rows.
#include <QDate>

#include "db.h"
#include "smalldialog.h"

class ComboBox;
class DTPicker;
class QGroupBox;

namespace Tavolo {

// The where-part with its markers and the values bound to them; empty when
// nothing is to be queried.
struct FindCondition {
    QString text;
    DbParams params;
    bool isEmpty() const { return text.isEmpty(); }
};

// What the dialog's fields hold. Texts as typed (empty: no term); status -1
// when no entry is chosen, else 0 "否" or 1 "是".
struct FindTerms {
    int type = 1;
    QString brid, brname;
    QDate from, to;
    QString department;
    int status = -1;
};
// The terms in order: type, number, name (a like with "%" around it), from
// the first day's 00:00:00, to the last day's 23:59:59, department, status.
FindCondition BuildFindCondition(const FindTerms &terms);
// The whole statement for a condition.
QString FindStatement(const FindCondition &condition);

class Frmfind : public SmallDialog {
    Q_OBJECT
public:
    explicit Frmfind(QWidget *parent = nullptr);

    // Kept after the dialog is unloaded; the find command reads it then.
    static FindCondition Sql;

    QGroupBox *Frame1 = nullptr;
    PictureBox *Pictiaojian = nullptr;
    ComboBox *Text1 = nullptr, *Text6 = nullptr, *Text7 = nullptr;
    HvTextBox *Text2 = nullptr, *Text3 = nullptr;
    DTPicker *DT1 = nullptr, *DT2 = nullptr;
    HvButton *buttonNo = nullptr, *buttonYes = nullptr;

    void Form_Load();
    void buttonYes_Click();   // 查 询
    void buttonNo_Click();    // 返 回
};

// Shows the dialog modal and returns its Sql.
FindCondition ShowFrmfind(QWidget *owner);

} // namespace Tavolo
