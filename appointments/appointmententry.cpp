#include "appointmententry.h"

#include "celltext.h"
#include "numeric.h"

#include <QRegularExpression>
#include <limits>

namespace Tavolo {

bool NormaliseFee(const QString &typed, QString *normalised)
{
    if (typed.isEmpty()) {
        *normalised = QStringLiteral("0.00");
        return true;
    }
    if (!IsNumeric(typed))
        return false;
    *normalised = FeeText(typed);
    return true;
}

namespace {
// Significant digits of a plain decimal: "0.0250" has 2, "1200" has 2.
int SignificantDigits(const QString &plain)
{
    QString digits = plain;
    digits.remove(u'.');
    qsizetype first = 0, last = digits.size();
    while (first < last && digits[first] == u'0')
        ++first;
    while (last > first && digits[last - 1] == u'0')
        --last;
    return int(last - first);
}
} // namespace

QString AgeRefusal(const QString &typed)
{
    static const QRegularExpression plain(QStringLiteral("^(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (typed.isEmpty())
        return QString();
    if (plain.match(typed).hasMatch()) {
        // The age is stored as a number, which keeps 15 significant digits
        // (also through the database driver): more would be stored, and
        // shown, as another number.
        if (SignificantDigits(typed) <= std::numeric_limits<double>::digits10 && IsNumeric(typed))
            return QString();
        return QStringLiteral("年龄必须为数字,请重新输入");
    }
    if (!IsNumeric(typed))
        return QStringLiteral("年龄必须为数字,请重新输入");
    return QStringLiteral("年龄只能由数字和一个小数点组成,请重新输入");
}

QString OwnerRefusalText(const QString &registrar)
{
    return QStringLiteral("本预约为 [") + registrar + QStringLiteral("] 创建，你没有删除或者修改本预约的权限");
}

} // namespace Tavolo
