#pragma once
// A window's entry in the process's handle table. A Qt window (or any object that takes
// numbered messages) holds one as a member, declared last so that it is destroyed first,
// and answers messages in its procedure:
//
//     WindowHandle m_window{[this](UINT message, WPARAM w, LPARAM l) { return OnMessage(message, w, l); }};
//
// A widget that holds its handle names itself with SetObject, so that a message carrying
// the handle can reach the widget (WindowObject in platform/Messaging.h).
//
// The handle belongs to the thread that made it: messages are handled on that thread, and
// the handle must be destroyed there. Other processes reach it only with the messages it
// accepts from them.
#include "platform/WindowMessages.h"

#include <QString>

#include <functional>
#include <initializer_list>

class QObject;

using WindowProcedure = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;

class WindowHandle {
public:
    explicit WindowHandle(WindowProcedure procedure, const QString& title = {});
    ~WindowHandle();
    WindowHandle(const WindowHandle&) = delete;
    WindowHandle& operator=(const WindowHandle&) = delete;

    HWND Handle() const { return m_hwnd; }
    // The title that FindWindow looks for.
    void SetTitle(const QString& title);
    // The object (normally the widget holding this handle) that WindowObject gives back.
    void SetObject(QObject* object);
    // The messages that other processes of the same user may post to this window.
    void AcceptFromOtherProcesses(std::initializer_list<UINT> messages);

private:
    HWND m_hwnd = 0;
};
