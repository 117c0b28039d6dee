#pragma once
// What the main window needs of the lists of messages seen on the servers: their lock,
// moving large bodies out of memory and saving them to the cache file.
#include "platform/CriticalSection.h"

class IMessageListStore {
public:
    virtual ~IMessageListStore() = default;
    virtual CCriticalSection& ListLock() = 0;
    // Writes the lists to the cache; called with ListLock held.
    virtual void Save() = 0;
    // Offers every body to its swap file (at once with bForce) and saves when anything
    // changed; nothing while a mail check runs.
    virtual BOOL SwapOutAndSave(BOOL bForce) = 0;
};
