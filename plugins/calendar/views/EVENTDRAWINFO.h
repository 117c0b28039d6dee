#pragma once
// The place of one timed item in a timeline: its column among the items that overlap it,
// their number, and the pixel span of that group.
#include <cstdint>

struct EVENTDRAWINFO {
    int32_t column = 0;
    int32_t columnCount = 1;
    int32_t groupBottom = 0;
    int32_t groupTop = 0;
};
