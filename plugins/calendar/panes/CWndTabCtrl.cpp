/*
 * Wraps each window in a page of its own and inserts that page as a tab. Notifications climb from
 * page to control to the control's parent, and end here if that parent is no ICalendarViewParent.
 */
#include "plugins/calendar/panes/CWndTabCtrl.h"

#include "plugins/calendar/panes/CWndTabPage.h"

#include <QTabBar>

namespace {
constexpr int kMaxTabText = 256;
} // namespace

CWndTabCtrl::CWndTabCtrl(QWidget* parent)
    : QTabWidget(parent)
{
    tabBar()->setCursor(Qt::PointingHandCursor);
}

int CWndTabCtrl::AddTab(int index, QWidget* window, bool select)
{
    // With three tabs -1 gives 3, after the last, and -2 gives 2, before the last.
    if (index < 0)
        index = count() + 1 + index;
    // windowIcon() can fall back to the application's icon, so it is asked only when the window
    // has its own.
    const QIcon icon = window->testAttribute(Qt::WA_SetWindowIcon) ? window->windowIcon() : QIcon();
    const QString text = window->windowTitle().left(kMaxTabText);
    const bool first = count() == 0;
    const int added = insertTab(index, new CWndTabPage(window, this), icon, text);
    if (select || first)
        setCurrentIndex(added);
    return added;
}

CWndTabPage* CWndTabCtrl::Page(int index) const
{
    return dynamic_cast<CWndTabPage*>(widget(index));
}

void CWndTabCtrl::OnCalendarNotify(int controlId, int code, HWND view)
{
    if (auto* parent = dynamic_cast<ICalendarViewParent*>(parentWidget()))
        parent->OnCalendarNotify(controlId, code, view);
}
