/*
 * Runs SQL over one ODBC connection and reports failures as an error number and text in a
 * QueryResult. A query or write becomes an Operation whose steps go through RunStep: usually a
 * probe of the open-transaction count, the statement, and a second probe that must agree with the
 * first. When a step fails, HandleFailure sorts the diagnosis, and Repair may reconnect through
 * ConnectDatabase before the step is repeated. The steps share the single Module behind M(), which
 * has no lock, so calls belong on one thread; ConnectDatabase must come before the first
 * statement.
 */
#include "db.h"
#include "db_odbc.h"
#include "ini.h"
#include "odbcconfig.h"
#include "userprompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <cstdlib>
#include <ctime>
#include <sqlite3.h>
#include <utility>

// The embedded database's engine, loaded into this process by its ODBC driver
// and by the demo database's set-up, takes a global lock for its memory
// statistics on every allocation, and the driver allocates for every value it
// hands over. Nothing here reads those statistics. They can be turned off only
// before the engine first starts, so this runs as the program loads.
static const int kEngineMemoryStatisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

using namespace dbodbc;

namespace {

// None stands for everything but a lone transaction verb, a batch that merely contains one
// included.
enum class TranText { None, Begin, Commit, Rollback };

struct Module {
    // The environment outlives reconnects; the connection handle is allocated anew for each.
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;        // DbConnection
    bool connected = false;
    Dialect dialect = Dialect::SqlServer;
    bool bindAndGetData = false;        // the driver reads unbound fields around bound ones
    QString displayConnectionString;    // DSN and user as read, the password masked
    // Set by each completed connect and spent by the next repair, which then reconnects without
    // asking the user.
    bool silentRetryPending = false;
    // Once set, a lost link fails at once without a question; a later successful connect does not
    // clear it.
    bool reconnectDeclined = false;
    // Seconds, applied to each new statement on SQL Server; 0 or less sets no limit.
    int commandTimeout = 30;
    int tranCount = 0;                  // LastTranCount; on SQLite the tracked depth
    // Connecting runs a statement of its own, which can fail and start another repair; this counts
    // that nesting so that Repair can end it.
    int repairDepth = 0;
    // Weak, so the rows live only as long as a caller holds them.
    std::weak_ptr<Recordset> latestRecordset;   // DbRecordset
    ConnectFailureHandler connectFailureHandler;
    FailureInjector injector;
};

Module &M()
{
    static Module m;
    return m;
}

void DefaultConnectFailure(const QString &text)
{
    AskUser(text, Msg::OKOnly | Msg::Critical);
    // Without a handler a failed connect ends the process here, so no caller of ConnectionFailed
    // sees its return value in that case.
    std::exit(1);
}

// ---- failure classes ------------------------------------------------------

bool IsLostLink(const DiagInfo &d)
{
    // The texts are compared besides the SQLSTATE, since the message may come in English or in
    // Chinese.
    static const char *const texts[] = {"Specified SQL server not found.", "Communication link failure",
                                        "通讯连结失败", "没有发现指定的 SQL Server。"};
    for (const char *t : texts)
        if (d.allMessages.contains(QString::fromUtf8(t)))
            return true;
    // SQLSTATE class 08; 08003 is "connection not open", a use of a closed
    // connection rather than a broken link.
    for (const QString &s : d.states)
        if (s.startsWith(QLatin1String("08")) && s != QLatin1String("08003"))
            return true;
    return false;
}

bool IsCancellation(const DiagInfo &d)
{
    // The comparison is case-sensitive. HandleFailure asks IsLostLink first, so a diagnosis that
    // fits both classes leads to a reconnect.
    static const char *const texts[] = {"执行被取消", "Timeout", "Operation canceled",
                                        "Lock request time out period exceeded.", "database is locked"};
    for (const char *t : texts)
        if (d.allMessages.contains(QString::fromUtf8(t)))
            return true;
    for (const QString &s : d.states)
        if (s == QLatin1String("HYT00") || s == QLatin1String("HYT01"))
            return true;
    return false;
}

// Date-times read from the database are local times. Without TZ glibc
// re-reads /etc/localtime on every local-time conversion (a file system
// call per value read); naming the same zone file once stops that.
void PinLocalTimeZone()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // A TZ that is already set wins. The leading colon makes glibc take the value as a file, and
    // tzset puts it into effect.
    if (!std::getenv("TZ") && QFile::exists(QStringLiteral("/etc/localtime"))) {
        setenv("TZ", ":/etc/localtime", 1);
        tzset();
    }
}

// ---- statements -------------------------------------------------------------

QString Trimmed(const QString &statement)
{
    QString s = statement.trimmed();
    // Loops because semicolons and blanks may alternate at the end, as in "insert ...; ;".
    // ExecNoRows needs a bare end to append its own select.
    while (s.endsWith(QLatin1Char(';')))
        s = s.left(s.size() - 1).trimmed();
    return s;
}

// "begin tran", "BEGIN TRANSACTION", "commit", "Rollback Tran" ...
TranText ClassifyTranText(const QString &statement)
{
    // The verb has to be the whole statement: "begin tran; update ..." does not match and leaves
    // the tracked depth alone.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(begin|commit|rollback)(\\s+(tran|transaction))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(statement);
    if (!m.hasMatch())
        return TranText::None;
    const QString verb = m.captured(1).toLower();
    if (verb == QLatin1String("begin"))
        return TranText::Begin;
    if (verb == QLatin1String("commit"))
        return TranText::Commit;
    return TranText::Rollback;
}

bool IsExactTranText(const QString &statement)
{
    // Transactions must be opened and ended with exactly these texts, as BeginTransaction and its
    // siblings do. Any other spelling is probed on both sides, and the change of count it causes
    // comes back as kErrCancelled.
    return statement == QLatin1String("begin tran") || statement == QLatin1String("commit tran")
        || statement == QLatin1String("rollback tran");
}

// Only a read may run again after a reconnect: a write that failed on a lost
// link may still have reached the server, and running it again could apply it
// twice (an insert, an update with arithmetic, a delete after a new insert).
bool IsRead(const QString &statement)
{
    // A statement that opens with anything else, a comment or "with" included, counts as a write
    // and is not repeated.
    static const QRegularExpression re(QStringLiteral("^\\s*select\\b"), QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

// SQLite knows BEGIN/COMMIT/ROLLBACK [TRANSACTION] but not the "tran" forms.
QString DialectText(const QString &statement, TranText tran)
{
    if (M().dialect != Dialect::Sqlite || tran == TranText::None)
        return statement;
    switch (tran) {
    case TranText::Begin: return QStringLiteral("BEGIN TRANSACTION");
    case TranText::Commit: return QStringLiteral("COMMIT TRANSACTION");
    default: return QStringLiteral("ROLLBACK TRANSACTION");
    }
}

void ApplyTranText(TranText tran)
{
    // To be called only after the statement succeeded. Two begins and one commit leave 1 on SQL
    // Server and 0 on SQLite.
    int &count = M().tranCount;
    switch (tran) {
    case TranText::Begin: ++count; break;
    case TranText::Commit:
        // SQLite has no nesting: a commit ends the transaction.
        count = M().dialect == Dialect::Sqlite ? 0 : std::max(0, count - 1);
        break;
    // A plain rollback ends all nesting levels at once, on SQL Server too.
    case TranText::Rollback: count = 0; break;
    case TranText::None: break;
    }
}

DiagInfo NotConnected()
{
    DiagInfo d;
    d.failed = true;
    // The one state of class 08 that IsLostLink leaves out, so using a closed connection is not
    // taken for a broken link.
    d.sqlState = QStringLiteral("08003");
    d.states << d.sqlState;
    d.message = QStringLiteral("connection not open");
    d.allMessages = d.message;
    return d;
}

DiagInfo AllocStatement(Stmt *stmt)
{
    Module &m = M();
    if (!m.connected || m.dbc == SQL_NULL_HDBC)
        return NotConnected();
    if (!stmt->alloc(m.dbc))
        return ReadDiag(SQL_HANDLE_DBC, m.dbc);
    // SQLite gets no query timeout here; its wait for locks comes from the DSN.
    if (m.dialect == Dialect::SqlServer && m.commandTimeout > 0)
        SQLSetStmtAttr(stmt->h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m.commandTimeout)), 0);
    return DiagInfo();
}

// Runs a statement whose rows (if any) are dropped; gives rows touched and,
// for inserts asked so, the identity the insert generated.
DiagInfo ExecNoRows(const QString &sql, const DbParams &params, qlonglong *rowsAffected, qlonglong *identity)
{
    Module &m = M();
    Stmt stmt;
    DiagInfo d = AllocStatement(&stmt);
    if (d.failed)
        return d;
    QString text = sql;
    // The select has to travel in the insert's own batch, because scope_identity sees only
    // identities generated in the same scope.
    if (identity && m.dialect == Dialect::SqlServer)
        text = Trimmed(sql) + QStringLiteral("; select cast(scope_identity() as bigint)");
    // ODBC reads bound parameters when the statement executes, so the buffers must live until
    // then.
    ParamBuffers buffers;
    d = BindParams(stmt.h, params, m.dialect, &buffers);
    if (d.failed)
        return d;
    const QByteArray utf8 = text.toUtf8();
    SQLRETURN r = SQLExecDirect(stmt.h, reinterpret_cast<SQLCHAR *>(const_cast<char *>(utf8.constData())),
                                static_cast<SQLINTEGER>(utf8.size()));
    if (r == SQL_NO_DATA) {   // an update or delete that touched no row
        if (rowsAffected)
            *rowsAffected = 0;
    } else if (!SQL_SUCCEEDED(r)) {
        return ReadDiag(SQL_HANDLE_STMT, stmt.h);
    } else if (rowsAffected) {
        SQLLEN n = 0;
        *rowsAffected = SQL_SUCCEEDED(SQLRowCount(stmt.h, &n)) && n > 0 ? n : 0;
    }
    if (identity && m.dialect == Dialect::SqlServer) {
        // The batch's select follows the insert's own result.
        for (;;) {
            // Results without columns, such as the insert's row count, are passed over until the
            // one that carries the identity.
            SQLSMALLINT cols = 0;
            SQLNumResultCols(stmt.h, &cols);
            if (cols > 0)
                break;
            r = SQLMoreResults(stmt.h);
            if (r == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(r))
                return ReadDiag(SQL_HANDLE_STMT, stmt.h);
        }
        d = FetchSingleInteger(stmt.h, identity);
        if (d.failed)
            return d;
    }
    for (;;) {   // let every part of a batch run, so its errors surface
        r = SQLMoreResults(stmt.h);
        if (r == SQL_NO_DATA || r == SQL_INVALID_HANDLE)
            break;
        // An error in a later part fails the whole call, though earlier parts of the batch have
        // run by then.
        if (!SQL_SUCCEEDED(r))
            return ReadDiag(SQL_HANDLE_STMT, stmt.h);
    }
    stmt.free();
    // SQLite keeps the last row id per connection, so a second statement can ask for it, as long
    // as no other insert runs on this connection in between.
    if (identity && m.dialect == Dialect::Sqlite) {
        Stmt idStmt;
        d = AllocStatement(&idStmt);
        if (d.failed)
            return d;
        r = SQLExecDirect(idStmt.h, reinterpret_cast<SQLCHAR *>(const_cast<char *>("select last_insert_rowid()")), SQL_NTS);
        if (!SQL_SUCCEEDED(r))
            return ReadDiag(SQL_HANDLE_STMT, idStmt.h);
        d = FetchSingleInteger(idStmt.h, identity);
        if (d.failed)
            return d;
    }
    return DiagInfo();
}

// The server's open-transaction count; on SQLite the depth the layer tracks.
DiagInfo Probe(int *count)
{
    Module &m = M();
    // SQLite offers no count to ask for, so nothing is sent and both probes of an operation read
    // the tracked depth.
    if (m.dialect == Dialect::Sqlite) {
        if (!m.connected)
            return NotConnected();
        *count = m.tranCount;
        return DiagInfo();
    }
    Stmt stmt;
    DiagInfo d = AllocStatement(&stmt);
    if (d.failed)
        return d;
    SQLRETURN r = SQLExecDirect(stmt.h, reinterpret_cast<SQLCHAR *>(const_cast<char *>("select @@trancount")), SQL_NTS);
    if (!SQL_SUCCEEDED(r))
        return ReadDiag(SQL_HANDLE_STMT, stmt.h);
    qlonglong value = 0;
    d = FetchSingleInteger(stmt.h, &value);
    if (d.failed)
        return d;
    *count = static_cast<int>(value);
    // The server's answer replaces the tracked depth, which corrects it after a procedure or batch
    // that opened or ended a transaction unnoticed by ClassifyTranText.
    m.tranCount = *count;
    return DiagInfo();
}

// ---- the failure rules ------------------------------------------------------

enum class OpKind { Query, Execute };

// One object goes through all steps of a call, so its repairs are counted over the probes and the
// statement together, not per step.
struct Operation {
    OpKind kind;
    QString statement;      // as the caller gave it: shown in the error text
    bool inTransaction;     // a transaction was open when the operation started
    int repairs = 0;
    QueryResult result{};
};

bool Injected(DbStep step, const QString &statement, DiagInfo *d)
{
    const FailureInjector injector = M().injector;   // it may replace itself
    // False lets the real step run. When the injector reports a failure, the step is skipped and
    // the diagnosis goes through the same rules as a driver's.
    if (!injector)
        return false;
    InjectedFailure f;
    if (!injector(step, statement, &f))
        return false;
    *d = DiagInfo();
    d->failed = true;
    d->sqlState = f.sqlState;
    d->states << f.sqlState;
    d->native = f.nativeError;
    d->message = f.message;
    d->allMessages = f.message;
    return true;
}

enum class Next { Retry, Done };

Next FinalFailure(Operation &op, int number)
{
    // This outlasts the operation: from now on each lost link ends here without a question.
    M().reconnectDeclined = true;
    op.result.errorNumber = number;
    op.result.errorText = TextFinalFailure();
    return Next::Done;
}

Next Repair(Operation &op, int number, const QString &text, bool repeatable)
{
    Module &m = M();
    // Two limits: repairs of this operation, and repairs nested in one another through
    // ConnectDatabase. Without the second, a link that breaks during every session setup would
    // recurse without end.
    if (op.repairs >= kMaxRepairsPerOperation || m.repairDepth >= kMaxRepairsPerOperation)
        return FinalFailure(op, number);
    ++op.repairs;
    // The first loss after a connect is repaired silently; the next one asks, unless a completed
    // reconnect has granted another silent try.
    if (m.silentRetryPending) {
        m.silentRetryPending = false;
    } else {
        const int answer = AskUser(TextReconnectQuestion(), Msg::YesNo | Msg::Question | Msg::DefaultButton1,
                                   QStringLiteral("系统询问"));
        if (answer != Msg::Yes)
            return FinalFailure(op, number);
    }
    // Pending events run first, so that a window the user has just closed is seen as closed by the
    // test below.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (!ProgramWindowOpen())
        return FinalFailure(op, number);
    ++m.repairDepth;
    // On failure ConnectDatabase has already told the user or called the handler; only the result
    // remains to be filled in.
    const bool connected = ConnectDatabase();
    --m.repairDepth;
    if (!connected) {
        op.result.errorNumber = kErrConnectFailed;
        op.result.errorText = TextConnectFailed();
        return Next::Done;
    }
    if (!repeatable) {
        // Running it again could apply it twice (or outside its transaction).
        op.result.errorNumber = number;
        op.result.errorText = text;
        return Next::Done;
    }
    return Next::Retry;
}

Next HandleFailure(Operation &op, const DiagInfo &d, bool repeatable)
{
    // A driver that gives no number of its own is reported under a fixed one, so the result never
    // looks like success.
    int number = d.native != 0 ? d.native : kErrNoDriverNumber;
    QString text = op.statement + QLatin1Char('\r') + d.message;
    if (IsLostLink(d)) {
        // After a refusal the user is not asked again for each statement that follows.
        if (M().reconnectDeclined)
            return FinalFailure(op, number);
        return Repair(op, number, text, repeatable);
    }
    if (IsCancellation(d)) {
        text = TextCancelled();
        // Only an execute gets the fixed number; a query keeps the driver's, though both show the
        // same text.
        if (op.kind == OpKind::Execute)
            number = kErrCancelled;
    }
    // This number leads to a reconnect even where neither the state nor the text names a lost
    // link.
    if (number == kErrConnectFailed)
        return Repair(op, number, text, repeatable);
    op.result.errorNumber = number;
    op.result.errorText = text;
    return Next::Done;
}

// One step of an operation: on failure the rules above decide between a
// repeat on a new connection and the final result.
template <typename Fn>
bool RunStep(Operation &op, DbStep step, bool repeatable, Fn &&fn)
{
    // The loop ends because each repeat has cost one of the operation's limited repairs. The step
    // function must bear being run again, so the callers' lambdas allocate a new statement each
    // time.
    for (;;) {
        DiagInfo d;
        if (!Injected(step, op.statement, &d))
            d = fn();
        if (!d.failed)
            return true;
        // Inside a transaction even a read is not repeated: the transaction went down with the old
        // connection, and the caller has to learn that its earlier work is gone.
        if (HandleFailure(op, d, repeatable && !op.inTransaction) == Next::Done)
            return false;
    }
}

QueryResult RunExecute(const QString &statement, const DbParams &params, DbStep statementStep,
                       qlonglong *rowsAffected, qlonglong *identity)
{
    // The depth is read before anything runs, since a reconnect sets it to 0 and would hide that a
    // transaction was open.
    Operation op{OpKind::Execute, statement, M().tranCount > 0};
    const TranText tran = ClassifyTranText(statement);
    const bool exact = IsExactTranText(statement);
    // With an identity wanted the statement inserts, so it is kept from a repeat whatever its
    // first word.
    const bool repeatable = IsRead(statement) && !identity;
    int before = 0;
    int after = 0;
    // The exact transaction texts change the count on purpose, so comparing it would always fail
    // them; they skip both probes.
    if (!exact && !RunStep(op, DbStep::ProbeBefore, true, [&] { return Probe(&before); }))
        return op.result;
    const QString sql = DialectText(statement, tran);
    if (!RunStep(op, statementStep, repeatable, [&] { return ExecNoRows(sql, params, rowsAffected, identity); }))
        return op.result;
    // Reached only on success, so a commit that failed leaves the depth as it was.
    ApplyTranText(tran);
    if (exact)
        return op.result;
    // The statement may have opened a transaction itself. The second probe must then not be
    // repeated on a new connection, where the count starts at 0.
    op.inTransaction = op.inTransaction || M().tranCount > 0;
    if (!RunStep(op, DbStep::ProbeAfter, true, [&] { return Probe(&after); }))
        return op.result;
    // A procedure that leaves a transaction open takes the count from 0 to 1 and ends up here. The
    // statement itself has run; the error tells the caller not to rely on the transaction's state.
    if (before != after) {
        op.result.errorNumber = kErrCancelled;
        op.result.errorText = TextTranCountChanged();
    }
    return op.result;
}

QString BraceQuoted(const QString &value)
{
    // Plain values stay as they are; "a}b" becomes "{a}}b}". The result serves the displayed
    // string only, as connecting passes the values separately.
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) && !value.contains(QLatin1Char('}')))
        return value;
    QString v = value;
    v.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

void FreeConnection()
{
    Module &m = M();
    if (m.dbc != SQL_NULL_HDBC) {
        if (m.connected && !SQL_SUCCEEDED(SQLDisconnect(m.dbc))) {
            // Some drivers refuse while a transaction is open: drop it first.
            SQLEndTran(SQL_HANDLE_DBC, m.dbc, SQL_ROLLBACK);
            SQLDisconnect(m.dbc);
        }
        // A connection handle can be freed only once it is disconnected, hence the order.
        SQLFreeHandle(SQL_HANDLE_DBC, m.dbc);
        m.dbc = SQL_NULL_HDBC;
    }
    // The tracked depth and the dialect are left alone; ConnectDatabase sets both after the next
    // successful connect.
    m.connected = false;
}

bool EnsureEnvironment()
{
    Module &m = M();
    if (m.env != SQL_NULL_HENV)
        return true;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m.env))) {
        m.env = SQL_NULL_HENV;
        return false;
    }
    // The ODBC version must be declared before a connection handle can be allocated from this
    // environment.
    SQLSetEnvAttr(m.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return true;
}

bool ConnectionFailed()
{
    FreeConnection();
    // Copied before the call, because the handler may install another one while it runs.
    const ConnectFailureHandler handler = M().connectFailureHandler;
    if (handler)
        handler(TextConnectFailed());
    else
        DefaultConnectFailure(TextConnectFailed());
    return false;
}

} // namespace

// ---- the keyed result and the texts --------------------------------------------

bool QueryResult::contains(const QString &key) const
{
    // Rows exist only in a result without error, whereas the number and the text can be asked for
    // at any time.
    if (key == QStringLiteral("数据"))
        return errorNumber == 0 && data != nullptr;
    return key == QStringLiteral("错误号") || key == QStringLiteral("错误描述");
}

QVariant QueryResult::value(const QString &key) const
{
    if (key == QStringLiteral("错误号"))
        return errorNumber;
    if (key == QStringLiteral("错误描述"))
        return errorText;
    // The rows are not handed out by key: their key also gives an empty variant, and callers take
    // them from the data member.
    return QVariant();
}

QString TextNoRows() { return QStringLiteral("没有符合条件的数据返回"); }
QString TextTranCountChanged() { return QStringLiteral("当前操作失败，请稍候重试！"); }
QString TextCancelled() { return QStringLiteral("因网络通迅问题，当前执行的操作被取消，请稍候重试。"); }
QString TextFinalFailure()
{
    return QStringLiteral("网络不正常造成连接中断，请立即退出业务并重新启动计算机！\r\n如果再次启动仍不正常，请通知系统管理人员。");
}
QString TextConnectFailed() { return QStringLiteral("因网络故障或ODBC配置错误，与服务器连接失败，\r\n网络出现故障"); }
QString TextRowChanged() { return QStringLiteral("该记录已在其他工作站被修改或删除，请重新读取后再操作。"); }
QString TextReconnectQuestion() { return QStringLiteral("与服务器的网络连接被中断，是否尝试重新连接？"); }

// ---- connection ------------------------------------------------------------------

void InitAdoObjects()
{
    Module &m = M();
    // The old connection goes first, which leaves dbc null; it stays null if an allocation below
    // fails, and ConnectDatabase tests for that.
    FreeConnection();
    m.latestRecordset.reset();
    if (!EnsureEnvironment())
        return;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m.env, &m.dbc)))
        m.dbc = SQL_NULL_HDBC;
}

void SetAdoTimeout(int seconds)
{
    // Statements allocated from now on use it, until ConnectDatabase sets it back to 30.
    M().commandTimeout = seconds;
}

bool ConnectDatabase()
{
    Module &m = M();
    // Read anew on each connect, so a reconnect follows settings changed since the program
    // started.
    const QString ini = ProgramFile(QStringLiteral("fwqxx.ini"));
    const QString user = ReadIniString(QStringLiteral("system"), QStringLiteral("user"), QString(), ini);
    const QString pwd = ReadIniString(QStringLiteral("system"), QStringLiteral("pwd"), QString(), ini);
    const QString dsn = ReadIniString(QStringLiteral("system"), QStringLiteral("dns"), QString(), ini);

    InitAdoObjects();
    // Built before connecting, so that it can be shown after a failure too. The asterisks tell
    // that a password is set, not how long it is.
    m.displayConnectionString = QStringLiteral("DSN=") + BraceQuoted(dsn) + QStringLiteral(";UID=")
        + BraceQuoted(user) + QStringLiteral(";PWD=") + (pwd.isEmpty() ? QString() : QStringLiteral("******"))
        + QStringLiteral(";");
    if (m.dbc == SQL_NULL_HDBC || dsn.isEmpty())
        return ConnectionFailed();

    UsePrivateOdbcConfig(ProgramFolder());
    PinLocalTimeZone();
    // The login timeout has to be set before SQLConnect to have an effect.
    SQLSetConnectAttr(m.dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kLoginTimeoutSeconds)), 0);
    DiagInfo injected;
    if (Injected(DbStep::Connect, QString(), &injected))
        return ConnectionFailed();
    // The three values go to the driver as they are, never through a built
    // connection string: a driver that reads its own attributes out of one
    // could be pointed at another database by a value such as the password.
    const QByteArray dsnBytes = dsn.toUtf8();
    // Held in named variables because SQLConnect gets bare pointers into them.
    const QByteArray userBytes = user.toUtf8();
    const QByteArray pwdBytes = pwd.toUtf8();
    const auto text = [](const QByteArray &b) { return reinterpret_cast<SQLCHAR *>(const_cast<char *>(b.constData())); };
    const SQLRETURN r = SQLConnect(m.dbc, text(dsnBytes), SQL_NTS, text(userBytes), SQL_NTS, text(pwdBytes), SQL_NTS);
    if (!SQL_SUCCEEDED(r))
        return ConnectionFailed();
    // Set before the session setup below, since AllocStatement refuses to work without it.
    m.connected = true;

    char name[128] = {0};
    SQLSMALLINT len = 0;
    SQLGetInfo(m.dbc, SQL_DBMS_NAME, name, sizeof name, &len);
    // Any product whose name lacks "SQLite" is treated as SQL Server.
    m.dialect = QByteArray(name).contains("SQLite") ? Dialect::Sqlite : Dialect::SqlServer;
    SQLUINTEGER getData = 0;
    // Both abilities are required: reading columns in any order, and reading a column that is
    // bound as well.
    m.bindAndGetData = SQL_SUCCEEDED(SQLGetInfo(m.dbc, SQL_GETDATA_EXTENSIONS, &getData, sizeof getData, nullptr))
        && (getData & SQL_GD_ANY_COLUMN) && (getData & SQL_GD_BOUND);
    // A new session has no open transaction. A depth left from the old one would make the setup
    // below count as inside a transaction and bar its probes from being repeated.
    m.tranCount = 0;
    SetAdoTimeout(30);

    // The session's lock wait. On SQLite the DSN's Timeout is the lock wait;
    // the step stays so that a link lost here is handled as everywhere else.
    const QString setup = m.dialect == Dialect::Sqlite ? QStringLiteral("select 1")
                                                        : QStringLiteral("Set LOCK_TIMEOUT 3000");
    // The result is not looked at: a setup that fails on a working link leaves the connection in
    // use, and only a lost connection counts, as tested next.
    RunExecute(setup, {}, DbStep::SessionSetup, nullptr, nullptr);
    if (!m.connected)   // a repair inside the setup failed to connect
        return false;
    // Granted only once the setup is through, so each completed connect allows one reconnect
    // without a question.
    m.silentRetryPending = true;
    return true;
}

void CloseDatabase()
{
    M().latestRecordset.reset();
    FreeConnection();
}

bool IsConnected() { return M().connected; }

QueryResult QueryRecordset(const QString &statement, const DbParams &params)
{
    Module &m = M();
    // The depth is taken before the first probe, for the same reason as in RunExecute.
    Operation op{OpKind::Query, statement, m.tranCount > 0};
    const bool repeatable = IsRead(statement);
    int before = 0;
    int after = 0;
    if (!RunStep(op, DbStep::ProbeBefore, true, [&] { return Probe(&before); }))
        return op.result;
    std::shared_ptr<Recordset> rows;
    const bool ok = RunStep(op, DbStep::Statement, repeatable, [&]() -> DiagInfo {
        // Local to the step: a repeat needs a handle from the new connection, and the old one is
        // released when the lambda returns.
        Stmt stmt;
        DiagInfo d = AllocStatement(&stmt);
        if (d.failed)
            return d;
        ParamBuffers buffers;
        d = BindParams(stmt.h, params, M().dialect, &buffers);
        if (d.failed)
            return d;
        const QByteArray utf8 = statement.toUtf8();
        const SQLRETURN r = SQLExecDirect(stmt.h, reinterpret_cast<SQLCHAR *>(const_cast<char *>(utf8.constData())),
                                          static_cast<SQLINTEGER>(utf8.size()));
        // SQL_NO_DATA is no failure; FetchAll is told of it through a flag.
        if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
            return ReadDiag(SQL_HANDLE_STMT, stmt.h);
        // Fetching belongs to the same step as executing, so a link lost halfway through the rows
        // runs the whole read again instead of returning a part of them.
        if (Injected(DbStep::Fetch, statement, &d))
            return d;
        return FetchAll(stmt.h, statement, M().dialect, r == SQL_NO_DATA, &rows);
    });
    if (!ok)
        return op.result;
    // An empty result is reported as an error, kErrNoRows, with no data attached: callers must
    // tell this number from a real failure. It returns before the second probe.
    if (rows->RecordCount() < 1) {
        op.result.errorNumber = kErrNoRows;
        op.result.errorText = TextNoRows();
        return op.result;
    }
    if (!RunStep(op, DbStep::ProbeAfter, true, [&] { return Probe(&after); }))
        return op.result;
    if (before != after) {
        op.result.errorNumber = kErrCancelled;
        op.result.errorText = TextTranCountChanged();
        return op.result;
    }
    m.latestRecordset = rows;
    // Assigned last, so the error returns above leave data null.
    op.result.data = rows;
    return op.result;
}

QueryResult ExecuteSql(const QString &statement, const DbParams &params)
{
    return RunExecute(statement, params, DbStep::Statement, nullptr, nullptr);
}

QueryResult InsertReturningId(const QString &statement, const DbParams &params, qlonglong *identity)
{
    qlonglong id = 0;
    QueryResult result = RunExecute(statement, params, DbStep::Statement, nullptr, &id);
    // Zero after any failure, even one found after the insert had run, so a caller cannot go on
    // with an id from a failed call.
    if (identity)
        *identity = result.ok() ? id : 0;
    return result;
}

QueryResult ExecuteSqlCount(const QString &statement, const DbParams &params, qlonglong *rowsAffected)
{
    qlonglong rows = 0;
    QueryResult result = RunExecute(statement, params, DbStep::Statement, &rows, nullptr);
    // The count is kept back in the same way: it is given only when the probes agreed too.
    if (rowsAffected)
        *rowsAffected = result.ok() ? rows : 0;
    return result;
}

QueryResult BeginTransaction() { return ExecuteSql(QStringLiteral("begin tran")); }
QueryResult CommitTransaction() { return ExecuteSql(QStringLiteral("commit tran")); }
QueryResult RollbackTransaction() { return ExecuteSql(QStringLiteral("rollback tran")); }

bool ReconnectDeclined() { return M().reconnectDeclined; }
bool SilentRetryPending() { return M().silentRetryPending; }
QString ConnectionString() { return M().displayConnectionString; }

void SetConnectFailureHandler(ConnectFailureHandler handler)
{
    M().connectFailureHandler = std::move(handler);
}

void SetFailureInjector(FailureInjector injector)
{
    M().injector = std::move(injector);
}

void ResetDatabaseModuleForTests()
{
    // Closed while the handles are still known; the fields are reset afterwards. The environment
    // is kept and used again by the next connect.
    CloseDatabase();
    Module &m = M();
    m.displayConnectionString.clear();
    m.silentRetryPending = false;
    m.reconnectDeclined = false;
    m.commandTimeout = 30;
    m.tranCount = 0;
    m.repairDepth = 0;
    m.dialect = Dialect::SqlServer;
    m.connectFailureHandler = nullptr;
    m.injector = nullptr;
}

SqlDialect CurrentSqlDialect() { return M().dialect; }

QString ContainsPattern(const QString &typed) { return ContainsPattern(typed, M().dialect); }

QString ContainsPattern(const QString &typed, SqlDialect dialect)
{
    QString text = typed;
    // In a SQL Server LIKE pattern "[" opens a character set, so it is wrapped in one of its own:
    // a[1 gives %a[[]1%. SQLite takes the bracket literally. The signs % and _ keep their wildcard
    // meaning in both.
    if (dialect == SqlDialect::SqlServer)
        text.replace(QLatin1Char('['), QLatin1String("[[]"));
    return QLatin1Char('%') + text + QLatin1Char('%');
}

QDateTime DayEnd(const QDate &last) { return QDateTime(last, QTime(23, 59, 59)); }

QString SqlYearOf(const QString &dateColumn) { return SqlYearOf(dateColumn, M().dialect); }

QString SqlMonthOf(const QString &dateColumn) { return SqlMonthOf(dateColumn, M().dialect); }

QString SqlYearOf(const QString &dateColumn, SqlDialect dialect)
{
    // strftime yields text, and SQLite does not hold the text '2024' equal to the number 2024; the
    // cast gives an integer as year() does.
    if (dialect == SqlDialect::Sqlite)
        return QStringLiteral("cast(strftime('%Y', %1) as integer)").arg(dateColumn);
    return QStringLiteral("year(%1)").arg(dateColumn);
}

QString SqlMonthOf(const QString &dateColumn, SqlDialect dialect)
{
    // The cast also drops the leading zero: '03' becomes 3, as month() gives it.
    if (dialect == SqlDialect::Sqlite)
        return QStringLiteral("cast(strftime('%m', %1) as integer)").arg(dateColumn);
    return QStringLiteral("month(%1)").arg(dateColumn);
}

namespace dbodbc {

Dialect CurrentDialect() { return M().dialect; }
bool CanBindAndGetData() { return M().bindAndGetData; }

// An empty list can mean a table without a key or a failed call. The request does not go through
// RunStep, so it neither reconnects nor reports an error.
QStringList PrimaryKeyColumns(const QString &table)
{
    QStringList keys;
    Stmt stmt;
    if (AllocStatement(&stmt).failed)
        return keys;
    const QByteArray name = table.toUtf8();
    if (!SQL_SUCCEEDED(SQLPrimaryKeys(stmt.h, nullptr, 0, nullptr, 0,
                                      reinterpret_cast<SQLCHAR *>(const_cast<char *>(name.constData())),
                                      static_cast<SQLSMALLINT>(name.size()))))
        return keys;
    while (SQL_SUCCEEDED(SQLFetch(stmt.h))) {
        char col[256] = {0};
        SQLLEN ind = 0;
        // The fourth column of the SQLPrimaryKeys result is the column name; a Null or empty one
        // is left out.
        if (SQL_SUCCEEDED(SQLGetData(stmt.h, 4, SQL_C_CHAR, col, sizeof col, &ind)) && ind > 0)
            keys << QString::fromUtf8(col);
    }
    return keys;
}

QueryResult WriteBack(const QString &statement, const DbParams &params, qlonglong *rowsAffected)
{
    // Unlike ExecuteSqlCount this hands the caller's pointer straight through: after a failure the
    // count may be unset or already filled, so the result must be checked first.
    return RunExecute(statement, params, DbStep::Statement, rowsAffected, nullptr);
}

} // namespace dbodbc
