#pragma once
// The median time of a few runs of one piece of work, so one slow run (a page-in, another
// process) does not decide a figure.
#include <algorithm>
#include <chrono>
#include <vector>

template <typename Work>
double MedianMs(int runs, Work work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto begin = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
