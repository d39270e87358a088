// The dictionary and user account stores without a window, on a fresh demo
// database through the real ODBC driver: which renumbering carries the
// doctors along and that a failed one changes nothing; the accounts' rights
// and the administrator's row.
#include "db.h"
#include "demofixture.h"
#include "dictionarystore.h"
#include "failstatements.h"
#include "useraccountstore.h"

#include <gtest/gtest.h>

namespace {

class BaseDataStoreTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a missing
    // connection.
    void SetUp() override { ASSERT_TRUE(db.connected()); }
    // The injector outlives a test that an assertion ends early; left in place, it would fail
    // statements of the next one.
    void TearDown() override { SetFailureInjector(nullptr); }

    static QString DoctorsOf(const QString &ksid)
    {
        return ScalarText(QStringLiteral("select count(*) from doctor where ksid = ?"), {ksid});
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the connection closes
    // when the injector is already gone.
    DemoDatabase db;
};

} // namespace

TEST_F(BaseDataStoreTest, OnlyARenumberedDepartmentCarriesItsDoctors)
{
    // Doctors of department "2"; every dictionary has a key "2".
    ASSERT_EQ(DoctorsOf(QStringLiteral("2")), QStringLiteral("2"));
    // The counts are the doctors expected under "2" and under "92" once the key has been changed
    // from the one to the other.
    struct Case {
        Dictionary which;
        const char *doctorsOfOld, *doctorsOfNew;
    };
    // The order matters. Scan techniques come first and must leave both doctors on 2; departments
    // then move them to 92. The other way round, the doctors would already have left 2 before the
    // scan techniques were tried.
    const Case cases[] = {
        {Dictionary::ScanTechniques, "2", "0"},
        {Dictionary::Departments, "0", "2"},
    };
    for (const Case &c : cases) {
        const auto store = DictionaryStore(c.which);
        const ListTable &t = store->Table();
        SCOPED_TRACE(t.table.toStdString());
        const QStringList columns{t.keyColumn, DictionaryNameColumn(c.which)};
        // The new values stand in the order of `columns`; the last argument is the key the row had
        // until now.
        ASSERT_TRUE(store->Update(columns, {QStringLiteral("92"), QStringLiteral("新名")}, QStringLiteral("2")).ok());
        // Table and column names come from the store itself, so one query serves both
        // dictionaries.
        EXPECT_EQ(ScalarText(QStringLiteral("select %1 from %2 where %3 = '92'").arg(columns[1], t.table, t.keyColumn)),
                  QStringLiteral("新名"));
        EXPECT_EQ(DoctorsOf(QStringLiteral("2")), QString::fromLatin1(c.doctorsOfOld));
        EXPECT_EQ(DoctorsOf(QStringLiteral("92")), QString::fromLatin1(c.doctorsOfNew));
    }

    // The name alone changed: the doctors stay where they are.
    const auto departments = DictionaryStore(Dictionary::Departments);
    // Old and new key are both "92". The doctors must neither be lost nor counted twice by a move
    // onto the same number.
    ASSERT_TRUE(departments->Update({QStringLiteral("ksid"), QStringLiteral("ksname")},
                                    {QStringLiteral("92"), QStringLiteral("神经内科")}, QStringLiteral("92"))
                    .ok());
    EXPECT_EQ(DoctorsOf(QStringLiteral("92")), QStringLiteral("2"));
}

TEST_F(BaseDataStoreTest, AFailedRenumberingChangesNothing)
{
    const auto departments = DictionaryStore(Dictionary::Departments);
    // Only the statement that moves the doctors is made to fail. The department's own row is not
    // held back by the injector, so the reads below show whether the two changes stand or fall
    // together.
    FailStatements([](const QString &sql) { return sql.startsWith(QLatin1String("update doctor")); },
                   QStringLiteral("HY000"), 5, QStringLiteral("disk I/O error"));
    const QueryResult r = departments->Update({QStringLiteral("ksid"), QStringLiteral("ksname")},
                                              {QStringLiteral("92"), QStringLiteral("新名")}, QStringLiteral("2"));
    // Removed here because the last renumbering of this test has to move doctors again and would
    // meet the same failure.
    SetFailureInjector(nullptr);
    EXPECT_TRUE(r.errorText.contains(QStringLiteral("disk I/O error")));
    // The old row must be there with its old name, no row may exist under 92, and both doctors
    // must still be on 2.
    EXPECT_EQ(ScalarText(QStringLiteral("select ksname from section where ksid = '2'")), QStringLiteral("神经内科"));
    EXPECT_EQ(ScalarText(QStringLiteral("select count(*) from section where ksid = '92'")), QStringLiteral("0"));
    EXPECT_EQ(DoctorsOf(QStringLiteral("2")), QStringLiteral("2"));

    // A department gone meanwhile: refused, and no doctor moves.
    const QueryResult gone = departments->Update({QStringLiteral("ksid"), QStringLiteral("ksname")},
                                                 {QStringLiteral("93"), QStringLiteral("x")}, QStringLiteral("404"));
    // No department has the key 404. Finding no row to update counts as an error of its own kind,
    // not as a success with nothing done.
    EXPECT_EQ(gone.errorNumber, kErrRowGone);
    // The layer is out of its transaction: the next renumbering goes through.
    ASSERT_TRUE(departments->Update({QStringLiteral("ksid"), QStringLiteral("ksname")},
                                    {QStringLiteral("92"), QStringLiteral("新名")}, QStringLiteral("2"))
                    .ok());
    EXPECT_EQ(DoctorsOf(QStringLiteral("92")), QStringLiteral("2"));
}

TEST_F(BaseDataStoreTest, AccountsKeepTheirRightsAndNeverTouchTheAdministrator)
{
    const auto accounts = UserAccountStore();
    const AccountRights rights{true, false, false, true, false, false, true, true};
    QStringList columns{QStringLiteral("userid"), QStringLiteral("username")};
    DbParams values{QStringLiteral("u1"), QStringLiteral("新用户")};
    // Adds the rights to both lists in step. The flag is true for the insert and false for the
    // updates below: after the insert the password is Null, after an update it is still 'pw'.
    AddAccountValues(true, rights, &columns, &values);
    ASSERT_TRUE(accounts->Insert(columns, values, nullptr).ok());
    EXPECT_EQ(ScalarText(QStringLiteral("select userpassword from MR_users where userid = 'u1'")), QStringLiteral("<null>"));
    UserAccount account;
    ASSERT_TRUE(ReadUserAccount(QStringLiteral("u1"), &account).ok());
    EXPECT_EQ(account.userid, QStringLiteral("u1"));
    EXPECT_EQ(account.username, QStringLiteral("新用户"));
    EXPECT_EQ(account.rights, rights);

    // Any number other than 0 is a right; Null is none.
    ASSERT_TRUE(ExecuteSql(QStringLiteral("update MR_users set qx1 = 2, qx4 = null, qx7 = -1 where userid = 'u1'")).ok());
    ASSERT_TRUE(ReadUserAccount(QStringLiteral("u1"), &account).ok());
    // From the rights saved above, qx1 = 2 and qx7 = -1 still count as granted, and qx4 changes
    // from granted to not granted by its Null. A test for exactly 1 would lose the first and the
    // seventh.
    EXPECT_EQ(account.rights, (AccountRights{true, false, false, false, false, false, true, true}));

    // An update keeps the password and writes the rights.
    ASSERT_TRUE(ExecuteSql(QStringLiteral("update MR_users set userpassword = 'pw' where userid = 'u1'")).ok());
    // Both lists are filled anew, because AddAccountValues appended the rights to them; used
    // again, they would name those columns twice.
    columns = {QStringLiteral("userid"), QStringLiteral("username")};
    values = {QStringLiteral("u1"), QStringLiteral("改名")};
    AddAccountValues(false, AccountRights{}, &columns, &values);
    ASSERT_TRUE(accounts->Update(columns, values, QStringLiteral("u1")).ok());
    ASSERT_TRUE(ReadUserAccount(QStringLiteral("u1"), &account).ok());
    EXPECT_EQ(account.rights, AccountRights{});
    EXPECT_EQ(ScalarText(QStringLiteral("select userpassword from MR_users where userid = 'u1'")), QStringLiteral("pw"));

    // The administrator's row: an update finds no row, a delete touches none.
    columns = {QStringLiteral("userid"), QStringLiteral("username")};
    values = {QStringLiteral("admin"), QStringLiteral("改名")};
    AddAccountValues(false, AccountRights{}, &columns, &values);
    EXPECT_EQ(accounts->Update(columns, values, AdministratorUserId()).errorNumber, kErrRowGone);
    // Unlike the update, a delete that finds no row succeeds. Its result therefore says nothing
    // about the row, which is read back below.
    EXPECT_TRUE(accounts->Delete(AdministratorUserId()).ok());
    ASSERT_TRUE(ReadUserAccount(QStringLiteral("admin"), &account).ok());
    EXPECT_EQ(account.username, QStringLiteral("系统管理员"));
    EXPECT_EQ(account.rights, (AccountRights{true, true, true, true, true, true, true, true}));

    ASSERT_TRUE(accounts->Delete(QStringLiteral("u1")).ok());
    // A missing user is reported as kErrNoRows, so a caller can tell it from a failed read.
    EXPECT_EQ(ReadUserAccount(QStringLiteral("u1"), &account).errorNumber, kErrNoRows);
}
