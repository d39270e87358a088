/*
 * Defines how a yyxx row reads as grid text: the column captions and widths, the wording of the
 * status, and the cutting of an age cell into number and unit.
 */
#include "appointmentrows.h"

#include "celltext.h"
#include "db.h"
#include "numeric.h"
#include "yyxx.h"

namespace Tavolo {

const QVector<ListColumn> &AppointmentColumns()
{
    static const QVector<ListColumn> columns = {
        {QStringLiteral("预约时间"), 2300}, {QStringLiteral("预约编号"), 1000}, {QStringLiteral("检查号"), 1000},
        {QStringLiteral("病人姓名"), 1000}, {QStringLiteral("性别"), 800},      {QStringLiteral("年龄"), 850},
        {QStringLiteral("科别"), 1000},     {QStringLiteral("床号"), 850},      {QStringLiteral("住院号"), 1100},
        {QStringLiteral("门诊号"), 1000},   {QStringLiteral("检查日期"), 0},    {QStringLiteral("联系方式"), 0},
        {QStringLiteral("预约医师"), 0},    {QStringLiteral("收费金额"), 1000}, {QStringLiteral("登记人"), 1000},
        {QStringLiteral("申请医师"), 1000}, {QStringLiteral("临床诊断"), 0},    {QStringLiteral("状态"), 1235},
    };
    return columns;
}

QString StatusText(const QVariant &zt)
{
    double v = 0;
    // Null or non-numeric text gives an empty cell, so an unset status looks different from a
    // stored 0, shown as "--".
    if (zt.isNull() || !IsNumeric(zt.toString(), &v))
        return QString();
    if (v == 0)
        return QStringLiteral("--");
    if (v == 1)
        return QStringLiteral("完成");
    return QString();
}

QStringList AppointmentCells(const Recordset &row)
{
    return Yyxx::ListCells(row, FeeText, StatusText);
}

void SplitAge(const QString &cell, QString *count, QString *unit)
{
    int n = 0;
    while (n < cell.size()) {
        const QChar c = cell.at(n);
        // isDigit also accepts the digits of other scripts; the limit of 128 keeps them out. "3个月"
        // stops at n = 1, "30" runs to its end.
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.' && c != u'+' && c != u'-')
            break;
        ++n;
    }
    *count = cell.left(n);
    *unit = cell.mid(n);
}

} // namespace Tavolo
