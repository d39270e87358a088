#pragma once
// Texts of database values in list cells, shared by the lists of both
// workstations: Null is empty text, numbers are plain, dates and date-times
// have one fixed form whatever the machine's locale.
#include <QString>
#include <QVariant>

QString CellText(const QVariant &value);              // Null "", numbers plain, dates as below
QString NumberText(const QVariant &value);            // plain digits, "." decimals, no grouping
QString DateText(const QVariant &value);              // yyyy-MM-dd
QString DateTimeText(const QVariant &value);          // yyyy-MM-dd HH:mm:ss, date alone at 00:00:00
QString AgeText(const QVariant &age, const QVariant &unit);   // 45 and 岁 give 45岁
// An amount as "0.00": 12.5 gives 12.50; Null and empty text stay empty, a
// text that is no number stays as it is.
QString FeeText(const QVariant &value);
bool IsNullOrEmpty(const QVariant &value);
