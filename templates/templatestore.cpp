/*
 * Carries the template tables between the database and plain structs. The readers run a select,
 * copy the columns they need by position into the caller's container and return the QueryResult,
 * so the caller tells a failure from data by that result and not by the container. The writers put
 * all their values into one shared parameter order before handing them to the insert or update
 * helper. Because columns are taken by number, the order of the select lists and of the table
 * columns behind "select *" is part of the contract here.
 */
#include "templatestore.h"

#include "celltext.h"

namespace {
QString PartsQuery() { return QStringLiteral("select * from MR_bodypart"); }

// Takes columns 0 and 6 of whatever statement it is given, so the statement must list the
// MR_templet columns first. The list is cleared before the result is tested: after a failure the
// caller holds an empty list and not the templates of the part or class shown before.
QueryResult ReadTemplateList(const QString &statement, qlonglong id, QVector<TemplateListEntry> *templates)
{
    const QueryResult r = QueryRecordset(statement, {id});
    templates->clear();
    if (!r.ok())
        return r;
    for (Recordset &rs = *r.data; !rs.EOF_(); rs.MoveNext())
        templates->append({CellText(rs.Fields(0)), CellText(rs.Fields(6))});
    return r;
}

// The order assortid, checkname, checksymptom, checkconclusion has to match the placeholders of
// both the insert and the update below. Changing it in one place shifts texts into the wrong
// columns without an error.
DbParams TemplateParams(const TemplateValues &v)
{
    return {v.assortid, v.checkname.isEmpty() ? QVariant() : QVariant(v.checkname), v.checksymptom,
            v.checkconclusion};
}
}  // namespace

ListTable BodyPartsTable()
{
    return {QStringLiteral("MR_bodypart"), QStringLiteral("partid"), KeyFamily::Identity, PartsQuery()};
}

// The join drops a class whose part no longer exists, so such a class is not listed. The part's id
// comes last, at position 3, behind the three readable columns.
ListTable PartClassesTable()
{
    return {QStringLiteral("MR_assortpart"), QStringLiteral("assortid"), KeyFamily::Identity,
            QStringLiteral("select a.assortid,a.assortname,b.partname,a.partid from MR_assortpart a, MR_bodypart b "
                           "where a.partid=b.partid")};
}

ListTable PhrasesTable()
{
    return {QStringLiteral("MR_zymc"), QStringLiteral("id"), KeyFamily::Identity, QStringLiteral("select * from MR_zymc")};
}

ListTable ItemCaptionsTable()
{
    return {QStringLiteral("MR_bgxm"), QStringLiteral("xmid"), KeyFamily::Typed,
            QStringLiteral("select * from MR_bgxm order by xmid")};
}

// A caption is known by its row position, so the "order by xmid" in the table's query decides
// which item gets which caption.
QueryResult LoadReportItemCaptions(QStringList *captions)
{
    captions->clear();
    QueryResult r = QueryRecordset(ItemCaptionsTable().query);
    if (r.ok() && r.data) {
        for (r.data->MoveFirst(); !r.data->EOF_(); r.data->MoveNext())
            captions->append(r.data->Fields(1).toString());
    }
    return r;
}

QueryResult ReadPhrasesContaining(const QString &typed, int limit, QStringList *phrases)
{
    const QString pattern = ContainsPattern(typed);
    const QueryResult r = QueryRecordset(QStringLiteral("select * from MR_zymc where name like ? or fl like ?"),
                                         {pattern, pattern});
    phrases->clear();
    if (!r.ok())
        return r;
    // The limit is applied while reading and not in the statement; a limit of 0 or less gives an
    // empty list.
    for (Recordset &rs = *r.data; !rs.EOF_() && phrases->size() < limit; rs.MoveNext())
        phrases->append(rs.Fields(1).toString());
    return r;
}

QueryResult ReadBodyPartEntries(IdEntries *entries) { return ReadIdEntries(PartsQuery(), {}, false, entries); }

QueryResult ReadPartClassEntries(qlonglong partid, IdEntries *entries)
{
    return ReadIdEntries(QStringLiteral("select * from MR_assortpart where partid=?"), {partid}, false, entries);
}

QueryResult ReadTemplateTreeParts(QVector<TemplateTreePart> *parts)
{
    const QueryResult r = QueryRecordset(PartsQuery());
    parts->clear();
    if (!r.ok())
        return r;
    for (Recordset &rs = *r.data; !rs.EOF_(); rs.MoveNext())
        parts->append({CellText(rs.Fields(0)), CellText(rs.Fields(1))});
    return r;
}

QueryResult ReadTemplateTreeClasses(QVector<TemplateTreeClass> *classes)
{
    const QueryResult r =
        QueryRecordset(QStringLiteral("select a.assortid,a.assortname,b.partid from MR_assortpart a, MR_bodypart b "
                                      "where a.partid=b.partid"));
    classes->clear();
    if (!r.ok())
        return r;
    for (Recordset &rs = *r.data; !rs.EOF_(); rs.MoveNext())
        classes->append({CellText(rs.Fields(0)), CellText(rs.Fields(1)), CellText(rs.Fields(2))});
    return r;
}

// MR_templet stands first in the from clause, so "select *" puts its columns ahead of those of the
// class and positions 0 and 6 mean the same as in ReadTemplatesOfClass.
QueryResult ReadTemplatesOfPart(qlonglong partid, QVector<TemplateListEntry> *templates)
{
    return ReadTemplateList(QStringLiteral("select * from MR_templet a, MR_assortpart b "
                                           "where a.assortid=b.assortid and b.partid=?"),
                            partid, templates);
}

QueryResult ReadTemplatesOfClass(qlonglong assortid, QVector<TemplateListEntry> *templates)
{
    return ReadTemplateList(QStringLiteral("select * from MR_templet where assortid=?"), assortid, templates);
}

QueryResult ReadTemplate(qlonglong mbid, TemplateRecord *record)
{
    // Positions 0-8 the template, 9 assortname, 10 partname, 11 the class's
    // partid, 12 its assortid.
    const QueryResult r = QueryRecordset(
        QStringLiteral("select t.*, a.assortname, b.partname, a.partid, a.assortid from MR_templet t "
                       "inner join MR_assortpart a on t.assortid=a.assortid "
                       "inner join MR_bodypart b on a.partid=b.partid where t.mbid=?"),
        {mbid});
    if (!r.ok())
        return r;
    // There is no end-of-rows test: a missing template has already left as a result that is not
    // ok. In that case the record keeps what it held before the call.
    const Recordset &rs = *r.data;
    record->checkname = CellText(rs.Fields(4));
    record->checksymptom = CellText(rs.Fields(5));
    record->checkconclusion = CellText(rs.Fields(6));
    record->assortname = CellText(rs.Fields(9));
    record->partname = CellText(rs.Fields(10));
    record->partid = rs.Fields(11).toLongLong();
    record->assortid = rs.Fields(12).toLongLong();
    return r;
}

QueryResult InsertTemplate(const TemplateValues &values, qlonglong *newMbid)
{
    return InsertReturningId(QStringLiteral("insert into MR_templet (assortid, checkname, checksymptom, checkconclusion) "
                                            "values (?, ?, ?, ?)"),
                             TemplateParams(values), newMbid);
}

QueryResult UpdateTemplate(qlonglong mbid, const TemplateValues &values)
{
    DbParams params = TemplateParams(values);
    // The id is bound last because the where clause follows the four set columns.
    params << mbid;
    return UpdateExistingRow(QStringLiteral("update MR_templet set assortid = ?, checkname = ?, checksymptom = ?, "
                                            "checkconclusion = ? where mbid = ?"),
                             params);
}

QueryResult DeleteTemplate(qlonglong mbid)
{
    return ExecuteSql(QStringLiteral("delete from MR_templet where mbid = ?"), {mbid});
}
