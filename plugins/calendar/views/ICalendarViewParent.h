#pragma once
// The window that holds a calendar view and hears about its changes: the code tells what
// changed, id and handle tell which view.
#include "platform/WinTypes.h"

// What changed (the view codes 101 to 104 ask to switch views).
constexpr int CALN_DATE_CHANGED = 0;
constexpr int CALN_SELECTION_CHANGED = 1;
constexpr int CALN_ITEMS_CHANGED = 2;
constexpr int CALN_ITEMS_MODIFIED = 15;

class ICalendarViewParent {
public:
    virtual ~ICalendarViewParent() = default;
    virtual void OnCalendarNotify(int controlId, int code, HWND view) = 0;
};
