/*
 * Does the ODBC work on a single statement: it collects driver errors, binds the caller's values
 * to the `?` markers and fetches the result into memory. Failures travel as a DiagInfo; a
 * default-constructed one means success. FetchAll describes the columns, copies the rows as raw
 * cells into a CellStore and hands them out as a MemRecordset, which needs the statement handle no
 * more. Decoding is put off until Fields is asked for a value, and a few caches there keep
 * repeated texts cheap. Changes made with SetField lie over the cells, and Update turns those of
 * the current row into one optimistic update statement.
 */
#include "db_odbc.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <map>

namespace dbodbc {

// ---- diagnostics -------------------------------------------------------------

DiagInfo ReadDiag(SQLSMALLINT handleType, SQLHANDLE handle)
{
    // Marked as failed before any record is read, so a handle that yields no record still reports
    // a failure.
    DiagInfo d;
    d.failed = true;
    // Diagnostic records count from 1. The first one fills sqlState, native and message; the later
    // ones only add to states and allMessages.
    for (SQLSMALLINT i = 1; i < 20; ++i) {
        SQLCHAR state[8] = {0};
        SQLINTEGER native = 0;
        std::vector<SQLCHAR> message(1024);
        SQLSMALLINT length = 0;
        SQLRETURN r = SQLGetDiagRec(handleType, handle, i, state, &native, message.data(),
                                    static_cast<SQLSMALLINT>(message.size()), &length);
        // The message was cut: `length` is its full length without the terminator, so 1500 bytes
        // need a buffer of 1501. Reading a record does not use it up, so the same number can be
        // asked for again.
        if (r == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            message.resize(static_cast<size_t>(length) + 1);
            r = SQLGetDiagRec(handleType, handle, i, state, &native, message.data(),
                              static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!SQL_SUCCEEDED(r))
            break;
        const QString stateText = QString::fromLatin1(reinterpret_cast<const char *>(state));
        // If the second read was cut as well, `length` may exceed what the buffer holds, hence the
        // clamp to the bytes before the terminator.
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(message.data()),
                                               std::min<int>(length, static_cast<int>(message.size()) - 1));
        if (i == 1) {
            d.sqlState = stateText;
            d.native = native;
            d.message = text;
        } else {
            d.allMessages += QLatin1Char('\n');
        }
        d.states << stateText;
        d.allMessages += text;
    }
    // No record at all: the general-error state HY000 stands in, so that sqlState, states and the
    // texts are filled for every failure.
    if (d.states.isEmpty()) {
        d.sqlState = QStringLiteral("HY000");
        d.states << d.sqlState;
        d.message = QStringLiteral("driver error without diagnostics");
        d.allMessages = d.message;
    }
    return d;
}

bool Stmt::alloc(SQLHDBC dbc)
{
    // Frees the handle held so far, so one Stmt can be allocated again and again without leaking.
    free();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h))) {
        // Reset by hand, so that a later free() does not pass on a handle that was never given
        // out.
        h = SQL_NULL_HSTMT;
        return false;
    }
    return true;
}

void Stmt::free()
{
    // The null check and the reset below let free() run any number of times.
    if (h != SQL_NULL_HSTMT) {
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        h = SQL_NULL_HSTMT;
    }
}

// ---- parameters ----------------------------------------------------------------

namespace {

// Zero padding to fixed widths makes text order equal to date order: 2024-03-05 sorts before
// 2024-11-01, which an unpadded 2024-3-5 would not.
QByteArray DateText(const QDate &d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return QByteArray(buf);
}

// Fractions of a second are dropped, giving 19 characters such as 2024-03-05 07:08:09.
QByteArray DateTimeText(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                  t.minute(), t.second());
    return QByteArray(buf);
}

SQL_TIMESTAMP_STRUCT TimestampOf(const QDate &d, const QTime &t)
{
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = static_cast<SQLSMALLINT>(d.year());
    ts.month = static_cast<SQLUSMALLINT>(d.month());
    ts.day = static_cast<SQLUSMALLINT>(d.day());
    ts.hour = static_cast<SQLUSMALLINT>(t.hour());
    ts.minute = static_cast<SQLUSMALLINT>(t.minute());
    ts.second = static_cast<SQLUSMALLINT>(t.second());
    ts.fraction = 0;
    return ts;
}

} // namespace

// Binds each value to its marker, position 0 to marker 1. The driver is given addresses and reads
// them when the statement runs, so `buffers` must stay alive and untouched until then. The first
// value that cannot be bound ends the work.
DiagInfo BindParams(SQLHSTMT h, const DbParams &params, Dialect dialect, ParamBuffers *buffers)
{
    // Sized once, before the first bind: a vector growing inside the loop would move the elements
    // whose addresses the driver already holds.
    buffers->assign(static_cast<size_t>(params.size()), ParamBuffer());
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        ParamBuffer &b = (*buffers)[static_cast<size_t>(i)];
        const SQLUSMALLINT number = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN r;
        const int type = v.typeId();
        // Two lengths matter here: the buffer length counts UTF-8 bytes, the column size on SQL
        // Server counts characters. A text of two Chinese characters has 6 bytes and is declared
        // there with size 2. Above 4000 characters, the most an nvarchar(n) holds, the long type
        // is used.
        auto bindText = [&](const QByteArray &utf8, int characters) {
            b.bytes = utf8;
            b.indicator = b.bytes.size();
            SQLSMALLINT sqlType = SQL_VARCHAR;
            // At least 1, since a column size of 0 is refused by drivers as an invalid precision;
            // the indicator still carries the true length 0 of an empty text.
            SQLULEN size = static_cast<SQLULEN>(std::max<qsizetype>(1, b.bytes.size()));
            if (dialect == Dialect::SqlServer) {
                sqlType = characters > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                size = static_cast<SQLULEN>(std::max(1, characters));
            } else if (b.bytes.size() > 8000) {
                sqlType = SQL_LONGVARCHAR;
            }
            return SQLBindParameter(h, number, SQL_PARAM_INPUT, SQL_C_CHAR, sqlType, size, 0,
                                    const_cast<char *>(b.bytes.constData()), b.bytes.size(), &b.indicator);
        };
        if (!v.isValid() || v.isNull()) {
            // The indicator alone says Null, so no data address is needed. A null QVariant keeps
            // its type, which is how a typed Null for an image column is told from a plain one.
            b.indicator = SQL_NULL_DATA;
            if (type == QMetaType::QByteArray)   // a Null image: binary, or SQL Server refuses the type
                r = SQLBindParameter(h, number, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY, 1, 0, nullptr, 0,
                                     &b.indicator);
            else
                r = SQLBindParameter(h, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                                     &b.indicator);
        } else {
            switch (type) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::ULong:
            case QMetaType::ULongLong:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                // Whole numbers of each width, and bool as 0 or 1, travel as one 64-bit type; 19
                // is the number of digits it can need.
                b.integer = v.toLongLong();
                b.indicator = 0;
                r = SQLBindParameter(h, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &b.integer, 0,
                                     &b.indicator);
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                b.real = v.toDouble();
                b.indicator = 0;
                r = SQLBindParameter(h, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &b.real, 0,
                                     &b.indicator);
                break;
            case QMetaType::QByteArray:
                // The copy kept in the ParamBuffer holds the bytes alive until the statement runs.
                // More than 8000 bytes exceed a varbinary(n), so those go as the long type.
                b.bytes = v.toByteArray();
                b.indicator = b.bytes.size();
                r = SQLBindParameter(h, number, SQL_PARAM_INPUT, SQL_C_BINARY,
                                     b.bytes.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY,
                                     static_cast<SQLULEN>(std::max<qsizetype>(1, b.bytes.size())), 0,
                                     const_cast<char *>(b.bytes.constData()), b.bytes.size(), &b.indicator);
                break;
            case QMetaType::QDate:
            case QMetaType::QDateTime: {
                // A QDate becomes midnight for the timestamp binding, while on SQLite it keeps its
                // ten-character form without a time.
                const bool dateOnly = type == QMetaType::QDate;
                const QDate d = dateOnly ? v.toDate() : v.toDateTime().date();
                const QTime t = dateOnly ? QTime(0, 0) : v.toDateTime().time();
                // The 19 handed to bindText has no effect on this path, even for a date of 10
                // characters, because the character count is looked at only for SQL Server.
                if (dialect == Dialect::Sqlite) {
                    // One canonical text form, so that ranges compare as text.
                    r = bindText(dateOnly ? DateText(d) : DateTimeText(QDateTime(d, t)), 19);
                } else {
                    // The 19 below is the length of yyyy-MM-dd HH:mm:ss; with 0 decimal digits it
                    // matches the fraction TimestampOf sets to 0.
                    b.timestamp = TimestampOf(d, t);
                    b.indicator = sizeof b.timestamp;
                    r = SQLBindParameter(h, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                                         &b.timestamp, sizeof b.timestamp, &b.indicator);
                }
                break;
            }
            case QMetaType::QTime:
                r = bindText(v.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8(), 8);
                break;
            // Types not listed above go as the text QVariant makes of them; one it cannot convert
            // gives an empty text, not Null.
            default: {
                const QString s = v.toString();
                r = bindText(s.toUtf8(), static_cast<int>(s.size()));
                break;
            }
            }
        }
        // Read at once, because the next ODBC call on this handle would clear the diagnostics.
        if (!SQL_SUCCEEDED(r))
            return ReadDiag(SQL_HANDLE_STMT, h);
    }
    return DiagInfo();
}

// ---- reading -------------------------------------------------------------------

DiagInfo FetchSingleInteger(SQLHSTMT h, qlonglong *value)
{
    // Reads the first column of the first row. No row and a Null both give 0, so a caller cannot
    // tell them from a real 0.
    SQLRETURN r = SQLFetch(h);
    if (r == SQL_NO_DATA) {
        *value = 0;
        return DiagInfo();
    }
    if (!SQL_SUCCEEDED(r))
        return ReadDiag(SQL_HANDLE_STMT, h);
    SQLBIGINT v = 0;
    SQLLEN ind = 0;
    r = SQLGetData(h, 1, SQL_C_SBIGINT, &v, sizeof v, &ind);
    if (!SQL_SUCCEEDED(r))
        return ReadDiag(SQL_HANDLE_STMT, h);
    *value = ind == SQL_NULL_DATA ? 0 : v;
    // Rows left over are dropped here, so that the handle can run another statement.
    SQLCloseCursor(h);
    return DiagInfo();
}

namespace {

enum class ColKind { Integer, Real, Decimal, Text, Binary, Date, DateTime };

ColKind KindOf(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return ColKind::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return ColKind::Real;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return ColKind::Decimal;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return ColKind::Binary;
    // Each pair lists the ODBC 3 type code and the older ODBC 2 one, since a driver may report
    // either.
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return ColKind::Date;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return ColKind::DateTime;
    // Types not listed, such as times and GUIDs, are read in the driver's character form, so they
    // still give a readable value.
    default:
        return ColKind::Text;
    }
}

struct Column {
    QString name;      // label
    QString baseName;  // column of the table, for the write-back
    ColKind kind;
    // Digits after the decimal point as the driver describes them; looked at only when a Decimal
    // value is decoded.
    SQLSMALLINT scale;
};

// Reads a character or binary value whole, in chunks when it is large. A
// value that fits the caller's buffer stays there (*data/*length point into
// it); a larger one is gathered in *overflow. Returns false on a driver error.
bool ReadChunks(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT cType, char *small, SQLLEN smallSize,
                const char **data, qsizetype *length, QByteArray *overflow, bool *isNull)
{
    // Character reads end each piece with a NUL that takes one byte of the buffer, binary reads do
    // not. The size sums below rest on this: a 2048-byte buffer carries 2047 bytes of text or 2048
    // of binary data.
    const SQLLEN terminator = cType == SQL_C_CHAR ? 1 : 0;
    SQLLEN ind = 0;
    *isNull = false;
    SQLRETURN r = SQLGetData(h, col, cType, small, smallSize, &ind);
    // The driver has nothing left to give for this column, which counts as an empty value, not as
    // Null.
    if (r == SQL_NO_DATA) {
        *data = small;
        *length = 0;
        return true;
    }
    if (!SQL_SUCCEEDED(r))
        return false;
    if (ind == SQL_NULL_DATA) {
        *isNull = true;
        return true;
    }
    // On each call `ind` is the length that was still to be read before it, or SQL_NO_TOTAL when
    // the driver cannot tell.
    if (ind != SQL_NO_TOTAL && ind <= smallSize - terminator) {
        *data = small;
        *length = static_cast<qsizetype>(ind);
        return true;
    }
    // Larger than the first buffer: keep what came and fetch the rest straight
    // into the gathering array (no zeroed scratch buffer, no second copy).
    const qsizetype first = static_cast<qsizetype>(smallSize - terminator);
    QByteArray &acc = *overflow;
    acc.clear();
    // With the total known, one allocation takes the whole value and the resizing below moves
    // nothing.
    if (ind != SQL_NO_TOTAL)
        acc.reserve(static_cast<qsizetype>(ind + terminator));
    acc.append(small, first);
    // Sized to finish in one more call. A text of 5000 bytes: 2047 came first, so the chunk is
    // 5000 - 2047 + 1 = 2954, and that call reports 2953 remaining, which fits. With an unknown
    // total it goes on in steps of 65536.
    SQLLEN chunk = ind != SQL_NO_TOTAL ? std::max<SQLLEN>(ind - first + terminator, 1) : 65536;
    for (;;) {
        const qsizetype have = acc.size();
        acc.resize(have + static_cast<qsizetype>(chunk));
        r = SQLGetData(h, col, cType, acc.data() + have, chunk, &ind);
        // The value ended exactly with the piece before, so the room just added is taken off
        // again.
        if (r == SQL_NO_DATA) {
            acc.resize(have);
            break;
        }
        if (!SQL_SUCCEEDED(r))
            return false;
        if (ind != SQL_NO_TOTAL && ind <= chunk - terminator) {
            acc.resize(have + static_cast<qsizetype>(ind));
            break;
        }
        // A full chunk: its last byte is the NUL for text, and cutting it off lets the next piece
        // join on without a gap.
        acc.resize(have + static_cast<qsizetype>(chunk - terminator));
        // What is left plus room for a NUL. For text with chunk 65536 and `ind` 100000, 65535
        // bytes came and 34465 remain, so the next chunk is 100000 - 65536 + 2 = 34466.
        if (ind != SQL_NO_TOTAL)   // the driver told the rest: make room for it at once
            chunk = std::max<SQLLEN>(ind - chunk + 2 * terminator, 1);
    }
    *data = acc.constData();
    *length = acc.size();
    return true;
}

// Reads exactly n characters as a decimal number. Any other character, a sign or blank included,
// gives -1, which no valid result can be.
int Digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// Looks at the first ten characters only; the callers judge what follows. An impossible day such
// as 2023-02-30 passes the digit checks but gives an invalid QDate.
QDate ParseDatePart(const QByteArray &t)
{
    if (t.size() < 10 || t[4] != '-' || t[7] != '-')
        return QDate();
    const char *p = t.constData();
    const int y = Digits(p, 4), m = Digits(p + 5, 2), d = Digits(p + 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return QDate();
    return QDate(y, m, d);
}

// Date columns hold 'yyyy-MM-dd' (SQLite) or the driver's date text; what
// does not read as a date is handed back as text.
QVariant DateValue(const QByteArray &t)
{
    const QDate d = ParseDatePart(t);
    // The length is tested before t[10] is looked at. A time after the date is dropped:
    // '2024-03-05 00:00:00' gives the date 2024-03-05.
    if (d.isValid() && (t.size() == 10 || t[10] == ' ' || t[10] == 'T'))
        return d;
    return QString::fromUtf8(t);
}

// Takes a bare date (midnight), HH:mm, HH:mm:ss, or seconds with a fraction. Whatever does not
// match comes back as its text, so nothing stored is lost to a failed parse.
QVariant DateTimeValue(const QByteArray &t)
{
    const QDate d = ParseDatePart(t);
    if (!d.isValid())
        return QString::fromUtf8(t);
    if (t.size() == 10)
        return QDateTime(d, QTime(0, 0));
    if (t.size() >= 16 && (t[10] == ' ' || t[10] == 'T') && t[13] == ':') {
        const char *p = t.constData();
        const int hh = Digits(p + 11, 2), mm = Digits(p + 14, 2);
        int ss = 0, ms = 0;
        bool ok = hh >= 0 && mm >= 0;
        if (ok && t.size() >= 19) {
            ok = t[16] == ':' && (ss = Digits(p + 17, 2)) >= 0;
            if (ok && t.size() > 20 && t[19] == '.') {
                // At most three digits of the fraction count, and short ones are scaled up to
                // milliseconds: .5 gives 500, .25 gives 250, and .1234567 gives 123.
                const int n = std::min<int>(3, static_cast<int>(t.size()) - 20);
                const int frac = Digits(p + 20, n);
                ok = frac >= 0;
                ms = n == 1 ? frac * 100 : n == 2 ? frac * 10 : frac;
            } else if (ok && t.size() > 19) {
                // Anything else after the seconds, such as a zone suffix or a dot without digits,
                // makes the value stay text.
                ok = false;
            }
        } else if (ok && t.size() != 16) {
            ok = false;
        }
        // QTime checks the ranges, so 24:00 or a minute of 60 is not valid and falls through to
        // the text.
        const QTime time(hh, mm, ss, ms);
        if (ok && time.isValid())
            return QDateTime(d, time);
    }
    return QString::fromUtf8(t);
}

QVariant DecimalValue(const QByteArray &t, SQLSMALLINT scale)
{
    bool ok = false;
    // A whole number too large for 64 bits fails the conversion and goes on to the double below. A
    // column with scale 2 gives a double even when its text is a plain 12.
    if (scale == 0 && !t.contains('.')) {
        const qlonglong v = t.toLongLong(&ok);
        if (ok)
            return v;
    }
    const double d = t.toDouble(&ok);
    if (ok)
        return d;
    return QString::fromUtf8(t);
}

// Accepts a plain name or one with a single qualifier, such as dbo.item. Update puts table and
// column names straight into its SQL text, where no marker can stand, so names of another shape
// are turned down.
bool IsIdentifier(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return re.match(s).hasMatch();
}

// The table of "select <list> from <table> [where ...|order by ...]".
QString SingleTableOf(const QString &statement)
{
    // After the table name only where, order by or the end may follow, so an alias, a comma or a
    // join breaks the match. An empty result makes the row set read-only.
    static const QRegularExpression re(
        QStringLiteral("^\\s*select\\s+(.*?)\\s+from\\s+([A-Za-z_][A-Za-z0-9_.]*)\\s*((where|order\\s+by)\\b.*)?;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(statement);
    if (!m.hasMatch())
        return QString();
    // A select inside the field list would let the pattern match although fields come from
    // elsewhere, and after distinct a row no longer stands for one table row.
    static const QRegularExpression nested(QStringLiteral("\\b(select|distinct)\\b"), QRegularExpression::CaseInsensitiveOption);
    if (nested.match(m.captured(1)).hasMatch())
        return QString();
    const QString table = m.captured(2);
    return IsIdentifier(table) ? table : QString();
}

// The fetched values, compact and row-major: a 16-byte cell per field, and
// the bytes of texts (dates and decimals too, as read) in large blocks. A
// value becomes a QVariant only when it is read, so a row set of many rows
// costs no allocation per field. Growing never moves what was stored.
class CellStore {
public:
    struct Cell {
        qint64 value = 0;   // a whole number, a double's bits, a text's place, a blob's index
        qint32 size = -1;   // -1 Null; a text's byte count
    };

    // Blocks of a power of two cells (at least 1024 rows): a cell is found
    // by a shift and a mask.
    void setColumns(size_t columns)
    {
        // Must run before the first cell is added, since storing and finding both rely on the
        // shift. Five columns need 5120 cells, so the shift becomes 13, a block of 8192.
        blockShift_ = 10;
        while ((size_t(1) << blockShift_) < std::max<size_t>(columns, 1) * 1024)
            ++blockShift_;
    }
    void addNull() { push(Cell()); }
    // For numbers and blobs the size is just a mark for "not Null"; it says nothing about their
    // length.
    void addInteger(qint64 v) { push({v, 0}); }
    void addReal(double v)
    {
        qint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        push({bits, 0});
    }
    // A text equal to the one in `same` (a cell of the same field) is stored
    // as that cell, its bytes not copied again.
    void addText(const char *data, qsizetype size, Cell *same)
    {
        // A `same` that holds nothing yet has size -1 and so equals no text. On a match both cells
        // point at the same bytes, which Fields later spots by comparing pointers alone.
        if (same && same->size == size && std::memcmp(text(*same), data, static_cast<size_t>(size)) == 0) {
            push(*same);
            return;
        }
        addText(data, size);
        if (same)
            *same = (*this)[size_ - 1];
    }
    void addText(const char *data, qsizetype size)
    {
        // A text is kept in one piece: when it does not fit, the rest of the block is left unused.
        // One larger than 1 MiB gets a block of its own size. Older blocks stay where they are, so
        // pointers into them remain good.
        if (textBlocks_.empty() || textUsed_ + size > textCapacity_) {
            textCapacity_ = std::max<qsizetype>(size, kTextBlock);
            textBlocks_.emplace_back(new char[static_cast<size_t>(textCapacity_)]);
            textUsed_ = 0;
        }
        if (size > 0)
            std::memcpy(textBlocks_.back().get() + textUsed_, data, static_cast<size_t>(size));
        // The block number sits in the upper 32 bits and the offset in the lower 32: block 2,
        // offset 100 is stored as (2 << 32) + 100, and text() takes it apart again.
        push({static_cast<qint64>(textBlocks_.size() - 1) << 32 | textUsed_, static_cast<qint32>(size)});
        textUsed_ += size;
    }
    void addBlob(QByteArray bytes)
    {
        blobs_.push_back(std::move(bytes));
        push({static_cast<qint64>(blobs_.size() - 1), 0});
    }

    const Cell &operator[](size_t i) const { return cells_[i >> blockShift_][i & ((size_t(1) << blockShift_) - 1)]; }
    size_t size() const { return size_; }
    const char *text(const Cell &c) const
    {
        return textBlocks_[static_cast<size_t>(c.value >> 32)].get() + (c.value & 0xFFFFFFFF);
    }
    double real(const Cell &c) const
    {
        double v = 0;
        std::memcpy(&v, &c.value, sizeof v);
        return v;
    }
    const QByteArray &blob(const Cell &c) const { return blobs_[static_cast<size_t>(c.value)]; }

private:
    static constexpr qsizetype kTextBlock = 1 << 20;
    void push(const Cell &c)
    {
        // Each block reserves its full size at once, so push_back never moves cells; when the
        // outer list grows, only the block headers move.
        if (cells_.empty() || cells_.back().size() == (size_t(1) << blockShift_)) {
            cells_.emplace_back();
            cells_.back().reserve(size_t(1) << blockShift_);
        }
        cells_.back().push_back(c);
        ++size_;
    }

    unsigned blockShift_ = 10;
    size_t size_ = 0;
    std::vector<std::vector<Cell>> cells_;
    std::vector<std::unique_ptr<char[]>> textBlocks_;
    qsizetype textUsed_ = 0, textCapacity_ = 0;
    std::vector<QByteArray> blobs_;
};

// Fields returns a reference, so the Null for a position outside the rows or fields has to outlive
// the call.
const QVariant kNull;

// FetchAll fills the public members and then calls finish(); until that call the set counts as
// having no rows. Cells are not altered after that: changes live in changed_ and decoded values in
// decoded_.
class MemRecordset : public Recordset {
public:
    std::vector<Column> columns;
    CellStore cells;   // row-major
    QString statement;
    QString table;                 // empty: not writable

    int RecordCount() const override { return rows_; }
    int FieldCount() const override { return static_cast<int>(columns.size()); }
    QString FieldName(int position) const override
    {
        return position >= 0 && position < FieldCount() ? columns[static_cast<size_t>(position)].name : QString();
    }
    // Looks first for a value set in memory, then for the one already made for this row, and only
    // then decodes the cell. It writes to the mutable decoded_, so even reads of one row set must
    // not run on two threads at once.
    const QVariant &Fields(int position) const override
    {
        if (position < 0 || position >= FieldCount() || pos_ < 0 || pos_ >= rows_)
            return kNull;
        const size_t index = static_cast<size_t>(pos_) * columns.size() + static_cast<size_t>(position);
        if (!changed_.empty()) {
            const auto it = changed_.find(index);
            if (it != changed_.end())
                return it->second;
        }
        Decoded &d = decoded_[static_cast<size_t>(position)];
        // One value per field is kept, so reading the same field of the same row repeatedly
        // decodes it once.
        if (d.row == pos_)
            return d.value;
        d.row = pos_;
        const CellStore::Cell &cell = cells[index];
        const ColKind kind = columns[static_cast<size_t>(position)].kind;
        if (cell.size < 0) {
            d.value.clear();
            // The cleared value no longer belongs to the old text. If `bytes` were kept, the next
            // row holding that text would match it and show Null.
            d.bytes = nullptr;
            return d.value;
        }
        switch (kind) {
        case ColKind::Integer: d.value = QVariant(static_cast<qlonglong>(cell.value)); break;
        case ColKind::Real: d.value = QVariant(cells.real(cell)); break;
        case ColKind::Binary: d.value = QVariant(cells.blob(cell)); break;
        default: {
            // The same bytes as the value made last in this field give the
            // same value: a run of equal texts shares one string.
            const char *p = cells.text(cell);
            const size_t size = static_cast<size_t>(cell.size);
            // The pointer test catches texts that addText stored once for a run of equal rows, and
            // spares comparing their bytes.
            if (d.bytes && d.size == cell.size && (d.bytes == p || std::memcmp(d.bytes, p, size) == 0))
                break;
            d.bytes = p;
            d.size = cell.size;
            // So do values made before in this field (departments, doctors,
            // units and the like take few values), while that pays.
            Seen *slot = nullptr;
            // The first 256 lookups are always made. After that, 64 hits out of 256 keep the
            // search going, while 63 end it for good, since neither counter moves any more.
            if (d.looked < kSeenTrial || d.found * 4 >= d.looked) {
                ++d.looked;
                if (!d.seen)
                    d.seen.reset(new Seen[kSeen]);
                // Each hash has just one slot, and a newer text simply replaces the older one
                // there. An unused slot has size -1, so its null pointer is never compared.
                slot = &d.seen[TextHash(p, size) & (kSeen - 1)];
                if (slot->size == cell.size && std::memcmp(slot->bytes, p, size) == 0) {
                    ++d.found;
                    Assign(&d.value, slot->value);
                    break;
                }
            }
            // Borrows the stored bytes without copying; the decoders below return dates, numbers
            // or fresh strings, none of which refer back to it.
            const QByteArray t = QByteArray::fromRawData(p, cell.size);
            switch (kind) {
            case ColKind::Date: d.value = DateValue(t); break;
            case ColKind::DateTime: d.value = DateTimeValue(t); break;
            case ColKind::Decimal: d.value = DecimalValue(t, columns[static_cast<size_t>(position)].scale); break;
            default:
                // Writes into the string the variant already holds, which saves building a new
                // variant. data() detaches first, so a copy taken by the caller keeps its old
                // text.
                if (d.value.typeId() == QMetaType::QString)
                    *static_cast<QString *>(d.value.data()) = QString::fromUtf8(p, cell.size);
                else
                    d.value = QVariant(QString::fromUtf8(p, cell.size));
                break;
            }
            if (slot) {
                // The pointer may be kept because text blocks are not moved or freed while the row
                // set lives.
                slot->bytes = p;
                slot->size = cell.size;
                Assign(&slot->value, d.value);
            }
            break;
        }
        }
        return d.value;
    }
    void MoveNext() override
    {
        // Stops one place behind the last row, where EOF_ is true and Fields gives Null.
        if (pos_ < rows_)
            ++pos_;
        // Without its originals a change can no longer be written by Update; the values in
        // changed_ stay, so the row still reads as it was set.
        originals_.clear();
    }
    void MoveFirst() override
    {
        pos_ = 0;
        originals_.clear();
    }
    // With no rows the position 0 already counts as past the end, so an empty set is at its end
    // from the start.
    bool EOF_() const override { return pos_ >= rows_; }
    int AbsolutePosition() const override { return pos_; }

    void SetField(int position, const QVariant &value) override
    {
        if (position < 0 || position >= FieldCount() || pos_ < 0 || pos_ >= rows_)
            return;
        // Only the first change of a field notes the old value, because the update must match what
        // the database holds. Setting 5 to 6 and then to 7 keeps 5 as the original.
        if (originals_.find(position) == originals_.end())
            originals_[position] = Fields(position);
        changed_[static_cast<size_t>(pos_) * columns.size() + static_cast<size_t>(position)] = value;
    }

    // Example: with key id, row 12 and qty set from 5 to 7, this sends "update item set qty = ?
    // where id = ? and qty = ?" with 7, 12 and 5. Refusals are found before anything is sent.
    QueryResult Update() override
    {
        QueryResult result;
        // Nothing was changed in this row, which counts as success and sends no statement.
        if (originals_.empty())
            return result;
        const auto refuse = [&](const QString &why) {
            result.errorNumber = kErrNoDriverNumber;
            result.errorText = statement + QLatin1Char('\r') + why;
            return result;
        };
        if (table.isEmpty())
            return refuse(QStringLiteral("rows of this statement cannot be written back (one table only)"));
        if (pos_ < 0 || pos_ >= rows_)
            return refuse(QStringLiteral("no current row"));
        QStringList keys = PrimaryKeyColumns(table);
        if (keys.isEmpty())
            keys << columns.front().baseName;
        QList<int> keyPositions;
        for (const QString &key : keys) {
            // Compared with the table's own column name, not the label, so a key selected under
            // another label is still found.
            int found = -1;
            for (int i = 0; i < FieldCount(); ++i)
                if (columns[static_cast<size_t>(i)].baseName.compare(key, Qt::CaseInsensitive) == 0)
                    found = i;
            if (found < 0)
                return refuse(QStringLiteral("key column %1 is not among the fields").arg(key));
            keyPositions << found;
        }
        QStringList sets;
        DbParams params;
        // Values must be added in the order of the markers, first those of the set list, then
        // those of the where part.
        for (const auto &change : originals_) {
            const QString &name = columns[static_cast<size_t>(change.first)].baseName;
            if (!IsIdentifier(name))
                return refuse(QStringLiteral("field %1 cannot be written back").arg(change.first));
            sets << name + QStringLiteral(" = ?");
            params << Fields(change.first);
        }
        QStringList where;
        for (int k : keyPositions) {
            const auto changed = originals_.find(k);
            // When the key itself was changed, the database row still has the old key, so that one
            // is matched.
            const QVariant keyValue = changed != originals_.end() ? changed->second : Fields(k);
            if (keyValue.isNull() || !IsIdentifier(columns[static_cast<size_t>(k)].baseName))
                return refuse(QStringLiteral("the row has no usable key"));
            where << columns[static_cast<size_t>(k)].baseName + QStringLiteral(" = ?");
            params << keyValue;
        }
        // Optimistic: the changed fields must still hold what was read, so a
        // change made meanwhile on another workstation is never overwritten.
        for (const auto &change : originals_) {
            // Key fields are already matched by their old value above.
            if (std::find(keyPositions.begin(), keyPositions.end(), change.first) != keyPositions.end())
                continue;
            const QString &name = columns[static_cast<size_t>(change.first)].baseName;
            // In SQL a comparison with Null is not true even for Null, so "= ?" would find no row
            // here.
            if (change.second.isNull()) {
                where << name + QStringLiteral(" is null");
            } else {
                where << name + QStringLiteral(" = ?");
                params << change.second;
            }
        }
        const QString sql = QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QStringLiteral(", "))
            + QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
        qlonglong rows = 0;
        result = WriteBack(sql, params, &rows);
        // An update that touches no row is no error to the driver, so the conflict shows only in
        // the row count.
        if (result.ok() && rows == 0) {
            result.errorNumber = kErrRowChanged;
            result.errorText = TextRowChanged();
        }
        // The new values stay in changed_, so the row goes on showing them, and the next SetField
        // takes them as its originals. After a failure the originals are kept, and Update can be
        // called again.
        if (result.ok())
            originals_.clear();
        return result;
    }

    void finish()
    {
        // Holds because FetchAll adds one cell per column for each row: 12 cells in 3 columns make
        // 4 rows. Call it after the last cell.
        rows_ = columns.empty() ? 0 : static_cast<int>(cells.size() / columns.size());
        pos_ = 0;
        decoded_.clear();
        decoded_.resize(columns.size());
    }

private:
    // Texts made before in a field, by a hash of their bytes; a field looks
    // there for kSeenTrial values, then only while one in four is found.
    struct Seen {
        const char *bytes = nullptr;
        qint32 size = -1;
        QVariant value;
    };
    // kSeen has to stay a power of two, since a slot is picked by masking the hash with kSeen - 1.
    static constexpr unsigned kSeen = 64, kSeenTrial = 256;
    // A text value assigned as a string, without the variant's type dispatch.
    static void Assign(QVariant *to, const QVariant &from)
    {
        if (to->typeId() == QMetaType::QString && from.typeId() == QMetaType::QString)
            *static_cast<QString *>(to->data()) = *static_cast<const QString *>(from.constData());
        else
            *to = from;
    }
    static size_t TextHash(const char *p, size_t size)
    {
        // FNV-1a over the first and the last 16 bytes, and the size.
        size_t h = 1469598103934665603ull ^ size;
        auto mix = [&h](const char *q, size_t n) {
            for (size_t i = 0; i < n; ++i)
                h = (h ^ static_cast<unsigned char>(q[i])) * 1099511628211ull;
        };
        mix(p, std::min<size_t>(size, 16));
        // Starts no earlier than byte 16, so no byte is mixed twice: 20 bytes add 16 to 19, 40
        // bytes add 24 to 39. Texts that differ only in between share a hash, which costs a lookup
        // but gives no wrong value, as the bytes are compared afterwards.
        if (size > 16)
            mix(p + std::max<size_t>(16, size - 16), std::min<size_t>(size - 16, 16));
        // Folds the upper bits down, because the slot is chosen from the lowest six bits alone.
        return h ^ (h >> 29);
    }
    // The value of each field as last made, the reference Fields hands out
    // (valid until the row set moves or the field is set).
    struct Decoded {
        int row = -1;
        QVariant value;
        const char *bytes = nullptr;   // the stored text it was made from
        qint32 size = 0;
        std::unique_ptr<Seen[]> seen;
        unsigned looked = 0, found = 0;
    };
    mutable std::vector<Decoded> decoded_;
    std::map<size_t, QVariant> changed_;   // fields set in memory, by cell
    int rows_ = 0;
    int pos_ = 0;
    std::map<int, QVariant> originals_;   // changed fields of the current row: value before the change
};

} // namespace

// Fetches the whole result; `out` is set only on success. With noResult, or when no part of a
// batch returns columns, the outcome is a set without fields or rows.
DiagInfo FetchAll(SQLHSTMT h, const QString &statement, Dialect dialect, bool noResult,
                  std::shared_ptr<Recordset> *out)
{
    auto rs = std::make_shared<MemRecordset>();
    rs->statement = statement;
    SQLSMALLINT count = 0;
    if (!noResult) {
        SQLNumResultCols(h, &count);
        while (count == 0) {   // e.g. a batch whose first parts return no rows
            const SQLRETURN r = SQLMoreResults(h);
            if (r == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(r))
                return ReadDiag(SQL_HANDLE_STMT, h);
            SQLNumResultCols(h, &count);
        }
    }
    if (count > 0) {
        rs->table = SingleTableOf(statement);
        rs->columns.reserve(static_cast<size_t>(count));
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c) {
            SQLCHAR name[256] = {0};
            SQLSMALLINT nameLength = 0, type = 0, scale = 0, nullable = 0;
            SQLULEN size = 0;
            if (!SQL_SUCCEEDED(SQLDescribeCol(h, c, name, sizeof name, &nameLength, &type, &size, &scale, &nullable)))
                return ReadDiag(SQL_HANDLE_STMT, h);
            Column col;
            col.name = QString::fromUtf8(reinterpret_cast<const char *>(name));
            col.kind = KindOf(type);
            col.scale = scale;
            // The label serves as the column name unless the driver knows better. It is asked only
            // for a single-table select, as nothing but Update uses the name.
            col.baseName = col.name;
            if (!rs->table.isEmpty()) {
                char base[256] = {0};
                SQLSMALLINT baseLength = 0;
                if (SQL_SUCCEEDED(SQLColAttribute(h, c, SQL_DESC_BASE_COLUMN_NAME, base, sizeof base, &baseLength, nullptr))
                    && base[0])
                    col.baseName = QString::fromUtf8(base);
            }
            rs->columns.push_back(col);
        }
        const size_t columnCount = rs->columns.size();
        rs->cells.setColumns(columnCount);
        // Fields are bound where the driver allows reading the other fields
        // with SQLGetData around bound ones, so the fetch fills them without
        // a call per field: whole and floating numbers always, texts (also
        // dates and decimals, read as text) on SQLite. Its driver copies a
        // bound text into a buffer of the bound size, padding it out, so each
        // text buffer starts small and grows a little past the longest value
        // seen (up to kBoundTextMax); a value that did not fit is read whole
        // again with SQLGetData, which that driver starts from the value's
        // beginning.
        struct Bound {
            SQLBIGINT integer = 0;
            double real = 0;
            SQLLEN ind = 0;
            bool bound = false;
            std::vector<char> text;   // the buffer of a text bound as SQL_C_CHAR
            CellStore::Cell last;     // the field's text in the row before (size -1: none)
        };
        constexpr size_t kBoundTextFirst = 16, kBoundTextMax = 4096;
        // Sized once and not grown after, because the driver writes into these elements on every
        // fetch.
        std::vector<Bound> bound(columnCount);
        auto bindText = [&](size_t c, size_t size) {
            Bound &b = bound[c];
            // The new buffer is bound before the old one is let go. The swap keeps its address, so
            // what the driver was given now belongs to b.text, and the old buffer is freed on
            // return.
            std::vector<char> buffer(size);
            if (!SQL_SUCCEEDED(SQLBindCol(h, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, buffer.data(),
                                          static_cast<SQLLEN>(size), &b.ind)))
                return;   // the old buffer, if any, stays bound and alive
            b.text.swap(buffer);
            b.bound = true;
        };
        if (CanBindAndGetData()) {
            for (size_t c = 0; c < columnCount; ++c) {
                const SQLUSMALLINT n = static_cast<SQLUSMALLINT>(c + 1);
                Bound &b = bound[c];
                const ColKind kind = rs->columns[c].kind;
                // A bind that fails is no error: `bound` stays false and the field is read with
                // SQLGetData on each row.
                if (kind == ColKind::Integer)
                    b.bound = SQL_SUCCEEDED(SQLBindCol(h, n, SQL_C_SBIGINT, &b.integer, sizeof b.integer, &b.ind));
                else if (kind == ColKind::Real)
                    b.bound = SQL_SUCCEEDED(SQLBindCol(h, n, SQL_C_DOUBLE, &b.real, sizeof b.real, &b.ind));
                else if (kind != ColKind::Binary && dialect == Dialect::Sqlite)
                    bindText(c, kBoundTextFirst);
            }
        }
        // Shared by all fields that are not bound; the bytes in it last only until the next read,
        // so each value is stored before the loop goes on.
        char small[2048];
        QByteArray overflow;
        for (;;) {
            SQLRETURN r = SQLFetch(h);
            if (r == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(r))
                return ReadDiag(SQL_HANDLE_STMT, h);
            // Fields are taken from left to right, as many drivers require for SQLGetData, and
            // each pass adds exactly one cell or gives up the fetch. This keeps the row-major
            // positions right.
            for (size_t c = 0; c < columnCount; ++c) {
                const Column &col = rs->columns[c];
                const SQLUSMALLINT n = static_cast<SQLUSMALLINT>(c + 1);
                Bound &b = bound[c];
                SQLLEN ind = 0;
                switch (col.kind) {
                case ColKind::Integer: {
                    if (b.bound) {
                        if (b.ind == SQL_NULL_DATA)
                            rs->cells.addNull();
                        else
                            rs->cells.addInteger(b.integer);
                        break;
                    }
                    SQLBIGINT v = 0;
                    r = SQLGetData(h, n, SQL_C_SBIGINT, &v, sizeof v, &ind);
                    if (!SQL_SUCCEEDED(r))
                        return ReadDiag(SQL_HANDLE_STMT, h);
                    if (ind == SQL_NULL_DATA)
                        rs->cells.addNull();
                    else
                        rs->cells.addInteger(v);
                    break;
                }
                case ColKind::Real: {
                    if (b.bound) {
                        if (b.ind == SQL_NULL_DATA)
                            rs->cells.addNull();
                        else
                            rs->cells.addReal(b.real);
                        break;
                    }
                    double v = 0;
                    r = SQLGetData(h, n, SQL_C_DOUBLE, &v, sizeof v, &ind);
                    if (!SQL_SUCCEEDED(r))
                        return ReadDiag(SQL_HANDLE_STMT, h);
                    if (ind == SQL_NULL_DATA)
                        rs->cells.addNull();
                    else
                        rs->cells.addReal(v);
                    break;
                }
                default: {
                    bool isNull = false;
                    const char *data = nullptr;
                    qsizetype length = 0;
                    const bool binary = col.kind == ColKind::Binary;
                    if (b.bound && b.ind == SQL_NULL_DATA) {
                        isNull = true;
                    } else if (b.bound && b.ind >= 0 && b.ind < static_cast<SQLLEN>(b.text.size())) {
                        data = b.text.data();
                        length = static_cast<qsizetype>(b.ind);
                    } else {
                        if (!ReadChunks(h, n, binary ? SQL_C_BINARY : SQL_C_CHAR, small, sizeof small, &data, &length,
                                        &overflow, &isNull))
                            return ReadDiag(SQL_HANDLE_STMT, h);
                        // A bound text that did not fit: room for the next one.
                        if (b.bound && !isNull && b.text.size() < kBoundTextMax
                            && static_cast<size_t>(length) >= b.text.size()) {
                            // Length, NUL and an eighth more, rounded up to 16: a text of 40 bytes
                            // wants 46 and gets 48. The new buffer is used from the next fetch on;
                            // the current value has already been read.
                            const size_t want = static_cast<size_t>(length) + 1 + static_cast<size_t>(length) / 8;
                            bindText(c, std::min(kBoundTextMax, (want + 15) / 16 * 16));
                        }
                    }
                    // Bytes gathered in `overflow` can be moved out, since ReadChunks clears the
                    // array before filling it again; bytes in `small` must be copied, for the next
                    // field overwrites them.
                    if (isNull)
                        rs->cells.addNull();
                    else if (!binary)
                        rs->cells.addText(data, length, &b.last);   // made into a value when read
                    else if (data == overflow.constData() && length == overflow.size())
                        rs->cells.addBlob(std::move(overflow));   // gathered there: handed over, not copied
                    else
                        rs->cells.addBlob(QByteArray(data, length));
                    break;
                }
                }
            }
        }
    }
    // Only now is the row count known; it also places the set on its first row.
    rs->finish();
    *out = rs;
    return DiagInfo();
}

} // namespace dbodbc
