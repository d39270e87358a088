#pragma once
// The dialogs of the base data: the four dictionaries (departments, scan
// techniques, scan sequences, contrast agents), the requesting doctors and
// the user accounts, each a configuration of the list-and-edit dialog.
#include "dictionarystore.h"
#include "listeditdialog.h"

#include <QVector>
#include <array>

class ComboBox;
class QCheckBox;
class QLabel;

class DictionaryDialog : public ListEditDialog {
    Q_OBJECT
public:
    DictionaryDialog(Dictionary which, const WindowSkin &skin, QWidget *parent = nullptr);
    Dictionary Which() const { return which_; }

protected:
    // Departments: the key must be a whole number (signed 32-bit), stored as
    // its plain decimal text; the store carries the doctors along a
    // renumbering.
    bool CheckBox(int i) override;
    QString StoredText(int i, const QString &typed) const override;

private:
    Dictionary which_;
};

// A department key as typed: a whole number in the signed 32-bit range, blanks
// around and a sign allowed. Gives its plain decimal text in `plain`.
bool DepartmentKeyText(const QString &typed, QString *plain);

// Requesting doctors (doctor), "申请医师设置": the department list Comboks,
// whose entries keep the departments' numbers.
class FrmJCbgdc : public ListEditDialog {
    Q_OBJECT
public:
    explicit FrmJCbgdc(const WindowSkin &skin, QWidget *parent = nullptr);
    ComboBox *Comboks() const { return ListBox(2); }
};

// User accounts (MR_users), "用户管理": the rights panel Picqx, the row read
// again on selection, the defaults of a new user and the protected "admin".
class FrmJCdoctor : public ListEditDialog {
    Q_OBJECT
public:
    explicit FrmJCdoctor(const WindowSkin &skin, QWidget *parent = nullptr);

    PictureBox *Picqx = nullptr;
    QCheckBox *Checkqx[8] = {};   // Checkqx1 .. Checkqx8
    QLabel *Label3 = nullptr, *Label4 = nullptr;

protected:
    void OnFirstRecord(const Recordset &rs) override;
    bool ShowRow(int row) override;
    void SetExtrasEnabled(bool enabled) override;
    void ResetExtras(bool forNew) override;
    bool MayUpdate() override;
    bool MayDelete() override;
    void AddValues(bool insert, QStringList *columns, DbParams *values) const override;

private:
    void ShowRights(const std::array<bool, 8> &rights);
    bool ShowsAdmin() const;
};

// Installs the main window's openers of these dialogs.
void InstallBaseDataCommands();
