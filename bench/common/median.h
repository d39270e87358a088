#pragma once
// The middle value of a set of timings or ratios (the upper of the two middle
// ones for an even count), for any container of doubles.
#include <algorithm>

template <typename Values>
double Median(Values values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
