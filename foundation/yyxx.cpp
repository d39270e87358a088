#include "yyxx.h"

#include "celltext.h"

#include <QDateTime>

namespace Yyxx {

QString DayStatement()
{
    return QStringLiteral("select * from yyxx where yylx=? and yydate between ? and ?");
}

DbParams DayParams(int type, const QDate &day)
{
    return {type, QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))};
}

QStringList ListCells(const Recordset &row, ValueText feeText, ValueText statusText)
{
    return {DateTimeText(row.Fields(Yydate)),
            NumberText(row.Fields(Yyid)),
            CellText(row.Fields(Brid)),
            CellText(row.Fields(Brname)),
            CellText(row.Fields(Sex)),
            AgeText(row.Fields(Age), row.Fields(Ageunit)),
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
