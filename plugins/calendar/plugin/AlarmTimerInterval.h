#pragma once
// How long the calendar's alarm timer waits before its next tick.
#include "platform/COleDateTime.h"

#include <cstdint>

struct AlarmTimerInterval {
    // While a view is dragged, and while the plug-in is paused.
    static constexpr int kDraggingMs = 1000;
    static constexpr int kPausedMs = 15000;
    // With no alarm anywhere.
    static constexpr int kNoAlarmSeconds = 999;
    // While an alarm waits the timer looks again at least this often, so that an alarm
    // rings on time after a suspend or a change of the clock.
    static constexpr int kLongestWaitMs = 60000;

    // The wait after a tick that found no drag and no pause: one second past the whole
    // seconds to the next alarm (at least one), or the 999 s of no alarm; nextAlarm 0 is none.
    static int UntilNextAlarm(DATE now, DATE nextAlarm);
    static int ForTick(bool dragging, bool paused, DATE now, DATE nextAlarm);
};
