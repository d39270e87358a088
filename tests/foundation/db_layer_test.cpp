// Outcomes, values and the row set of the data layer against a real SQLite
// database through the real ODBC driver.
#include "db_fixture.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// Runs statements through the data layer on a fresh SQLite database for each test and checks the
// error number, the error text and the row set that come back. The failure injector sees each step
// of a statement: StepLog uses it to record the order, while other tests use it to replace a
// step's outcome with a made-up driver error. BareConnection plays a second workstation that
// locks, inserts or changes rows behind the layer's back. DbConnectFailure starts without a
// connection, so that the ways of failing to connect can be tried one after another.
struct StepLog {
    QList<DbStep> steps;
    void install()
    {
        // The hook keeps a pointer to this log, so the log must stay alive and in place while
        // statements run. Installing another hook replaces it, and the fixture's TearDown removes
        // it.
        SetFailureInjector([this](DbStep step, const QString &, InjectedFailure *) {
            steps << step;
            // False lets the step run for real, so recording does not change the outcome.
            return false;
        });
    }
};

} // namespace

TEST_F(DbFixture, QueryOutcomes)
{
    ASSERT_EQ(ExecuteSql(QStringLiteral("insert into people (name, age) values (?, ?)"), {QStringLiteral("张三"), 40}).errorNumber, 0);

    StepLog log;
    log.install();
    QueryResult r = QueryRecordset(QStringLiteral("select id, name, age from people where age = ?"), {40});
    EXPECT_EQ(r.errorNumber, 0);
    EXPECT_TRUE(r.errorText.isEmpty());
    ASSERT_TRUE(r.contains(QStringLiteral("数据")));
    EXPECT_EQ(r.value(QStringLiteral("错误号")).toInt(), 0);
    EXPECT_EQ(r.data->RecordCount(), 1);
    EXPECT_EQ(r.data->Fields(1).toString(), QStringLiteral("张三"));
    // The column is declared int, yet its value arrives as a qlonglong; callers comparing variants
    // have to expect the 64-bit type.
    EXPECT_EQ(r.data->Fields(2), QVariant(qlonglong(40)));
    // The list is compared whole, so an extra, missing or reordered step fails the test. The
    // second probe comes after the rows are fetched, not right after the statement.
    EXPECT_EQ(log.steps, (QList<DbStep>{DbStep::ProbeBefore, DbStep::Statement, DbStep::Fetch, DbStep::ProbeAfter}));

    // No rows: 1000, no "数据", and no probe after the statement.
    log.steps.clear();
    r = QueryRecordset(QStringLiteral("select id from people where age = ?"), {41});
    EXPECT_EQ(r.errorNumber, kErrNoRows);
    EXPECT_EQ(r.errorText, QStringLiteral("没有符合条件的数据返回"));
    EXPECT_FALSE(r.contains(QStringLiteral("数据")));
    // An empty result leaves the row set pointer null, so callers must look at the error number
    // before they use data.
    EXPECT_EQ(r.data, nullptr);
    EXPECT_FALSE(log.steps.contains(DbStep::ProbeAfter));
}

TEST_F(DbFixture, TransactionTextsAndChangedCount)
{
    StepLog log;
    log.install();
    // The exact texts skip the probes.
    EXPECT_EQ(BeginTransaction().errorNumber, 0);
    // Comparing with a one-element list proves that neither probe ran. Probes around a begin would
    // see the transaction count change and turn a good start into an error, as the spelling in
    // capitals shows further down.
    EXPECT_EQ(log.steps, QList<DbStep>{DbStep::Statement});
    EXPECT_EQ(ExecuteSql(QStringLiteral("insert into nopk (code) values (?)"), {QStringLiteral("a")}).errorNumber, 0);
    EXPECT_EQ(RollbackTransaction().errorNumber, 0);
    // select count(*) returns a row even for an empty table, so this gives 0 and not the "no rows"
    // error, which CountRows would turn into -1.
    EXPECT_EQ(CountRows(QStringLiteral("select count(*) from nopk")), 0);

    EXPECT_EQ(BeginTransaction().errorNumber, 0);
    EXPECT_EQ(ExecuteSql(QStringLiteral("insert into nopk (code) values (?)"), {QStringLiteral("b")}).errorNumber, 0);
    EXPECT_EQ(CommitTransaction().errorNumber, 0);
    EXPECT_EQ(CountRows(QStringLiteral("select count(*) from nopk")), 1);

    // In capitals it is probed: the count changes, 2000, the transaction stays open.
    log.steps.clear();
    QueryResult r = ExecuteSql(QStringLiteral("Begin Tran"));
    // The number says cancelled although the statement took effect: the count went from 0 to 1
    // between the two probes. A caller that uses another spelling therefore gets an error and an
    // open transaction at the same time.
    EXPECT_EQ(r.errorNumber, kErrCancelled);
    EXPECT_EQ(r.errorText, QStringLiteral("当前操作失败，请稍候重试！"));
    EXPECT_TRUE(log.steps.contains(DbStep::ProbeBefore));
    EXPECT_TRUE(log.steps.contains(DbStep::ProbeAfter));
    EXPECT_EQ(ExecuteSql(QStringLiteral("insert into nopk (code) values (?)"), {QStringLiteral("c")}).errorNumber, 0);
    // The two rows are "b", committed earlier, and "c", which so far exists only inside the open
    // transaction.
    EXPECT_EQ(CountRows(QStringLiteral("select count(*) from nopk")), 2);
    // Closing it is probed too (count 1 before, 0 after).
    EXPECT_EQ(ExecuteSql(QStringLiteral("ROLLBACK TRAN")).errorNumber, kErrCancelled);
    // Only "b" is left, so the rollback was carried out even though it was reported as cancelled.
    EXPECT_EQ(CountRows(QStringLiteral("select count(*) from nopk")), 1);
}

// The error text is built from the SQL with its ? markers, a single carriage return and the
// driver's message. Bound values stay out of it, so patient data does not end up in a message box
// or a log through this text.
TEST_F(DbFixture, StatementErrorShowsMarkersNeverValues)
{
    qlonglong id = 0;
    ASSERT_EQ(InsertReturningId(QStringLiteral("insert into people (name) values (?)"), {QStringLiteral("x")}, &id).errorNumber, 0);
    const QString insert = QStringLiteral("insert into people (id, name) values (?, ?)");
    // Reusing the id just handed out breaks the primary key, which makes the driver fail while a
    // recognisable text is bound to the second marker.
    QueryResult r = ExecuteSql(insert, {id, QStringLiteral("秘密值secret")});
    EXPECT_NE(r.errorNumber, 0);
    EXPECT_NE(r.errorNumber, kErrCancelled);
    EXPECT_EQ(r.errorNumber, 19);   // SQLite's constraint code, as the driver gives it
    EXPECT_TRUE(r.errorText.startsWith(insert + QLatin1Char('\r'))) << qPrintable(r.errorText);
    EXPECT_FALSE(r.errorText.contains(QStringLiteral("\r\n")));
    EXPECT_FALSE(r.errorText.contains(QStringLiteral("秘密值")));
    EXPECT_FALSE(r.errorText.contains(QStringLiteral("secret")));

    const QString bad = QStringLiteral("selec name from people where name = ?");
    r = QueryRecordset(bad, {QStringLiteral("秘密值")});
    // 1 is SQLite's general error code, passed on unchanged. The misspelt "selec" is refused when
    // the statement is parsed, so this covers a failure before any row is touched.
    EXPECT_EQ(r.errorNumber, 1);
    EXPECT_TRUE(r.errorText.startsWith(bad + QLatin1Char('\r')));
    EXPECT_TRUE(r.errorText.contains(QStringLiteral("syntax error")));
    EXPECT_FALSE(r.errorText.contains(QStringLiteral("秘密值")));
    EXPECT_FALSE(r.contains(QStringLiteral("数据")));
}

// A driver may report an error whose native number is 0. Passed on as it is, that would read as
// success, so the layer puts kErrNoDriverNumber in its place and keeps the driver's message.
TEST_F(DbFixture, DriverErrorWithoutNumberIsNeverZero)
{
    SetFailureInjector([](DbStep step, const QString &, InjectedFailure *f) {
        // Only the statement itself is made to fail; the probe before it runs normally, so the
        // failure is not mistaken for a lost connection.
        if (step != DbStep::Statement)
            return false;
        *f = {QStringLiteral("42000"), 0, QStringLiteral("[FreeTDS]something odd")};
        return true;
    });
    const QueryResult r = ExecuteSql(QStringLiteral("delete from nopk"));
    EXPECT_EQ(r.errorNumber, kErrNoDriverNumber);
    EXPECT_NE(r.errorNumber, 0);
    EXPECT_EQ(r.errorText, QStringLiteral("delete from nopk\r[FreeTDS]something odd"));
}

TEST_F(DbFixture, UpdateOrDeleteTouchingNoRowIsNoError)
{
    // Starting at -1 shows that the call really writes the count, even when the count is 0.
    qlonglong rows = -1;
    EXPECT_EQ(ExecuteSqlCount(QStringLiteral("update people set age = ? where id = ?"), {3, 999}, &rows).errorNumber, 0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(ExecuteSql(QStringLiteral("delete from people where id = ?"), {999}).errorNumber, 0);
    for (int i = 0; i < 3; ++i)
        ExecuteSql(QStringLiteral("insert into people (name, age) values (?, ?)"), {QStringLiteral("n"), i});
    // The ages are 0, 1 and 2, so "age < 2" meets two rows. Unlike a query without rows, an update
    // that meets none is no error, and the caller has to look at the count if it matters.
    EXPECT_EQ(ExecuteSqlCount(QStringLiteral("update people set age = ? where age < ?"), {9, 2}, &rows).errorNumber, 0);
    EXPECT_EQ(rows, 2);
}

// A lock held elsewhere is reported as a cancelled operation, but the two calls differ: ExecuteSql
// returns kErrCancelled, while QueryRecordset keeps the driver's number and only exchanges the
// text. Code that reacts to a cancelled query therefore cannot rely on the number alone.
TEST_F(DbFixture, CancelledByLockedDatabase)
{
    ASSERT_EQ(ExecuteSql(QStringLiteral("insert into nopk (code) values ('a')")).errorNumber, 0);
    BareConnection other;
    ASSERT_TRUE(other.ok());
    // An exclusive lock keeps other connections from reading as well as writing in SQLite's
    // default journal mode, so both calls below run into it once the fixture's 100 ms wait is
    // over.
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));

    QueryResult r = ExecuteSql(QStringLiteral("insert into nopk (code) values (?)"), {QStringLiteral("b")});
    EXPECT_EQ(r.errorNumber, kErrCancelled);
    EXPECT_EQ(r.errorText, QStringLiteral("因网络通迅问题，当前执行的操作被取消，请稍候重试。"));

    r = QueryRecordset(QStringLiteral("select code from nopk"));
    EXPECT_EQ(r.errorNumber, 5);   // the driver's number (SQLITE_BUSY)
    EXPECT_EQ(r.errorText, TextCancelled());
    EXPECT_FALSE(r.contains(QStringLiteral("数据")));

    // The lock has to go before the count, which would otherwise fail and give -1. The count of 1
    // then shows that the cancelled insert of "b" left nothing behind.
    ASSERT_TRUE(other.exec("ROLLBACK"));
    EXPECT_EQ(CountRows(QStringLiteral("select count(*) from nopk")), 1);
}

TEST_F(DbFixture, CancellationBySqlStateAndTexts)
{
    struct Case { const char *state; int native; const char *message; };
    // A cancellation can be told by the SQLSTATE, by the native number or by words in the message.
    // HY000 is only the general error state, so in those rows the number or the message has to
    // decide, in English or in Chinese.
    const Case cases[] = {
        {"HYT00", 0, "[FreeTDS]query timed out"},
        {"HYT01", 0, "[FreeTDS]connection timed out"},
        {"HY000", 1222, "Lock request time out period exceeded."},
        {"HY008", 0, "Operation canceled"},
        {"HY000", 7, "[SQL Server]执行被取消"},
        {"HY000", 8, "Timeout expired"},
    };
    for (const Case &c : cases) {
        // The hook refers to the current case, so it is installed anew in each pass, replacing the
        // one before it.
        SetFailureInjector([&](DbStep step, const QString &, InjectedFailure *f) {
            if (step != DbStep::Statement)
                return false;
            *f = {QString::fromLatin1(c.state), c.native, QString::fromUtf8(c.message)};
            return true;
        });
        const QueryResult e = ExecuteSql(QStringLiteral("delete from nopk"));
        EXPECT_EQ(e.errorNumber, kErrCancelled) << c.message;
        EXPECT_EQ(e.errorText, TextCancelled()) << c.message;
        const QueryResult q = QueryRecordset(QStringLiteral("select code from nopk"));
        // For a query, 1222 stays 1222, while the rows with native number 0 give
        // kErrNoDriverNumber. The text is the same in both cases.
        EXPECT_EQ(q.errorNumber, c.native ? c.native : kErrNoDriverNumber) << c.message;
        EXPECT_EQ(q.errorText, TextCancelled()) << c.message;
    }
    EXPECT_FALSE(ReconnectDeclined());
}

TEST_F(DbFixture, BlobAndChineseTextByteExact)
{
    // 300 * 1024 + 17 is 307217 bytes, an uneven size that does not end on a round block. The
    // fixed seed of the generator gives the same bytes in each run, so a failure can be repeated.
    QByteArray image(300 * 1024 + 17, Qt::Uninitialized);
    QRandomGenerator rng(42);
    for (char &b : image)
        b = static_cast<char>(rng.bounded(256));
    // A zero byte at the very start would cut the image to nothing if it were ever handled as a C
    // string.
    image[0] = '\0';
    QString longText;
    for (int i = 0; i < 400; ++i)
        longText += QStringLiteral("检查所见：双侧脑室对称，\r\n");
    // The name mixes character widths: 𠀀 lies outside the basic plane, so it is two units in a
    // QString and four bytes in UTF-8. Code that counts one unit per character would cut it apart.
    const QString name = QStringLiteral("王小明 ㈠ 𠀀 é");

    qlonglong id = 0;
    ASSERT_EQ(InsertReturningId(QStringLiteral("insert into people (name, photo) values (?, ?)"), {name, image}, &id)
                  .errorNumber, 0);
    qlonglong id2 = 0;
    ASSERT_EQ(InsertReturningId(QStringLiteral("insert into nopk (code, txt) values (?, ?)"), {QStringLiteral("k"), longText}, &id2).errorNumber, 0);
    // Typed and untyped Nulls, and an empty text that is no Null.
    ASSERT_EQ(ExecuteSql(QStringLiteral("insert into people (name, photo, age) values (?, ?, ?)"),
                         {QString(""), QVariant(QMetaType::fromType<QByteArray>()), QVariant()}).errorNumber, 0);

    QueryResult r = QueryRecordset(QStringLiteral("select name, photo, age from people order by id"));
    ASSERT_EQ(r.errorNumber, 0);
    ASSERT_EQ(r.data->RecordCount(), 2);
    EXPECT_EQ(r.data->Fields(0).toString(), name);
    EXPECT_EQ(r.data->Fields(0).toString().toUtf8(), name.toUtf8());
    const QByteArray back = r.data->Fields(1).toByteArray();
    EXPECT_EQ(back.size(), image.size());
    EXPECT_TRUE(back == image);
    EXPECT_TRUE(r.data->IsNull(2));
    r.data->MoveNext();
    // An empty text and a Null are different values here: the name was bound as "" and must not
    // come back as Null, while photo and age in the same row must.
    EXPECT_FALSE(r.data->IsNull(0));
    EXPECT_EQ(r.data->Fields(0).toString(), QString(""));
    EXPECT_TRUE(r.data->IsNull(1));
    EXPECT_TRUE(r.data->IsNull(2));
    r.data->MoveNext();
    EXPECT_TRUE(r.data->EOF_());
    // Past the last row a field reads as Null instead of failing.
    EXPECT_TRUE(r.data->IsNull(0));

    r = QueryRecordset(QStringLiteral("select txt from nopk where code = ?"), {QStringLiteral("k")});
    ASSERT_EQ(r.errorNumber, 0);
    EXPECT_EQ(r.data->Fields(0).toString(), longText);
    // The bytes stored are UTF-8, as a second reader sees them.
    r = QueryRecordset(QStringLiteral("select length(cast(txt as blob)) from nopk"));
    // SQLite's length() counts characters for a text but bytes for a blob, hence the cast in the
    // query. The comparison would fail if the text were stored in another encoding.
    EXPECT_EQ(r.data->Fields(0).toLongLong(), longText.toUtf8().size());
}

// Every kind of column read back exactly, row after row: texts around the
// sizes the layer reads them in (a multi-byte character across a boundary,
// long texts before and after short ones, a text repeating the one before),
// Nulls between values, dates and date-times and what is no date, numbers
// and bytes.
TEST_F(DbFixture, ValuesOfEveryKindReadBackExactly)
{
    ASSERT_EQ(ExecuteSql(QStringLiteral("create table kinds (id integer primary key, t text, v varchar(20), d date,"
                                        " dt datetime, r real, n numeric(10,2), i int, b blob)"))
                  .errorNumber,
              0);
    const QString a63(63, u'a'), b64(64, u'b');
    // 62 single-byte letters and one three-byte character: the character takes bytes 63 to 65, so
    // a cut after 63 or 64 bytes goes through its middle.
    const QString straddling = QString(62, u'c') + QStringLiteral("中");   // 65 bytes
    QString chinese5000, long70000;
    // The size is measured in UTF-8 bytes, not in QString units, because one Chinese character
    // counts as one unit but three bytes.
    while (chinese5000.toUtf8().size() < 5000)
        chinese5000 += QStringLiteral("双侧额叶皮层下少许缺血灶，");
    while (long70000.toUtf8().size() < 70000)
        long70000 += QStringLiteral("T2WI 高信号；");
    const QString rare = QStringLiteral("王小明 ㈠ 𠀀 é");
    const QVariant null;
    // The length is given because the bytes begin with a zero, at which a plain C string would
    // end.
    const QByteArray bytes("\0\x01\xFFz", 4);
    const QByteArray image(100000, '\x5a');
    const QDateTime seen(QDate(2025, 12, 31), QTime(23, 59, 58));
    struct Case {
        QVariant t, v, d, dt, r, n, i, b;   // as bound
        // Left invalid, these mean that the value comes back as it was bound. "2024-03-01" bound
        // to the date-time column, for example, is read as midnight of that day, while "kein
        // Datum" remains a text.
        QVariant dBack{}, dtBack{};        // the date and date-time as read, when they differ
    };
    // The order of the rows matters, since a read buffer might carry something over from the row
    // before: a text comes twice in a row, the longest is followed by Nulls and then by a short
    // one. Rows moved or sorted by size would no longer test this.
    const QVector<Case> cases = {
        {QString(""), QStringLiteral("x"), QDate(2024, 2, 29), seen, 2.5, 12.5, 0, bytes},
        {a63, a63.left(20), QDate(1, 1, 1), QStringLiteral("2025-01-02 03:04:05.678"), -0.1, 0.01, -5, null,
         {}, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 678))},
        {straddling, null, null, QStringLiteral("kein Datum"), null, null, null, bytes},
        {b64, QString(), QStringLiteral("unbekannt"), QStringLiteral("2024-03-01"), 1e300, 100, qlonglong(9007199254740993),
         image, {}, QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        {QStringLiteral("短"), QStringLiteral("短"), QDate(9999, 12, 31), null, 3.0, 99999999.99, 1, null},
        {chinese5000, QStringLiteral("科室1"), QDate(2026, 1, 1), seen, 0.0, 0.0, 2, null},
        {chinese5000, QStringLiteral("科室1"), QDate(2026, 1, 1), seen, 0.0, 0.0, 2, null},
        {long70000, QStringLiteral("科室2"), QDate(2026, 1, 2), seen, 1.5, 1.5, 3, image},
        {null, null, null, null, null, null, null, null},
        {QStringLiteral("短"), QStringLiteral("科室2"), QDate(2026, 1, 2), seen, 1.5, 1.5, 3, bytes},
        {rare, rare, QDate(2024, 2, 29), seen, -2.25, -2.25, -1, bytes},
        {a63, QStringLiteral("42"), QDate(2024, 2, 29), seen, 7.0, 7, 4, bytes},
    };
    for (const Case &c : cases)
        ASSERT_EQ(ExecuteSql(QStringLiteral("insert into kinds (t, v, d, dt, r, n, i, b) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                             {c.t, c.v, c.d, c.dt, c.r, c.n, c.i, c.b})
                      .errorNumber,
                  0);

    const QueryResult r = QueryRecordset(QStringLiteral("select t, v, d, dt, r, n, i, b from kinds order by id"));
    ASSERT_EQ(r.errorNumber, 0);
    Recordset &rs = *r.data;
    ASSERT_EQ(rs.RecordCount(), cases.size());
    for (const Case &c : cases) {
        SCOPED_TRACE(rs.AbsolutePosition());
        // Numbers are compared in the type the layer returns, not the one bound: the int 100 in
        // the numeric column is expected as the double 100.0, and the int -5 as a qlonglong.
        const QVariant expected[8] = {c.t,
                                      c.v,
                                      c.dBack.isValid() ? c.dBack : c.d,
                                      c.dtBack.isValid() ? c.dtBack : c.dt,
                                      c.r,
                                      c.n.isNull() ? null : QVariant(c.n.toDouble()),
                                      c.i.isNull() ? null : QVariant(c.i.toLongLong()),
                                      c.b};
        for (int f = 0; f < 8; ++f) {
            if (expected[f].isNull()) {
                EXPECT_TRUE(rs.IsNull(f)) << f;
                continue;
            }
            // The type is checked on its own because QVariant's comparison promotes numbers: an
            // integer 3 and a double 3.0 would count as equal.
            EXPECT_EQ(rs.Fields(f).typeId(), expected[f].typeId()) << f;
            EXPECT_EQ(rs.Fields(f), expected[f])
                << f << ": " << qPrintable(rs.Fields(f).toString().left(80)) << " for "
                << qPrintable(expected[f].toString().left(80));
        }
        // The row set moves in step with the list of cases, which works because the rows are read
        // in order of id, the order they were inserted in.
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.EOF_());
}

TEST_F(DbFixture, DatesInAndOut)
{
    const QDate born(2024, 2, 29);
    const QDateTime seen(QDate(2025, 12, 31), QTime(23, 59, 58));
    ASSERT_EQ(ExecuteSql(QStringLiteral("insert into people (name, born, seen, score) values (?, ?, ?, ?)"),
                         {QStringLiteral("d"), born, seen, 2.5}).errorNumber, 0);
    ASSERT_EQ(ExecuteSql(QStringLiteral("insert into people (name, born, seen) values (?, ?, ?)"),
                         {QStringLiteral("e"), QDate(2024, 3, 1), QDateTime(QDate(2026, 1, 1), QTime(0, 0))}).errorNumber, 0);

    // Joining an empty text makes the last two columns expressions without a declared type, so
    // they come back as the text stored and not as a date.
    QueryResult r = QueryRecordset(QStringLiteral("select born, seen, score, born || '', seen || '' from people where name = ?"),
                                   {QStringLiteral("d")});
    ASSERT_EQ(r.errorNumber, 0);
    EXPECT_EQ(r.data->Fields(0), QVariant(born));
    EXPECT_EQ(r.data->Fields(1), QVariant(seen));
    EXPECT_EQ(r.data->Fields(2), QVariant(2.5));
    // The stored form is the canonical text.
    EXPECT_EQ(r.data->Fields(3).toString(), QStringLiteral("2024-02-29"));
    EXPECT_EQ(r.data->Fields(4).toString(), QStringLiteral("2025-12-31 23:59:58"));

    // Ranges compare correctly on the stored form.
    r = QueryRecordset(QStringLiteral("select name from people where seen >= ? and seen < ? order by name"),
                       {QDateTime(QDate(2025, 12, 31), QTime(0, 0)), QDateTime(QDate(2026, 1, 2), QTime(0, 0))});
    ASSERT_EQ(r.errorNumber, 0);
    // The lower bound is included and the upper one is not: 2025-12-31 23:59:58 and midnight of
    // 2026-01-01 both fall in the range. Comparing stored texts gives the order in time only
    // because year, month and day have fixed widths and come in this order.
    EXPECT_EQ(r.data->RecordCount(), 2);
    r = QueryRecordset(QStringLiteral("select name from people where born between ? and ?"), {born, born});
    ASSERT_EQ(r.errorNumber, 0);
    EXPECT_EQ(r.data->RecordCount(), 1);

    // A stored value that is no date comes back as its text.
    ASSERT_EQ(ExecuteSql(QStringLiteral("update people set born = ? where name = ?"), {QStringLiteral("unbekannt"), QStringLiteral("e")}).errorNumber, 0);
    r = QueryRecordset(QStringLiteral("select born from people where name = ?"), {QStringLiteral("e")});
    EXPECT_EQ(r.data->Fields(0), QVariant(QStringLiteral("unbekannt")));
}

// The two connections insert in turn, so on the fresh table the layer gets the ids 1, 3 and 5 and
// the other connection 2, 4 and 6. Taking the largest id of the table instead of the connection's
// own would attach later data to a foreign row.
TEST_F(DbFixture, EachConnectionGetsItsOwnIdentity)
{
    BareConnection other;
    ASSERT_TRUE(other.ok());
    QList<qlonglong> mine;
    QList<qlonglong> theirs;
    for (int i = 0; i < 3; ++i) {
        qlonglong id = 0;
        ASSERT_EQ(InsertReturningId(QStringLiteral("insert into people (name) values (?)"), {QStringLiteral("layer%1").arg(i)}, &id).errorNumber, 0);
        mine << id;
        ASSERT_TRUE(other.exec("insert into people (name) values ('other')"));
        // SQLite keeps last_insert_rowid() separately for each connection, so it has to be asked
        // on the one that did the insert.
        theirs << other.scalar("select last_insert_rowid()");
    }
    for (int i = 0; i < 3; ++i) {
        // Looking the name up by the returned id proves that the id belongs to this very row, not
        // merely that it is unique.
        const QueryResult r = QueryRecordset(QStringLiteral("select name from people where id = ?"), {mine[i]});
        ASSERT_EQ(r.errorNumber, 0);
        EXPECT_EQ(r.data->Fields(0).toString(), QStringLiteral("layer%1").arg(i));
        EXPECT_NE(mine[i], theirs[i]);
    }
    // The other connection's insert is the largest id: ours is not taken from it.
    EXPECT_LT(mine.last(), theirs.last());
}

TEST_F(DbFixture, RowSetNavigationAndWriteBack)
{
    for (int i = 0; i < 3; ++i)
        ExecuteSql(QStringLiteral("insert into people (name, age) values (?, ?)"), {QStringLiteral("p%1").arg(i), i});
    QueryResult r = QueryRecordset(QStringLiteral("select * from people order by id"));
    ASSERT_EQ(r.errorNumber, 0);
    // A share of its own keeps this row set alive when r is assigned the next result; it also
    // supplies the key for the queries below.
    std::shared_ptr<Recordset> rs = r.data;
    EXPECT_EQ(rs->FieldCount(), 7);
    EXPECT_EQ(rs->FieldName(1), QStringLiteral("name"));
    int n = 0;
    for (; !rs->EOF_(); rs->MoveNext())
        EXPECT_EQ(rs->Fields(1).toString(), QStringLiteral("p%1").arg(n++));
    EXPECT_EQ(n, 3);
    // The loop left the row set past its end. Going back to the first row is needed here, as
    // rs->Fields(0) serves further down as the id of "p0".
    rs->MoveFirst();
    EXPECT_EQ(rs->AbsolutePosition(), 0);
    // It stays readable after later queries.
    EXPECT_EQ(CountRows(QStringLiteral("select count(*) from people")), 3);
    EXPECT_EQ(rs->Fields(1).toString(), QStringLiteral("p0"));

    // Image bytes written back through the row set, keyed by the primary key
    // even when it is not the first field.
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(200000, '\x5a');
    r = QueryRecordset(QStringLiteral("select photo, name, id from people where id = ?"), {rs->Fields(0)});
    ASSERT_EQ(r.errorNumber, 0);
    r.data->SetField(0, jpeg);
    r.data->SetField(1, QStringLiteral("改名"));
    EXPECT_EQ(r.data->Update().errorNumber, 0);
    r = QueryRecordset(QStringLiteral("select photo, name from people where id = ?"), {rs->Fields(0)});
    EXPECT_TRUE(r.data->Fields(0).toByteArray() == jpeg);
    EXPECT_EQ(r.data->Fields(1).toString(), QStringLiteral("改名"));
    // Exactly one row bears the new name, so the write-back did not spill over to the other two.
    EXPECT_EQ(CountRows(QStringLiteral("select count(*) from people where name = ?"), {QStringLiteral("改名")}), 1);

    // Without a primary key the first field is the key.
    ExecuteSql(QStringLiteral("insert into nopk (code, txt) values ('a', 'x'), ('b', 'y')"));
    r = QueryRecordset(QStringLiteral("select code, txt from nopk where code = ?"), {QStringLiteral("b")});
    r.data->SetField(1, QStringLiteral("z"));
    EXPECT_EQ(r.data->Update().errorNumber, 0);
    r = QueryRecordset(QStringLiteral("select txt from nopk order by code"));
    EXPECT_EQ(r.data->Fields(0).toString(), QStringLiteral("x"));
    r.data->MoveNext();
    EXPECT_EQ(r.data->Fields(0).toString(), QStringLiteral("z"));

    // Rows of more than one table cannot be written back.
    r = QueryRecordset(QStringLiteral("select p.name, n.txt from people p, nopk n"));
    // Reading the join works, with 3 * 2 = 6 rows, and SetField accepts a value too. The refusal
    // comes only with Update, so its result must be checked.
    ASSERT_EQ(r.errorNumber, 0);
    r.data->SetField(0, QStringLiteral("q"));
    const QueryResult refused = r.data->Update();
    EXPECT_EQ(refused.errorNumber, kErrNoDriverNumber);
    EXPECT_EQ(CountRows(QStringLiteral("select count(*) from people where name = 'q'")), 0);
    // The key must be among the fields.
    r = QueryRecordset(QStringLiteral("select name from people where id = ?"), {rs->Fields(0)});
    r.data->SetField(0, QStringLiteral("q"));
    // The id appears in the condition but not among the fields read, so Update has nothing to find
    // the row by and refuses.
    EXPECT_EQ(r.data->Update().errorNumber, kErrNoDriverNumber);
}

// The write-back is optimistic: the key and the read values of the changed
// fields must still match; a row changed or deleted meanwhile is a failure.
TEST_F(DbFixture, RowSetWriteBackIsOptimistic)
{
    BareConnection other;
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(ExecuteSql(QStringLiteral("insert into people (name, age) values ('a', 1), ('b', 2), ('c', 3)")).ok());
    // Gives the row as the layer read it at this moment, with id, name, age and photo as fields 0
    // to 3. Each part below reads first, lets the other connection act and only then writes.
    const auto read = [this](const char *name) {
        const QueryResult r = QueryRecordset(QStringLiteral("select id, name, age, photo from people where name = ?"),
                                             {QString::fromLatin1(name)});
        // An ASSERT would not compile here, because GoogleTest's fatal checks return without a
        // value and this lambda returns the row set.
        EXPECT_EQ(r.errorNumber, 0);
        return r.data;
    };

    // Deleted on another workstation after it was read.
    auto gone = read("a");
    ASSERT_TRUE(other.exec("delete from people where name = 'a'"));
    gone->SetField(2, 10);
    QueryResult r = gone->Update();
    // The update met no row. ExecuteSql treats that as success, but a write-back has to report it,
    // or the user would believe the change was saved.
    EXPECT_EQ(r.errorNumber, kErrRowChanged);
    EXPECT_EQ(r.errorText, TextRowChanged());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(CountRows(QStringLiteral("select count(*) from people")), 2);

    // The changed field was changed meanwhile: the other desk's value stays.
    auto stale = read("b");
    ASSERT_TRUE(other.exec("update people set age = 20 where name = 'b'"));
    stale->SetField(2, 30);
    // The age was 2 when read and is 20 now, so the condition on the old value no longer matches
    // and 30 is not written.
    EXPECT_EQ(stale->Update().errorNumber, kErrRowChanged);
    EXPECT_EQ(other.scalar("select age from people where name = 'b'"), 20);

    // A change to another field does not stand in the way; a Null read
    // matches a Null still there, and a second write-back starts from the
    // values the first one wrote.
    auto fresh = read("c");
    ASSERT_TRUE(other.exec("update people set score = 1.5 where name = 'c'"));
    fresh->SetField(2, 33);
    fresh->SetField(3, QByteArray("\xFF\xD8img", 5));
    // Only age and photo are compared, so the changed score does not matter. The photo was Null
    // when read; in SQL "= Null" matches nothing, so Nulls need a comparison of their own here.
    EXPECT_EQ(fresh->Update().errorNumber, 0);
    fresh->SetField(3, QByteArray("\xFF\xD8new", 5));
    EXPECT_EQ(fresh->Update().errorNumber, 0);
    EXPECT_EQ(other.scalar("select age from people where name = 'c'"), 33);
    // The hexadecimal digits are the bytes FF D8 followed by "new". The second Update got through
    // because it compared with the "img" bytes written just before, not with the Null first read.
    EXPECT_EQ(other.scalar("select count(*) from people where photo = x'FFD86E6577'"), 1);
    // The image changed on another desk between read and write: refused.
    ASSERT_TRUE(other.exec("update people set photo = x'00' where name = 'c'"));
    fresh->SetField(3, QByteArray("\xFF\xD8mine", 6));
    EXPECT_EQ(fresh->Update().errorNumber, kErrRowChanged);
    // One byte is the length of the other desk's x'00', so the refused image did not replace it.
    EXPECT_EQ(other.scalar("select length(photo) from people where name = 'c'"), 1);
}

// Starts in a program folder without settings, unlike DbFixture, whose SetUp demands a working
// connection. Failure texts are collected in a list, so a test can count how often the user would
// have been told.
class DbConnectFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDatabaseModuleForTests();
        SetConnectFailureHandler([this](const QString &text) { failures << text; });
    }
    void TearDown() override { ResetDatabaseModuleForTests(); }
    TempProgramFolder folder;
    QStringList failures;
};

TEST_F(DbConnectFailure, MissingIniWrongDsnOrMissingFile)
{
    // No fwqxx.ini at all.
    EXPECT_FALSE(ConnectDatabase());
    EXPECT_FALSE(IsConnected());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0], QStringLiteral("因网络故障或ODBC配置错误，与服务器连接失败，\r\n网络出现故障"));

    // A data source the configuration does not name.
    const QString ini = folder.file(QStringLiteral("fwqxx.ini"));
    ASSERT_TRUE(WriteSqliteOdbcConfig(folder.path(), QStringLiteral("mritest"), folder.file(QStringLiteral("absent.db"))));
    WriteIniString(QStringLiteral("system"), QStringLiteral("dns"), QStringLiteral("nosuchdsn"), ini);
    EXPECT_FALSE(ConnectDatabase());
    // The total grows by one with each attempt: a failed connection is reported once, neither
    // silently nor twice.
    EXPECT_EQ(failures.size(), 2);

    // The right name, but the database file is missing: it must not be created.
    WriteIniString(QStringLiteral("system"), QStringLiteral("dns"), QStringLiteral("mritest"), ini);
    EXPECT_FALSE(ConnectDatabase());
    EXPECT_EQ(failures.size(), 3);
    // SQLite by default creates a missing file when it opens it. A wrong path would then look like
    // a good connection to an empty database, and the mistake would only show up as missing
    // tables.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("absent.db"))));

    // Queries without a connection fail with a number, not a crash.
    const QueryResult r = QueryRecordset(QStringLiteral("select 1"));
    EXPECT_NE(r.errorNumber, 0);
    EXPECT_FALSE(r.contains(QStringLiteral("数据")));
}

TEST_F(DbFixture, ConnectionStringQuotedAndMasked)
{
    // fwqxx.ini holds pwd "p;w{d}": quoted, so it adds no attribute, and masked.
    EXPECT_TRUE(IsConnected());
    EXPECT_EQ(ConnectionString(), QStringLiteral("DSN=mritest;UID=sa;PWD=******;"));
    WriteFwqxx(QStringLiteral("mritest"), QStringLiteral("a}b"), QStringLiteral("x;DSN=nosuchdsn"));
    EXPECT_TRUE(ConnectDatabase());
    EXPECT_TRUE(connectFailures.isEmpty());
    EXPECT_FALSE(ConnectionString().contains(QStringLiteral("nosuchdsn")));
    // In a quoted ODBC value a closing brace is doubled, so "a}b" becomes {a}}b}. With a single
    // brace the value would end after the "a" and the rest would be read as further attributes.
    EXPECT_TRUE(ConnectionString().startsWith(QStringLiteral("DSN=mritest;UID={a}}b};PWD=")));
}

TEST_F(DbFixture, ValuesOfTheSettingsFileCannotNameAnotherDatabase)
{
    // Another database the user could write: it has no table "people".
    const QString other = folder.file(QStringLiteral("other.db"));
    QFile empty(other);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // The four forms each try another way out of the value: a plain semicolon, a closing brace
    // before it, a bare attribute, and a value that already looks quoted.
    const QString passwords[] = {
        QStringLiteral("x;Database=") + other + QStringLiteral(";y"),
        QStringLiteral("x};Database=") + other + QStringLiteral(";{y"),
        QStringLiteral("Database=") + other,
        QStringLiteral("{x;DATABASE=") + other + QStringLiteral("}"),
    };
    for (const QString &pwd : passwords) {
        // The user name goes into the same connection string, so each text is tried there as well
        // as in the password.
        for (const QString &user : {QStringLiteral("sa"), pwd}) {
            // CountRows gives -1 when its statement fails, as it would without a table "people". A
            // count of 0 can therefore only come from the data source's own, still empty table.
            WriteFwqxx(QString::fromLatin1(kTestDsn), user, pwd);
            // The data source's own database, or no connection at all.
            if (ConnectDatabase())
                EXPECT_EQ(CountRows(QStringLiteral("select count(*) from people")), 0) << pwd.toStdString();
            else
                EXPECT_FALSE(IsConnected());
        }
    }
    // The file still has no bytes, so nothing was written to it on any of the attempts.
    EXPECT_EQ(QFileInfo(other).size(), 0);
}

TEST_F(DbFixture, ContainsPatternFindsTheSameRowsOnBothDatabases)
{
    EXPECT_EQ(CurrentSqlDialect(), SqlDialect::Sqlite);
    const QStringList names{QStringLiteral("张[三]"), QStringLiteral("李四"), QStringLiteral("50%对比"),
                            QStringLiteral("a_b"), QStringLiteral("axb"), QStringLiteral("o'neil"),
                            QStringLiteral("建议复查")};
    for (const QString &n : names)
        ASSERT_EQ(ExecuteSql(QStringLiteral("insert into people (name) values (?)"), {n}).errorNumber, 0);
    struct Case { const char *typed; const char *sqlServerPattern; QStringList found; };
    // In a SQL Server pattern "[" opens a set of characters, so it is written as "[[]"; a "]" on
    // its own needs no such treatment. SQLite's LIKE knows no sets and gets the text as typed. "%"
    // and "_" remain wildcards on both, which is why "a_b" finds "axb" too.
    const Case cases[] = {
        {"[", "%[[]%", {QStringLiteral("张[三]")}},
        {"[三]", "%[[]三]%", {QStringLiteral("张[三]")}},
        {"]", "%]%", {QStringLiteral("张[三]")}},
        {"四", "%四%", {QStringLiteral("李四")}},
        {"_", "%_%", names},   // a wildcard: every name of one character or more
        {"a_b", "%a_b%", {QStringLiteral("a_b"), QStringLiteral("axb")}},
        {"%", "%%%", names},
        {"'", "%'%", {QStringLiteral("o'neil")}},
        {"建议", "%建议%", {QStringLiteral("建议复查")}},
        {"z", "%z%", {}},
    };
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(ContainsPattern(typed, SqlDialect::SqlServer), QString::fromUtf8(c.sqlServerPattern)) << c.typed;
        EXPECT_EQ(ContainsPattern(typed, SqlDialect::Sqlite), QLatin1Char('%') + typed + QLatin1Char('%'));
        const QueryResult r = QueryRecordset(QStringLiteral("select name from people where name like ? order by id"),
                                             {ContainsPattern(typed)});
        QStringList found;
        // A search without a match, such as "z", is an error result without a row set, so the
        // check comes before data is used and the list stays empty. The names come in order of id,
        // which is the order they are listed in above.
        if (r.ok())
            for (; !r.data->EOF_(); r.data->MoveNext())
                found << r.data->Fields(0).toString();
        EXPECT_EQ(found, c.found) << c.typed;
    }
}
