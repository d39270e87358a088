// The user store without a window: the own-password change on both
// workstations' user tables, on a fresh demo database through the real ODBC
// driver.
#include "db.h"
#include "demofixture.h"
#include "failstatements.h"
#include "password.h"
#include "userstore.h"

#include <gtest/gtest.h>

namespace {

// Every test gets a fixture object of its own and with it a database of its own, so a password set
// in one test is not seen by the next. The two helpers go to the userpassword column directly,
// past ChangeOwnPassword, so the tests can compare its outcome with what the table really holds.
class UserStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.connected()); }
    // Runs even when an ASSERT has left the test body early, so an injected failure does not
    // outlive its test.
    void TearDown() override { SetFailureInjector(nullptr); }

    // The table name is joined into the text because a statement parameter can stand only for a
    // value. A failed read returns its error number as text, such as "<208>", which is not Null,
    // so the isNull() checks cannot pass by mistake.
    static QVariant Stored(const QString &table, const QString &id)
    {
        const QueryResult r =
            QueryRecordset(QStringLiteral("select userpassword from ") + table + QStringLiteral(" where userid=?"), {id});
        if (!r.ok())
            return QStringLiteral("<%1>").arg(r.errorNumber);
        return r.data->Fields(0);
    }
    // ASSERT_TRUE needs a function returning void; on failure it leaves this helper only, and the
    // calling test runs on, marked as failed.
    static void SetStored(const QString &table, const QString &id, const QVariant &value)
    {
        const QueryResult r = ExecuteSql(QStringLiteral("update ") + table + QStringLiteral(" set userpassword=? where userid=?"),
                                         {value, id});
        ASSERT_TRUE(r.ok()) << qPrintable(r.errorText);
    }

    DemoDatabase db;
};

} // namespace

TEST_F(UserStoreTest, ChangeOnEitherTableTouchesOnlyThatUser)
{
    // The other user is the witness: that row must still be Null after the change.
    struct Case {
        const char *table, *user, *other;
    };
    for (const Case &c : {Case{"MR_users", "wang", "li"}, Case{"yyuser", "djy", "admin"}}) {
        const QString table = QString::fromLatin1(c.table), user = QString::fromLatin1(c.user);
        SCOPED_TRACE(c.table);
        // A wrong old password writes nothing.
        PasswordChange change = ChangeOwnPassword(table, user, QStringLiteral("x"), QStringLiteral("N'1"));
        EXPECT_EQ(change.outcome, PasswordChange::WrongOldPassword);
        EXPECT_EQ(change.message, QStringLiteral("输入的原密码不正确，请重新输入"));
        // Also shows that the user starts out with Null, which the next step depends on.
        EXPECT_TRUE(Stored(table, user).isNull());

        // A stored Null is matched by the empty old password. The quote in the new one would break
        // a statement that had the value pasted into its text.
        change = ChangeOwnPassword(table, user, QString(), QStringLiteral("N'1"));
        EXPECT_EQ(change.outcome, PasswordChange::Changed);
        EXPECT_TRUE(change.message.isEmpty());
        const QVariant stored = Stored(table, user);
        EXPECT_TRUE(IsPasswordRecord(stored.toString()));
        EXPECT_TRUE(VerifyPassword(QStringLiteral("N'1"), stored));
        EXPECT_TRUE(Stored(table, QString::fromLatin1(c.other)).isNull());

        // The empty new password stores Null again.
        EXPECT_EQ(ChangeOwnPassword(table, user, QStringLiteral("N'1"), QString()).outcome, PasswordChange::Changed);
        EXPECT_TRUE(Stored(table, user).isNull());
    }
}

TEST_F(UserStoreTest, OlderPlainPasswordIsMatchedAndReplacedByARecord)
{
    // Plain text has to be put in directly, since ChangeOwnPassword itself stores a record.
    SetStored(QStringLiteral("MR_users"), QStringLiteral("li"), QStringLiteral("old pw"));
    // Differs from the stored text in case only, so the comparison must respect case.
    EXPECT_EQ(ChangeOwnPassword(QStringLiteral("MR_users"), QStringLiteral("li"), QStringLiteral("old PW"),
                                QStringLiteral("n"))
                  .outcome,
              PasswordChange::WrongOldPassword);
    ASSERT_EQ(ChangeOwnPassword(QStringLiteral("MR_users"), QStringLiteral("li"), QStringLiteral("old pw"),
                                QStringLiteral("n"))
                  .outcome,
              PasswordChange::Changed);
    EXPECT_TRUE(IsPasswordRecord(Stored(QStringLiteral("MR_users"), QStringLiteral("li")).toString()));
}

TEST_F(UserStoreTest, FailuresGiveTheirTextAndWriteNothing)
{
    // A user deleted meanwhile.
    PasswordChange change =
        ChangeOwnPassword(QStringLiteral("MR_users"), QStringLiteral("gone"), QString(), QStringLiteral("a"));
    // A missing row counts as a failed read, not as a wrong password.
    EXPECT_EQ(change.outcome, PasswordChange::ReadFailed);
    EXPECT_EQ(change.message, TextNoRows());

    // The read fails.
    FailStatements([](const QString &sql) { return sql.startsWith(QLatin1String("select")); }, QStringLiteral("42S02"),
                   208, QStringLiteral("no such table"));
    // The empty old password would be right for this user, so only the injected error can stop the
    // change.
    change = ChangeOwnPassword(QStringLiteral("MR_users"), QStringLiteral("wang"), QString(), QStringLiteral("a"));
    EXPECT_EQ(change.outcome, PasswordChange::ReadFailed);
    EXPECT_TRUE(change.message.contains(QStringLiteral("no such table")));

    // The write fails: its text, and the old password still holds.
    FailStatements([](const QString &sql) { return sql.startsWith(QLatin1String("update")); }, QStringLiteral("HY000"),
                   5, QStringLiteral("disk I/O error"));
    // The injector now lets the select through, so the old password is accepted and the change
    // gets as far as its update.
    change = ChangeOwnPassword(QStringLiteral("MR_users"), QStringLiteral("wang"), QString(), QStringLiteral("a"));
    EXPECT_EQ(change.outcome, PasswordChange::WriteFailed);
    EXPECT_TRUE(change.message.contains(QStringLiteral("disk I/O error")));
    SetFailureInjector(nullptr);
    EXPECT_TRUE(Stored(QStringLiteral("MR_users"), QStringLiteral("wang")).isNull());
}
