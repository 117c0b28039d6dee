/*
 * Maps window handles to shared entries under one mutex and runs a window's procedure on its
 * owning thread. Adding a window first settles the process tag, which opens the message socket or
 * falls back to a random tag, then ties the entry to the calling thread's queue. Lookups return
 * shared pointers, so an entry outlives its removal while a caller holds it.
 */
#include "platform/WindowTable.h"

#include "platform/ThreadMessageQueue.h"
#include "platform/WindowMessageServer.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcWindowTable, "calvoro.messages")

WindowTable& WindowTable::Instance()
{
    // Never destroyed: windows held by other static objects may go after it would.
    static WindowTable* const table = new WindowTable;
    return *table;
}

void WindowTable::StopServing()
{
    // Declared outside the locked scope, so the server is destroyed after the mutex is released
    // and its destructor can use the table without deadlock.
    std::unique_ptr<WindowMessageServer> server;
    {
        std::lock_guard lock(m_mutex);
        server = std::move(m_server);
    }
}

UINT WindowTable::ProcessTag()
{
    std::lock_guard lock(m_mutex);
    // 0 means that no tag is chosen yet. The random fallback keeps clear of it: bounded(4095)
    // gives 0 to 4094, so the tag is 1 to 4095.
    if (m_tag == 0) {
        m_server = WindowMessageServer::Open(&m_tag);
        if (m_server) {
            // The socket goes with the process's normal end.
            std::atexit([] { Instance().StopServing(); });
        } else {
            // No socket: this process still needs handles, it is just not reachable.
            m_tag = 1 + QRandomGenerator::global()->bounded(TagOf(0xFFFFFFFFu));
        }
    }
    return m_tag;
}

HWND WindowTable::Add(WindowProcedure procedure, const QString& title)
{
    // Must come before the lock below, because ProcessTag takes the same non-recursive mutex.
    const UINT tag = ProcessTag();
    auto entry = std::make_shared<Entry>();
    entry->procedure = std::move(procedure);
    entry->queue = ThreadMessageQueue::Current();
    entry->title = title;
    std::lock_guard lock(m_mutex);
    // Numbers run from 1 to 0xFFFFF and then restart at 1, skipping handles still in use. Tag
    // 0x123 with number 5 gives 0x12300005.
    do {
        m_lastNumber = (m_lastNumber % NUMBER_MASK) + 1;
        entry->hwnd = (tag << TAG_SHIFT) | m_lastNumber;
    } while (m_entries.count(entry->hwnd));
    m_entries.emplace(entry->hwnd, entry);
    return entry->hwnd;
}

void WindowTable::Remove(HWND hwnd)
{
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(hwnd);
        if (it == m_entries.end())
            return;
        entry = it->second;
        m_entries.erase(it);
    }
    if (!entry->queue->IsOwnedByCallingThread())
        qCWarning(lcWindowTable) << "window" << hwnd << "destroyed outside its own thread";
    // A timer is deleted directly on the owning thread; from another thread deleteLater leaves
    // that to the timer's own event loop.
    for (auto& [id, timer] : entry->timers) {
        if (entry->queue->IsOwnedByCallingThread())
            delete timer;
        else
            timer->deleteLater();
    }
    entry->timers.clear();
    entry->queue->CancelSendsTo(hwnd);
}

std::shared_ptr<WindowTable::Entry> WindowTable::Find(HWND hwnd) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(hwnd);
    return it == m_entries.end() ? nullptr : it->second;
}

HWND WindowTable::FindByTitle(const QString& title) const
{
    std::lock_guard lock(m_mutex);
    HWND found = 0;
    for (const auto& [hwnd, entry] : m_entries) {
        // The oldest window with the title, as a top-level search would find it first.
        if (entry->title == title && (found == 0 || hwnd < found))
            found = hwnd;
    }
    return found;
}

void WindowTable::SetTitle(HWND hwnd, const QString& title)
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_entries.find(hwnd); it != m_entries.end())
        it->second->title = title;
}

void WindowTable::SetObject(HWND hwnd, QObject* object)
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_entries.find(hwnd); it != m_entries.end())
        it->second->object = object;
}

QObject* WindowTable::ObjectOf(HWND hwnd) const
{
    // Find releases the mutex before returning, so it can be locked again below.
    const auto entry = Find(hwnd);
    if (!entry || !entry->queue->IsOwnedByCallingThread())
        return nullptr;
    std::lock_guard lock(m_mutex);
    return entry->object.data();
}

// Adds to the messages accepted earlier; it does not replace them.
void WindowTable::SetAccepted(HWND hwnd, std::initializer_list<UINT> messages)
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_entries.find(hwnd); it != m_entries.end())
        it->second->acceptedFromOtherProcesses.insert(messages.begin(), messages.end());
}

bool WindowTable::Accepts(HWND hwnd, UINT message) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(hwnd);
    return it != m_entries.end() && it->second->acceptedFromOtherProcesses.count(message) > 0;
}

LRESULT WindowTable::Deliver(const MSG& message)
{
    const auto entry = Find(message.hwnd);
    if (!entry || !entry->queue->IsOwnedByCallingThread())
        return 0;
    // Runs without the mutex, so the procedure may add or remove windows, even its own: the local
    // entry keeps the procedure alive until it returns.
    return entry->procedure(message.message, message.wParam, message.lParam);
}
