/*
 * Lock and Unlock touch the section only when m_held changes, so the destructor's Unlock does
 * nothing after an earlier one, and both return TRUE either way.
 */
#include "foundation/CSafeCriticalSection.h"

CSafeCriticalSection::CSafeCriticalSection(CCriticalSection& section, BOOL lockNow)
    : m_section(section)
{
    if (lockNow)
        Lock();
}

CSafeCriticalSection::~CSafeCriticalSection()
{
    Unlock();
}

BOOL CSafeCriticalSection::Lock()
{
    if (!m_held) {
        m_section.Lock();
        m_held = true;
    }
    return TRUE;
}

BOOL CSafeCriticalSection::Lock(DWORD)
{
    return Lock();
}

BOOL CSafeCriticalSection::Unlock()
{
    if (m_held) {
        m_held = false;
        m_section.Unlock();
    }
    return TRUE;
}
