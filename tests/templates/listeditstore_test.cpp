// The maintenance table store without a window, on a fresh demo database
// through the real ODBC driver: the statements it builds, what it binds, a
// row gone meanwhile, and the ids a list keeps.
#include "db.h"
#include "demofixture.h"
#include "failstatements.h"
#include "listeditstore.h"

#include <gtest/gtest.h>

namespace {

// Drives two ListTableStore objects, one on a table whose key the database hands out and one whose
// key the caller supplies. Writes go through the stores, while the results are read back with
// plain SQL through Value, so the store is not checked against itself. The tests share no rows,
// because gtest builds the fixture, and with it the database, anew for each one. The last test
// turns to ReadIdEntries, which fills an id list from a query, and makes statements fail on
// purpose.
class ListEditStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.connected()); }
    // Runs even when an ASSERT has ended the test early, so an injected failure cannot leak into
    // the next test.
    void TearDown() override { SetFailureInjector(nullptr); }

    // Gives the first column of the first row. A failed query comes back as its error number in
    // angle brackets, so that a text comparison shows it.
    static QVariant Value(const QString &sql, const DbParams &params = {})
    {
        const QueryResult r = QueryRecordset(sql, params);
        if (!r.ok())
            return QStringLiteral("<%1>").arg(r.errorNumber);
        return r.data->Fields(0);
    }
    static void Exec(const QString &sql)
    {
        const QueryResult r = ExecuteSql(sql);
        // ASSERT needs a function returning void, and on failure it leaves Exec only: the calling
        // test runs on, marked as failed.
        ASSERT_TRUE(r.ok()) << qPrintable(r.errorText);
    }

    const ListTableStore phrases{{QStringLiteral("MR_zymc"), QStringLiteral("id"), KeyFamily::Identity,
                                  QStringLiteral("select * from MR_zymc")}};
    const ListTableStore sections{{QStringLiteral("section"), QStringLiteral("ksid"), KeyFamily::Typed,
                                   QStringLiteral("select * from section")}};
    // Declared last, so the two stores are built before there is a connection and outlive it;
    // their constructors get only names and a query.
    DemoDatabase db;
};

} // namespace

TEST_F(ListEditStoreTest, RowsWrittenAsGivenAndFoundByTheirKey)
{
    // An identity table: the new id is the row's; text is kept verbatim and Null stays Null.
    qlonglong id = 0;
    // Outer blanks, a quote, a semicolon, a comment mark, a line break and Chinese text: trimming
    // the value or pasting it into the statement would change it or break the SQL.
    const QString phrase = QStringLiteral("  O'Neil; --\r\n第二行 ");
    ASSERT_TRUE(phrases.Insert({QStringLiteral("name"), QStringLiteral("fl")}, {phrase, QVariant()}, &id).ok());
    ASSERT_GT(id, 0);
    EXPECT_EQ(Value(QStringLiteral("select name from MR_zymc where id = ?"), {id}).toString(), phrase);
    EXPECT_TRUE(Value(QStringLiteral("select fl from MR_zymc where id = ?"), {id}).isNull());

    ASSERT_TRUE(phrases.Update({QStringLiteral("fl")}, {QStringLiteral("k'")}, id).ok());
    EXPECT_EQ(Value(QStringLiteral("select fl from MR_zymc where id = ?"), {id}).toString(), QStringLiteral("k'"));
    // Only fl was named in the update, so name has to be unchanged.
    EXPECT_EQ(Value(QStringLiteral("select name from MR_zymc where id = ?"), {id}).toString(), phrase);

    // A typed key: the key itself can be changed, and the row is found by the old one.
    ASSERT_TRUE(sections.Insert({QStringLiteral("ksid"), QStringLiteral("ksname")},
                                {QStringLiteral("91"), QStringLiteral("眼科")}, nullptr)
                    .ok());
    // The new key 92 is among the written values, while the last argument, 91, picks the row.
    ASSERT_TRUE(sections.Update({QStringLiteral("ksid"), QStringLiteral("ksname")},
                                {QStringLiteral("92"), QStringLiteral("眼科二")}, QStringLiteral("91"))
                    .ok());
    EXPECT_EQ(Value(QStringLiteral("select ksname from section where ksid = '92'")).toString(), QStringLiteral("眼科二"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from section where ksid = '91'")).toLongLong(), 0);

    const qlonglong before = Value(QStringLiteral("select count(*) from section")).toLongLong();
    ASSERT_TRUE(sections.Delete(QStringLiteral("92")).ok());
    EXPECT_EQ(Value(QStringLiteral("select count(*) from section")).toLongLong(), before - 1);
}

TEST_F(ListEditStoreTest, AnUpdateOfARowGoneMeanwhileIsRefused)
{
    const QueryResult r = sections.Update({QStringLiteral("ksname")}, {QStringLiteral("x")}, QStringLiteral("404"));
    EXPECT_EQ(r.errorNumber, kErrRowGone);
    EXPECT_EQ(r.errorText, TextRowGone());
    // The wording is pinned as a literal too, since the line above would still pass if TextRowGone
    // itself changed.
    EXPECT_EQ(r.errorText, QStringLiteral("要修改的记录已不存在,可能已被其他工作站删除,数据没有保存"));
    // Deleting a row that is gone touches nothing and is no failure.
    EXPECT_TRUE(sections.Delete(QStringLiteral("404")).ok());
}

TEST_F(ListEditStoreTest, ListEntriesKeepOnlyPlainDecimalIds)
{
    Exec(QStringLiteral("delete from section"));
    // Dropped in both cases are '007', '1.5', ' 8' and 'x1'. 2147483648 is one above the largest
    // 32-bit int, so it stays only without the 32-bit limit; -2147483648 is the smallest and stays
    // in both.
    Exec(QStringLiteral("insert into section values ('7', '七'), ('007', '前导零'), ('-3', '负'), ('1.5', '小数'), "
                        "(' 8', '空格'), ('x1', '字母'), ('2147483648', '超出'), ('-2147483648', '最小'), ('9', null)"));
    // The expected lists depend on this order: the null name comes first, then the names by their
    // character codes.
    const QString query = QStringLiteral("select * from section order by ksname");
    struct Case {
        bool int32Ids;
        IdEntries expected;
    };
    const Case cases[] = {
        {true, {{9, QString()}, {7, QStringLiteral("七")}, {-2147483648LL, QStringLiteral("最小")},
                {-3, QStringLiteral("负")}}},
        {false, {{9, QString()}, {7, QStringLiteral("七")}, {-2147483648LL, QStringLiteral("最小")},
                 {-3, QStringLiteral("负")}, {2147483648LL, QStringLiteral("超出")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.int32Ids);
        // Starts with a stale entry, so a read that appends instead of replacing is caught.
        IdEntries entries{{1, QStringLiteral("old")}};
        ASSERT_TRUE(ReadIdEntries(query, {}, c.int32Ids, &entries).ok());
        EXPECT_EQ(entries, c.expected);
    }

    // No rows empty the entries; a failed read leaves them as they were.
    IdEntries entries{{1, QStringLiteral("old")}};
    FailStatements([](const QString &) { return true; }, QStringLiteral("42S02"), 208, QStringLiteral("no such table"));
    const QueryResult failed = ReadIdEntries(query, {}, false, &entries);
    EXPECT_TRUE(failed.errorText.contains(QStringLiteral("no such table")));
    EXPECT_EQ(entries, (IdEntries{{1, QStringLiteral("old")}}));
    // The injector matches every statement, so it must go before the next read can reach the
    // database.
    SetFailureInjector(nullptr);
    EXPECT_EQ(ReadIdEntries(QStringLiteral("select * from section where ksid = ?"), {QStringLiteral("none")}, false,
                            &entries)
                  .errorNumber,
              kErrNoRows);
    EXPECT_TRUE(entries.isEmpty());
}
