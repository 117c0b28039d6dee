/*
 * Gives out the time from one shared atomic: while it holds a fixed moment the readers return
 * that, otherwise they ask the system or steady clock.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>

namespace {
// INT64_MIN means "follow the system clock"; a single atomic keeps reads lock-free.
constexpr int64_t kSystem = INT64_MIN;
std::atomic<int64_t> g_fixedMs{kSystem};
} // namespace

int64_t Clock::NowMs()
{
    const int64_t fixed = g_fixedMs.load(std::memory_order_relaxed);
    if (fixed != kSystem)
        return fixed;
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t Clock::NowSeconds()
{
    const int64_t ms = NowMs();
    // Rounds down before 1970 as well: -1 ms gives -((1 + 999) / 1000) = -1, not 0.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

int64_t Clock::TickMs()
{
    const int64_t fixed = g_fixedMs.load(std::memory_order_relaxed);
    if (fixed != kSystem)
        return fixed;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Clock::SetNow(int64_t msSinceEpoch)
{
    // A moment equal to the marker is moved by 1 ms, so the clock still counts as set.
    g_fixedMs.store(msSinceEpoch == kSystem ? kSystem + 1 : msSinceEpoch);
}

void Clock::Advance(int64_t ms)
{
    // On a running clock this also stops it.
    SetNow(NowMs() + ms);
}

void Clock::UseSystemTime()
{
    g_fixedMs.store(kSystem);
}

bool Clock::IsSet()
{
    return g_fixedMs.load(std::memory_order_relaxed) != kSystem;
}
