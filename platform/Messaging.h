#pragma once
// Numbered messages between windows, threads and processes.
//
// A window gets its handle from a WindowHandle (platform/WindowHandle.h). SendMessage
// calls the window's procedure at once on the window's own thread, and from another
// thread waits until that thread has handled it; a thread waiting for an answer keeps
// answering the sends made to it, so two threads sending to each other do not lock up.
// PostMessage queues the message for the window's thread, which handles it in its Qt
// event loop (or in RunMessageLoop, or through PeekMessage). A message for a handle that
// no longer exists does nothing and gives 0.
//
// Handles of another process of the same user are reached through the per-user message
// socket: PostMessage (of the messages the window accepts from other processes), IsWindow
// and FindWindow. Messages that carry pointers never cross processes.
#include "platform/WindowHandle.h"
#include "platform/WindowMessages.h"

#include <QString>

#include <functional>

class QObject;

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// SendMessage whose sender on another thread stops waiting, with 0, as soon as giveUp
// holds (looked at every few milliseconds). The message may still be handled after that, so wParam and lParam must not point
// into the sender's stack.
LRESULT SendMessageUntil(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const std::function<bool()>& giveUp);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hwnd);
// The window with exactly this title: this process's first, else another process's.
HWND FindWindow(const QString& title);
// The object (widget) that named itself for the handle (WindowHandle::SetObject), when the
// window belongs to the calling thread; null for any other handle.
QObject* WindowObject(HWND hwnd);
// TRUE when the handle belongs to this process.
BOOL IsWindowOfThisProcess(HWND hwnd);
// Removes the message sockets that ended processes of this user left in the runtime
// folder; sockets of running processes and of other users stay. The number removed.
int RemoveStaleMessageSockets();

// Timers of a window, on the window's own thread (0 from any other thread). Each period
// delivers WM_TIMER (wParam = id) to the window, or calls the callback. Setting an id that
// runs already restarts it with the new period.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC callback = nullptr);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// The calling thread's queue: answers waiting sends first, then looks at the posted
// messages within the filter (window 0 and range 0..0 take all; WM_QUIT always matches).
BOOL PeekMessage(MSG* message, HWND hwnd, UINT first, UINT last, UINT removeFlags);
LRESULT DispatchMessage(const MSG* message);
// Asks the calling thread's message loop to end with the code.
void PostQuitMessage(int exitCode);
// Runs the calling thread's message loop (a Qt event loop) until WM_QUIT; gives its code.
int RunMessageLoop();

constexpr DWORD INFINITE = 0xFFFFFFFF;
// Waits until the condition holds or the time is up (INFINITE: no limit), answering the
// sends made to this thread meanwhile. The GUI thread waits for workers this way, so a
// worker that sends to a window while it waits can finish. TRUE when the condition held.
BOOL WaitAnsweringSends(const std::function<bool()>& condition, DWORD timeoutMs);
