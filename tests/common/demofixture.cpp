/*
 * Gives a test its own database and leaves the data layer reset for the next one.
 */
#include "demofixture.h"

#include "db.h"
#include "demodb.h"
#include "odbcconfig.h"

#include <gtest/gtest.h>

DemoDatabase::DemoDatabase(bool connectNow)
{
    QString error;
    created_ = CreateDemoDatabase(folder_.path(), &error);
    if (!created_) {
        ADD_FAILURE() << "demo database not created: " << error.toStdString();
        return;
    }
    // Clears what an earlier test left, before the handler is set and the connection opened.
    ResetDatabaseModuleForTests();
    SetConnectFailureHandler([](const QString &text) {
        ADD_FAILURE() << "database connection failed: " << text.toStdString();
    });
    if (connectNow)
        connect();
}

DemoDatabase::~DemoDatabase()
{
    CloseDatabase();
    ResetDatabaseModuleForTests();
}

bool DemoDatabase::connect()
{
    if (!created_)
        return false;
    // Must precede ConnectDatabase, which looks up its data source in this configuration.
    UsePrivateOdbcConfig(folder_.path());
    connected_ = ConnectDatabase();
    return connected_;
}

QString ScalarText(const QString &sql, const DbParams &params)
{
    const QueryResult r = QueryRecordset(sql, params);
    // Asked before ok(), so that an empty result is not reported as "<error>".
    if (r.errorNumber == kErrNoRows)
        return QStringLiteral("<none>");
    if (!r.ok())
        return QStringLiteral("<error>");
    return r.data->IsNull(0) ? QStringLiteral("<null>") : r.data->Fields(0).toString();
}
