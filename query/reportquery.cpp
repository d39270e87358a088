/*
 * Turns typed conditions into one parameterised select and the rows it returns into grid text.
 * BuildReportQuery collects tests and values side by side and gives a problem code instead of a
 * statement when the input cannot be used. The selected columns stand in record order, so the
 * column table can address a row by its ReportPos position. ResultCellText makes the text of a
 * cell, and ResultCellTexts sits in front of it with a small cache per column.
 */
#include "reportquery.h"

#include "celltext.h"
#include "numeric.h"
#include "reportrecord.h"

namespace P = ReportPos;

QString ReportQueryProblemText(ReportQueryProblem problem)
{
    switch (problem) {
    case ReportQueryProblem::NoCondition: return QStringLiteral("请输入有效查询条件");
    case ReportQueryProblem::AgeUpperNotNumber: return QStringLiteral("年龄上限应该为数字");
    case ReportQueryProblem::AgeLowerNotNumber: return QStringLiteral("年龄下限应该为数字");
    case ReportQueryProblem::None: break;
    }
    return QString();
}

ReportQueryStatement BuildReportQuery(const ReportQueryConditions &c, SqlDialect dialect)
{
    ReportQueryStatement q;
    QStringList parts;
    ReportQueryProblem ageProblem = ReportQueryProblem::None;
    // Test and value are added together, so the nth marker in the joined text has the nth
    // parameter. With Text11 "男" and Text15 "12" the result is "sex=? and obligate3=?" with two
    // values in that order.
    auto add = [&](const char *test, const QVariant &value) {
        parts << QString::fromLatin1(test);
        q.params << value;
    };
    auto equals = [&](const QString &text, const char *test) {
        if (!text.isEmpty())
            add(test, text);
    };
    auto contains = [&](const QString &text, const char *test) {
        if (!text.isEmpty())
            add(test, ContainsPattern(text, dialect));
    };
    auto age = [&](const QString &text, const char *test, ReportQueryProblem problem) {
        if (text.isEmpty())
            return;
        double v = 0;
        // The first fault stays: the upper bound is looked at before the lower, so two bad ages
        // report the upper one. The test is added even for a bad number, which keeps parts from
        // being empty and the problem from turning into NoCondition.
        if (!IsNumeric(text, &v) && ageProblem == ReportQueryProblem::None)
            ageProblem = problem;
        add(test, v);
    };

    if (c.DT1.isValid())
        add("pgdate>=?", c.DT1);
    if (c.DT2.isValid())
        add("pgdate<=?", DayEnd(c.DT2));
    equals(c.Text3, "sectionoffice=?");
    contains(c.Text4, "part like ?");
    contains(c.Text5, "checkconclusion like ?");
    contains(c.Text6, "brname like ?");
    equals(c.Text7, "obligate5=?");
    equals(c.Text8, "inpatientid=?");
    age(c.Text9, "age<=?", ReportQueryProblem::AgeUpperNotNumber);
    age(c.Text10, "age>=?", ReportQueryProblem::AgeLowerNotNumber);
    equals(c.Text11, "sex=?");
    contains(c.Text12, "checksymptom like ?");
    contains(c.Text13, "rpdr like ?");
    contains(c.Text14, "checkname like ?");
    equals(c.Text15, "obligate3=?");

    if (parts.isEmpty()) {
        q.problem = ReportQueryProblem::NoCondition;
        return q;
    }
    q.Sql = parts.join(QStringLiteral(" and "));
    // A bad age leaves Sql filled but gives no statement and no parameters, so the 0 put in for
    // the unreadable number is not run.
    if (ageProblem != ReportQueryProblem::None) {
        q.problem = ageProblem;
        q.params.clear();
        return q;
    }
    // Names are taken position by position from Ctid on, which makes field i of a result row the
    // column at record position i; ResultCellText relies on this.
    QStringList columns;
    for (int i = P::Ctid; i <= P::Obligate5; ++i)
        columns << QString::fromLatin1(ReportColumnAt(i).name);
    q.statement = QStringLiteral("select %1 from MR_reports where %2").arg(columns.join(QLatin1Char(',')), q.Sql);
    return q;
}

namespace {
// The index in this table is the grid column. The numbers in ResultCellText, MadeColumn and
// kBoxOrder refer to it, so moving a row means changing those too.
const ResultColumn kColumns[kResultColumns] = {
    {"MR号", P::Obligate5, 900, 900, true},
    {"病人姓名", P::Brname, 1000, 1000, true},
    {"性别", P::Sex, 600, 600, true},
    {"年龄", P::Age, 600, 600, true},
    {"联系方式", P::Bedid, 1000, 1000, false},
    {"科室", P::Sectionoffice, 1000, 1000, true},
    {"申请医师", P::Utpatientid, 1000, 1000, true},
    {"床号", P::Obligate2, 1000, 1000, false},
    {"住院号", P::Inpatientid, 900, 900, true},
    {"门诊号", P::Obligate3, 1000, 1000, false},
    {"检查日期", P::Pgdate, 1300, 1200, true},
    {"检查次数", P::Obligate1, 950, 1000, false},
    {"复核医师", P::Pgdr, 950, 1000, false},
    {"报告医师", P::Rpdr, 1000, 1000, true},
    {"收费金额", P::Times, 1000, 1000, true},
    {"造影剂", P::Obligate4, 1500, 1500, false},
    {"检查部位", P::Part, 1200, 1200, true},
    {"扫描方式", P::Checktechnique, 2000, 2000, false},
    {"MR征像", P::Checksymptom, 3500, 3500, false},
    {"诊断意见", P::Checkconclusion, 3500, 3500, false},
    {"序列", P::Checkname, 1500, 1500, false},
    {"序号", P::Ctid, 0, 0, false},
};
const int kBoxOrder[kReportItemBoxes] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 18, 20};
}  // namespace

const ResultColumn &ResultColumnAt(int column)
{
    // A column outside 0 to 21 falls back to the id column instead of reading past the table.
    return kColumns[column >= 0 && column < kResultColumns ? column : kReportIdColumn];
}

QString ReportItemCaption(int column)
{
    return QString::fromUtf8(ResultColumnAt(column).header);
}

const int *ReportItemBoxOrder() { return kBoxOrder; }

QString ResultCellText(const Recordset &row, int column)
{
    const int source = ResultColumnAt(column).source;
    switch (column) {
    case 3: return AgeText(row.Fields(P::Age), row.Fields(P::Ageunit));
    case 10: return DateText(row.Fields(source));
    case 14: return FeeText(row.Fields(source));
    case 16:
    case 17:
    case 18:
    case 19:
    case 20: {
        const QVariant &v = row.Fields(source);
        return IsNullOrEmpty(v) ? QString() : CellText(v) + QStringLiteral("\r\n");
    }
    default: return CellText(row.Fields(source));
    }
}

namespace {
// Equal values whose texts are equal: the same type and value (a text by its
// characters, a date-time also by its kind of time: local, UTC or an offset); other types never match.
bool SameValue(const QVariant &a, int type, const QVariant &b)
{
    // The types must match before the casts below, which read the stored value directly as that
    // type.
    if (type != b.typeId())
        return false;
    switch (type) {
    case QMetaType::UnknownType: return true;   // both Null
    case QMetaType::QString: {
        const auto *x = static_cast<const QString *>(a.constData()), *y = static_cast<const QString *>(b.constData());
        return (x->constData() == y->constData() && x->size() == y->size()) || *x == *y;
    }
    case QMetaType::Double: return *static_cast<const double *>(a.constData()) == *static_cast<const double *>(b.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(a.constData()) == *static_cast<const qlonglong *>(b.constData());
    case QMetaType::QDate: return *static_cast<const QDate *>(a.constData()) == *static_cast<const QDate *>(b.constData());
    case QMetaType::QDateTime: {
        const auto *x = static_cast<const QDateTime *>(a.constData()), *y = static_cast<const QDateTime *>(b.constData());
        return x->timeSpec() == y->timeSpec() && *x == *y;
    }
    default: return false;
    }
}

// A hash for finding a value met before: equal numbers and dates hash alike
// (-0.0 as 0.0); a text by its string, which the data layer shares among
// equal texts (an equal text in another string is just not found).
size_t ValueHash(const QVariant &v, int type)
{
    switch (type) {
    case QMetaType::QString: {
        const auto *t = static_cast<const QString *>(v.constData());
        return qHash(quintptr(t->constData())) ^ size_t(t->size());
    }
    case QMetaType::Double: {
        const double d = *static_cast<const double *>(v.constData());
        return qHash(d == 0 ? 0.0 : d);
    }
    case QMetaType::LongLong: return qHash(*static_cast<const qlonglong *>(v.constData()));
    case QMetaType::QDate: return qHash(static_cast<const QDate *>(v.constData())->toJulianDay());
    case QMetaType::QDateTime: return qHash(static_cast<const QDateTime *>(v.constData())->toMSecsSinceEpoch());
    // Null and the types not listed hash to 0. Null then matches in SameValue, while the others do
    // not and have their text made anew.
    default: return 0;
    }
}

// Columns whose text has to be formed from the value. Each column with its own case in
// ResultCellText must be here, or Text would skip that case.
bool MadeColumn(int column)
{
    switch (column) {
    case 3: case 10: case 11: case 14: case 16: case 17: case 18: case 19: case 20: return true;
    default: return false;
    }
}
// A power of two, because the hash is cut to a slot with & 63: hash 130 lands in slot 2.
constexpr size_t kMadeSlots = 64;
const QVariant kNoUnit;
}  // namespace

struct ResultCellTexts::Made {
    struct Slot {
        bool used = false;
        QVariant source, unit;
        QString text;
    };
    Slot entries[kMadeSlots];
};

ResultCellTexts::ResultCellTexts() : made_(new Made[kResultColumns]) {}
// Defined here, where Made is complete; unique_ptr cannot delete an array of a type that is just
// declared.
ResultCellTexts::~ResultCellTexts() = default;

QString ResultCellTexts::Text(const Recordset &row, int column)
{
    const QVariant &v = row.Fields(ResultColumnAt(column).source);
    const int type = v.typeId();
    if (!MadeColumn(column))   // the value's own text: nothing made
        return type == QMetaType::QString ? *static_cast<const QString *>(v.constData()) : CellText(v);
    const QVariant &unit = column == 3 ? row.Fields(P::Ageunit) : kNoUnit;
    const int unitType = unit.typeId();
    // One entry per slot: another value with the same slot number overwrites the earlier one. That
    // costs a remake of the text, not a wrong text, since the full value and unit are compared
    // first.
    Made::Slot &slot = made_[column].entries[(ValueHash(v, type) ^ (ValueHash(unit, unitType) * 31)) & (kMadeSlots - 1)];
    if (slot.used && SameValue(v, type, slot.source) && SameValue(unit, unitType, slot.unit))
        return slot.text;
    slot.used = true;
    slot.source = v;
    slot.unit = unit;
    slot.text = ResultCellText(row, column);
    return slot.text;
}
