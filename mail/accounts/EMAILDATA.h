#pragma once
// The lists of messages seen on the servers, one per account number, with the control
// words shared by the window thread and the mail-check worker, kept between runs in
// "email_msg.cache" of "Temp Files". A record a check appends goes to the cache's journal
// at once (AppendRecord) and into the cache at the next save, so listing n messages writes
// each once. Every access to the lists takes the message-list lock (Lock()); the control
// words are single atomics.
#include "mail/accounts/ChecksumDevice.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/IMessageListStore.h"
#include "mail/accounts/MAILDETAILS.h"
#include "mail/accounts/MessageListJournal.h"

#include <QSet>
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
    // The lists differ from what the cache file holds (any record, flag or swapped body).
    BOOL HasChanged();
    // Raises CArchiveException on damaged data; what was read before stays.
    void Serialize(CArchive& ar);
    BOOL ReadSlot(CArchive& ar, int slot);
    void DropUncachedLists();
    // Writes a new file beside the old one and renames it over it, so a failed save leaves
    // the last good cache (and its journal). Afterwards the journal is gone and swap files
    // that no record names any more are deleted. FALSE when the file could not be written.
    BOOL Save(BOOL bDropUncached);
    BOOL SwapOutAndSave(BOOL bForce) override;
    // Adds a record to list slot and to the journal. A body large enough to be swapped goes
    // to its swap file first: a long first check neither keeps every body in memory nor
    // writes one twice. FALSE when the journal could not take it (the record is listed
    // and goes to the cache at the next save).
    BOOL AppendRecord(int slot, MAILDETAILS& record);
    // Reads the cache at start-up with the records its journal adds, then writes them into
    // the cache. A damaged file is renamed to DamagedCachePath() (what could be read stays)
    // and CacheDamaged is returned for the caller to report. Lists of accounts beyond the
    // account list empty every list. Swap files that neither the cache nor its journal
    // name are deleted.
    LoadResult Load();
    int CountMessagesByState(int kind);
    int CountAllMessages();

    static QString CachePath();
    static QString DamagedCachePath();
    static QString JournalPath();

private:
    void DropUncached(const std::vector<EmailAccountSettings>& accounts);
    void WriteLists(CArchive& ar);
    QSet<QString> NamedSwapFiles();

    CCriticalSection m_lock;
    // The cache file as this process last read or wrote it; the journal extends it.
    ContentFingerprint m_cacheFile;
    MessageListJournal m_journal;
};

// The one message-list store of the process.
EMAILDATA& TheEmailData();
