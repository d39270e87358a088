/*
 * Talks to the ODBC driver manager directly. The constructor connects by DSN and reports failure
 * only through ok(), so callers check that first. Each exec() or scalar() uses a statement handle
 * of its own, and by ODBC's default each change is committed at once.
 */
#pragma once
// A second connection to a test database, outside the data layer (another
// workstation).
#include <QByteArray>
#include <sql.h>
#include <sqlext.h>

inline const char *const kTestDsn = "mritest";

class BareConnection {
public:
    explicit BareConnection(const char *dsn = kTestDsn)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        // ODBC wants the version set before a connection handle is allocated from the environment.
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        const QByteArray cs = QByteArray("DSN=") + dsn + ";";
        ok_ = SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, (SQLCHAR *)cs.constData(), SQL_NTS, nullptr, 0, nullptr,
                                             SQL_DRIVER_NOPROMPT));
    }
    ~BareConnection()
    {
        // A connection must be closed before its handle is freed, and the handle before its
        // environment.
        if (ok_)
            SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    bool ok() const { return ok_; }
    // The connection handle, for callers that drive ODBC themselves.
    SQLHDBC handle() const { return dbc_; }
    bool exec(const char *sql)
    {
        SQLHSTMT h;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &h);
        const bool done = SQL_SUCCEEDED(SQLExecDirect(h, (SQLCHAR *)sql, SQL_NTS));
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        return done;
    }
    qlonglong scalar(const char *sql)
    {
        SQLHSTMT h;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &h);
        // Stays -1 when the statement fails, yields no row or reads Null.
        SQLBIGINT v = -1;
        SQLLEN ind = 0;
        if (SQL_SUCCEEDED(SQLExecDirect(h, (SQLCHAR *)sql, SQL_NTS)) && SQL_SUCCEEDED(SQLFetch(h)))
            SQLGetData(h, 1, SQL_C_SBIGINT, &v, sizeof v, &ind);
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        return v;
    }

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool ok_ = false;
};
