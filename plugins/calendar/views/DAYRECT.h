#pragma once
// One day area painted by the last painting of a view: which day it showed, how its items
// were laid out and where, so that a later mouse position maps back to an item by the same
// layout.
#include "platform/WinTypes.h"

#include <QRect>

#include <cstdint>

struct DAYRECT {
    uint8_t day = 0;
    uint8_t month = 0;
    uint16_t year = 0;
    // 0 list (cells), 1 week timeline, 2 day timeline.
    int16_t layoutKind = 0;
    int16_t eventArea[4] = {};
    int16_t dayArea[4] = {};
    uint8_t hasAllDayArea = 0;
    int16_t allDayArea[4] = {};

    static void Store(int16_t (&edges)[4], const QRect& rect)
    {
        edges[0] = int16_t(rect.left());
        edges[1] = int16_t(rect.top());
        edges[2] = int16_t(rect.left() + rect.width());
        edges[3] = int16_t(rect.top() + rect.height());
    }
    // Right and bottom are exclusive edges, as the views keep them.
    static QRect Load(const int16_t (&edges)[4]) { return QRect(QPoint(edges[0], edges[1]), QPoint(edges[2] - 1, edges[3] - 1)); }
};
