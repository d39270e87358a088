#pragma once
// Checks of what event processing brings about (a timer, a posted event, a
// delayed layout): events are processed until the condition holds or a
// generous deadline passes, then it is checked as EXPECT_* checks it, with
// the values in the message. A wait on a condition, never on a time or a
// number of event passes, so a slow or busy machine only takes longer. The
// condition must be one the change brings about: a state that already holds
// before the events are processed ends the wait at once.
#include <QTest>
#include <gtest/gtest.h>

inline constexpr int kEventuallyMs = 10000;

#define MRI_WAIT_FOR(condition) static_cast<void>(QTest::qWaitFor([&] { return bool(condition); }, kEventuallyMs))

#define EXPECT_EVENTUALLY_TRUE(condition) \
    do {                                  \
        MRI_WAIT_FOR(condition);          \
        EXPECT_TRUE(condition);           \
    } while (0)

#define EXPECT_EVENTUALLY_FALSE(condition) \
    do {                                   \
        MRI_WAIT_FOR(!(condition));        \
        EXPECT_FALSE(condition);           \
    } while (0)

#define EXPECT_EVENTUALLY_EQ(actual, expected) \
    do {                                       \
        MRI_WAIT_FOR((actual) == (expected));  \
        EXPECT_EQ(actual, expected);           \
    } while (0)
