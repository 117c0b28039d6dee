#include "mail/accounts/EMAILDATA.h"

#include "foundation/DataFolders.h"
#include "platform/CArchive.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

namespace {

// No stored record is smaller than this.
constexpr qint64 kMinRecordBytes = 64;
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
    return GetTotalCount() != nSavedCount;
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
    auto& list = lists[size_t(slot)];
    list.clear();
    list.reserve(size_t(std::min<qint64>(count, left < 0 ? kMaxReserve : left / kMinRecordBytes)));
    for (int32_t i = 0; i < count; ++i) {
        list.emplace_back();
        list.back().Serialize(ar); // a damaged record stays with what it read
    }
    return TRUE;
}

void EMAILDATA::Serialize(CArchive& ar)
{
    std::lock_guard guard(m_lock);
    if (ar.IsStoring()) {
        ar << kFileVersion << int32_t(kLists);
        for (auto& list : lists) {
            ar << int32_t(list.size());
            for (MAILDETAILS& record : list) {
                record.Serialize(ar);
                record.Body.KeepSwapFile();
            }
        }
        nSavedCount = GetTotalCount();
        return;
    }
    for (auto& list : lists)
        list.clear();
    int32_t listCount = 0;
    try {
        ar >> nLoadedVersion >> listCount;
        if (nLoadedVersion > 1) {
            for (int slot = 0; slot < listCount; ++slot)
                if (!ReadSlot(ar, slot))
                    break;
        }
    } catch (...) {
        nSavedCount = GetTotalCount();
        throw;
    }
    nSavedCount = GetTotalCount();
}

void EMAILDATA::DropUncachedLists()
{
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
    if (bDropUncached)
        DropUncachedLists();
    std::lock_guard guard(m_lock);
    QSaveFile file(CachePath());
    if (!file.open(QIODevice::WriteOnly))
        return FALSE;
    try {
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        ar.Flush();
    } catch (const CArchiveException&) {
        file.cancelWriting();
        return FALSE;
    }
    return file.commit() ? TRUE : FALSE;
}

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
    LoadResult result = CacheLoaded;
    {
        QFile file(CachePath());
        if (!file.open(QIODevice::ReadOnly)) {
            result = CacheMissing;
        } else {
            try {
                CArchive ar(&file, CArchive::load);
                Serialize(ar);
            } catch (const CArchiveException&) {
                result = CacheDamaged;
            }
        }
    }
    if (result == CacheDamaged) {
        QFile::remove(DamagedCachePath());
        QFile::rename(CachePath(), DamagedCachePath());
    }
    DropUncached(accountList);
    int highest = -1;
    for (int slot = 0; slot < kLists; ++slot)
        if (!lists[size_t(slot)].empty())
            highest = slot;
    if (highest >= accounts)
        for (auto& list : lists)
            list.clear();
    return result;
}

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
