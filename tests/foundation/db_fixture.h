#pragma once
// A small SQLite database behind the private ODBC configuration of a
// temporary program folder, connected through the data layer.
#include "bareconnection.h"
#include "db.h"
#include "ini.h"
#include "msgbox.h"
#include "odbcconfig.h"
#include "tempfolder.h"

#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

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
