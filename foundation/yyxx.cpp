#include "yyxx.h"

#include "celltext.h"
#include "db.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace Yyxx {

namespace {
// The age count in plain decimal digits, never with an exponent, and with as
// many digits as the stored number needs: the count that the lists split back
// from the cell is the stored number.
QString AgeCount(const QVariant &age)
{
    double v = 0;
    bool ok = false;
    switch (age.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        v = age.toDouble();
        ok = true;
        break;
    case QMetaType::QString:
        v = age.toString().trimmed().toDouble(&ok);
        break;
    default:
        break;
    }
    if (age.isNull() || !ok || !std::isfinite(v))
        return NumberText(age);
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}
} // namespace

QString DayStatement()
{
    return QStringLiteral("select * from yyxx where yylx=? and yydate between ? and ?");
}

DbParams DayParams(int type, const QDate &day)
{
    // After the last day a picker offers comes no date the database can hold.
    const QDate next = day.addDays(1);
    const QDateTime end = next.year() > 9999 ? DayEnd(day) : QDateTime(next, QTime(0, 0));
    return {type, QDateTime(day, QTime(0, 0)), end};
}

QStringList ListCells(const Recordset &row, ValueText feeText, ValueText statusText)
{
    return {DateTimeText(row.Fields(Yydate)),
            NumberText(row.Fields(Yyid)),
            CellText(row.Fields(Brid)),
            CellText(row.Fields(Brname)),
            CellText(row.Fields(Sex)),
            AgeCount(row.Fields(Age)) + CellText(row.Fields(Ageunit)),
            CellText(row.Fields(Bedid)),
            CellText(row.Fields(Sectionoffice)),
            CellText(row.Fields(Utpatientid)),
            CellText(row.Fields(Inpatientid)),
            CellText(row.Fields(Pgdate)),
            CellText(row.Fields(Lxfs)),
            CellText(row.Fields(Rpdr)),
            feeText(row.Fields(Sfje)),
            CellText(row.Fields(Djz)),
            CellText(row.Fields(Sqdoctor)),
            CellText(row.Fields(Lczd)),
            statusText(row.Fields(Zt))};
}

} // namespace Yyxx
