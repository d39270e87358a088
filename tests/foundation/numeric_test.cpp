/*
 * Runs IsNumeric over a table of texts and checks both its verdict and the double it writes
 * through the pointer: surrounding blanks, a sign, a bare leading or trailing point and an
 * exponent pass, while infinities, overflow and half-written numbers fail.
 */
#include "numeric.h"

#include <gtest/gtest.h>

TEST(Numeric, ReadsAsANumberTable)
{
    struct Case { const char *text; bool numeric; double value; };
    const Case cases[] = {
        {"0", true, 0},          {"42", true, 42},          {" 42 ", true, 42},       {"\t7\t", true, 7},
        {"-3", true, -3},        {"+3", true, 3},           {"2.5", true, 2.5},       {"-0.5", true, -0.5},
        {".5", true, 0.5},       {"5.", true, 5},           {"1e3", true, 1000},      {"1.5E-2", true, 0.015},
        {" -2.5e+2 ", true, -250}, {"007", true, 7},
        {"", false, 0},          {"   ", false, 0},          {"nan", false, 0},        {"NaN", false, 0},
        {"inf", false, 0},       {"-inf", false, 0},        {"Infinity", false, 0},   {"1e999", false, 0},
        {"abc", false, 0},       {"12a", false, 0},         {"1 2", false, 0},        {"1,000", false, 0},
        {"0x10", false, 0},      {"-", false, 0},           {".", false, 0},          {"e5", false, 0},
        {"1e", false, 0},        {"1e+", false, 0},         {"--1", false, 0},        {"1.2.3", false, 0},
    };
    for (const Case &c : cases) {
        // No row expects -99, so finding it afterwards shows that a rejected text wrote nothing,
        // while an accepted one must have replaced it.
        double v = -99;
        EXPECT_EQ(IsNumeric(QString::fromLatin1(c.text), &v), c.numeric) << '"' << c.text << '"';
        if (c.numeric)
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, -99) << c.text;   // untouched
    }
    // The value pointer may be left out when just the verdict is wanted.
    EXPECT_TRUE(IsNumeric(QStringLiteral("12")));
    EXPECT_FALSE(IsNumeric(QStringLiteral("１２")));   // full-width digits are text
    EXPECT_FALSE(IsNumeric(QStringLiteral("十二")));
}
