#pragma once
// The asking end of the per-user message socket (internal to the messaging layer): reaches
// the process that owns a handle, by the tag in the handle. Answers only from a server of
// the same user are believed.
#include "platform/WinTypes.h"

#include <QString>

class WindowMessageClient {
public:
    // TRUE when the owning process took the message into the window's queue.
    static bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static bool IsWindow(HWND hwnd);
    // Asks every other process of the user; 0 when none has a window with the title.
    static HWND FindWindow(const QString& title, UINT ownTag);
};
