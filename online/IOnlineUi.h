#pragma once
// The online library's own windows: the log-in dialog, the control panel and the list of
// tracked messages. Until they are installed a log-in counts as cancelled and the two
// windows are not shown.
#include "platform/WinTypes.h"

class COnlineCall;

class IOnlineUi {
public:
    // Modal log-in; TRUE after OK, with the new account stored in the call's variables.
    virtual BOOL ShowLoginDialog(COnlineCall& call) = 0;
    // Modal windows owned by owner (0: the calling thread's main window).
    virtual void ShowControlPanel(COnlineCall& call, HWND owner) = 0;
    virtual void ShowTrackedEmails(COnlineCall& call, HWND owner) = 0;

    // The windows in use; null removes them.
    static void Install(IOnlineUi* ui);
    static IOnlineUi* Installed();

protected:
    ~IOnlineUi() = default;
};
