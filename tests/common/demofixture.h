#pragma once
#include "tempfolder.h"

#include <QString>

#include "db.h"

// A fresh demo program folder for one test: temporary folder (made the
// program folder), demo database with its ODBC configuration, fwqxx.ini and
// options.ini, and, unless `connect` is false, the shared connection opened on
// it. A connection failure fails the test instead of ending the process. The
// destructor closes the connection and resets the data layer's state.
class DemoDatabase {
public:
    explicit DemoDatabase(bool connect = true);
    ~DemoDatabase();
    DemoDatabase(const DemoDatabase &) = delete;
    DemoDatabase &operator=(const DemoDatabase &) = delete;

    QString folder() const { return folder_.path(); }
    QString file(const QString &name) const { return folder_.file(name); }
    QString databaseFile() const { return file(QStringLiteral("mri.db")); }
    bool created() const { return created_; }
    bool connected() const { return connected_; }
    // Opens the shared connection (again); false after a failure.
    bool connect();

private:
    TempProgramFolder folder_;
    bool created_ = false;
    bool connected_ = false;
};

// The first field of the first row `sql` reads on the shared connection, as
// text: "<none>" for no row, "<error>" for a failure, "<null>" for Null.
QString ScalarText(const QString &sql, const DbParams &params = {});
