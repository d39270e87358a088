/*
 * Turns typed appointment values and query terms into statements on yyxx, with the values bound to
 * markers, and reads the outcome back. Insert and update share one column list and one value
 * builder, which must stay in the same order. Update and delete share a guard in their where
 * clause. When it lets no row through, UntouchedRefusal reads the row again to find out why.
 */
#include "appointmentstore.h"

#include "celltext.h"
#include "numeric.h"
#include "yyxx.h"

#include <QStringList>

namespace Tavolo {

FindCondition BuildFindCondition(const FindTerms &t)
{
    QStringList terms;
    FindCondition c;
    // Appends a term and its value together, so the nth marker in the joined text belongs to the
    // nth parameter.
    auto add = [&](const char *term, const QVariant &value) {
        terms << QString::fromLatin1(term);
        c.params << value;
    };
    add("yylx=?", t.type);
    if (!t.brid.isEmpty())
        add("brid=?", t.brid);
    if (!t.brname.isEmpty())
        add("brname like ?", ContainsPattern(t.brname));
    add("yydate>=?", QDateTime(t.from, QTime(0, 0, 0)));
    // The upper bound is the end of the last day, so from and to on the same date still cover that
    // whole day.
    add("yydate<=?", DayEnd(t.to));
    if (!t.department.isEmpty())
        add("bedid=?", t.department);
    // 0 is a real choice here, so only a negative status leaves the term out.
    if (t.status >= 0)
        add("zt=?", t.status);
    c.text = terms.join(QStringLiteral(" and "));
    return c;
}

QString FindStatement(const FindCondition &condition)
{
    return QStringLiteral("select * from yyxx where ") + condition.text;
}

QueryResult ReadAppointmentList(const QString &statement, const DbParams &params)
{
    return QueryRecordset(statement, params);
}

namespace {
QVariant TextOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The values bound for brid .. sfje, in the statements' order. An empty age
// is stored as `emptyAge`.
DbParams LeadingValues(const AppointmentValues &v, const QVariant &emptyAge)
{
    // The callers differ in what a missing age becomes: 0 for an insert, Null for an update. Text
    // that is not numeric falls back to the same value.
    QVariant age = emptyAge;
    double typed = 0;
    if (!v.age.isEmpty() && IsNumeric(v.age, &typed))
        age = typed;
    double fee = 0;
    IsNumeric(v.fee, &fee);
    return {TextOrNull(v.brid),        TextOrNull(v.brname),      TextOrNull(v.sex),
            age,                       TextOrNull(v.ageunit),     TextOrNull(v.bedid),
            TextOrNull(v.sectionoffice), TextOrNull(v.utpatientid), TextOrNull(v.inpatientid),
            TextOrNull(v.pgdate),      TextOrNull(v.lxfs),        TextOrNull(v.rpdr),
            fee};
}

// Thirteen columns in the order LeadingValues binds them. A column added here needs its value at
// the same place there and one more marker in the insert.
const char kLeadingColumns[] =
    "brid,brname,sex,age,ageunit,bedid,sectionoffice,utpatientid,inpatientid,pgdate,lxfs,rpdr,sfje";
// A change is only for the registrar's own appointments without a report.
const char kGuard[] = " where yyid=? and djz=? and (zt is null or zt<>1)";

bool ReportMade(const QVariant &zt)
{
    double v = 0;
    return !zt.isNull() && IsNumeric(zt.toString(), &v) && v == 1;
}

QString ReportedText(bool forDelete)
{
    return forDelete ? QStringLiteral("此预约已经完成并打印报告，不能进行删除操作！")
                     : QStringLiteral("此预约已经完成并打印报告，不能进行修改操作！");
}
} // namespace

QueryResult InsertAppointment(const AppointmentValues &values, const QString &registrar, const QDateTime &moment,
                              qlonglong *yyid)
{
    // The 13 shared columns and the five named here make 18, the number of markers; the values
    // pushed below follow the same order.
    const QString statement = QStringLiteral("insert into yyxx (") + QLatin1String(kLeadingColumns)
                              + QStringLiteral(",yydate,djz,sqdoctor,lczd,yylx) values "
                                               "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // A new appointment without an age is stored with age 0.
    DbParams params = LeadingValues(values, 0.0);
    // To the second: the stored form has no fractions.
    const QDateTime second(moment.date(), QTime(moment.time().hour(), moment.time().minute(), moment.time().second()));
    params << second << TextOrNull(registrar) << TextOrNull(values.sqdoctor) << TextOrNull(values.lczd)
           << values.type;
    return InsertReturningId(statement, params, yyid);
}

QueryResult UpdateAppointment(const AppointmentValues &values, qlonglong yyid, const QString &registrar,
                              qlonglong *rows)
{
    // Each column leaves a trailing comma, which sqdoctor continues.
    QString set;
    for (const QString &column : QString::fromLatin1(kLeadingColumns).split(u','))
        set += column + QStringLiteral("=?,");
    // The type stays the appointment's own: a found appointment of another
    // type than the window's would otherwise leave its own list.
    const QString statement =
        QStringLiteral("update yyxx set ") + set + QStringLiteral("sqdoctor=?,lczd=?") + QLatin1String(kGuard);
    // A change leaves an empty age empty (Null), as the list showed it.
    DbParams params = LeadingValues(values, QVariant());
    // The guard stands at the end of the statement, so its yyid and registrar are bound last.
    params << TextOrNull(values.sqdoctor) << TextOrNull(values.lczd) << yyid << registrar;
    return ExecuteSqlCount(statement, params, rows);
}

QueryResult DeleteAppointmentRow(qlonglong yyid, const QString &registrar, qlonglong *rows)
{
    // The guard is tested by the delete itself, so a report made after an earlier status test
    // still keeps the row; rows then stays 0.
    return ExecuteSqlCount(QStringLiteral("delete from yyxx") + QLatin1String(kGuard), {yyid, registrar}, rows);
}

QueryResult ReadAppointment(qlonglong yyid)
{
    return QueryRecordset(QStringLiteral("select * from yyxx where yyid=?"), {yyid});
}

Refusal StatusRefusal(qlonglong yyid, bool forDelete)
{
    const QueryResult r = ReadAppointment(yyid);
    if (r.errorNumber == kErrNoRows)
        return {};
    if (!r.ok() || !r.data)
        return {r.errorText, QStringLiteral("错误")};
    if (ReportMade(r.data->Fields(Yyxx::Zt)))
        return {ReportedText(forDelete), QStringLiteral("错误")};
    return {};
}

Refusal UntouchedRefusal(qlonglong yyid, const QString &registrar, bool forDelete, bool *gone)
{
    *gone = false;
    const QueryResult r = ReadAppointment(yyid);
    if (r.errorNumber == kErrNoRows) {
        *gone = true;
        return {QStringLiteral("没有符合条件的数据记录"), QStringLiteral("错误")};
    }
    if (!r.ok() || !r.data)
        return {r.errorText, QStringLiteral("错误")};
    if (ReportMade(r.data->Fields(Yyxx::Zt)))
        return {ReportedText(forDelete), QStringLiteral("错误")};
    const QString stored = CellText(r.data->Fields(Yyxx::Djz));
    // A Null djz counts as foreign even when the registrar's name is empty and the two texts would
    // be equal.
    if (r.data->Fields(Yyxx::Djz).isNull() || stored != registrar)
        return {OwnerRefusalText(stored), QStringLiteral("操作无效")};
    // The conditions hold again (the row changed back meanwhile).
    return {TextRowChanged(), QStringLiteral("错误")};
}

} // namespace Tavolo
