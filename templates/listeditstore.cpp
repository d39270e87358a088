/*
 * Builds and runs the insert, update and delete statements of one maintenance table, and reads its
 * rows and id lists. Only table, column and condition text is joined into a statement; values and
 * keys are bound to its ? markers by position, so the order of the parameters must follow the
 * order of the markers.
 */
#include "listeditstore.h"

#include "celltext.h"

#include <cstdint>
#include <limits>

QString TextRowGone()
{
    return QStringLiteral("要修改的记录已不存在,可能已被其他工作站删除,数据没有保存");
}

QueryResult UpdateExistingRow(const QString &statement, const DbParams &params)
{
    qlonglong rows = 0;
    QueryResult r = ExecuteSqlCount(statement, params, &rows);
    // Only a statement that succeeded is judged by its row count; a failed one keeps the
    // database's own error number and text.
    if (r.ok() && rows == 0) {
        r.errorNumber = kErrRowGone;
        r.errorText = TextRowGone();
    }
    return r;
}

QueryResult ReadIdEntries(const QString &query, const DbParams &params, bool int32Ids, IdEntries *entries)
{
    const QueryResult r = QueryRecordset(query, params);
    if (!r.ok() && r.errorNumber != kErrNoRows)
        return r;
    entries->clear();
    if (!r.ok())
        return r;
    Recordset &rs = *r.data;
    for (; !rs.EOF_(); rs.MoveNext()) {
        const QString idText = CellText(rs.Fields(0));
        bool ok = false;
        const qlonglong id = idText.toLongLong(&ok);
        // Converting the number back catches text that parses but is not plain: "007" gives 7,
        // which prints as "7", so the row is skipped.
        if (!ok || QString::number(id) != idText)
            continue;
        if (int32Ids && (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max()))
            continue;
        entries->append({id, CellText(rs.Fields(1))});
    }
    return r;
}

ListTableStore::ListTableStore(ListTable table) : table_(std::move(table)) {}

ListTableStore::~ListTableStore() = default;

void ListTableStore::AddKeyCondition(QString *where, DbParams *params) const
{
    (void)where;
    (void)params;
}

QueryResult ListTableStore::ReadRows() const { return QueryRecordset(table_.query); }

QueryResult ListTableStore::Insert(const QStringList &columns, const DbParams &values, qlonglong *newId) const
{
    QStringList markers;
    for (int i = 0; i < columns.size(); ++i)
        markers << QStringLiteral("?");
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(table_.table, columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
    // A typed key is already among the columns, so that family runs a plain insert and leaves
    // newId untouched.
    if (table_.family == KeyFamily::Identity)
        return InsertReturningId(sql, values, newId);
    return ExecuteSql(sql, values);
}

QueryResult ListTableStore::Update(const QStringList &columns, const DbParams &values, const QVariant &key) const
{
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ?");
    QString where = table_.keyColumn + QStringLiteral(" = ?");
    DbParams params = values;
    // The key follows the values because its marker comes after the set list: columns a and b give
    // "set a = ?, b = ? where key = ?" with three parameters. AddKeyCondition runs last, so an
    // override must append its parameters in the order of its own markers.
    params << key;
    AddKeyCondition(&where, &params);
    return UpdateExistingRow(
        QStringLiteral("update %1 set %2 where %3").arg(table_.table, sets.join(QStringLiteral(", ")), where), params);
}

QueryResult ListTableStore::Delete(const QVariant &key) const
{
    QString where = table_.keyColumn + QStringLiteral(" = ?");
    DbParams params{key};
    AddKeyCondition(&where, &params);
    return ExecuteSql(QStringLiteral("delete from %1 where %2").arg(table_.table, where), params);
}
