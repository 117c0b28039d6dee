#pragma once
// A tab control whose tabs each own a window: the window of the selected tab is shown in the
// display area, 5 pixels in from its edges, the others are hidden. The tabs show the hand
// cursor. What its windows tell their parent goes on to the control's own parent.
#include "plugins/calendar/views/ICalendarViewParent.h"

#include <QTabWidget>

class CWndTabPage;

class CWndTabCtrl : public QTabWidget, public ICalendarViewParent {
public:
    explicit CWndTabCtrl(QWidget* parent = nullptr);

    // index -1 (or any negative index) counts from the end: -1 puts the tab after the last.
    // The tab's text is the window's title. With select, or as the first tab, the new tab
    // is selected. Gives the tab's index.
    int AddTab(int index, QWidget* window, bool select);
    // The page of the tab, or null.
    CWndTabPage* Page(int index) const;

    void OnCalendarNotify(int controlId, int code, HWND view) override;
};
