// The maker's scroll bar: its value stays within 0 and the maximum, and its
// change event is raised once per change unless the value was set quietly.
#include <gtest/gtest.h>

#include "hvscrollbar.h"

TEST(HvScrollbar, ValueRangeAndChange)
{
    HvScrollbar bar(Qt::Vertical);
    int changes = 0;
    QObject::connect(&bar, &HvScrollbar::Change, [&] { ++changes; });
    EXPECT_EQ(bar.Max(), 10);
    EXPECT_EQ(bar.LargeChange(), 1);

    struct Step { int set; int value; int changes; };
    const Step steps[] = {{3, 3, 1}, {3, 3, 1}, {-2, 0, 2}, {25, 10, 3}, {10, 10, 3}};
    for (const Step &s : steps) {
        bar.SetValue(s.set);
        EXPECT_EQ(bar.Value(), s.value) << s.set;
        EXPECT_EQ(changes, s.changes) << s.set;
    }
    bar.SetValueQuietly(4);
    EXPECT_EQ(bar.Value(), 4);
    EXPECT_EQ(changes, 3);

    bar.SetValueQuietly(0);
    bar.SetMax(-3);   // a maximum below 0 counts as 0
    EXPECT_EQ(bar.Max(), 0);
    bar.SetValue(1);
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(changes, 3);

    bar.SetBackColor(0xFF8000);
    EXPECT_EQ(bar.BackColor(), 0xFF8000u);
}
