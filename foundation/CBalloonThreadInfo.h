#pragma once
// One balloon request waiting in the balloon queue (foundation/BalloonQueue.h).
#include "platform/WindowMessages.h"

#include <QString>

class CBalloonThreadInfo {
public:
    CBalloonThreadInfo() = default;
    virtual ~CBalloonThreadInfo() = default;

    // The anchor on the screen; (0, 0) means the tray icon.
    int x = 0;
    int y = 0;
    int icon = 32515; // the system's exclamation icon
    DWORD options = 0x1C00;
    HWND parent = 0;
    int timeoutMs = 20000;
    QString url;
    QString title;
    QString content;
    // 0: every request is shown; 1: a newer request replaces a waiting one.
    int kind = 0;
};
