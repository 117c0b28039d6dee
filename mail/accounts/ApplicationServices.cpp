/*
 * Holds the process-wide state that mail code shares with the e-mail page: the activity log, the
 * page's window, and the reload and shutdown flags. The log text is guarded by a critical section,
 * while the window and flags are atomics. Changes reach the page as posted WM_ACCOUNT_STATUS
 * messages, and a window of 0 means that nothing is posted.
 */
#include "mail/accounts/ApplicationServices.h"

#include "foundation/CSafeCriticalSection.h"
#include "foundation/HostMessages.h"
#include "foundation/Utilities.h"
#include "mail/accounts/EmailAccountList.h"
#include "platform/COleDateTime.h"
#include "platform/Messaging.h"

#include <QFileInfo>

#include <atomic>

namespace {
// Cutting well below the limit avoids a cut on every line: 6000 characters plus the 5 of "[...]"
// leave room for 995 more.
constexpr qsizetype kLogLimit = 7000;
constexpr qsizetype kLogKept = 6000;
constexpr LPARAM kLogChanged = 200;
constexpr LPARAM kCheckProgress = 202;

CCriticalSection g_activityLogLock;
QString g_activityLog;
std::atomic<HWND> g_emailPageWindow{0};
std::atomic<BOOL> g_accountsReloaded{FALSE};
} // namespace

void AddActivityLogLine(LPCWSTR text)
{
    // A null or empty text adds a bare line break without a time.
    const QString body = text ? QString::fromUtf16(text) : QString();
    QString line = QStringLiteral("\r\n");
    if (!body.isEmpty()) {
        const COleDateTime now = COleDateTime::GetCurrentTime();
        line = QStringLiteral("%1  %2\r\n")
                   .arg(FormatTimeOfDay(now.GetHour(), now.GetMinute(), now.GetSecond(), TRUE, TRUE), body);
    }
    {
        CSafeCriticalSection guard(g_activityLogLock);
        // The newest line goes in front, so the cut below drops the oldest text.
        g_activityLog.prepend(line);
        if (g_activityLog.size() > kLogLimit) {
            g_activityLog.truncate(kLogKept);
            g_activityLog += QStringLiteral("[...]");
        }
    }
    // Read once, so the handle tested is the handle used; the log's lock has been released by now.
    const HWND page = g_emailPageWindow;
    if (page != 0)
        PostMessage(page, WM_ACCOUNT_STATUS, 0, kLogChanged);
}

QString GetActivityLogText()
{
    CSafeCriticalSection guard(g_activityLogLock);
    return g_activityLog;
}

void ClearActivityLog()
{
    CSafeCriticalSection guard(g_activityLogLock);
    g_activityLog.clear();
}

void NotifyMailProgress(int percent)
{
    const HWND page = g_emailPageWindow;
    if (page != 0)
        PostMessage(page, WM_ACCOUNT_STATUS, static_cast<WPARAM>(percent), kCheckProgress);
}

void SetEmailPageWindow(HWND window)
{
    g_emailPageWindow = window;
}

HWND GetEmailPageWindow()
{
    return g_emailPageWindow;
}

void ReloadAccountList(BOOL markChanged)
{
    // The list is replaced before the flag is set, so whoever sees the flag finds the new
    // accounts.
    TheAccountList().Reload();
    if (markChanged)
        g_accountsReloaded = TRUE;
}

BOOL AccountListWasReloaded()
{
    // Reading does not reset the flag; it stays set until ClearAccountListReloaded.
    return g_accountsReloaded;
}

void ClearAccountListReloaded()
{
    g_accountsReloaded = FALSE;
}

QString GetAppDirectory()
{
    // Worked out once, on the first call; the canonical path resolves links, giving the folder of
    // the real program file, with a trailing slash.
    static const QString folder = [] {
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        return QFileInfo(program).absolutePath() + QLatin1Char('/');
    }();
    return folder;
}

namespace {
std::atomic<BOOL> g_shuttingDown{FALSE};
} // namespace

void SetShuttingDown(BOOL shuttingDown)
{
    g_shuttingDown = shuttingDown;
}

BOOL IsShuttingDown()
{
    return g_shuttingDown;
}
