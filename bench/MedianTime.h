#pragma once
// Timing helpers the benchmarks share: the wall time of one piece of work, and the median of
// a few runs, so one slow run (a page-in, another process) does not decide a figure.
#include <algorithm>
#include <chrono>
#include <vector>

// Milliseconds the work took.
template <typename Work>
double ElapsedMs(Work&& work)
{
    const auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

// The middle value; 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Work>
double MedianMs(int runs, Work work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run)
        times.push_back(ElapsedMs(work));
    return Median(std::move(times));
}
