/*
 * Counts reports and adds up fees for a range of report days, in one of six groupings.
 * RunStatistic takes the select from StatisticStatement, binds the two days and turns each row
 * into texts plus whole cents, while the totals grow alongside. The column layout of each select
 * and the switch in RunStatistic belong together and have to change together. The captions,
 * headers and text functions supply the wording around the rows.
 */
#include "workstats.h"

#include <cmath>

#include "celltext.h"
#include "numeric.h"

namespace {
const char *const kCaptions[kReportTypes] = {
    "工作量明细统计            ", "工作量日分类统计          ", "工作量月分类统计          ",
    "申请医师分类统计          ", "报告医师分类统计          ", "开单科室分类统计          ",
};
const char *const kFirstHeaders[kReportTypes] = {"MR号", "日期", "月份", "申请医师", "报告医师", "开单科室"};

// Two markers in a fixed order: first day, then the end of the last day, as RunStatistic binds
// them.
const char kRange[] = "rpdate>=? and rpdate<=?";

// Fees summed as whole cents: each fee is rounded to the cent as it is shown
// before the sum, so the database adds whole numbers and the total is exact.
QString CentsSum() { return QStringLiteral("sum(%1)").arg(SqlFeeCents(QStringLiteral("times"))); }

bool ValidType(int t) { return t >= 0 && t < kReportTypes; }

QString GroupedBy(const char *column)
{
    // The same key expression is selected and grouped by. The result is key, count, cents, the
    // layout the default branch of RunStatistic reads.
    const QString key = QStringLiteral("coalesce(%1,'')").arg(QString::fromLatin1(column));
    return QStringLiteral("select %1,count(*),%2 from MR_reports where %3 group by %1")
        .arg(key, CentsSum(), QString::fromLatin1(kRange));
}
}  // namespace

QString StatisticCaption(int t) { return ValidType(t) ? QString::fromUtf8(kCaptions[t]) : QString(); }

QString StatisticTitle(int t) { return StatisticCaption(t).trimmed(); }

QString StatisticHeader(int t, int column)
{
    if (!ValidType(t))
        return QString();
    switch (column) {
    case 0: return QString::fromUtf8(kFirstHeaders[t]);
    case 1: return t == 0 ? QStringLiteral("姓名") : QStringLiteral("人次");
    case 2: return QStringLiteral("金额");
    default: return QString();
    }
}

QString StatisticStatement(int t)
{
    const QString range = QString::fromLatin1(kRange);
    const QString sum = CentsSum();
    switch (t) {
    case 0: return QStringLiteral("select obligate5,brname,times from MR_reports where %1").arg(range);
    case 1:
        return QStringLiteral("select rpdate,count(*),%1 from MR_reports where %2 group by rpdate order by rpdate")
            .arg(sum, range);
    // Year and month are two number columns, so count and sum stand one place further right than
    // in the other grouped selects.
    case 2: {
        const QString y = SqlYearOf(QStringLiteral("rpdate"));
        const QString m = SqlMonthOf(QStringLiteral("rpdate"));
        return QStringLiteral("select %1,%2,count(*),%3 from MR_reports where %4 group by %1,%2 order by %1,%2")
            .arg(y, m, sum, range);
    }
    case 3: return GroupedBy("utpatientid");
    case 4: return GroupedBy("rpdr");
    case 5: return GroupedBy("sectionoffice");
    default: return QString();
    }
}

namespace {
// A sum of whole cents as the database hands it back (Null for a group
// whose fees are all empty).
std::int64_t WholeCents(const QVariant &value)
{
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toLongLong();
    // The sum may also arrive as a float or as text: "23050" is read as 23050, and text that is no
    // number counts as 0.
    double v = 0;
    if (value.typeId() == QMetaType::Double)
        v = value.toDouble();
    else if (!IsNumeric(value.toString(), &v))
        return 0;
    return std::llround(v);
}
}  // namespace

StatisticResult RunStatistic(int t, const QDate &first, const QDate &last)
{
    StatisticResult out;
    out.query = QueryRecordset(StatisticStatement(t), {first, DayEnd(last)});
    // On failure the caller finds the error in query, with no rows and both totals 0.
    if (!out.query.ok())
        return out;
    Recordset &rs = *out.query.data;
    out.rows.reserve(rs.RecordCount());
    for (; !rs.EOF_(); rs.MoveNext()) {
        StatisticRow row;
        std::int64_t count = 0;
        switch (t) {
        case 0:
            row.first = CellText(rs.Fields(0));
            row.second = CellText(rs.Fields(1));
            row.cents = AmountCents(rs.Fields(2));
            count = 1;
            break;
        case 2:
            // Year 2024 and month 5 give "2024年5月"; the month is not padded.
            row.first = QStringLiteral("%1年%2月").arg(rs.Fields(0).toLongLong()).arg(rs.Fields(1).toLongLong());
            count = rs.Fields(2).toLongLong();
            row.cents = WholeCents(rs.Fields(3));
            break;
        default:
            row.first = t == 1 ? DateText(rs.Fields(0)) : CellText(rs.Fields(0));
            count = rs.Fields(1).toLongLong();
            row.cents = WholeCents(rs.Fields(2));
            break;
        }
        if (t != 0)
            row.second = QString::number(count);
        // Groups of 150.00 for 3 reports and 80.50 for 2 give 15000 + 8050 = 23050 cents and a
        // count of 5. In statistic 0 each row counts as 1.
        out.feeCents += row.cents;
        out.countTotal += count;
        out.rows.append(std::move(row));
    }
    return out;
}

QString StatisticTotalText(std::int64_t feeCents, std::int64_t countTotal)
{
    return QStringLiteral("金额合计：%1   人次合计：%2").arg(CentsText(feeCents)).arg(countTotal);
}

QString StatisticDateText(const QDate &first, const QDate &last)
{
    const QString form = QStringLiteral("yyyy年MM月dd日");
    return QStringLiteral("统计日期: %1 - %2").arg(first.toString(form), last.toString(form));
}
