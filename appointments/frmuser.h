#pragma once
// Tavolo's user management `FrmUser` ("用户设置"): the yyuser rows in a grid
// of id, name and right, with New, Modify, Save, Delete and Quit. A new user
// has no password; the logged-in user can be neither changed nor deleted.
#include "listeditdialog.h"
#include "tavolostate.h"

#include <memory>

namespace Tavolo {

class FrmUser : public ListEditDialog {
    Q_OBJECT
public:
    // `session` names the logged-in user, whom the dialog protects.
    explicit FrmUser(std::shared_ptr<const TavoloSession> session, QWidget *parent = nullptr);

    QString EditMode() const { return ListEditDialog::EditMode(); }
    QString SelectedUserId() const { return SelectedKey(); }
    void LoadUserGrid();

protected:
    void AfterLoad() override;
    bool ShowRow(int row) override;
    void FillBoxesForUpdate(int row) override;
    void ResetExtras(bool forNew) override;
    bool MayUpdate() override;
    bool MayDelete() override;
    void AddValues(bool insert, QStringList *columns, DbParams *values) const override;

private:
    // The right shown in Text3: the first entry of the row's right text.
    void ChooseRight();
    void ShowRights();
    bool RefuseLoggedInUser(const QString &id);

    std::shared_ptr<const TavoloSession> session_;
};

// Opens the dialog modal over `owner`, on the owner's session.
void ShowFrmUser(QWidget *owner, std::shared_ptr<const TavoloSession> session);

} // namespace Tavolo
