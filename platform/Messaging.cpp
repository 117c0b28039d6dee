/*
 * Routes window calls by the owner of the handle: a window of this process is looked up in the
 * shared WindowTable and reached through its procedure or its thread's queue, while posts,
 * existence checks and title searches for other processes go through WindowMessageClient. Timers
 * are Qt timers kept in the window's table entry and can be set or killed only on the window's
 * thread. The message loop is a Qt event loop registered with the calling thread's queue while it
 * runs.
 */
#include "platform/Messaging.h"

#include "platform/ThreadMessageQueue.h"
#include "platform/WindowMessageClient.h"
#include "platform/WindowMessageServer.h"
#include "platform/WindowTable.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcWindowTable)

namespace {
// The timer whose timeout is being handled, so that KillTimer from inside the handler does
// not delete the object that is still emitting.
thread_local QTimer* t_firingTimer = nullptr;

DWORD TickCount()
{
    // Started by the first call in the process, so times are milliseconds since then, shared by
    // all threads; the 32-bit result wraps after about 49.7 days.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return static_cast<DWORD>(clock.elapsed());
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG record;
    record.hwnd = hwnd;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    record.time = TickCount();
    return record;
}

bool IsOwnProcess(HWND hwnd)
{
    return WindowTable::TagOf(hwnd) == WindowTable::Instance().ProcessTag();
}
} // namespace

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageUntil(hwnd, message, wParam, lParam, {});
}

LRESULT SendMessageUntil(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const std::function<bool()>& giveUp)
{
    const auto entry = WindowTable::Instance().Find(hwnd);
    if (!entry) {
        if (hwnd != 0 && !IsOwnProcess(hwnd))
            qCWarning(lcWindowTable) << "message" << Qt::hex << message << "cannot be sent to another process";
        return 0;
    }
    // No queue and no wait on the window's own thread, so giveUp is not looked at here.
    if (entry->queue->IsOwnedByCallingThread())
        return entry->procedure(message, wParam, lParam);
    return entry->queue->Send(MakeMessage(hwnd, message, wParam, lParam), giveUp);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == 0)
        return FALSE;
    if (!IsOwnProcess(hwnd))
        return WindowMessageClient::Post(hwnd, message, wParam, lParam) ? TRUE : FALSE;
    const auto entry = WindowTable::Instance().Find(hwnd);
    if (!entry)
        return FALSE;
    return entry->queue->Post(MakeMessage(hwnd, message, wParam, lParam)) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hwnd)
{
    if (hwnd == 0)
        return FALSE;
    if (!IsOwnProcess(hwnd))
        return WindowMessageClient::IsWindow(hwnd) ? TRUE : FALSE;
    return WindowTable::Instance().Find(hwnd) ? TRUE : FALSE;
}

QObject* WindowObject(HWND hwnd)
{
    return hwnd != 0 && IsOwnProcess(hwnd) ? WindowTable::Instance().ObjectOf(hwnd) : nullptr;
}

BOOL IsWindowOfThisProcess(HWND hwnd)
{
    return hwnd != 0 && IsOwnProcess(hwnd) && WindowTable::Instance().Find(hwnd) ? TRUE : FALSE;
}

HWND FindWindow(const QString& title)
{
    WindowTable& table = WindowTable::Instance();
    if (const HWND local = table.FindByTitle(title))
        return local;
    return WindowMessageClient::FindWindow(title, table.ProcessTag());
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC callback)
{
    const auto entry = WindowTable::Instance().Find(hwnd);
    if (!entry || !entry->queue->IsOwnedByCallingThread())
        return 0;
    // A reference into the entry's map, so a timer made below is stored there for KillTimer to
    // find.
    QTimer*& timer = entry->timers[id];
    if (!timer)
        timer = new QTimer;
    // Restarting an id reuses its timer; without this the earlier callback would stay connected
    // and fire as well.
    timer->disconnect();
    QObject::connect(timer, &QTimer::timeout, timer, [hwnd, id, callback, self = timer] {
        t_firingTimer = self;
        if (callback) {
            // The window is looked up at each timeout because it may have gone since the timer was
            // set; the callback is then skipped.
            if (WindowTable::Instance().Find(hwnd))
                callback(hwnd, WM_TIMER, id, TickCount());
        } else {
            WindowTable::Instance().Deliver(MakeMessage(hwnd, WM_TIMER, id, 0));
        }
        t_firingTimer = nullptr;
    });
    // The platform's shortest period is 10 ms.
    timer->start(static_cast<int>(std::max<UINT>(elapseMs, 10)));
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    const auto entry = WindowTable::Instance().Find(hwnd);
    if (!entry || !entry->queue->IsOwnedByCallingThread())
        return FALSE;
    auto it = entry->timers.find(id);
    if (it == entry->timers.end())
        return FALSE;
    QTimer* timer = it->second;
    // Taken out of the map first, so the id is free at once even when the object itself is deleted
    // later.
    entry->timers.erase(it);
    timer->stop();
    timer->disconnect();
    if (timer == t_firingTimer)
        timer->deleteLater();
    else
        delete timer;
    return TRUE;
}

BOOL PeekMessage(MSG* message, HWND hwnd, UINT first, UINT last, UINT removeFlags)
{
    return ThreadMessageQueue::Current()->Peek(message, hwnd, first, last, (removeFlags & PM_REMOVE) != 0)
        ? TRUE
        : FALSE;
}

LRESULT DispatchMessage(const MSG* message)
{
    return message ? WindowTable::Instance().Deliver(*message) : 0;
}

void PostQuitMessage(int exitCode)
{
    // The message is addressed to no window, and the exit code travels in wParam.
    ThreadMessageQueue::Current()->Post(MakeMessage(0, WM_QUIT, static_cast<WPARAM>(exitCode), 0));
}

int RunMessageLoop()
{
    const auto queue = ThreadMessageQueue::Current();
    QEventLoop loop;
    // Registered before exec, so that the dispatch below, which runs inside exec, already finds
    // this loop on the queue; PopLoop takes it off once exec has returned and before the loop
    // object is destroyed.
    queue->PushLoop(&loop);
    // Whatever was queued before the loop started is handed to it once it runs (an exit
    // asked for before exec would be lost).
    QTimer::singleShot(0, &loop, [queue] { queue->DispatchAll(); });
    const int code = loop.exec();
    queue->PopLoop(&loop);
    return code;
}

BOOL WaitAnsweringSends(const std::function<bool()>& condition, DWORD timeoutMs)
{
    return ThreadMessageQueue::Current()->WaitAnsweringSends(condition, timeoutMs) ? TRUE : FALSE;
}

int RemoveStaleMessageSockets()
{
    return WindowMessageServer::RemoveStaleSockets();
}
