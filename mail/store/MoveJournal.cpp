/*
 * Carries out a planned move or delete of messages in steps that can be repeated after a kill. A
 * caller fills the entries and writes the plan, then CarryOut places each file, adjusts both
 * indexes in memory, saves them, and only then deletes leftover source files and the journal.
 * CompletePending reads a plan found on the disk and runs the same CarryOut on freshly loaded
 * indexes. Repeating works because each step first looks at which files and rows exist. An empty
 * target folder marks a delete throughout.
 */
#include "mail/store/MoveJournal.h"

#include "mail/store/CEmailFile.h"
#include "mail/store/CEmailFindCache.h"
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/CMailStoreLock.h"
#include "mail/store/MailFolders.h"
#include "platform/CArchive.h"
#include "platform/CodePage.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace {
constexpr int32_t kJournalVersion = 1;

QString MessagePath(const QString& folder, const QString& name)
{
    return GetMailFolderPath(folder) + u'/' + name + QLatin1String(kMessageExtension);
}

// Copies a message file to a new path, whole or not at all.
bool CopyMessageFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || in.size() > CEmailFile::kMaxFileSize)
        return false;
    const QByteArray bytes = in.readAll();
    // A read that ends early gives fewer bytes than the file's size, and then no target is
    // written.
    return bytes.size() == in.size() && WriteFileWhole(target, bytes);
}
} // namespace

MoveJournal::MoveJournal(const QString& sourceFolder, const QString& targetFolder)
    : m_sourceFolder(sourceFolder), m_targetFolder(targetFolder)
{
}

QString MoveJournal::JournalPath()
{
    return GetMailRoot() + u'/' + QLatin1String(kMoveJournalFileName);
}

// The order of the fields is the file format, and Read takes them back in the same order. The
// count goes before the entries because nothing marks their end.
BOOL MoveJournal::Write()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    ar << kJournalVersion << m_sourceFolder << m_targetFolder;
    ar.WriteCount(uint32_t(m_entries.size()));
    for (const Entry& entry : m_entries)
        ar << entry.sourceName << entry.targetName << entry.rating;
    ar.Flush();
    // Cleared first, so that a failure which sets no error number is not reported with an older
    // one.
    errno = 0;
    if (WriteFileWhole(JournalPath(), bytes))
        return TRUE;
    m_failedPath = JournalPath();
    m_failedError = errno;
    return FALSE;
}

BOOL MoveJournal::Read()
{
    QByteArray bytes;
    if (!ReadStoreFile(JournalPath(), bytes))
        return FALSE;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    m_entries.clear();
    try {
        int32_t version = 0;
        ar >> version >> m_sourceFolder >> m_targetFolder;
        // An empty target folder passes the check because it stands for a delete; the entries'
        // target names then go unchecked, as CarryOut uses them only with a target.
        if (version != kJournalVersion || !IsSafeFolderName(m_sourceFolder) ||
            (!m_targetFolder.isEmpty() && !IsSafeFolderName(m_targetFolder)))
            return FALSE;
        const uint32_t count = ar.ReadCount();
        for (uint32_t i = 0; i < count; ++i) {
            Entry entry;
            ar >> entry.sourceName >> entry.targetName >> entry.rating;
            // Names are joined into paths: none may leave its folder.
            if (!IsSafeFolderName(entry.sourceName) || (!m_targetFolder.isEmpty() && !IsSafeFolderName(entry.targetName)))
                return FALSE;
            m_entries.push_back(entry);
        }
    } catch (const CArchiveException&) {
        return FALSE;
    }
    return TRUE;
}

// Four cases: only the target exists, placed; neither exists, gone; both exist, placed with the
// source noted for deletion; only the source exists, rename or copy. The rename is reached only
// when the target is absent, since it would silently replace an existing file.
MoveJournal::Placing MoveJournal::PlaceFile(const QString& sourcePath, const QString& targetPath,
                                           std::vector<QString>& leftToDelete)
{
    const bool inTarget = QFileInfo::exists(targetPath);
    if (!QFileInfo::exists(sourcePath))
        return inTarget ? Placing::placed : Placing::gone;
    if (inTarget) {
        // A copy made by an earlier run: the source only has to go.
        leftToDelete.push_back(sourcePath);
        return Placing::placed;
    }
    errno = 0;
    if (std::rename(QFile::encodeName(sourcePath).constData(), QFile::encodeName(targetPath).constData()) == 0)
        return Placing::placed;
    // Another file system (a folder linked elsewhere): copy, and delete once the indexes
    // no longer list the source.
    if (CopyMessageFile(sourcePath, targetPath)) {
        leftToDelete.push_back(sourcePath);
        return Placing::placed;
    }
    m_failedPath = sourcePath;
    m_failedError = errno;
    return Placing::failed;
}

int MoveJournal::CarryOut(CEmailFolderCache& source, CEmailFolderCache* target, CEmailFindCache& findCache)
{
    CMailStoreLock lock;
    QList<int> takenRows;
    std::vector<QString> leftToDelete;
    bool findChanged = false;
    size_t done = 0;
    for (; done < m_entries.size(); ++done) {
        const Entry& entry = m_entries[done];
        const QString sourcePath = MessagePath(m_sourceFolder, entry.sourceName);
        // Negative when the source index no longer lists the message, as after a run that was
        // killed once that index had been saved.
        const int row = source.FindByFileName(entry.sourceName);
        if (target) {
            const QString targetPath = MessagePath(m_targetFolder, entry.targetName);
            const Placing placing = PlaceFile(sourcePath, targetPath, leftToDelete);
            // Leaves done at the index of the failed entry: if the third of five fails, done is 2
            // and the first two are still finished below.
            if (placing == Placing::failed)
                break;
            // A message whose file is gone from both places only leaves the source's index.
            if (placing == Placing::placed && target->FindByFileName(entry.targetName) < 0) {
                if (row >= 0) {
                    // The same file under a new name: its row needs no second reading.
                    CCachedEmail moved = source.GetAt(row);
                    moved.m_sFileName = ToSystemCodePage(entry.targetName);
                    moved.m_sFolderName = ToSystemCodePage(m_targetFolder);
                    // The old index counts in the source folder's search-text cache and would
                    // point at a wrong entry from the target.
                    moved.m_nSearchIndex = -1;
                    moved.m_nRating = entry.rating;
                    target->AddRow(moved);
                } else {
                    target->AddMessageFile(targetPath, entry.targetName + QLatin1String(kMessageExtension),
                                           m_targetFolder, entry.rating);
                }
            }
        } else {
            leftToDelete.push_back(sourcePath);
        }
        if (row >= 0) {
            const int searchIndex = source.GetAt(row).m_nSearchIndex;
            if (searchIndex >= 0 && searchIndex < findCache.GetCount()) {
                findCache.ClearEntry(searchIndex);
                findChanged = true;
            }
            // Rows are only collected here; removing one now could shift the numbers gathered
            // before it.
            takenRows.append(row);
        }
    }
    if (done < m_entries.size()) {
        // What was not done stays undone, also for a later completion.
        m_entries.resize(done);
        Write();
    }
    source.RemoveRows(takenRows);
    // While an index cannot be saved, the journal stays for the next load to finish.
    bool saved = !target || target->Save();
    // The target goes first, so a kill between the two saves leaves the message listed twice
    // rather than nowhere. Save stands left of && so that the source is saved even when the target
    // failed.
    saved = source.Save() && saved;
    // After the index: no row refers to an emptied search text.
    if (findChanged)
        findCache.Save();
    // Files go before the journal: a kill in between leaves the plan, and the next run deletes
    // what remains.
    if (saved) {
        for (const QString& path : leftToDelete)
            QFile::remove(path);
        QFile::remove(JournalPath());
    }
    return int(done);
}

void MoveJournal::CompletePending()
{
    // Loading the indexes below calls this method again; the flag makes that inner call return at
    // once instead of starting the same plan anew.
    static bool completing = false;
    static bool rootCleaned = false;
    CMailStoreLock lock;
    if (!rootCleaned) {
        rootCleaned = true;
        RemoveLeftoverTemporaryFiles(GetMailRoot());
    }
    if (completing || !QFileInfo::exists(JournalPath()))
        return;
    completing = true;
    MoveJournal journal({}, {});
    if (!journal.Read()) {
        qWarning("Unreadable move journal removed: %s", qUtf8Printable(JournalPath()));
        // Left in place, the unreadable file would be tried again at each index load.
        QFile::remove(JournalPath());
        completing = false;
        return;
    }
    CEmailFolderCache source;
    CEmailFolderCache target;
    const bool withTarget = !journal.m_targetFolder.isEmpty();
    CEmailFindCache findCache;
    // An index that cannot be loaded now leaves the journal for a later load.
    if (source.SetFolder(journal.m_sourceFolder) && source.Load(FALSE) &&
        (!withTarget || (target.SetFolder(journal.m_targetFolder) && target.Load(FALSE)))) {
        findCache.Load(journal.m_sourceFolder);
        journal.CarryOut(source, withTarget ? &target : nullptr, findCache);
    }
    completing = false;
}
