#pragma once
// What the main window needs of the mail-check worker: start it with the window that it
// reports to, cancel a running check, and wait for it to end. The worker polls
// CPropertyAPPLICATION::IsShuttingDown and, once that is set, no longer touches the message
// lists.
#include "platform/WinTypes.h"

class IMailCheckWorker {
public:
    virtual ~IMailCheckWorker() = default;
    virtual void Start(HWND mainWindow) = 0;
    // Cancels a check in progress (the e-mail page's StopMailCheck).
    virtual void Cancel() = 0;
    // TRUE when the worker ended within the time; one that did not is left to finish on
    // its own and is never touched again.
    virtual bool WaitForEnd(DWORD timeoutMs) = 0;
};
