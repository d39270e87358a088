#pragma once
// Small readers and a failure injector shared by the report editor's tests.
#include <QString>

#include "db.h"
#include "failstatements.h"

// The first value of the first row as a number (-1 when the query fails) or
// as text ("<null>" for Null, "<none>" when the query fails).
inline qlonglong Scalar(const QString &sql, const DbParams &params = {})
{
    QueryResult r = QueryRecordset(sql, params);
    if (!r.ok())
        return -1;
    return r.data->Fields(0).toLongLong();
}

inline QString Text(const QString &sql, const DbParams &params = {})
{
    QueryResult r = QueryRecordset(sql, params);
    if (!r.ok())
        return QStringLiteral("<none>");
    return r.data->IsNull(0) ? QStringLiteral("<null>") : r.data->Fields(0).toString();
}

// Lets the statement that starts with `prefix` fail with the message "injected".
inline void FailStatement(const QString &prefix)
{
    FailStatements([prefix](const QString &statement) { return statement.startsWith(prefix); },
                   QStringLiteral("42000"), 7, QStringLiteral("injected"));
}
