#include "shell/MailCheckProgressRelay.h"

namespace {
constexpr WPARAM kTotal = WPARAM(-2);
constexpr WPARAM kStep = 0;
constexpr WPARAM kDone = WPARAM(-1);
} // namespace

void MailCheckProgressRelay::Relay(HWND page, WPARAM wParam, LPARAM lParam)
{
    if (page && m_pendingTotal) {
        // The kept state stands for this message too: the page catches up in two steps.
        m_send(page, kTotal, *m_pendingTotal);
        m_send(page, kStep, m_stepSum);
        m_pendingTotal.reset();
        m_stepSum = 0;
        return;
    }
    if (page) {
        m_send(page, wParam, lParam);
        return;
    }
    if (wParam == kStep) {
        m_stepSum += lParam;
    } else if (wParam == kDone) {
        m_stepSum = 0;
    } else if (wParam == kTotal) {
        m_stepSum = 0;
        m_pendingTotal = lParam;
    }
}
