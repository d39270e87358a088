#pragma once
// Texts of database values in list cells, shared by the lists of both
// workstations: Null is empty text, numbers are plain, dates and date-times
// have one fixed form whatever the machine's locale.
#include <QString>
#include <QVariant>
#include <cstdint>

enum class SqlDialect;

QString CellText(const QVariant &value);              // Null "", numbers plain, dates as below
QString NumberText(const QVariant &value);            // plain digits, "." decimals, no grouping
QString DateText(const QVariant &value);              // yyyy-MM-dd
QString DateTimeText(const QVariant &value);          // yyyy-MM-dd HH:mm:ss, date alone at 00:00:00
QString AgeText(const QVariant &age, const QVariant &unit);   // 45 and 岁 give 45岁
// Fees are shown and summed to the cent, a half away from zero, as they were
// written: 0.015 gives 0.02, although the double nearest to 0.015 lies below
// it. The one rule: a hundred times the fee plus 10^-13 times the fee (a
// nudge away from zero far below the distance from a half of any fee written
// with up to 6 decimals, far above a double's error), rounded half away from
// zero. FeeCents applies it to a value and SqlFeeCents in a statement, with
// the same arithmetic, so that a sum adds exactly the fees shown.
// FeeCents: the fee in whole cents; false for Null, for what is no number and
// for a fee beyond 64-bit cents.
bool FeeCents(const QVariant &value, std::int64_t *cents);
// The whole cents of a fee column (a column name, never user text) as an
// expression of the open connection's dialect. SQL Server's decimal column
// holds two decimals exactly and rounds them as they are.
QString SqlFeeCents(const QString &column);
QString SqlFeeCents(const QString &column, SqlDialect dialect);
// The fee in whole cents; 0 where FeeCents fails.
std::int64_t AmountCents(const QVariant &value);
// Whole cents as "0.00" (also negative amounts).
QString CentsText(std::int64_t cents);
// A fee as "0.00": 12.5 gives 12.50; Null and empty text stay empty, a text
// that is no number stays as it is.
QString FeeText(const QVariant &value);
bool IsNullOrEmpty(const QVariant &value);
