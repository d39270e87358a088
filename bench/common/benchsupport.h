#pragma once
// What the benchmarks share: medians, elapsed milliseconds, a program folder
// with a demo database connected through the data layer, and a bare ODBC
// connection to the same database for the baseline.
#include "db.h"
#include "median.h"
#include "demodb.h"
#include "ini.h"
#include "odbcconfig.h"

#include <QElapsedTimer>
#include <QString>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <sql.h>
#include <sqlext.h>

inline double Since(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// The demo database in `folder`, made the program folder and connected.
inline bool OpenBenchDatabase(const QString &folder, bool withDemoData)
{
    QString error;
    if (!CreateDemoDatabase(folder, &error, withDemoData)) {
        std::fprintf(stderr, "demo database: %s\n", qPrintable(error));
        return false;
    }
    SetProgramFolder(folder);
    UsePrivateOdbcConfig(folder);
    SetConnectFailureHandler([](const QString &text) { std::fprintf(stderr, "connect: %s\n", qPrintable(text)); });
    return ConnectDatabase();
}

// Column `column` (from 1) of the row just fetched on `st`, as text; empty for
// Null or a failed read. Longer texts are cut at the buffer's 4 KiB.
inline QString FetchedText(SQLHSTMT st, SQLUSMALLINT column)
{
    char buf[4096];
    SQLLEN ind = 0;
    if (!SQL_SUCCEEDED(SQLGetData(st, column, SQL_C_CHAR, buf, sizeof buf, &ind)) || ind == SQL_NULL_DATA)
        return QString();
    return QString::fromUtf8(buf);
}

// A connection of its own to the demo DSN, outside the data layer.
class BareOdbc {
public:
    BareOdbc()
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        ok_ = SQL_SUCCEEDED(SQLConnect(dbc_, (SQLCHAR *)kDemoDsn, SQL_NTS, nullptr, 0, nullptr, 0));
    }
    ~BareOdbc()
    {
        if (ok_)
            SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    BareOdbc(const BareOdbc &) = delete;
    BareOdbc &operator=(const BareOdbc &) = delete;
    bool ok() const { return ok_; }
    SQLHDBC dbc() const { return dbc_; }

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool ok_ = false;
};
