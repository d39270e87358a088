#pragma once
// A small SQLite database behind the private ODBC configuration of a
// temporary program folder, connected through the data layer.
#include "db.h"
#include "ini.h"
#include "msgbox.h"
#include "odbcconfig.h"
#include "tempfolder.h"

#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

inline const char *const kTestDsn = "mritest";

class DbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDatabaseModuleForTests();
        SetConnectFailureHandler([this](const QString &text) { connectFailures << text; });
        dbFile = folder.file(QStringLiteral("test.db"));
        QFile empty(dbFile);   // an empty file is an empty SQLite database
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.close();
        QString error;
        // A short lock wait keeps the "database is locked" cases quick.
        ASSERT_TRUE(WriteSqliteOdbcConfig(folder.path(), QString::fromLatin1(kTestDsn), dbFile, 100, &error))
            << qPrintable(error);
        WriteFwqxx(QString::fromLatin1(kTestDsn), QStringLiteral("sa"), QStringLiteral("p;w{d}"));
        // Repairs need an open window (there is none only during start-up).
        window.resize(100, 100);
        window.show();
        ASSERT_TRUE(ConnectDatabase());
        for (const char *sql : {
                 "create table people (id integer primary key autoincrement, name varchar(50), age int,"
                 " born date, seen datetime, photo blob, score double)",
                 "create table nopk (code varchar(10), txt varchar(50))",
             })
            ASSERT_EQ(ExecuteSql(QString::fromUtf8(sql)).errorNumber, 0) << sql;
    }

    void TearDown() override
    {
        SetFailureInjector(nullptr);
        ResetDatabaseModuleForTests();
    }

    void WriteFwqxx(const QString &dsn, const QString &user, const QString &pwd)
    {
        const QString ini = folder.file(QStringLiteral("fwqxx.ini"));
        WriteIniString(QStringLiteral("system"), QStringLiteral("dns"), dsn, ini);
        WriteIniString(QStringLiteral("system"), QStringLiteral("user"), user, ini);
        WriteIniString(QStringLiteral("system"), QStringLiteral("pwd"), pwd, ini);
    }

    qlonglong CountRows(const QString &sql, const DbParams &params = {})
    {
        const QueryResult r = QueryRecordset(sql, params);
        if (r.errorNumber != 0)
            return -1;
        return r.data->Fields(0).toLongLong();
    }

    TempProgramFolder folder;
    QString dbFile;
    QStringList connectFailures;
    QWidget window;
};

// A second connection to the same database file, outside the layer (another
// desk): to the test data source, or to the one named.
class BareConnection {
public:
    explicit BareConnection(const char *dsn = kTestDsn)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        const QByteArray cs = QByteArray("DSN=") + dsn + ";";
        ok_ = SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, (SQLCHAR *)cs.constData(), SQL_NTS, nullptr, 0, nullptr,
                                             SQL_DRIVER_NOPROMPT));
    }
    ~BareConnection()
    {
        if (ok_)
            SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    bool ok() const { return ok_; }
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
