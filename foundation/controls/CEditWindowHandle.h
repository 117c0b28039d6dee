#pragma once
// A window handle for a line edit, so that a module can read and rewrite an address field
// it is given as a handle: WM_GETTEXTLENGTH gives the length, WM_GETTEXT copies at most
// wParam - 1 characters and a NUL into the buffer at lParam (the number copied comes
// back), WM_SETTEXT takes the NUL-terminated text at lParam. Pointers travel, so only
// this process can use it.
#include "platform/WindowHandle.h"

#include <QPointer>

class QLineEdit;

class CEditWindowHandle {
public:
    explicit CEditWindowHandle(QLineEdit* edit);

    HWND Handle() const { return m_window.Handle(); }

    // The text of a window that answers the messages above, through them.
    static bool GetText(HWND window, QString& text);
    static bool SetText(HWND window, const QString& text);

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    QPointer<QLineEdit> m_edit;
    WindowHandle m_window{[this](UINT message, WPARAM w, LPARAM l) { return OnMessage(message, w, l); }};
};
