#include "mail/filters/CSpamFilterCollection.h"

#include "foundation/CSafeCriticalSection.h"
#include "foundation/DataFolders.h"
#include "foundation/FolderMirror.h"
#include "mail/store/MessageLog.h"
#include "platform/CArchive.h"
#include "platform/Clock.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdio>

#include <unistd.h>

namespace {
// The process-wide change counter; the stamp keeps its low 16 bits.
std::atomic<uint32_t> g_changeCounter{0};

constexpr int kActionLogMaxChars = 50000;

const char16_t* ActionLogName(int kind)
{
    return kind == FILTER_MATCH::KindForward ? u"__filter_forwarded_messages.log" : u"__filter_replied_messages.log";
}

QString ActionLogKey(const MAILDETAILS& message)
{
    return MakeMessageLogKey(message.sMessageId, message.sFrom, message.sDateText, message.sSubject);
}

bool IsStampedKind(int kind)
{
    return kind == FILTER_MATCH::KindForward || kind == FILTER_MATCH::KindReply;
}

// Reads one filter record of a drop-in; false when the file is damaged.
bool ReadDropIn(QFile& file, CSpamFilter& filter)
{
    CArchive ar(&file, CArchive::load);
    return filter.Read(ar);
}
} // namespace

CSpamFilterCollection& CSpamFilterCollection::Global()
{
    static CSpamFilterCollection collection(QString::fromUtf16(GetFiltersFolder()) + u"/mail_filters.bin"_qs, TRUE);
    return collection;
}

CSpamFilterCollection::CSpamFilterCollection(const QString& file, BOOL importDropIns) : sFile(file)
{
    Load();
    if (importDropIns)
        ImportDropIns();
}

bool CSpamFilterCollection::ReadFile(const QString& path, int32_t& type, std::vector<CSpamFilter>& filters)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    try {
        CArchive ar(&file, CArchive::load);
        int32_t count = 0;
        ar >> type >> count;
        if (count < 0)
            return false;
        for (int32_t i = 0; i < count; ++i) {
            CSpamFilter filter;
            if (!filter.Read(ar))
                return false;
            filters.push_back(filter);
        }
    } catch (const CArchiveException&) {
        return false;
    }
    return true;
}

BOOL CSpamFilterCollection::Load()
{
    CSafeCriticalSection lock(m_section);
    const QString temp = sFile + u"_TEMP"_qs;
    // A save of an older build that stopped between deleting the file and renaming.
    if (!QFileInfo::exists(sFile) && QFileInfo(temp).isWritable())
        QFile::rename(temp, sFile);
    if (!QFileInfo::exists(sFile)) {
        Clear();
        return TRUE;
    }
    int32_t type = 1;
    std::vector<CSpamFilter> filters;
    if (!ReadFile(sFile, type, filters)) {
        SetDamagedFileAside(sFile, false);
        return FALSE;
    }
    nType = type;
    m_filters = std::move(filters);
    Changed();
    return TRUE;
}

BOOL CSpamFilterCollection::Save(BOOL bChanged)
{
    CSafeCriticalSection lock(m_section);
    if (bChanged)
        Changed();
    const QString temp = sFile + u"_TEMP"_qs;
    QFile::remove(temp);
    QFile file(temp);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        m_lastError = QStringLiteral("The filter file %1 cannot be created.").arg(temp);
        return FALSE;
    }
    bool written = true;
    try {
        CArchive ar(&file, CArchive::store);
        ar << nType << int32_t(m_filters.size());
        for (const CSpamFilter& filter : m_filters)
            filter.Write(ar);
        ar.Flush();
    } catch (const CArchiveException&) {
        written = false;
    }
    written = written && file.flush() && fsync(file.handle()) == 0;
    file.close();
    // The old file stays whole until the new one replaces it in one step.
    if (!written || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(sFile).constData()) != 0) {
        QFile::remove(temp);
        m_lastError = QStringLiteral("The filter file %1 cannot be written.").arg(sFile);
        return FALSE;
    }
    return TRUE;
}

void CSpamFilterCollection::Clear()
{
    CSafeCriticalSection lock(m_section);
    m_filters.clear();
    Changed();
}

void CSpamFilterCollection::Add(const CSpamFilter& filter, BOOL bSave)
{
    CSafeCriticalSection lock(m_section);
    m_filters.push_back(filter);
    m_filters.back().UpdateRunTimeText();
    Changed();
    if (bSave)
        Save(FALSE);
}

void CSpamFilterCollection::Remove(int number, BOOL bSave)
{
    CSafeCriticalSection lock(m_section);
    if (number < 0 || number >= int(m_filters.size()))
        return;
    m_filters.erase(m_filters.begin() + number);
    Changed();
    if (bSave)
        Save(FALSE);
}

void CSpamFilterCollection::MarkForRemoval(int number)
{
    CSafeCriticalSection lock(m_section);
    if (number >= 0 && number < int(m_filters.size()))
        m_filters[size_t(number)].bMarkedForRemoval = 1;
}

void CSpamFilterCollection::RemoveMarked(BOOL bSave)
{
    CSafeCriticalSection lock(m_section);
    for (int number = int(m_filters.size()) - 1; number >= 0; --number) {
        if (m_filters[size_t(number)].bMarkedForRemoval)
            Remove(number, FALSE);
    }
    if (bSave)
        Save(FALSE);
}

BOOL CSpamFilterCollection::SetAt(int number, const CSpamFilter& filter, BOOL bSave)
{
    CSafeCriticalSection lock(m_section);
    if (number < 0 || number >= int(m_filters.size()))
        return FALSE;
    m_filters[size_t(number)] = filter;
    m_filters[size_t(number)].UpdateRunTimeText();
    Changed();
    return bSave ? Save(FALSE) : TRUE;
}

BOOL CSpamFilterCollection::Update(int number, const std::function<void(CSpamFilter&)>& change, BOOL bSave)
{
    CSafeCriticalSection lock(m_section);
    if (number < 0 || number >= int(m_filters.size()))
        return FALSE;
    change(m_filters[size_t(number)]);
    m_filters[size_t(number)].UpdateRunTimeText();
    Changed();
    return bSave ? Save(FALSE) : TRUE;
}

BOOL CSpamFilterCollection::GetAt(int number, CSpamFilter& filter) const
{
    CSafeCriticalSection lock(m_section);
    if (number < 0 || number >= int(m_filters.size()))
        return FALSE;
    filter = m_filters[size_t(number)];
    return TRUE;
}

int CSpamFilterCollection::GetCount() const
{
    CSafeCriticalSection lock(m_section);
    return int(m_filters.size());
}

int CSpamFilterCollection::GetChangeStamp() const
{
    CSafeCriticalSection lock(m_section);
    return int((g_changeCounter.load() & 0xFFFFu) << 16 | (uint32_t(m_filters.size()) & 0xFFFFu));
}

std::shared_ptr<const std::vector<CSpamFilter>> CSpamFilterCollection::GetSnapshot() const
{
    CSafeCriticalSection lock(m_section);
    if (!m_snapshot)
        m_snapshot = std::make_shared<const std::vector<CSpamFilter>>(m_filters);
    return m_snapshot;
}

int CSpamFilterCollection::ImportDropIns()
{
    CSafeCriticalSection lock(m_section);
    QDir folder(QFileInfo(sFile).absolutePath());
    const QFileInfoList dropIns = folder.entryInfoList({u"*.dat"_qs}, QDir::Files, QDir::Name);
    QStringList imported;
    for (const QFileInfo& info : dropIns) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue; // tried again at the next start
        CSpamFilter filter;
        const bool good = ReadDropIn(file, filter);
        file.close();
        if (!good) {
            SetDamagedFileAside(info.filePath(), true);
            continue;
        }
        auto same = std::find_if(m_filters.begin(), m_filters.end(),
                                 [&](const CSpamFilter& existing) { return existing.IsSameRule(filter); });
        if (same != m_filters.end())
            *same = filter;
        else
            m_filters.push_back(filter);
        imported.push_back(info.filePath());
    }
    if (imported.isEmpty())
        return 0;
    Changed();
    // A drop-in goes only once the collection that holds its filter is on disk.
    if (!Save(FALSE))
        return 0;
    for (const QString& path : imported)
        QFile::remove(path);
    return int(imported.size());
}

void CSpamFilterCollection::RecordFilterUse(const FILTER_MATCH& match)
{
    if (IsStampedKind(match.nKind))
        UpdateMessageLog(ActionLogKey(match.Message), MessageLogAdd, QString::fromUtf16(ActionLogName(match.nKind)),
                         kActionLogMaxChars);
    CSafeCriticalSection lock(m_section);
    if (match.nFilter < 0 || match.nFilter >= int(m_filters.size()))
        return;
    CSpamFilter& filter = m_filters[size_t(match.nFilter)];
    ++filter.nUseCount;
    filter.tLastUse = Clock::NowSeconds();
    m_snapshot.reset();
    Save(FALSE);
}

bool CSpamFilterCollection::WasActionTaken(const FILTER_MATCH& match)
{
    return IsStampedKind(match.nKind) && UpdateMessageLog(ActionLogKey(match.Message), MessageLogTest,
                                                          QString::fromUtf16(ActionLogName(match.nKind)),
                                                          kActionLogMaxChars);
}

QString CSpamFilterCollection::GetLastError() const
{
    CSafeCriticalSection lock(m_section);
    return m_lastError;
}

void CSpamFilterCollection::SetDamagedFileAside(const QString& path, bool move)
{
    const QString kept = path + u".damaged"_qs;
    QFile::remove(kept);
    if (move)
        QFile::rename(path, kept);
    else
        QFile::copy(path, kept);
    m_lastError = QStringLiteral("The filter file %1 is damaged; no filter was changed and the file was kept as %2.")
                      .arg(path, kept);
    qWarning("%s", qPrintable(m_lastError));
}

void CSpamFilterCollection::Changed()
{
    ++g_changeCounter;
    m_snapshot.reset();
}

BOOL CSpamFilterCollection::ExportFiltersAsFiles(const QString& folder) const
{
    CSafeCriticalSection lock(m_section);
    bool ok = true;
    uint32_t number = uint32_t(Clock::NowMs());
    for (const CSpamFilter& filter : m_filters) {
        QString path;
        // A name that is free both as the system's temporary file and as a drop-in.
        for (int tries = 0; tries <= 0xFFFF; ++tries, ++number) {
            const QString stem = folder + u"/BKP"_qs + QStringLiteral("%1").arg(number & 0xFFFF, 4, 16, QChar(u'0')).toUpper();
            if (!QFileInfo::exists(stem + u".tmp"_qs) && !QFileInfo::exists(stem + u".dat"_qs)) {
                path = stem + u".dat"_qs;
                break;
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        try {
            CArchive ar(&buffer, CArchive::store);
            filter.Write(ar);
            ar.Flush();
        } catch (const CArchiveException&) {
            ok = false;
            continue;
        }
        ok = !path.isEmpty() && WriteFileSafely(path, bytes) && ok;
        ++number;
    }
    return ok ? TRUE : FALSE;
}
