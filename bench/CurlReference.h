#pragma once
// The outside reference of the download benchmarks: curl fetching the same address into a
// file, timed as a whole process run.
#include "testsupport/ChildProcess.h"

#include <chrono>
#include <cstdio>
#include <string>

// Seconds curl takes to fetch url into target; the file is removed afterwards.
inline double CurlDownloadSeconds(const std::string& url, const std::string& target)
{
    const auto start = std::chrono::steady_clock::now();
    if (ChildProcess::Run({"curl", "-s", "-f", "-o", target, url}, "/dev/null") != 0)
        std::fprintf(stderr, "curl failed\n");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::remove(target.c_str());
    return seconds;
}
