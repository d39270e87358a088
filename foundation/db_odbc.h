#pragma once
// ODBC plumbing of the data layer: diagnostics, parameter binding and the
// in-memory row set. Internal to db.cpp / db_odbc.cpp.
#include "db.h"

#include <QStringList>
#include <memory>
#include <sql.h>
#include <sqlext.h>
#include <vector>

namespace dbodbc {

using Dialect = SqlDialect;

inline constexpr int kLoginTimeoutSeconds = 15;

struct DiagInfo {
    bool failed = false;
    QString sqlState;       // of the first record
    int native = 0;         // of the first record
    QString message;        // of the first record
    QStringList states;     // every record
    QString allMessages;    // every record, for the text classes
};

DiagInfo ReadDiag(SQLSMALLINT handleType, SQLHANDLE handle);

class Stmt {
public:
    Stmt() = default;
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    ~Stmt() { free(); }
    bool alloc(SQLHDBC dbc);
    void free();
    SQLHSTMT h = SQL_NULL_HSTMT;
};

// Storage that must outlive SQLExecDirect.
struct ParamBuffer {
    QByteArray bytes;
    qlonglong integer = 0;
    double real = 0;
    SQL_TIMESTAMP_STRUCT timestamp{};
    SQLLEN indicator = 0;
};
using ParamBuffers = std::vector<ParamBuffer>;

DiagInfo BindParams(SQLHSTMT h, const DbParams &params, Dialect dialect, ParamBuffers *buffers);

// First column of the first row of the current result as a whole number.
DiagInfo FetchSingleInteger(SQLHSTMT h, qlonglong *value);

// Fetches every row of the current result (or of the first later result that
// has columns) into a row set. `noResult`: the statement gave SQL_NO_DATA.
DiagInfo FetchAll(SQLHSTMT h, const QString &statement, Dialect dialect, bool noResult,
                  std::shared_ptr<Recordset> *out);

// Helpers db.cpp offers to the row set.
Dialect CurrentDialect();
bool CanBindAndGetData();   // SQL_GD_ANY_COLUMN and SQL_GD_BOUND
QStringList PrimaryKeyColumns(const QString &table);
QueryResult WriteBack(const QString &statement, const DbParams &params, qlonglong *rowsAffected);

} // namespace dbodbc
