#pragma once
// The report query without its window: the conditions as typed, the one
// select they make (every typed value bound), and the result grid's columns
// and cell texts.
#include <QDate>
#include <QString>
#include <memory>

#include "db.h"

class Recordset;

// What the condition controls hold. An invalid date is a picker without a day.
struct ReportQueryConditions {
    QDate DT1, DT2;
    QString Text3, Text4, Text5, Text6, Text7, Text8, Text9, Text10, Text11, Text12, Text13, Text14, Text15;
};

enum class ReportQueryProblem {
    None,
    NoCondition,         // "请输入有效查询条件"
    AgeUpperNotNumber,   // "年龄上限应该为数字"
    AgeLowerNotNumber,   // "年龄下限应该为数字"
};
QString ReportQueryProblemText(ReportQueryProblem problem);

struct ReportQueryStatement {
    // The present conditions joined by " and ", markers only ("" when none).
    QString Sql;
    QString statement;   // the select, empty when there is a problem
    DbParams params;
    ReportQueryProblem problem = ReportQueryProblem::None;
};

// The conditions in their fixed order. Days count whole: the examination date
// at or after DT1 and at or before the last second of DT2. Texts are used as typed (a
// box of spaces is a condition); "contains" keeps a typed "%" or "_" a
// wildcard. "年龄上限：" (Text9) is the upper bound, "年龄下限：" (Text10)
// the lower, both inclusive numbers. The select names the columns ctid to
// obligate5 (positions 0 to 24), so no image is read.
ReportQueryStatement BuildReportQuery(const ReportQueryConditions &conditions, SqlDialect dialect);

// The result grid: 22 columns, the last carrying the report id, never shown.
inline constexpr int kResultColumns = 22;
inline constexpr int kReportIdColumn = 21;
inline constexpr int kReportItemBoxes = 21;   // xm1 .. xm21, for columns 0 .. 20

struct ResultColumn {
    const char *header;
    int source;          // position in the report record
    int widthAtQuery;    // twips, when its box is ticked at the query
    int widthOnClick;    // twips, on a later click on its ticked box
    bool tickedAtOpen;
};
const ResultColumn &ResultColumnAt(int column);
// The caption of box xm(k + 1), which shows or hides column k (0 .. 20).
QString ReportItemCaption(int column);
// The boxes in the order they stand on the report items panel (column numbers).
const int *ReportItemBoxOrder();

// The text of result column `column` for the current row of the query's rows.
QString ResultCellText(const Recordset &row, int column);

// ResultCellText row after row: where a value turned into text (the age with
// its unit, a date, a number, a fee, a long text with its line end) equals a
// value met before in its column, the text made then is handed out again, so
// a result of many rows holds one string per distinct value.
class ResultCellTexts {
public:
    ResultCellTexts();
    ~ResultCellTexts();
    QString Text(const Recordset &row, int column);

private:
    struct Made;
    std::unique_ptr<Made[]> made_;   // per column, by a hash of the value
};
