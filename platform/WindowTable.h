#pragma once
// The process's table of window handles (internal to the messaging layer). A handle is
// 32 bits: the process's tag in the top 12 bits, which names its message socket, and a
// running number in the low 20 bits, reused only after it wraps.
#include "platform/WindowHandle.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

class QTimer;
class ThreadMessageQueue;
class WindowMessageServer;

class WindowTable {
public:
    struct Entry {
        HWND hwnd = 0;
        WindowProcedure procedure;
        std::shared_ptr<ThreadMessageQueue> queue;
        QString title;
        // Null once the object is destroyed.
        QPointer<QObject> object;
        std::set<UINT> acceptedFromOtherProcesses;
        // Touched only on the owning thread.
        std::map<UINT_PTR, QTimer*> timers;
    };

    static constexpr unsigned TAG_SHIFT = 20;
    static constexpr HWND NUMBER_MASK = (1u << TAG_SHIFT) - 1;
    static UINT TagOf(HWND hwnd) { return hwnd >> TAG_SHIFT; }

    static WindowTable& Instance();
    // Closes the message socket (at exit).
    void StopServing();

    HWND Add(WindowProcedure procedure, const QString& title);
    void Remove(HWND hwnd);
    std::shared_ptr<Entry> Find(HWND hwnd) const;
    HWND FindByTitle(const QString& title) const;
    void SetTitle(HWND hwnd, const QString& title);
    void SetObject(HWND hwnd, QObject* object);
    // The window's object, for the thread that owns the window only.
    QObject* ObjectOf(HWND hwnd) const;
    void SetAccepted(HWND hwnd, std::initializer_list<UINT> messages);
    bool Accepts(HWND hwnd, UINT message) const;

    // This process's tag; the first call opens the message socket.
    UINT ProcessTag();

    // Calls the window's procedure on the calling thread, which must own the window; 0
    // when the window is gone.
    LRESULT Deliver(const MSG& message);

private:
    WindowTable() = default;

    mutable std::mutex m_mutex;
    std::unordered_map<HWND, std::shared_ptr<Entry>> m_entries;
    HWND m_lastNumber = 0;
    UINT m_tag = 0;
    std::unique_ptr<WindowMessageServer> m_server;
};
