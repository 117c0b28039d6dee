#pragma once
// The one clock that date- and time-dependent code reads. Tests can stop it at a chosen
// moment or move it; otherwise it follows the system clock.
#include <cstdint>

class Clock {
public:
    // Milliseconds since 1970-01-01 00:00 UTC.
    static int64_t NowMs();
    // Seconds since 1970-01-01 00:00 UTC.
    static int64_t NowSeconds();
    // Milliseconds since an arbitrary start that never goes backwards while the clock is
    // not set (GetTickCount's role); a set clock reports its own time here as well.
    static int64_t TickMs();

    // Stops the clock at the given moment; later calls of NowMs give it until Advance,
    // SetNow or UseSystemTime.
    static void SetNow(int64_t msSinceEpoch);
    static void Advance(int64_t ms);
    static void UseSystemTime();
    static bool IsSet();
};
