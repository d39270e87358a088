/*
 * Turns database values into the text of list cells, and fees into whole cents. CellText goes by
 * the variant's type and hands dates to DateText and DateTimeText and numbers to NumberText; Null
 * becomes empty text, and a value that cannot be read as a number or a date falls back on its own
 * text. Fees take a second path: FeeCents yields an integer count of cents, on which AmountCents
 * and FeeText build, with CentsText as the way back to text. SqlFeeCents writes the same rounding
 * as an SQL expression, so it and RoundedCents must change together.
 */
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
    // The time is optional as a whole and so are its seconds; a fraction is accepted but not
    // captured, so it is dropped.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?\\s*$"));
    QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern lets 2024-02-30 through; the calendar check refuses it. An invalid QDateTime is
    // how the callers learn that the text is no date.
    if (!d.isValid())
        return {};
    QTime t(0, 0, 0);
    *hasTime = m.capturedLength(4) > 0;
    if (*hasTime) {
        // Absent seconds capture as empty text, which toInt reads as 0: "7:05" becomes 07:05:00.
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!t.isValid())
            return {};
    }
    return QDateTime(d, t);
}

// Two digits of n (0 .. 99) at p.
void PutTwo(char16_t *p, int n)
{
    p[0] = char16_t(u'0' + n / 10);
    p[1] = char16_t(u'0' + n % 10);
}

// "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" written digit by digit: a list
// fills many thousands of cells, and QDate::toString reads its format anew
// for each. Years outside 1 .. 9999 take Qt's own form.
QString DayText(const QDate &d)
{
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    // getDate gives zeros for an invalid date, so that case leaves here too, with Qt's empty text.
    if (y < 1 || y > 9999)
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    char16_t b[10];
    PutTwo(b, y / 100);
    // 2024 is written as the pairs 20 and 24.
    PutTwo(b + 2, y % 100);
    b[4] = u'-';
    PutTwo(b + 5, m);
    b[7] = u'-';
    PutTwo(b + 8, day);
    // The buffer has no terminator, hence the explicit length; QString copies the characters, so
    // the local array may go.
    return QString(reinterpret_cast<const QChar *>(b), 10);
}

QString DayTimeText(const QDateTime &dt)
{
    const QDate d = dt.date();
    if (d.year() < 1 || d.year() > 9999)
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QTime t = dt.time();
    QString text = DayText(d);
    // Growing from 10 to 19 keeps the day but leaves the new characters unset: each of the
    // positions 10 to 18 has to be written below. The data pointer is taken afterwards because
    // resizing may move the text.
    text.resize(19);
    char16_t *b = reinterpret_cast<char16_t *>(text.data());
    b[10] = u' ';
    PutTwo(b + 11, t.hour());
    b[13] = u':';
    PutTwo(b + 14, t.minute());
    b[16] = u':';
    PutTwo(b + 17, t.second());
    return text;
}

// The text of a QString value without copying the variant's string twice.
const QString *StringIn(const QVariant &value)
{
    // The pointer leads into the variant's own storage and holds only while that variant lives
    // unchanged.
    return value.typeId() == QMetaType::QString ? static_cast<const QString *>(value.constData()) : nullptr;
}
}  // namespace

bool IsNullOrEmpty(const QVariant &value)
{
    const QString *text = StringIn(value);
    return value.isNull() || (text && text->isEmpty());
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
    case QMetaType::Double:
    case QMetaType::Float:
        v = value.toDouble();
        ok = true;
        break;
    default:
        // Decimals may arrive as text: " 12.50 " is read as 12.5, with the point as decimal sign
        // in any locale.
        v = value.toString().trimmed().toDouble(&ok);
        break;
    }
    if (!ok)
        return value.toString();
    // Whole values go through an integer, so 12.0 gives 12 and minus zero gives 0. The finite test
    // and the bound keep the cast within 64 bits.
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e15)
        return QString::number(static_cast<qlonglong>(v));
    // Fifteen significant digits hide the residue of binary arithmetic: 0.1 + 0.2 gives 0.3.
    return QString::number(v, 'g', 15);
}

QString DateText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return DayText(*static_cast<const QDate *>(value.constData()));
    if (value.typeId() == QMetaType::QDateTime)
        return DayText(static_cast<const QDateTime *>(value.constData())->date());
    bool hasTime = false;
    QDateTime dt = ParseDateTime(value.toString(), &hasTime);
    if (dt.isValid())
        return DayText(dt.date());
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
    // Milliseconds do not count here: 00:00:00.500 is still shown as a date alone.
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return DayText(dt.date());
    return DayTimeText(dt);
}

QString CellText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString: return *StringIn(value);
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
    // A Null age adds nothing, so the unit then stands by itself.
    return NumberText(age) + CellText(unit);
}

namespace {
constexpr std::int64_t kMaxCents = std::numeric_limits<std::int64_t>::max();
// The nudge of a fee, per unit of the fee: 10^-15 of its hundred times.
constexpr double kFeeNudge = 1e-13;

// The rule on a double, step by step as SQLite evaluates SqlFeeCents.
bool RoundedCents(double v, std::int64_t *cents)
{
    // Two products and a sum, in the order of the SQL expression; folding them into one factor
    // could round differently. 1.005 * 100 gives 100.49999999999999 as a double; the nudge of
    // about 1e-13 lifts it just over 100.5, and the rounding below makes 101 cents.
    const double hundred = v * 100;
    const double nudge = v * kFeeNudge;
    double r = hundred + nudge;
    // Written as a negation so that NaN fails as well. The limit lies below 2^63, about 9.22e18,
    // so the cast at the end cannot overflow.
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
    // The column is inserted twice, so it must be a plain expression without side effects. The
    // shortest form of the constant reads back as the same double: column fee gives
    // round(fee*100+fee*1e-13,0).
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
        // Tested before multiplying, since signed overflow is undefined; the largest whole fee
        // accepted is 92233720368547758.
        if (v > kMaxCents / 100 || v < -(kMaxCents / 100))
            return false;
        *cents = v * 100;
        return true;
    }
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        // Compared while still unsigned: converted first, a huge value could turn negative and
        // pass.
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
    // A Null or unreadable fee adds nothing to a sum; a caller that must tell it from a fee of 0
    // needs FeeCents.
    return FeeCents(value, &cents) ? cents : 0;
}

QString CentsText(std::int64_t cents)
{
    const bool negative = cents < 0;
    // Negated as unsigned, because the smallest 64-bit integer has no positive counterpart in the
    // signed type.
    std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    // Written from the right: two decimals, the point, the whole part.
    char16_t b[24];
    // At most 19 digits, a point and a sign are written, 21 characters of the 24.
    int i = 24;
    b[--i] = char16_t(u'0' + a % 10);
    a /= 10;
    b[--i] = char16_t(u'0' + a % 10);
    a /= 10;
    b[--i] = u'.';
    // The loop runs at least once, so 5 cents become 0.05 and not .05.
    do {
        b[--i] = char16_t(u'0' + a % 10);
        a /= 10;
    } while (a);
    if (negative)
        b[--i] = u'-';
    return QString(reinterpret_cast<const QChar *>(b + i), 24 - i);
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
