#pragma once
// A guard built on the stack over the one critical section that a shared structure owns.
// The guard remembers whether it holds the section, so locking twice enters once and one
// Unlock (or the destructor) leaves it.
#include "platform/CriticalSection.h"

class CSafeCriticalSection {
public:
    explicit CSafeCriticalSection(CCriticalSection& section, BOOL lockNow = TRUE);
    ~CSafeCriticalSection();
    CSafeCriticalSection(const CSafeCriticalSection&) = delete;
    CSafeCriticalSection& operator=(const CSafeCriticalSection&) = delete;

    BOOL Lock();
    // The time-out is ignored: the call waits as Lock() does.
    BOOL Lock(DWORD timeoutMs);
    BOOL Unlock();
    bool IsHeld() const { return m_held; }

private:
    CCriticalSection& m_section;
    bool m_held = false;
};
