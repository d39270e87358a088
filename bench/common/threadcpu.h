#pragma once
// The CPU time the calling thread has used (user and system), in ms. On a
// machine shared with other work a section's wall-clock time also holds the
// time it waited for a CPU; its thread's CPU time does not, so benchmarks
// that run on one thread judge their ratios by it and print both.
#include <ctime>

inline double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Wall-clock and thread CPU milliseconds of one section.
struct SectionTimer {
    SectionTimer() { restart(); }
    void restart()
    {
        clock_gettime(CLOCK_MONOTONIC, &wall0);
        cpu0 = ThreadCpuMs();
    }
    double wallMs() const
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return double(ts.tv_sec - wall0.tv_sec) * 1e3 + double(ts.tv_nsec - wall0.tv_nsec) / 1e6;
    }
    double cpuMs() const { return ThreadCpuMs() - cpu0; }
    timespec wall0{};
    double cpu0 = 0;
};
