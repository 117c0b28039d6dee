#pragma once
// The page of one tab of a CWndTabCtrl: holds the tab's window, 5 pixels in from the display
// area's edges, and passes what the window tells its parent on to the tab control.
#include "plugins/calendar/views/ICalendarViewParent.h"

#include <QWidget>

class CWndTabCtrl;
class QVBoxLayout;

class CWndTabPage : public QWidget, public ICalendarViewParent {
public:
    CWndTabPage(QWidget* window, CWndTabCtrl* tabs);

    QWidget* Window() const { return m_window; }
    // The window first, then what the owner adds below it.
    QVBoxLayout* Layout() const { return m_layout; }

    void OnCalendarNotify(int controlId, int code, HWND view) override;

private:
    QWidget* m_window;
    QVBoxLayout* m_layout;
    CWndTabCtrl* m_tabs;
};
