/*
 * Maps each dictionary to its table and columns and builds from them the stores and listings that
 * the dialogs use. Departments get a store of their own, because doctor rows refer to them by ksid
 * and must follow when that key changes. The read functions pass on the QueryResult of the data
 * layer, so a failure reaches the caller.
 */
#include "dictionarystore.h"

namespace {
struct DictionaryColumns {
    const char *table, *keyColumn, *nameColumn;
};

// Indexed by the enumerator's value, so the rows keep the order of Dictionary.
const DictionaryColumns &Columns(Dictionary which)
{
    static const DictionaryColumns columns[] = {
        {"section", "ksid", "ksname"},
        {"MR_checkjs", "smjsid", "smjs"},
        {"MR_checkxl", "smjsid", "smjs"},
        {"MR_zyj", "zyjid", "zyjname"},
    };
    return columns[static_cast<int>(which)];
}

class DepartmentStore : public ListTableStore {
public:
    using ListTableStore::ListTableStore;
    // An unchanged key takes the plain update. A change from 5 to 8 runs two statements in one
    // transaction: the section row first, then each doctor with ksid 5.
    QueryResult Update(const QStringList &columns, const DbParams &values, const QVariant &key) const override
    {
        // indexOf gives -1 when the key is not among the columns; the key then counts as
        // unchanged.
        const int k = static_cast<int>(columns.indexOf(Table().keyColumn));
        const QString oldKey = key.toString(), newKey = k >= 0 ? values[k].toString() : oldKey;
        if (oldKey == newKey)
            return ListTableStore::Update(columns, values, key);
        QueryResult r = BeginTransaction();
        if (!r.ok())
            return r;
        r = ListTableStore::Update(columns, values, key);
        if (r.ok())
            r = ExecuteSql(QStringLiteral("update doctor set ksid = ? where ksid = ?"), {newKey, oldKey});
        if (r.ok())
            r = CommitTransaction();
        // Reached after a failed statement and a failed commit alike. r keeps the error that
        // caused it, as the rollback's own result is not taken.
        if (!r.ok())
            RollbackTransaction();
        return r;
    }
};
}  // namespace

ListTable DictionaryTable(Dictionary which)
{
    const DictionaryColumns &c = Columns(which);
    const QString table = QString::fromLatin1(c.table);
    return {table, QString::fromLatin1(c.keyColumn), KeyFamily::Typed, QStringLiteral("select * from ") + table};
}

QString DictionaryNameColumn(Dictionary which) { return QString::fromLatin1(Columns(which).nameColumn); }

std::shared_ptr<const ListTableStore> DictionaryStore(Dictionary which)
{
    if (which == Dictionary::Departments)
        return std::make_shared<DepartmentStore>(DictionaryTable(which));
    return std::make_shared<ListTableStore>(DictionaryTable(which));
}

// The second select adds the doctors that the join drops. It tests for null separately, because in
// SQL a null ksid never satisfies "not in".
ListTable DoctorsTable()
{
    return {QStringLiteral("doctor"), QStringLiteral("dcid"), KeyFamily::Typed,
            QStringLiteral("select a.dcid,a.dcname,b.ksname,a.ksid from doctor a,section b where a.ksid=b.ksid "
                           "union select dcid,dcname,'',ksid from doctor "
                           "where ksid is null or ksid not in (select ksid from section)")};
}

QueryResult ReadDepartmentEntries(IdEntries *entries)
{
    return ReadIdEntries(QStringLiteral("select * from section"), {}, true, entries);
}

QueryResult ReadDoctors() { return QueryRecordset(QStringLiteral("select * from doctor")); }

QueryResult ReadDoctorsOfDepartment(const QString &ksid)
{
    return QueryRecordset(QStringLiteral("select * from doctor where ksid=?"), {ksid});
}
