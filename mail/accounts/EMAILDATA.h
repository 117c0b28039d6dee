#pragma once
// The lists of messages seen on the servers, one per account number, with the control
// words shared by the window thread and the mail-check worker, kept between runs in
// "email_msg.cache" of "Temp Files". Every access to the lists takes the message-list lock
// (Lock()); the control words are single atomics.
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/IMessageListStore.h"
#include "mail/accounts/MAILDETAILS.h"

#include <QString>

#include <array>
#include <atomic>
#include <vector>

class CArchive;

class EMAILDATA : public IMessageListStore {
public:
    static constexpr int32_t kFileVersion = 2;
    static constexpr int kLists = MAX_EMAIL_ACCOUNTS;

    enum LoadResult { CacheLoaded, CacheMissing, CacheDamaged };

    std::atomic<int> nCheckRequest{0};
    std::atomic<int> bPauseChecks{0};
    std::atomic<int> bNewMailIconShown{0};
    // Set by the worker while a check runs; no swapping or saving meanwhile.
    std::atomic<int> bCheckRunning{0};

    std::array<std::vector<MAILDETAILS>, kLists> lists;
    int32_t nLoadedVersion = 0;
    int nSavedCount = 0;

    CCriticalSection& Lock() { return m_lock; }
    CCriticalSection& ListLock() override { return m_lock; }
    // The save of shut-down: lists of accounts that keep no cache are dropped first.
    void Save() override { Save(TRUE); }

    int GetTotalCount();
    BOOL HasChanged();
    // Raises CArchiveException on damaged data; what was read before stays.
    void Serialize(CArchive& ar);
    BOOL ReadSlot(CArchive& ar, int slot);
    void DropUncachedLists();
    // Writes a new file beside the old one and renames it over it, so a failed save leaves
    // the last good cache. FALSE when the file could not be written.
    BOOL Save(BOOL bDropUncached);
    BOOL SwapOutAndSave(BOOL bForce);
    // Reads the cache at start-up. A damaged file is renamed to DamagedCachePath() (what
    // could be read stays) and CacheDamaged is returned for the caller to report. Lists
    // of accounts beyond the account list empty every list.
    LoadResult Load();
    int CountMessagesByState(int kind);
    int CountAllMessages();

    static QString CachePath();
    static QString DamagedCachePath();

private:
    void DropUncached(const std::vector<EmailAccountSettings>& accounts);

    CCriticalSection m_lock;
};

// The one message-list store of the process.
EMAILDATA& TheEmailData();
