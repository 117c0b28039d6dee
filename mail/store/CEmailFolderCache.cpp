#include "mail/store/CEmailFolderCache.h"

#include "mail/store/FormatMessageDate.h"

#include "foundation/DataFolders.h"
#include "foundation/CLang.h"
#include "foundation/MessagePump.h"
#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"
#include "mail/store/CEmailFile.h"
#include "mail/store/CEmailHelperClient.h"
#include "mail/accounts/CEmailRawMessage.h"
#include "mail/store/CMailStoreLock.h"
#include "mail/store/MailFolders.h"
#include "mail/store/MoveJournal.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "foundation/LangLine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {
constexpr int32_t kComputeRating = 0x7FFFFFFF;
// No row takes fewer bytes than this, so a stored count beyond the data is never reserved.
constexpr qint64 kMinRowBytes = 64;

void KeepWindowsAlive()
{
    if (QCoreApplication::instance())
        PumpMessages();
}

// A progress window of the dialog service for the length of a rebuild or compaction.
class ProgressWindow {
public:
    explicit ProgressWindow(const QString& lowerLine)
        : m_id(DialogService::OpenProgress(LangLine(1355), LangLine(524) + u'\n' + lowerLine))
    {
    }
    ~ProgressWindow() { DialogService::CloseProgress(m_id); }
    // TRUE when the user asked to cancel.
    bool Update(const QString& lowerLine, int percent)
    {
        return DialogService::UpdateProgress(m_id, LangLine(524) + u'\n' + lowerLine, percent);
    }

private:
    int m_id;
};
} // namespace

BOOL CEmailFolderCache::SetFolder(const QString& folder)
{
    if (!IsSafeFolderName(folder))
        return FALSE;
    m_sFolder = folder;
    m_sIndexPath = GetMailFolderPath(folder) + u'/' + QLatin1String(kIndexFileName);
    EnsureMailFolder(folder);
    return TRUE;
}

BOOL CEmailFolderCache::SetFolderName(const QString& folder)
{
    if (!SetFolder(folder))
        return FALSE;
    const std::string name = ToSystemCodePage(folder);
    for (CCachedEmail& row : m_rows)
        row.m_sFolderName = name;
    return TRUE;
}

BOOL CEmailFolderCache::Load(BOOL bValidate)
{
    CMailStoreLock lock;
    MoveJournal::CompletePending();
    // Once per process, and on every validating load, which reads the folder anyway.
    static QSet<QString> cleanedFolders;
    if (!m_sFolder.isEmpty() && (bValidate || !cleanedFolders.contains(m_sFolder))) {
        cleanedFolders.insert(m_sFolder);
        RemoveLeftoverTemporaryFiles(GetMailFolderPath(m_sFolder));
    }
    if (LoadIndexFile()) {
        ApplyChangeJournal();
        if (!bValidate || MatchesFolderFiles())
            return TRUE;
    }
    Rebuild();
    return LoadIndexFile();
}

QString CEmailFolderCache::ChangeJournalPath() const
{
    return GetMailFolderPath(m_sFolder) + u'/' + QLatin1String(kChangeJournalFileName);
}

BOOL CEmailFolderCache::JournalFileChange(const QString& fileName)
{
    CMailStoreLock lock;
    const QString path = ChangeJournalPath();
    if (m_journaled.contains(fileName) && QFileInfo::exists(path))
        return TRUE;
    if (!AppendToFile(path, fileName.toUtf8() + '\n'))
        return FALSE;
    m_journaled.insert(fileName);
    return TRUE;
}

void CEmailFolderCache::ApplyChangeJournal()
{
    QByteArray bytes;
    if (!ReadStoreFile(ChangeJournalPath(), bytes))
        return;
    QSet<QString> names;
    for (const QByteArray& line : bytes.split('\n')) {
        if (!line.isEmpty())
            names.insert(QString::fromUtf8(line));
    }
    for (const QString& name : names) {
        if (name == u"*"_qs) {
            for (CCachedEmail& row : m_rows) {
                const QFileInfo file(row.GetFilePath());
                if (file.exists())
                    row.m_nFileSize = int32_t(std::min<qint64>(file.size(), INT32_MAX));
            }
        } else if (IsSafeFolderName(name)) {
            ReconcileRow(name);
        }
    }
    Save();
}

void CEmailFolderCache::ReconcileRow(const QString& fileName)
{
    const QString path = GetMailFolderPath(m_sFolder) + u'/' + fileName + QLatin1String(kMessageExtension);
    const int index = FindByFileName(fileName);
    if (!QFileInfo::exists(path)) {
        if (index >= 0)
            RemoveAt(index);
        return;
    }
    if (index < 0) {
        AddMessageFile(path, fileName + QLatin1String(kMessageExtension), m_sFolder, kComputeRating);
        return;
    }
    CEmailFile message;
    qint64 length = 0;
    if (!message.ReadFile(path, &length) || message.IsDamaged())
        return;
    CCachedEmail& row = m_rows[index];
    row.SetFlags(message.GetFlags());
    row.m_ReadTracking = message.m_ReadTracking;
    row.m_nFileSize = int32_t(std::min<qint64>(length, INT32_MAX));
}

BOOL CEmailFolderCache::LoadIndexFile()
{
    m_rows.clear();
    m_lookupsValid = false;
    if (m_sIndexPath.isEmpty())
        return FALSE;
    QByteArray bytes;
    if (!ReadStoreFile(m_sIndexPath, bytes))
        return FALSE;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    const std::string folder = ToSystemCodePage(m_sFolder);
    try {
        const uint32_t count = ar.ReadCount();
        if (qint64(count) > ar.BytesLeft() / kMinRowBytes + 1)
            return (m_rows.clear(), FALSE);
        m_rows.resize(qsizetype(count));
        for (CCachedEmail& row : m_rows) {
            row.Serialize(ar);
            // A damaged index is rebuilt rather than shown in part.
            if (!row.IsComplete())
                return (m_rows.clear(), FALSE);
            row.m_sFolderName = folder;
        }
    } catch (const CArchiveException&) {
        m_rows.clear();
        return FALSE;
    }
    FillMissingSenders();
    if (CCachedEmail::s_bOldFormatSeen)
        Save();
    return TRUE;
}

void CEmailFolderCache::FillMissingSenders()
{
    std::optional<CEmailHelperClient> helper;
    for (CCachedEmail& row : m_rows) {
        if (!row.LacksSender())
            continue;
        if (!helper)
            helper.emplace();
        row.m_sSenderName = helper->GetDisplayName(row.m_sFrom);
        row.m_sSenderAddress = helper->GetBareAddress(row.m_sFrom);
    }
}

BOOL CEmailFolderCache::Save()
{
    if (m_sIndexPath.isEmpty())
        return FALSE;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    ar.WriteCount(uint32_t(m_rows.size()));
    for (CCachedEmail& row : m_rows)
        row.Serialize(ar);
    ar.Flush();
    CMailStoreLock lock;
    CCachedEmail::s_bOldFormatSeen = false;
    QDir().mkpath(QFileInfo(m_sIndexPath).path());
    if (!WriteFileWhole(m_sIndexPath, bytes))
        return FALSE;
    // The index now tells what the files hold.
    QFile::remove(ChangeJournalPath());
    m_journaled.clear();
    return TRUE;
}

BOOL CEmailFolderCache::Reset()
{
    CMailStoreLock lock;
    QFile::remove(m_sIndexPath);
    return Load(TRUE);
}

void CEmailFolderCache::NoteDamaged(const QString& path)
{
    if (!m_damagedFiles.contains(path)) {
        m_damagedFiles.append(path);
        qWarning("Damaged message file left in place: %s", qUtf8Printable(path));
    }
}

BOOL CEmailFolderCache::Rebuild()
{
    CMailStoreLock lock;
    ProgressWindow progress(LangLine(1379));
    m_rows.clear();
    m_lookupsValid = false;
    m_damagedFiles.clear();
    int files = 0;
    qint64 totalSize = 0;
    CountMessageFiles(files, totalSize, m_sFolder);
    CEmailHelperClient helper;
    qint64 done = 0;
    int shownPercent = -1;
    QDirIterator it(GetMailFolderPath(m_sFolder), {u"*"_qs + QLatin1String(kMessageExtension)}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        done += it.fileInfo().size();
        if (!AddMessageFile(path, it.fileName(), m_sFolder, kComputeRating, &helper))
            NoteDamaged(path);
        const int percent = totalSize > 0 ? int(done * 100 / totalSize) : 100;
        if (percent != shownPercent) {
            shownPercent = percent;
            if (progress.Update(LangLine(1379), percent)) {
                m_rows.clear();
                m_lookupsValid = false;
                return FALSE;
            }
        }
        KeepWindowsAlive();
    }
    return Save();
}

BOOL CEmailFolderCache::AddMessageFile(const QString& path, const QString& fileName, const QString& folder,
                                       int32_t rating, CEmailHelperClient* helper)
{
    CEmailFile message;
    qint64 fileLength = 0;
    if (!message.ReadFile(path, &fileLength))
        return FALSE;
    if (message.IsDamaged())
        NoteDamaged(path);
    std::optional<CEmailHelperClient> ownHelper;
    if (!helper)
        helper = &ownHelper.emplace();

    CCachedEmail row;
    CEmailRawMessage raw;
    raw.Attach(std::move(message.m_sText));
    row.m_sTo = helper->DecodeHeaderText(raw.GetTo());
    row.m_sFrom = helper->DecodeHeaderText(raw.GetFrom());
    row.m_sSenderName = helper->GetDisplayName(row.m_sFrom);
    row.m_sSenderAddress = helper->GetBareAddress(row.m_sFrom);
    row.m_sSubject = helper->DecodeHeaderText(raw.GetSubject());
    QString date = raw.GetDate();
    if (date.startsWith(u"Date: "_qs, Qt::CaseInsensitive))
        date.remove(0, 6);
    row.m_dtDate = helper->ParseDate(date.trimmed());
    row.m_sDateText = FormatMessageDate(date.trimmed(), row.m_dtDate, -1);
    const bool withInline = ReadRegInt(u"Tweak_ShowInlineAttachments", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
    row.m_nAttachments = helper->CountAttachments(raw.GetHeader(), raw.GetBody(), withInline);

    row.m_sFileName = ToSystemCodePage(RemovePathExtension(fileName));
    row.m_sFolderName = ToSystemCodePage(folder);
    row.m_sAccountEmail = message.m_sAccountEmail;
    row.m_sAccountShortName = message.m_sAccountShortName;
    row.m_tStored = message.m_tStored;
    row.SetFlags(message.GetFlags());
    row.m_ReadTracking = message.m_ReadTracking;
    row.m_nTextLength = int32_t(std::min<size_t>(raw.GetText().size(), INT32_MAX));
    row.m_nFileSize = int32_t(std::min<qint64>(fileLength, INT32_MAX));
    // A row to be rated keeps the rating stored with the message by the filters.
    row.m_nRating = rating == kComputeRating ? message.m_nRating : rating;
    AddRow(row);
    return TRUE;
}

void CEmailFolderCache::AddRow(const CCachedEmail& row)
{
    m_rows.append(row);
    if (m_lookupsValid) {
        // An earlier row of the same name or key keeps winning.
        const int index = int(m_rows.size()) - 1;
        const QString name = row.GetFileName().toCaseFolded();
        if (!m_byName.contains(name))
            m_byName.insert(name, index);
        const QString& key = row.m_ReadTracking.m_sTrackingKey;
        if (row.m_ReadTracking.IsTracked() && !m_byTrackingKey.contains(key))
            m_byTrackingKey.insert(key, index);
    }
}

BOOL CEmailFolderCache::RemoveByFileName(const QString& name)
{
    const int index = FindByFileName(name);
    if (index < 0)
        return FALSE;
    RemoveAt(index);
    return TRUE;
}

void CEmailFolderCache::RemoveAt(int index)
{
    m_rows.removeAt(index);
    m_lookupsValid = false;
}

void CEmailFolderCache::RemoveRows(const QList<int>& indexes)
{
    if (indexes.isEmpty())
        return;
    QList<bool> removed(m_rows.size(), false);
    for (int index : indexes) {
        if (index >= 0 && index < m_rows.size())
            removed[index] = true;
    }
    int kept = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!removed[i]) {
            if (kept != i)
                m_rows[kept] = std::move(m_rows[i]);
            ++kept;
        }
    }
    m_rows.resize(kept);
    m_lookupsValid = false;
}

void CEmailFolderCache::BuildLookups() const
{
    if (m_lookupsValid)
        return;
    m_byName.clear();
    m_byTrackingKey.clear();
    m_byName.reserve(m_rows.size());
    // The first row of a name or key wins, as a search from the top would find it.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        m_byName.insert(m_rows[i].GetFileName().toCaseFolded(), i);
        if (m_rows[i].m_ReadTracking.IsTracked())
            m_byTrackingKey.insert(m_rows[i].m_ReadTracking.m_sTrackingKey, i);
    }
    m_lookupsValid = true;
}

int CEmailFolderCache::FindByFileName(const QString& name) const
{
    BuildLookups();
    return m_byName.value(name.toCaseFolded(), -1);
}

CCachedEmail* CEmailFolderCache::FindByTrackingKey(const QString& key)
{
    BuildLookups();
    const int index = m_byTrackingKey.value(key, -1);
    return index >= 0 ? &m_rows[index] : nullptr;
}

void CEmailFolderCache::GetTotals(int& count, qint64& totalSize) const
{
    count = int(m_rows.size());
    totalSize = 0;
    for (const CCachedEmail& row : m_rows)
        totalSize += row.m_nFileSize;
}

bool CEmailFolderCache::MatchesFolderFiles() const
{
    int files = 0;
    qint64 fileBytes = 0;
    int rows = 0;
    qint64 rowBytes = 0;
    CountMessageFiles(files, fileBytes, m_sFolder);
    GetTotals(rows, rowBytes);
    return files == rows && fileBytes == rowBytes;
}

int CEmailFolderCache::GetUnreadCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const CCachedEmail& row) { return !row.m_bRead; }));
}

BOOL CEmailFolderCache::ChangeFlags(int index, const std::function<bool(int32_t)>& skip, int32_t setBits,
                                    int32_t clearBits)
{
    if (index < 0 || index >= m_rows.size())
        return FALSE;
    CCachedEmail& row = m_rows[index];
    if (skip(row.GetFlags()))
        return FALSE;
    row.SetFlags((row.GetFlags() | setBits) & ~clearBits);
    qint64 newLength = 0;
    const QString path = row.GetFilePath();
    // Without its journal line the file is not touched: the row alone changes, as for a
    // file that cannot be opened.
    if (!JournalFileChange(row.GetFileName()))
        return TRUE;
    const auto change = [&](CEmailFile& message) { message.SetFlags((message.GetFlags() | setBits) & ~clearBits); };
    if (CEmailFile::Rewrite(path, change, &newLength))
        row.m_nFileSize = int32_t(std::min<qint64>(newLength, INT32_MAX));
    else if (QFileInfo::exists(path))
        NoteDamaged(path);
    return TRUE;
}

BOOL CEmailFolderCache::MarkRead(int index)
{
    return ChangeFlags(index, [](int32_t f) { return f & CEmailFile::FlagRead; }, CEmailFile::FlagRead, 0);
}

BOOL CEmailFolderCache::MarkUnread(int index)
{
    return ChangeFlags(index, [](int32_t f) { return !(f & CEmailFile::FlagRead); }, 0, CEmailFile::FlagRead);
}

BOOL CEmailFolderCache::MarkForwarded(int index)
{
    return ChangeFlags(index, [](int32_t f) { return f & CEmailFile::FlagForwarded; }, CEmailFile::FlagForwarded, 0);
}

BOOL CEmailFolderCache::MarkReplied(int index)
{
    return ChangeFlags(index, [](int32_t f) { return f & CEmailFile::FlagReplied; }, CEmailFile::FlagReplied, 0);
}

BOOL CEmailFolderCache::MarkBounced(int index)
{
    return ChangeFlags(index, [](int32_t f) { return f & CEmailFile::FlagBounced; }, CEmailFile::FlagBounced,
                       CEmailFile::FlagBounceFailed);
}

BOOL CEmailFolderCache::MarkBounceFailed(int index)
{
    return ChangeFlags(index, [](int32_t f) { return f & CEmailFile::FlagBounced; }, CEmailFile::FlagBounceFailed,
                       0);
}

BOOL CEmailFolderCache::ClearMarks(int index)
{
    constexpr int32_t marks =
        CEmailFile::FlagForwarded | CEmailFile::FlagReplied | CEmailFile::FlagBounced | CEmailFile::FlagBounceFailed;
    return ChangeFlags(index, [](int32_t f) { return !(f & marks); }, 0, marks);
}

BOOL CEmailFolderCache::CompactEntry(int index, qint64& savedBytes)
{
    if (index < 0 || index >= m_rows.size())
        return FALSE;
    CCachedEmail& row = m_rows[index];
    const QString path = row.GetFilePath();
    CEmailFile message;
    qint64 oldLength = 0;
    if (!message.ReadFile(path, &oldLength))
        return FALSE;
    if (message.IsDamaged()) {
        NoteDamaged(path);
        return FALSE;
    }
    // A short text in the current version would be written back byte for byte.
    if (message.m_bTextCompressed ||
        (message.m_nVersion == CEmailFile::kVersion && message.m_sText.size() < CEmailFile::kCompressFrom))
        return FALSE;
    if (!JournalFileChange(u"*"_qs))
        return FALSE;
    qint64 newLength = 0;
    if (!message.WriteFile(path, &newLength))
        return FALSE;
    savedBytes += oldLength - newLength;
    row.m_nFileSize = int32_t(std::min<qint64>(newLength, INT32_MAX));
    return TRUE;
}

BOOL CEmailFolderCache::Compact()
{
    CMailStoreLock lock;
    ProgressWindow progress(LangLine(461));
    m_damagedFiles.clear();
    qint64 saved = 0;
    int shownPercent = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        CompactEntry(i, saved);
        const int percent = int(qint64(i) * 100 / m_rows.size());
        const QString line = LangLine(461) + u' ' + LangLine(462) + u' ' + FormatFileSize(saved);
        if (percent != shownPercent) {
            shownPercent = percent;
            if (progress.Update(line, percent)) {
                Save();
                return FALSE;
            }
        }
        KeepWindowsAlive();
    }
    Save();
    DialogService::MessageBox(LangLine(462) + u' ' + FormatFileSize(saved), QString(), MB_ICONINFORMATION);
    return TRUE;
}
