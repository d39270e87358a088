#include "celltext.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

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

QString FeeText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    double v = 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        v = value.toDouble();
        break;
    default:
        if (!IsNumeric(value.toString(), &v))
            return value.toString();
    }
    return QString::number(v, 'f', 2);
}
