#include "celltext.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "db.h"
#include "numeric.h"

namespace {
// Date-time texts as the layer may hand them over (typed values, or text from
// a driver that reports the column as text).
QDateTime ParseDateTime(const QString &text, bool *hasTime)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?\\s*$"));
    QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return {};
    QTime t(0, 0, 0);
    *hasTime = m.capturedLength(4) > 0;
    if (*hasTime) {
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!t.isValid())
            return {};
    }
    return QDateTime(d, t);
}
}  // namespace

bool IsNullOrEmpty(const QVariant &value)
{
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

QString NumberText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    double v = 0;
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        v = value.toString().trimmed().toDouble(&ok);
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            v = value.toDouble();
            ok = true;
        }
        break;
    }
    if (!ok)
        return value.toString();
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e15)
        return QString::number(static_cast<qlonglong>(v));
    return QString::number(v, 'g', 15);
}

QString DateText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    bool hasTime = false;
    QDateTime dt = ParseDateTime(value.toString(), &hasTime);
    if (dt.isValid())
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString();
}

QString DateTimeText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    QDateTime dt;
    if (value.typeId() == QMetaType::QDateTime) {
        dt = value.toDateTime();
    } else if (value.typeId() == QMetaType::QDate) {
        dt = QDateTime(value.toDate(), QTime(0, 0));
    } else {
        bool hasTime = false;
        dt = ParseDateTime(value.toString(), &hasTime);
        if (!dt.isValid())
            return value.toString();
    }
    QTime t = dt.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString CellText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::QDate: return DateText(value);
    case QMetaType::QDateTime: return DateTimeText(value);
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return NumberText(value);
    default: return value.toString();
    }
}

QString AgeText(const QVariant &age, const QVariant &unit)
{
    return NumberText(age) + CellText(unit);
}

namespace {
constexpr std::int64_t kMaxCents = std::numeric_limits<std::int64_t>::max();
// The nudge of a fee, per unit of the fee: 10^-15 of its hundred times.
constexpr double kFeeNudge = 1e-13;

// The rule on a double, step by step as SQLite evaluates SqlFeeCents.
bool RoundedCents(double v, std::int64_t *cents)
{
    const double hundred = v * 100;
    const double nudge = v * kFeeNudge;
    double r = hundred + nudge;
    if (!(std::fabs(r) < 9.0e18))
        return false;
    if (std::fabs(r) <= 4503599627370496.0)   // 2^52: beyond it no fraction is left
        r = std::trunc(r < 0 ? r - 0.5 : r + 0.5);
    *cents = static_cast<std::int64_t>(r);
    return true;
}
}  // namespace

QString SqlFeeCents(const QString &column) { return SqlFeeCents(column, CurrentSqlDialect()); }

QString SqlFeeCents(const QString &column, SqlDialect dialect)
{
    if (dialect == SqlDialect::SqlServer)
        return QStringLiteral("round(%1*100,0)").arg(column);
    return QStringLiteral("round(%1*100+%1*%2,0)")
        .arg(column, QString::number(kFeeNudge, 'g', QLocale::FloatingPointShortest));
}

bool FeeCents(const QVariant &value, std::int64_t *cents)
{
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qlonglong v = value.toLongLong();
        if (v > kMaxCents / 100 || v < -(kMaxCents / 100))
            return false;
        *cents = v * 100;
        return true;
    }
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        if (v > qulonglong(kMaxCents / 100))
            return false;
        *cents = std::int64_t(v) * 100;
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float: return RoundedCents(value.toDouble(), cents);
    default: {
        double v = 0;
        return IsNumeric(value.toString(), &v) && RoundedCents(v, cents);
    }
    }
}

std::int64_t AmountCents(const QVariant &value)
{
    std::int64_t cents = 0;
    return FeeCents(value, &cents) ? cents : 0;
}

QString CentsText(std::int64_t cents)
{
    const bool negative = cents < 0;
    const std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(static_cast<int>(a % 100), 2, 10, QLatin1Char('0'));
}

QString FeeText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    std::int64_t cents = 0;
    if (FeeCents(value, &cents))
        return CentsText(cents);
    double v = 0;
    // A number too large for 64-bit cents is shown as it is.
    return IsNumeric(value.toString(), &v) ? NumberText(value) : value.toString();
}
