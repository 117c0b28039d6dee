/*
 * Tries one function-local static critical section first, and enters the message-answering wait
 * only when that attempt fails.
 */
#include "mail/store/CMailStoreLock.h"

#include "platform/Messaging.h"

CCriticalSection& CMailStoreLock::Section()
{
    static CCriticalSection section;
    return section;
}

CMailStoreLock::CMailStoreLock()
{
    if (!Section().TryLock())
        WaitAnsweringSends([] { return Section().TryLock() != FALSE; }, INFINITE);
}

CMailStoreLock::~CMailStoreLock()
{
    Section().Unlock();
}
