// The texts list cells show for the values the data layer hands out.
#include "celltext.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>
#include <limits>

// Feeds a table of variants through CellText, DateText, DateTimeText and FeeText, then checks
// NumberText, AgeText, CentsText and IsNullOrEmpty with single calls at their edges.
TEST(CellTextTest, ValuesAsListsShowThem)
{
    // Fee "-": no fee column's value.
    const struct {
        // The rows pin down the limits: 9007199254740993 is 2^53 + 1, which a double cannot hold,
        // so whole numbers must not pass through one. The double 0.015 lies slightly below its
        // decimal value and must still give the fee 0.02, and -0.125 rounds away from zero to
        // -0.13. A time of midnight is dropped from the text, while milliseconds are cut off.
        QVariant value;
        QString cell, date, dateTime, fee;
    } cases[] = {
        {QVariant(), "", "", "", ""},
        {QStringLiteral("王小明"), "王小明", "王小明", "王小明", "王小明"},
        {QString(""), "", "", "", ""},
        {QDate(2024, 2, 29), "2024-02-29", "2024-02-29", "2024-02-29", "-"},
        {QDate(1, 1, 1), "0001-01-01", "0001-01-01", "0001-01-01", "-"},
        {QDate(999, 12, 31), "0999-12-31", "0999-12-31", "0999-12-31", "-"},
        {QDate(9999, 12, 31), "9999-12-31", "9999-12-31", "9999-12-31", "-"},
        {QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58)), "2025-12-31 23:59:58", "2025-12-31",
         "2025-12-31 23:59:58", "-"},
        {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678)), "2026-01-02 03:04:05", "2026-01-02",
         "2026-01-02 03:04:05", "-"},
        {QDateTime(QDate(2026, 1, 2), QTime(0, 0)), "2026-01-02", "2026-01-02", "2026-01-02", "-"},
        {QStringLiteral("2026-1-2 7:08"), "2026-1-2 7:08", "2026-01-02", "2026-01-02 07:08:00", "2026-1-2 7:08"},
        {qlonglong(-42), "-42", "-42", "-42", "-42.00"},
        {qlonglong(9007199254740993), "9007199254740993", "9007199254740993", "9007199254740993",
         "9007199254740993.00"},
        {20.0, "20", "20", "20", "20.00"},
        {101.5, "101.5", "101.5", "101.5", "101.50"},
        {0.015, "0.015", "0.015", "0.015", "0.02"},
        {-0.125, "-0.125", "-0.125", "-0.125", "-0.13"},
        {1e15, "1e+15", "1e+15", "1e+15", "-"},
        {true, "1", "true", "true", "-"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.value.toString()));
        EXPECT_EQ(CellText(c.value), c.cell);
        EXPECT_EQ(DateText(c.value), c.date);
        EXPECT_EQ(DateTimeText(c.value), c.dateTime);
        // A null and an empty text do have a fee text, the empty one, so "-" is needed as the mark
        // for skipping the check.
        if (c.fee != QStringLiteral("-")) {
            EXPECT_EQ(FeeText(c.value), c.fee);
        }
    }
    EXPECT_EQ(NumberText(QStringLiteral(" 12.50 ")), QStringLiteral("12.5"));
    EXPECT_EQ(NumberText(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(AgeText(45.0, QStringLiteral("岁")), QStringLiteral("45岁"));
    EXPECT_EQ(AgeText(QVariant(), QStringLiteral("岁")), QStringLiteral("岁"));
    // The smallest int64 has no positive counterpart in its type, so simply negating it to format
    // the digits would overflow.
    EXPECT_EQ(CentsText(std::numeric_limits<std::int64_t>::min()), QStringLiteral("-92233720368547758.08"));
    EXPECT_EQ(CentsText(std::numeric_limits<std::int64_t>::max()), QStringLiteral("92233720368547758.07"));
    EXPECT_TRUE(IsNullOrEmpty(QVariant()));
    EXPECT_TRUE(IsNullOrEmpty(QString("")));
    // A single blank counts as content, and so does the number 0 below; nothing is trimmed or
    // converted first.
    EXPECT_FALSE(IsNullOrEmpty(QStringLiteral(" ")));
    EXPECT_FALSE(IsNullOrEmpty(0));
}
