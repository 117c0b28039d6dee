#pragma once
// The window that holds the calendar's panes: it hears their notifications (codes 1, 2 and
// 15, as from the views) and saves the calendar's settings when a pane's own settings change.
#include "plugins/calendar/views/ICalendarViewParent.h"

class ICalendarPaneParent : public ICalendarViewParent {
public:
    // The settings only with settingsOnly; otherwise every layer file too.
    virtual void SaveSettings(BOOL settingsOnly) = 0;
};
