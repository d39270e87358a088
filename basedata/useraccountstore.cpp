/*
 * Reads and writes MR_users for the user management, carrying the rights as eight flags that
 * RightsOfAccountRow takes from a row and AddAccountValues turns back into columns, while the
 * store's extra condition keeps the administrator's row out.
 */
#include "useraccountstore.h"

namespace {
class AccountStore : public ListTableStore {
public:
    using ListTableStore::ListTableStore;

protected:
    // Text and value are appended together, so that the question marks and the parameters stay in
    // the same order.
    void AddKeyCondition(QString *where, DbParams *params) const override
    {
        *where += QStringLiteral(" and userid <> ?");
        *params << AdministratorUserId();
    }
};

// Positions of a MR_users row: userid, username, userpassword, qx1..qx8.
constexpr int kFirstRight = 3;
}  // namespace

QString AdministratorUserId() { return QStringLiteral("admin"); }

ListTable UserAccountsTable()
{
    return {QStringLiteral("MR_users"), QStringLiteral("userid"), KeyFamily::Typed,
            QStringLiteral("select * from MR_users")};
}

std::shared_ptr<const ListTableStore> UserAccountStore() { return std::make_shared<AccountStore>(UserAccountsTable()); }

// Reads by position: qx1 is field 3, qx8 field 10. Null converts to 0 and so gives no right.
AccountRights RightsOfAccountRow(const Recordset &row)
{
    AccountRights rights{};
    for (int k = 0; k < 8; ++k)
        rights[k] = row.Fields(kFirstRight + k).toLongLong() != 0;
    return rights;
}

QueryResult ReadUserAccount(const QString &userid, UserAccount *account)
{
    const QueryResult r = QueryRecordset(QStringLiteral("select * from MR_users where userid = ?"), {userid});
    // On failure the account is left as the caller passed it.
    if (!r.ok())
        return r;
    const Recordset &rs = *r.data;
    account->userid = rs.Fields(0).toString();
    account->username = rs.Fields(1).toString();
    account->rights = RightsOfAccountRow(rs);
    return r;
}

void AddAccountValues(bool insert, const AccountRights &rights, QStringList *columns, DbParams *values)
{
    // Only for a new row: an update naming this column would wipe the user's password.
    if (insert) {
        *columns << QStringLiteral("userpassword");
        *values << QVariant();
    }
    for (int k = 0; k < 8; ++k) {
        *columns << QStringLiteral("qx%1").arg(k + 1);
        *values << (rights[k] ? 1 : 0);
    }
}
