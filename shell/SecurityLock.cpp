/*
 * Decides whether the access password must be asked, reading the mode from the registry at each
 * call so that a changed setting counts at once. AskSecurityPassword keeps a right answer in the
 * unlocked flag for modes 1 and 3; the flag then holds until SetSecurityUnlocked or a call under
 * another mode clears it. RearmLockTimer restarts the timer and leaves the flag alone.
 */
#include "shell/SecurityLock.h"

#include "foundation/RegistryAccess.h"
#include "shell/CAskForPasswordDlg.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {
constexpr LPCWSTR kModeValue = u"_Setup_Security_AskForPassword";
constexpr LPCWSTR kMinutesValue = u"_Setup_Security_CoIleBlokowac";
constexpr UINT kDefaultPeriodMs = 600000;

std::atomic<BOOL> g_unlocked{FALSE};
// Touched on the GUI thread only, like the timer itself.
QPointer<QTimer> g_lockTimer;

int SecurityMode()
{
    return ReadRegInt(kModeValue, SECURITY_MODE_NONE, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

BOOL AskWithDialog(QWidget* parent)
{
    CAskForPasswordDlg dialog(parent);
    return dialog.DoModal() == IDOK ? TRUE : FALSE;
}
} // namespace

BOOL AskSecurityPassword(QWidget* parent)
{
    switch (SecurityMode()) {
    case SECURITY_MODE_NONE:
        // Clears the flag, so that switching protection on later asks for the password first.
        g_unlocked = FALSE;
        return TRUE;
    case SECURITY_MODE_ONCE:
    case SECURITY_MODE_AUTOLOCK:
        if (g_unlocked)
            return TRUE;
        g_unlocked = AskWithDialog(parent);
        return g_unlocked;
    default:
        // Mode 2, and any value this version does not know: asked every time.
        g_unlocked = FALSE;
        return AskWithDialog(parent);
    }
}

UINT LockTimerPeriodMs()
{
    if (SecurityMode() != SECURITY_MODE_AUTOLOCK)
        return kDefaultPeriodMs;
    // 15 minutes give 900000 ms; from 35792 minutes on the product exceeds INT32_MAX and is
    // capped, which needs the 64-bit multiplication.
    const LONG minutes = ReadRegInt(kMinutesValue, 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (minutes <= 0)
        return kDefaultPeriodMs;
    // A timer period is at most INT_MAX milliseconds (about 24 days).
    return static_cast<UINT>(std::min<int64_t>(int64_t(minutes) * 60000, INT32_MAX));
}

BOOL RearmLockTimer()
{
    // The pointer turns null by itself when the timer is destroyed; then only the mode is
    // reported.
    if (g_lockTimer)
        g_lockTimer->start(static_cast<int>(LockTimerPeriodMs()));
    return SecurityMode() == SECURITY_MODE_AUTOLOCK ? TRUE : FALSE;
}

BOOL IsSecurityUnlocked()
{
    return g_unlocked;
}

void SetSecurityUnlocked(BOOL unlocked)
{
    g_unlocked = unlocked;
}

void SetLockTimer(QTimer* timer)
{
    g_lockTimer = timer;
}
