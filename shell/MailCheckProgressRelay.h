#pragma once
// Passes the mail check's progress (WM_MAILCHECK_PROGRESS: -3 start, -2 total, 0 step,
// -1 done) on to the e-mail page. While the page has no window the total and the steps are
// kept, so that the page, once it has one, first learns the total and how far the check
// has come.
#include "platform/WinTypes.h"

#include <functional>
#include <optional>

class MailCheckProgressRelay {
public:
    using Sender = std::function<void(HWND page, WPARAM wParam, LPARAM lParam)>;

    explicit MailCheckProgressRelay(Sender send) : m_send(std::move(send)) {}

    // One progress message; page is the e-mail page's window, 0 while it has none.
    void Relay(HWND page, WPARAM wParam, LPARAM lParam);

private:
    Sender m_send;
    std::optional<LPARAM> m_pendingTotal;
    LPARAM m_stepSum = 0;
};
