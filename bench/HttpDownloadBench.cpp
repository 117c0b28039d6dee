// 100 MB from lighttpd on loopback into memory: through the downloader, and through the
// curl tool into a file in memory (/dev/shm) in the same run. Then the memory that a whole
// download with its hand-over in a BSTR (as callers get it) needs beyond what the process
// held before, against the file's size.
#include "bench/CurlReference.h"
#include "foundation/BstrConversion.h"
#include "foundation/http/CWebGrab.h"
#include "testsupport/LighttpdServer.h"
#include "testsupport/TestHome.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
constexpr size_t kFileSize = 100u * 1024 * 1024;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return 0;
}

// The peak resident size starts again from the current one.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double OurDownload(const std::string& url, double& peakRatio)
{
    const long before = StatusKb("VmRSS");
    ResetPeak();
    CWebGrab grab;
    std::string bytes;
    const auto start = std::chrono::steady_clock::now();
    const int result = grab.DownloadToBuffer(QString::fromStdString(url), bytes, QString(), nullptr, 0);
    const double seconds = Seconds(start);
    if (result != CWebGrab::Complete || bytes.size() != kFileSize)
        std::fprintf(stderr, "the downloader received %zu of %zu bytes\n", bytes.size(), kFileSize);
    BSTR data = StdStringToBstr(bytes);
    std::string().swap(bytes);
    peakRatio = double(StatusKb("VmHWM") - before) * 1024 / double(kFileSize);
    SysFreeString(data);
    return seconds;
}

} // namespace

int main()
{
    TestHome::Enter();
    LighttpdServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "lighttpd did not start: %s\n", server.LogText().c_str());
        return 1;
    }
    server.PutFile("volume.bin", std::string(kFileSize, 'v'));
    const std::string url = server.BaseUrl() + "/volume.bin";
    double ours = 1e9;
    double curl = 1e9;
    double peakRatio = 0;
    for (int round = 0; round < 3; ++round) {
        double ratio = 0;
        ours = std::min(ours, OurDownload(url, ratio));
        peakRatio = std::max(peakRatio, ratio);
        curl = std::min(curl, CurlDownloadSeconds(url, "/dev/shm/calvoro-bench-" + std::to_string(getpid())));
    }
    std::printf("bench http_download_vs_curl: %.2f ratio (target <= 1.5)\n", ours / curl);
    std::printf("bench http_peak_memory_ratio: %.2f ratio (target <= 4)\n", peakRatio);
    server.Stop();
    TestHome::Leave();
    return 0;
}
