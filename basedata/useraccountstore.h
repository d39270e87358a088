#pragma once
// Radmira's user accounts (MR_users) without a window, as the user
// management keeps them: id, name and the rights qx1..qx8. The
// administrator's row is never written here, whatever a window shows.
#include "listeditstore.h"

#include <QStringList>
#include <array>
#include <memory>

// "admin"
QString AdministratorUserId();

using AccountRights = std::array<bool, 8>;   // qx1..qx8

// Every account; its store updates and deletes no row of the administrator.
ListTable UserAccountsTable();
std::shared_ptr<const ListTableStore> UserAccountStore();

// The rights of the current row of the accounts' listing or of a read
// account: a right where its column holds a number other than 0.
AccountRights RightsOfAccountRow(const Recordset &row);

struct UserAccount {
    QString userid, username;
    AccountRights rights{};
};
// Account `userid` as stored now; kErrNoRows when it is gone.
QueryResult ReadUserAccount(const QString &userid, UserAccount *account);

// The columns a save writes beyond id and name, with their values: the
// rights, and for a new account the empty password (Null), which no other
// write of the user management names.
void AddAccountValues(bool insert, const AccountRights &rights, QStringList *columns, DbParams *values);
