#pragma once
// The six workload statistics without their window: the statements over a
// range of report days, and their rows with exact sums (fees in whole cents,
// 64-bit).
#include <QDate>
#include <QString>
#include <QVector>
#include <cstdint>

#include "celltext.h"   // the fees' cents and their text
#include "db.h"

inline constexpr int kReportTypes = 6;

// The button caption as stored (trailing spaces included), the title, and the
// headers of the three columns of statistic `reportType` (0 .. 5).
QString StatisticCaption(int reportType);
QString StatisticTitle(int reportType);
QString StatisticHeader(int reportType, int column);

// The statement of a statistic, markers only: the report day at or after the
// first day and at or before the last (both days whole). Statistics 3
// to 5 group an empty text and a missing value as one group.
QString StatisticStatement(int reportType);

struct StatisticRow {
    QString first;           // column 0
    QString second;          // column 1: the name (statistic 0) or the count
    std::int64_t cents = 0;  // column 2; an empty fee is 0
};

struct StatisticResult {
    QueryResult query;   // the layer's result (errorNumber 0 when rows came)
    QVector<StatisticRow> rows;
    std::int64_t feeCents = 0;
    std::int64_t countTotal = 0;
};

// Runs statistic `reportType` over the days first .. last.
StatisticResult RunStatistic(int reportType, const QDate &first, const QDate &last);

// The total row: "金额合计：" + sum + "   人次合计：" + count.
QString StatisticTotalText(std::int64_t feeCents, std::int64_t countTotal);
// The date row: "统计日期: yyyy年MM月dd日 - yyyy年MM月dd日".
QString StatisticDateText(const QDate &first, const QDate &last);
