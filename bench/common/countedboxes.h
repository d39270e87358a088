#pragma once
// A message box during a benchmark means a step failed: each is counted and
// its text printed, and it takes its default answer instead of waiting.
#include "msgbox.h"

#include <cstdio>

inline void CountMessageBoxes(int *boxes)
{
    SetMsgBoxResponder([boxes](const MsgBoxRequest &r) {
        ++*boxes;
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return DefaultAnswer(r);
    });
}
