#include "plugins/calendar/plugin/AlarmTimerInterval.h"

#include <algorithm>
#include <cmath>

int AlarmTimerInterval::UntilNextAlarm(DATE now, DATE nextAlarm)
{
    if (nextAlarm <= 0)
        return kNoAlarmSeconds * 1000 + 1000;
    // In 64 bits: an alarm months ahead would overflow a 32-bit count of milliseconds.
    const double seconds = std::trunc((nextAlarm - now) * 86400.0);
    const int64_t whole = std::clamp<double>(seconds, 1.0, 1e12);
    return int(std::min<int64_t>(whole * 1000 + 1000, kLongestWaitMs));
}

int AlarmTimerInterval::ForTick(bool dragging, bool paused, DATE now, DATE nextAlarm)
{
    if (dragging)
        return kDraggingMs;
    if (paused)
        return kPausedMs;
    return UntilNextAlarm(now, nextAlarm);
}
