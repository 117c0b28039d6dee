#pragma once
// The one lock of the local mail store. The window thread and the mail-check worker both
// read and rewrite folder indexes, so every read-change-write of an index or a folder is
// done under it. Held by a guard on the stack; the same thread may enter again.
//
// A thread that has to wait keeps answering messages sent to it, so a worker that holds
// the lock and asks the window thread for a progress window or a box can finish.
#include "platform/CriticalSection.h"

class CMailStoreLock {
public:
    CMailStoreLock();
    ~CMailStoreLock();
    CMailStoreLock(const CMailStoreLock&) = delete;
    CMailStoreLock& operator=(const CMailStoreLock&) = delete;

private:
    static CCriticalSection& Section();
};
