/*
 * Hosts one window inside a margin and hands its notifications to the tab control through a stored
 * pointer, since QTabWidget puts its pages under an inner widget and not directly under itself.
 */
#include "plugins/calendar/panes/CWndTabPage.h"

#include "plugins/calendar/panes/CWndTabCtrl.h"

#include <QVBoxLayout>

namespace {
constexpr int kPageInset = 5;
} // namespace

CWndTabPage::CWndTabPage(QWidget* window, CWndTabCtrl* tabs)
    : m_window(window)
    , m_layout(new QVBoxLayout(this))
    , m_tabs(tabs)
{
    m_layout->setContentsMargins(kPageInset, kPageInset, kPageInset, kPageInset);
    m_layout->setSpacing(0);
    window->setParent(this);
    m_layout->addWidget(window, 1);
    // Changing a widget's parent hides it, so it must be shown again.
    window->show();
}

void CWndTabPage::OnCalendarNotify(int controlId, int code, HWND view)
{
    m_tabs->OnCalendarNotify(controlId, code, view);
}
