#pragma once
// The rows of one maintenance table, read and written without a window: what
// the list-and-edit dialog (listeditdialog.h) stores. Table and column names
// are the program's own, never typed text; every value and every key is a
// bound parameter, an empty optional value Null; a new identity comes from
// the insert itself (InsertReturningId).
#include "db.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

enum class KeyFamily {
    Identity,   // a database identity; no box shows it; SelectedId 0 = none
    Typed       // a text typed into the first box; SelectedKey empty = none
};

// "错误号" of an update that touched no row (the row was deleted or renumbered
// on another workstation). Its "错误描述" is TextRowGone().
inline constexpr int kErrRowGone = -1000;
QString TextRowGone();   // "要修改的记录已不存在,可能已被其他工作站删除,数据没有保存"

// Runs an update that must change one row: 0 rows touched gives kErrRowGone.
QueryResult UpdateExistingRow(const QString &statement, const DbParams &params);

// The entries of a list that keeps ids: (id, text), in the order read.
using IdEntries = QVector<QPair<qlonglong, QString>>;
// What a list is filled from: reads its entries into `entries`.
using IdEntriesReader = std::function<QueryResult(IdEntries *entries)>;

// The rows of `query` as entries, field 0 the id and field 1 the text. A row
// whose id is not written as a plain decimal whole number (with int32Ids: in
// the signed 32-bit range) is left out. Returns the query's result (1000: no
// rows, `entries` empty); a failed query leaves `entries` as they were.
QueryResult ReadIdEntries(const QString &query, const DbParams &params, bool int32Ids, IdEntries *entries);

// One maintenance table.
struct ListTable {
    QString table;
    QString keyColumn;
    KeyFamily family = KeyFamily::Identity;
    QString query;   // the rows listed; field c is grid column c
};

class ListTableStore {
public:
    explicit ListTableStore(ListTable table);
    virtual ~ListTableStore();

    const ListTable &Table() const { return table_; }

    // The rows of the table's query.
    QueryResult ReadRows() const;
    // A new row of `columns` set to `values` (in order); an identity table's
    // new id in `newId`.
    QueryResult Insert(const QStringList &columns, const DbParams &values, qlonglong *newId) const;
    // Sets `columns` of the row `key` to `values`; a row that is gone
    // (0 rows touched) gives kErrRowGone.
    virtual QueryResult Update(const QStringList &columns, const DbParams &values, const QVariant &key) const;
    QueryResult Delete(const QVariant &key) const;

protected:
    // Conditions beyond the key in the update and delete statements.
    virtual void AddKeyCondition(QString *where, DbParams *params) const;

private:
    ListTable table_;
};
