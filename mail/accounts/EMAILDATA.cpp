/*
 * Keeps the message lists in memory and carries them to and from disk in two parts: a cache file
 * rewritten whole, and a journal that takes single appended records. Load reads the cache, replays
 * the journal on top and folds both into a new cache; AppendRecord extends the journal; Save
 * replaces the cache and drops the journal. The fingerprint of the cache file ties these together:
 * HasChanged compares against it, and the journal is opened and replayed with it. Methods call
 * each other with the message-list lock held, so that lock must be recursive, and account data is
 * fetched before it is taken.
 */
#include "mail/accounts/EMAILDATA.h"

#include "foundation/DataFolders.h"
#include "mail/accounts/SwapFileLedger.h"
#include "platform/CArchive.h"

#include <QBuffer>
#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {

// No stored record is smaller than this.
constexpr qint64 kMinRecordBytes = 64;
// Used when the archive gives a negative number of bytes left, so there is nothing to divide by
// the record size.
constexpr qint64 kMaxReserve = 10000;

} // namespace

EMAILDATA& TheEmailData()
{
    static EMAILDATA data;
    return data;
}

QString EMAILDATA::CachePath()
{
    return QString::fromUtf16(GetTempFilesFolder()) + QStringLiteral("/email_msg.cache");
}

QString EMAILDATA::DamagedCachePath()
{
    return CachePath() + QStringLiteral(".damaged");
}

QString EMAILDATA::JournalPath()
{
    return CachePath() + QStringLiteral(".journal");
}

// Counts every slot, also those beyond the account list, unlike CountAllMessages.
int EMAILDATA::GetTotalCount()
{
    std::lock_guard guard(m_lock);
    size_t total = 0;
    for (const auto& list : lists)
        total += list.size();
    return int(total);
}

BOOL EMAILDATA::HasChanged()
{
    std::lock_guard guard(m_lock);
    // Differing counts settle the answer cheaply. Equal counts prove nothing, so the full
    // comparison follows.
    if (GetTotalCount() != nSavedCount)
        return TRUE;
    // What a save would write, compared with the file: a flag, a replaced or a swapped body
    // changes it as much as a new record does.
    ChecksumDevice wouldWrite;
    CArchive ar(&wouldWrite, CArchive::store);
    WriteLists(ar);
    return wouldWrite.Fingerprint() == m_cacheFile ? FALSE : TRUE;
}

// The caller holds the lock. Empty lists are written too, as a zero count, so a list's position in
// the file is its slot number. HasChanged and Save both go through here, which is what makes their
// fingerprints comparable.
void EMAILDATA::WriteLists(CArchive& ar)
{
    ar << kFileVersion << int32_t(kLists);
    for (auto& list : lists) {
        ar << int32_t(list.size());
        for (MAILDETAILS& record : list)
            record.Serialize(ar);
    }
}

// The caller holds the lock. Records whose body has no swap path add nothing, so the result names
// just the files that must survive.
QSet<QString> EMAILDATA::NamedSwapFiles()
{
    QSet<QString> named;
    for (const auto& list : lists)
        for (const MAILDETAILS& record : list)
            if (!record.Body.GetSwapPath().isEmpty())
                named.insert(record.Body.GetSwapPath());
    return named;
}

BOOL EMAILDATA::ReadSlot(CArchive& ar, int slot)
{
    if (slot < 0 || slot >= kLists)
        return FALSE;
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative list count");
    // Any length that was written is read; the count sizes nothing beyond what the bytes
    // left can hold, and a count that lies ends at the end of the data.
    const qint64 left = ar.BytesLeft();
    // The reservation follows the data rather than the count: a count of 1,000,000 with 6,400
    // bytes left reserves 6,400 / 64 = 100 records.
    auto& list = lists[size_t(slot)];
    list.clear();
    list.reserve(size_t(std::min<qint64>(count, left < 0 ? kMaxReserve : left / kMinRecordBytes)));
    for (int32_t i = 0; i < count; ++i) {
        list.emplace_back();
        list.back().Serialize(ar); // a damaged record stays with what it read
    }
    return TRUE;
}

// Storing and loading both end with nSavedCount equal to the lists in memory. The caller's archive
// decides the direction.
void EMAILDATA::Serialize(CArchive& ar)
{
    std::lock_guard guard(m_lock);
    if (ar.IsStoring()) {
        WriteLists(ar);
        nSavedCount = GetTotalCount();
        return;
    }
    for (auto& list : lists)
        list.clear();
    int32_t listCount = 0;
    try {
        ar >> nLoadedVersion >> listCount;
        // Data of version 1 or lower leaves the lists empty. A file with more than kLists lists is
        // read up to the last slot, where ReadSlot returns FALSE and ends the loop.
        if (nLoadedVersion > 1) {
            for (int slot = 0; slot < listCount; ++slot)
                if (!ReadSlot(ar, slot))
                    break;
        }
    } catch (...) {
        // Records read before the failure stay listed, so the count has to include them before the
        // exception goes on to Load.
        nSavedCount = GetTotalCount();
        throw;
    }
    nSavedCount = GetTotalCount();
}

void EMAILDATA::DropUncachedLists()
{
    // Copy releases the account-list lock before DropUncached takes the message-list lock, so the
    // two are not nested.
    DropUncached(TheAccountList().Copy());
}

void EMAILDATA::DropUncached(const std::vector<EmailAccountSettings>& accounts)
{
    std::lock_guard guard(m_lock);
    for (size_t account = 0; account < accounts.size() && account < lists.size(); ++account)
        if (!accounts[account].POP3_keep_cache)
            lists[account].clear();
}

BOOL EMAILDATA::Save(BOOL bDropUncached)
{
    // This must happen before the lock below, because it takes the account-list lock. Callers that
    // already hold the message-list lock, such as SwapOutAndSave and Load, therefore pass FALSE.
    if (bDropUncached)
        DropUncachedLists();
    std::lock_guard guard(m_lock);
    const QString path = CachePath();
    const QString temp = path + QStringLiteral(".tmp");
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return FALSE;
    ContentFingerprint written;
    bool ok = true;
    try {
        ChecksumDevice device(&file);
        CArchive ar(&device, CArchive::store);
        Serialize(ar);
        written = device.Fingerprint();
    } catch (const CArchiveException&) {
        ok = false;
    }
    // On disk before it replaces the old cache, which stays whole until then.
    ok = ok && file.flush() && fsync(file.handle()) == 0;
    file.close();
    if (!ok || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return FALSE;
    }
    // Set only once the rename has succeeded. After a failed save it still describes the old file,
    // so HasChanged goes on comparing with what is really on disk, although Serialize has already
    // updated nSavedCount.
    m_cacheFile = written;
    // The new cache holds what the journal held.
    m_journal.Remove(JournalPath());
    // Comes after the rename: until then the old cache could still name swap files of records that
    // are no longer listed.
    SwapFileLedger::Instance().ReplaceNamed(NamedSwapFiles());
    return TRUE;
}

BOOL EMAILDATA::AppendRecord(int slot, MAILDETAILS& record)
{
    if (slot < 0 || slot >= kLists)
        return FALSE;
    std::lock_guard guard(m_lock);
    // The body is swapped out before the record is copied, so the listed copy and the journal
    // entry made from it both carry the swapped form. The caller's record changes as well.
    record.Body.SwapOut(TRUE);
    record.Body.KeepSwapFile();
    auto& list = lists[size_t(slot)];
    // May move the records of this list, so references to them taken earlier become invalid.
    list.push_back(record);
    return m_journal.Append(JournalPath(), m_cacheFile, slot, list.back()) ? TRUE : FALSE;
}

// FALSE means either that a check is running and nothing was touched, or that the save failed.
// Swapping comes before HasChanged because a body that moves to a file changes what the cache must
// hold.
BOOL EMAILDATA::SwapOutAndSave(BOOL bForce)
{
    if (bCheckRunning)
        return FALSE;
    const int accounts = TheAccountList().GetCount();
    std::lock_guard guard(m_lock);
    for (int account = 0; account < accounts && account < kLists; ++account)
        for (MAILDETAILS& record : lists[size_t(account)])
            record.Body.SwapOut(bForce);
    return HasChanged() ? Save(FALSE) : TRUE;
}

EMAILDATA::LoadResult EMAILDATA::Load()
{
    // The account-list lock is taken before the message-list lock, never inside it.
    const std::vector<EmailAccountSettings> accountList = TheAccountList().Copy();
    const int accounts = int(accountList.size());
    std::lock_guard guard(m_lock);
    m_journal.Close();
    for (auto& list : lists)
        list.clear();
    nSavedCount = 0;
    LoadResult result = CacheLoaded;
    QByteArray bytes;
    {
        QFile file(CachePath());
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        else
            result = CacheMissing;
    }
    // A missing cache gives the zero fingerprint, the same value a new store passes to the
    // journal, so records appended before any save can still be matched.
    m_cacheFile = result == CacheMissing ? ContentFingerprint{} : ContentFingerprint::Of(bytes);
    if (result == CacheLoaded) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        try {
            CArchive ar(&buffer, CArchive::load);
            Serialize(ar);
        } catch (const CArchiveException&) {
            result = CacheDamaged;
        }
    }
    // Replay runs before the damaged case resets m_cacheFile, so the journal is compared with the
    // bytes actually read. Slots outside the array are ignored.
    const int replayed = MessageListJournal::Replay(JournalPath(), m_cacheFile, [this](int32_t slot, MAILDETAILS& record) {
        if (slot >= 0 && slot < kLists)
            lists[size_t(slot)].push_back(record);
    });
    if (result == CacheDamaged) {
        // QFile::rename does not overwrite, so an earlier damaged copy has to go first. With the
        // fingerprint reset, HasChanged reports a difference and the next SwapOutAndSave can write
        // a new cache.
        QFile::remove(DamagedCachePath());
        QFile::rename(CachePath(), DamagedCachePath());
        m_cacheFile = ContentFingerprint{};
    }
    // The files on disk name these, whatever is dropped below.
    SwapFileLedger::Instance().ReplaceNamed(NamedSwapFiles());
    SwapFileLedger::Instance().RemoveStrays(QString::fromUtf16(GetTempFilesFolder()));
    QFile::remove(CachePath() + QStringLiteral(".tmp"));
    DropUncached(accountList);
    // Finds the highest slot in use. With 3 accounts, slots 0 to 2 are valid; a record in slot 3
    // gives 3 >= 3 and empties every list, while -1 for no records changes nothing.
    int highest = -1;
    for (int slot = 0; slot < kLists; ++slot)
        if (!lists[size_t(slot)].empty())
            highest = slot;
    if (highest >= accounts)
        for (auto& list : lists)
            list.clear();
    // The journal's records go into the cache now (the save removes the journal); a
    // journal written for another cache holds nothing that cache lacks.
    if (replayed > 0)
        Save(FALSE);
    else
        m_journal.Remove(JournalPath());
    return result;
}

// Kind 0 counts spam, 1 unread and 2 read; another value gives 0. Spam is also counted as read or
// unread, so the three results can add up to more than the total.
int EMAILDATA::CountMessagesByState(int kind)
{
    const int accounts = TheAccountList().GetCount();
    std::lock_guard guard(m_lock);
    int count = 0;
    for (int account = 0; account < accounts && account < kLists; ++account) {
        for (const MAILDETAILS& record : lists[size_t(account)]) {
            if ((kind == 0 && record.bSpam) || (kind == 1 && !record.bRead) || (kind == 2 && record.bRead))
                ++count;
        }
    }
    return count;
}

int EMAILDATA::CountAllMessages()
{
    const int accounts = TheAccountList().GetCount();
    std::lock_guard guard(m_lock);
    size_t count = 0;
    for (int account = 0; account < accounts && account < kLists; ++account)
        count += lists[size_t(account)].size();
    return int(count);
}
