#pragma once
// A critical section: a lock that the thread holding it may enter again (each Lock needs
// its Unlock). Structures shared between threads own one for the life of the process.
#include "platform/WinTypes.h"

#include <mutex>

class CCriticalSection {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    BOOL Lock()
    {
        m_mutex.lock();
        return TRUE;
    }
    BOOL Unlock()
    {
        m_mutex.unlock();
        return TRUE;
    }
    // TRUE when the section was free (or already held by this thread) and is now entered.
    BOOL TryLock() { return m_mutex.try_lock() ? TRUE : FALSE; }

    // The standard lock guards take the section as well.
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};
