#pragma once
// The one road to the database: one shared ODBC connection, opened from
// fwqxx.ini in the program folder, and two statement operations that hand back
// a keyed result instead of failing.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// A value bound to a `?` marker: a null QVariant is Null; QString text; int /
// qlonglong / bool whole number; double decimal number; QDate date; QDateTime
// date-time; QByteArray bytes. A Null for an image column should be typed,
// QVariant(QMetaType::fromType<QByteArray>()), since SQL Server refuses a
// text Null there. On SQLite dates are bound as text 'yyyy-MM-dd' and
// date-times as 'yyyy-MM-dd HH:mm:ss' (the one stored form); on SQL Server
// both as timestamps (a date at midnight), without fractions of a second.
using DbParams = QList<QVariant>;

// Rows of one statement, fetched whole (client-side), read by column position.
// It needs no connection to be read and stays usable after later queries.
class Recordset {
public:
    virtual ~Recordset() = default;
    virtual int RecordCount() const = 0;
    virtual int FieldCount() const = 0;
    virtual QString FieldName(int position) const = 0;
    // Value of the current row at `position`; a null QVariant for Null (and
    // past the end or outside the fields). By the column type the driver
    // reports: character columns give QString (UTF-8 decoded), whole-number
    // columns qlonglong, floating columns double, decimal/numeric columns
    // qlonglong when they have no scale and no fraction, else double; binary
    // columns QByteArray; date columns QDate and date-time columns QDateTime
    // when their text reads as 'yyyy-MM-dd' / 'yyyy-MM-dd HH:mm[:ss[.zzz]]',
    // else the stored text as QString. Expressions on SQLite (e.g. max(d))
    // may come as text: convert with QVariant's toInt()/toDate() as needed.
    // The reference stays valid while the row set lives and the field is
    // not set (SetField); copy the value to keep it longer.
    virtual const QVariant &Fields(int position) const = 0;
    bool IsNull(int position) const { return Fields(position).isNull(); }
    virtual void MoveNext() = 0;
    virtual void MoveFirst() = 0;
    virtual bool EOF_() const = 0;   // past the last row
    virtual int AbsolutePosition() const = 0;  // 0-based current row
    // Rows of a single table only, i.e. of a statement
    //   select <fields> from <table> [where ...] [order by ...]
    // (no join, alias or subquery): SetField changes a field of the current
    // row in memory; Update writes the changed fields of the current row back
    // with "update <table> set <changed> = ? where <key> = ?". The key is the
    // table's primary key as the driver reports it, or, when the table has
    // none, the first field; the key fields must be among the fields and not
    // Null. Update before moving: a move forgets what was changed. The write
    // is optimistic: it matches the key and the values the changed fields had
    // when read, and when no row matches (the row was changed or deleted on
    // another workstation meanwhile) it fails with kErrRowChanged and
    // TextRowChanged(), keeping the changes in memory. Update runs through
    // ExecuteSql's rules (probes, lost link, cancellation) and returns its
    // result; a row set that cannot be written back gives kErrNoDriverNumber
    // and a text saying why.
    virtual void SetField(int position, const QVariant &value) = 0;
    virtual struct QueryResult Update() = 0;
};

// The keyed result: "数据", "错误号", "错误描述".
struct QueryResult {
    std::shared_ptr<Recordset> data;   // "数据": only when errorNumber == 0 and from QueryRecordset
    int errorNumber = 0;               // "错误号"
    QString errorText;                 // "错误描述"
    bool ok() const { return errorNumber == 0; }
    bool contains(const QString &key) const;   // by the keyed names
    QVariant value(const QString &key) const;  // "错误号" / "错误描述" (data via `data`)
};

inline constexpr int kErrNoRows = 1000;
inline constexpr int kErrCancelled = 2000;      // also: open-transaction count changed
inline constexpr int kErrConnectFailed = 3000;
inline constexpr int kErrRowChanged = 4000;     // a row set's write-back found its row changed or gone
// "错误号" of a driver error that carries no native number (a failure is never 0).
inline constexpr int kErrNoDriverNumber = -1;
// A lost link is repaired at most this often within one operation (and
// repairs nest at most this deep); the next one gives the final failure.
inline constexpr int kMaxRepairsPerOperation = 3;

// Fixed texts of the layer.
QString TextNoRows();            // "没有符合条件的数据返回"
QString TextTranCountChanged();  // "当前操作失败，请稍候重试！"
QString TextCancelled();         // "因网络通迅问题，当前执行的操作被取消，请稍候重试。"
QString TextFinalFailure();      // "网络不正常造成连接中断，请立即退出业务并重新启动计算机！\r\n如果再次启动仍不正常，请通知系统管理人员。"
QString TextConnectFailed();     // "因网络故障或ODBC配置错误，与服务器连接失败，\r\n网络出现故障"
QString TextRowChanged();         // "该记录已在其他工作站被修改或删除，请重新读取后再操作。"
QString TextReconnectQuestion(); // "与服务器的网络连接被中断，是否尝试重新连接？"

// The database's dialect, told by the driver's DBMS name at connect (SQL
// Server until a connection says otherwise).
enum class SqlDialect { SqlServer, Sqlite };
SqlDialect CurrentSqlDialect();

// The like pattern of a "contains the typed text" search, to be bound as a
// parameter: "%", the text, "%". A typed "%" or "_" stays a wildcard; a "["
// (a character class on SQL Server) is written "[[]" there, so that both
// databases find the same rows. The first form is for the open connection.
QString ContainsPattern(const QString &typed);
QString ContainsPattern(const QString &typed, SqlDialect dialect);

// The year and the month of a date column (a column name, never user text)
// as whole-number expressions in the open connection's dialect.
// The first forms are for the open connection.
QString SqlYearOf(const QString &dateColumn);
QString SqlMonthOf(const QString &dateColumn);
QString SqlYearOf(const QString &dateColumn, SqlDialect dialect);
QString SqlMonthOf(const QString &dateColumn, SqlDialect dialect);

// The end of a range of whole days that ends on `last`, bound to "column<=?"
// for a date or a date-time column: the last second of that day. The day
// after would not do: after 9999-12-31, the last day a date picker offers,
// comes no date the database can hold.
QDateTime DayEnd(const QDate &last);

// Opens the connection from fwqxx.ini [system] dns/user/pwd, handed to the
// driver as data source, user and password (no connection string is built
// from them). The private ODBC configuration of the
// program folder is used when present. Returns true on success. On failure
// the connection-failure handler runs (by default: error box with
// TextConnectFailed() and the program ends) and false is returned.
// On first use, when TZ is unset, it sets TZ=":/etc/localtime" (the same zone):
// otherwise every date-time read costs glibc a re-read of the zone file.
bool ConnectDatabase();
void CloseDatabase();
bool IsConnected();
// A lost link: SQLSTATE class 08 (except 08003, a closed connection) or the
// server's lost-link texts; it is repaired by reconnecting (silently once per
// good connect, else after the question) and repeating the failed step when
// that step is a count probe or a select outside a transaction; any other
// statement (insert, update, delete, ...) is not run again: the layer
// reconnects and returns its failure (driver number, usual text). A
// cancellation: HYT00/HYT01, SQLite's "database is locked" or the time-out
// texts; ExecuteSql gives 2000, QueryRecordset the driver's number.
QueryResult QueryRecordset(const QString &statement, const DbParams &params = {});
QueryResult ExecuteSql(const QString &statement, const DbParams &params = {});
// Drops the current connection and prepares a new, unopened one.
void InitAdoObjects();
// Statement time-out in seconds (ConnectDatabase sets 30). Applies on SQL
// Server; on SQLite the lock wait is the DSN's Timeout and statements have
// no time-out of their own.
void SetAdoTimeout(int seconds);

// Beyond the classic pair: an insert that returns the identity its own insert
// generated (in `identity`), the rows an update/delete touched, and a
// transaction for saves that must be all or nothing. Only selects and probes
// are re-run after a lost link, and nothing inside an open transaction: the
// layer reconnects and returns the failure (driver number, statement text and
// message). An update or delete that touches no row succeeds (0 rows).
// Transactions send "begin tran" / "commit tran" / "rollback tran" through
// ExecuteSql (SQLite gets BEGIN/COMMIT/ROLLBACK; the layer tracks the open
// depth there, since SQLite has no @@trancount). ExecuteSql accepts these
// words in any letter case and with "transaction", but only the exact
// lower-case texts skip the count probes.
QueryResult InsertReturningId(const QString &statement, const DbParams &params, qlonglong *identity);
QueryResult ExecuteSqlCount(const QString &statement, const DbParams &params, qlonglong *rowsAffected);
QueryResult BeginTransaction();
QueryResult CommitTransaction();
QueryResult RollbackTransaction();

// Module state visible for callers and tests.
bool ReconnectDeclined();
bool SilentRetryPending();
// The connection as read from fwqxx.ini, for display ("DSN=..;UID=..;PWD=..;",
// values holding ";", "{" or "}" brace-quoted): the password shows as "******".
QString ConnectionString();

// What ends the program after a connection failure. Tests replace it.
using ConnectFailureHandler = std::function<void(const QString &text)>;
void SetConnectFailureHandler(ConnectFailureHandler handler);

// Test seam: lets a chosen step fail with a chosen SQLSTATE, native number and
// message. The hook is asked before each step; returning true makes that step
// fail with the filled values. `statement` is the caller's statement (the
// setup statement for SessionSetup, empty for Connect). A failure at Connect
// is a failed connect. Fetch fails after the statement ran, before its rows
// are read (a repair re-runs the statement).
enum class DbStep { Connect, SessionSetup, ProbeBefore, Statement, ProbeAfter, Fetch };
struct InjectedFailure { QString sqlState; int nativeError = 0; QString message; };
using FailureInjector = std::function<bool(DbStep step, const QString &statement, InjectedFailure *out)>;
void SetFailureInjector(FailureInjector injector);

// Resets module state to "program start" (tests only).
void ResetDatabaseModuleForTests();
