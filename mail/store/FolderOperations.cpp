/*
 * Stores messages as files in mail folders, lists them in the folder indexes, and moves or deletes
 * them through a journal. SaveMessageToFolder picks a unique name, writes the file and adds its
 * row; with a batch it leaves the row to FinishSavingToFolder, which must be called afterwards.
 * Moves and deletes share TakeOutMessages, which plans the entries, writes the plan and only then
 * carries it out. Indexes are loaded, changed and saved under CMailStoreLock, while the shown
 * folder and its window have their own mutex and decide who gets a refresh message.
 */
#include "mail/store/FolderOperations.h"

#include "foundation/DataFolders.h"
#include "foundation/CLang.h"
#include "foundation/HostMessages.h"
#include "foundation/Utilities.h"
#include "mail/store/CEmailFile.h"
#include "mail/store/CEmailFindCache.h"
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/CEmailHelperClient.h"
#include "mail/accounts/CEmailRawMessage.h"
#include "mail/store/CMailStoreLock.h"
#include "mail/accounts/MAILDETAILS.h"
#include "mail/store/MailFolders.h"
#include "mail/store/MoveJournal.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "foundation/LangLine.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
// Guards the folder and window as a pair, so RefreshIfShown cannot match a new folder with an old
// window.
std::mutex g_shownLock;
QString g_shownFolder;
HWND g_shownWindow = 0;

void RefreshIfShown(const QString& folder)
{
    HWND window = 0;
    {
        std::lock_guard lock(g_shownLock);
        if (g_shownFolder == folder)
            window = g_shownWindow;
    }
    // Posted after the mutex is released; the message is only queued, so the storing thread does
    // not wait for the window to redraw.
    if (window)
        PostMessage(window, WM_FOLDER_REFRESH, 0, 0);
}

// Takes the messages out of the folder, each moved to the target first when one is given,
// as one operation that a kill cannot leave half done.
int TakeOutMessages(const QString& folder, const QStringList& fileNames, const QString& targetFolder,
                    bool withErrorText, HWND)
{
    CMailStoreLock lock;
    const bool toTarget = !targetFolder.isEmpty();
    if (toTarget && !EnsureMailFolder(targetFolder))
        return 0;
    CEmailFolderCache cache;
    if (!cache.SetFolder(folder) || !cache.Load(FALSE))
        return 0;
    CEmailFolderCache targetCache;
    // Both indexes must load before anything is planned, so a failure here returns 0 with no
    // message moved.
    if (toTarget && (!targetCache.SetFolder(targetFolder) || !targetCache.Load(FALSE)))
        return 0;
    const QString targetPath = toTarget ? GetMailFolderPath(targetFolder) : QString();
    MoveJournal journal(folder, targetFolder);
    QSet<int> chosen;
    QSet<QString> plannedPaths;
    for (const QString& name : fileNames) {
        // Names without a row are skipped and a repeated name counts once: for a, b, a with b not
        // in the index, one entry is planned.
        const int index = cache.FindByFileName(name);
        if (index < 0 || chosen.contains(index))
            continue;
        chosen.insert(index);
        const CCachedEmail& row = cache.GetAt(index);
        MoveJournal::Entry entry;
        entry.sourceName = row.GetFileName();
        entry.rating = row.m_nRating;
        if (toTarget) {
            // The files planned so far do not exist in the target yet, so a look at the disk alone
            // could give two messages the same name; plannedPaths carries the names already handed
            // out.
            const QString path =
                MakeUniqueMessageFileName(row.m_sSenderAddress, row.m_sDateText + row.m_sSubject, targetPath, plannedPaths);
            plannedPaths.insert(path);
            entry.targetName = RemovePathExtension(StripPath(path));
        }
        journal.Add(entry);
    }
    if (journal.IsEmpty())
        return 0;
    // Nothing changes unless the plan is on the disk first.
    int taken = 0;
    if (journal.Write()) {
        CEmailFindCache findCache;
        findCache.Load(folder);
        taken = journal.CarryOut(cache, toTarget ? &targetCache : nullptr, findCache);
    }
    // Only a move that stopped at a message is reported here; a plain deletion has no target and
    // tells its outcome through the count alone.
    if (toTarget && !journal.GetFailedPath().isEmpty()) {
        QString error = u"Unable to move message: "_qs + journal.GetFailedPath() +
                        u"\n\nMaybe destination folder has too many messages? Try to delete some first."_qs;
        if (withErrorText)
            error += u"\n\n----\n"_qs + QString::fromLocal8Bit(std::strerror(journal.GetFailedError()));
        DialogService::MessageBox(error, LangLine(45), MB_ICONERROR);
    }
    return taken;
}

// Appends the file's row to the loaded index unless it has one, and saves the index.
BOOL AddFileRow(CEmailFolderCache& cache, const QString& path, const QString& folder, int32_t rating)
{
    // The index is searched by the name without its extension, while AddMessageFile takes the name
    // with it.
    const QString fileName = QFileInfo(path).fileName();
    if (cache.FindByFileName(RemovePathExtension(fileName)) < 0 &&
        !cache.AddMessageFile(path, fileName, folder, rating))
        return FALSE;
    return cache.Save();
}

// Flushes the batch's files and then the folder, which names them; false when any of them
// may not be on the disk.
bool FlushSavedFiles(const FolderSaveBatch& batch, const QString& folder)
{
    // Every file's write-out is started first, so the flushes that follow mostly find
    // their data on the way already.
    std::vector<int> files;
    for (const auto& entry : batch.saved) {
        const int fd = open(QFile::encodeName(entry.first).constData(), O_RDONLY | O_CLOEXEC);
        // A length of 0 means up to the end of the file. This call promises nothing about
        // durability, so its result is ignored and fdatasync below decides.
        if (fd >= 0)
            sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        // A failed open is kept as a negative descriptor, so the next loop counts that file as not
        // flushed.
        files.push_back(fd);
    }
    bool flushed = true;
    for (const int fd : files) {
        // flushed stands last so that fdatasync still runs after an earlier failure: if the second
        // of three files fails, the third is flushed all the same and the result stays false.
        flushed = fd >= 0 && fdatasync(fd) == 0 && flushed;
        if (fd >= 0)
            close(fd);
    }
    const int directory =
        open(QFile::encodeName(GetMailFolderPath(folder)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Flushing a file does not make its directory entry durable; without this fsync a new file's
    // name could be lost in a power failure.
    flushed = directory >= 0 && fsync(directory) == 0 && flushed;
    if (directory >= 0)
        close(directory);
    return flushed;
}
} // namespace

void SetShownMailFolder(const QString& folder, HWND window)
{
    std::lock_guard lock(g_shownLock);
    // A missing folder or window clears both values, so an empty folder name can never lead
    // RefreshIfShown to a window.
    g_shownFolder = window ? folder : QString();
    g_shownWindow = folder.isEmpty() ? 0 : window;
}

QString SaveMessageToFolder(const std::string& rawText, const QString& trackingKey, int32_t rating, BOOL spam,
                            BOOL read, BOOL forwarded, BOOL replied, BOOL bounced, BOOL bounceFailed,
                            const QString& accountEmail, const QString& accountShortName, const QString& folder,
                            HWND, FolderSaveBatch* batch)
{
    CMailStoreLock lock;
    const QString folderPath = GetMailFolderPath(folder);
    QString path;
    bool written = false;
    // Cleared so that the error box does not show a code left over from some earlier call.
    errno = 0;
    // The index is loaded before the new file exists, so that an index rebuilt on the way
    // does not list it already; a batch does so before its first file only.
    CEmailFolderCache cache;
    if (!folderPath.isEmpty() && EnsureMailFolder(folder) && cache.SetFolder(folder)) {
        if (!batch || batch->saved.empty())
            cache.Load(FALSE);
        CEmailFile message;
        message.m_sText = rawText;
        CEmailRawMessage raw;
        raw.SetText(rawText.c_str());
        QString nameText;
        {
            // The block ends the helper, and releases its module object, before the file is
            // written.
            CEmailHelperClient helper;
            // Encoded words are decoded first, so the address is taken from readable text. Without
            // the module this is the trimmed From text.
            nameText = helper.GetBareAddress(helper.DecodeHeaderText(raw.GetFrom()));
        }
        // Only the start of a long message feeds the file name: 2500 bytes give the first 1000,
        // while 1500 bytes are used whole.
        const std::string checksumText = rawText.size() > 2000 ? rawText.substr(0, 1000) : rawText;
        path = MakeUniqueMessageFileName(nameText, checksumText, folderPath);

        message.m_bSpam = spam;
        message.m_bRead = read;
        message.m_bForwarded = forwarded;
        message.m_bReplied = replied;
        message.m_bBounced = bounced;
        message.m_bBounceFailed = bounceFailed;
        message.m_nRating = rating;
        message.m_tStored = uint32_t(Clock::NowSeconds());
        message.m_sAccountEmail = accountEmail;
        message.m_sAccountShortName = accountShortName;
        if (!trackingKey.isEmpty()) {
            // Starting at 0 lets UpdateSentReadStatus see a first report with count 1 as a change.
            message.m_ReadTracking.m_nReadCount = 0;
            message.m_ReadTracking.m_sTrackingKey = trackingKey;
        }
        // A batch's files are listed by FinishSavingToFolder; when the process ends before
        // that, by the next load (from the change journal) or, for files flushed at the
        // finish, by the next check of the index against the folder.
        const bool flushLater = batch && batch->flush == FolderSaveBatch::Flush::AtFinish;
        // The journal entry must come before the file, so that a process ending between the write
        // and the index save leaves a trace for the next load. If the entry fails, the file is not
        // written and the message is reported as not stored.
        written = (flushLater || cache.JournalFileChange(RemovePathExtension(StripPath(path)))) &&
                  message.WriteFile(path, nullptr, !flushLater);
    }
    if (!written) {
        // Copied at once, because building and showing the box can change errno.
        const int error = errno;
        DialogService::MessageBox(
            QString::asprintf("Calvoro was unable to create a file and copy this message to local folders.\n\n"
                              "File name: %s\n\nLast error code: %d\n\nMaybe destination folder has too many "
                              "messages? Try to delete some first.",
                              qUtf8Printable(path.isEmpty() ? folder : path), error),
            LangLine(45), MB_ICONERROR);
        return {};
    }
    if (batch) {
        batch->saved.emplace_back(path, rating);
        return path;
    }
    // A row that cannot be saved does not fail the call: the file is written and already named in
    // the change journal.
    AddFileRow(cache, path, folder, rating);
    RefreshIfShown(folder);
    return path;
}

BOOL FinishSavingToFolder(FolderSaveBatch& batch, const QString& folder)
{
    if (batch.saved.empty())
        return TRUE;
    // Done before the lock is taken, so other threads are not kept from the store during the disk
    // waits. A failed flush does not stop the listing below; it only turns the result to FALSE.
    const bool flushed = batch.flush == FolderSaveBatch::Flush::EachFile || FlushSavedFiles(batch, folder);
    {
        CMailStoreLock lock;
        CEmailFolderCache cache;
        if (cache.SetFolder(folder)) {
            cache.Load(FALSE);
            bool added = false;
            for (const auto& [path, rating] : batch.saved) {
                const QString fileName = QFileInfo(path).fileName();
                // This load comes after the files were written, so a rebuilt index may already
                // hold some of them, and those must not get a second row.
                if (cache.FindByFileName(RemovePathExtension(fileName)) < 0)
                    added = cache.AddMessageFile(path, fileName, folder, rating) || added;
            }
            if (added)
                cache.Save();
        }
    }
    RefreshIfShown(folder);
    // An emptied batch can be used again, and a repeated call returns TRUE at once.
    batch.saved.clear();
    return flushed ? TRUE : FALSE;
}

BOOL SaveMailDetailsToFolder(QString& path, MAILDETAILS& details, const QString& accountEmail,
                             const QString& accountShortName, const QString& folder, HWND parent)
{
    path = SaveMessageToFolder(details.GetRawMessage(), {}, details.nRating, details.bSpam, details.bRead,
                               details.bForwarded, details.bReplied, details.bBounced, details.bBounceFailed,
                               accountEmail, accountShortName, folder, parent);
    return path.isEmpty() ? FALSE : TRUE;
}

BOOL AddMessageToFolderCache(const QString& path, const QString& folder, int32_t rating)
{
    CMailStoreLock lock;
    CEmailFolderCache cache;
    if (!cache.SetFolder(folder))
        return FALSE;
    cache.Load(FALSE);
    return AddFileRow(cache, path, folder, rating);
}

BOOL RemoveMessageFromFolderCache(const QString& path, const QString& folder)
{
    CMailStoreLock lock;
    CEmailFolderCache cache;
    if (!cache.SetFolder(folder) || !cache.Load(FALSE))
        return FALSE;
    // Only the index row goes; the message file is not touched here. The result tells whether the
    // index was saved, not whether a row was found.
    cache.RemoveByFileName(RemovePathExtension(StripPath(path)));
    if (!cache.Save())
        return FALSE;
    RefreshIfShown(folder);
    return TRUE;
}

int MoveMessagesToFolder(const QString& sourceFolder, const QStringList& fileNames, const QString& targetFolder,
                         HWND parent)
{
    // With equal folders, TakeOutMessages would open one index as both source and target, in two
    // separate copies.
    if (!IsSafeFolderName(targetFolder) || targetFolder == sourceFolder)
        return 0;
    return TakeOutMessages(sourceFolder, fileNames, targetFolder, true, parent);
}

int DeleteMessagesFromFolder(const QString& folder, const QStringList& fileNames, BOOL moveToTrash, HWND parent)
{
    // A message already in the trash gets an empty target, which TakeOutMessages treats as a real
    // deletion.
    const bool toTrash = moveToTrash && folder != QLatin1String(kTrashFolder);
    return TakeOutMessages(folder, fileNames, toTrash ? QString::fromLatin1(kTrashFolder) : QString(), false, parent);
}

BOOL UpdateSentReadStatus(const std::vector<SentReadReport>& reports)
{
    CMailStoreLock lock;
    const QString sent = QString::fromLatin1(kSentFolder);
    CEmailFolderCache cache;
    if (!cache.SetFolder(sent) || !cache.Load(FALSE))
        return FALSE;
    bool changed = false;
    for (const SentReadReport& report : reports) {
        CCachedEmail* row = cache.FindByTrackingKey(report.trackingKey);
        // The read count alone decides: a stored 2 against a reported 2 leaves the file alone even
        // if the times differ, while a reported 3 rewrites it.
        if (!row || row->m_ReadTracking.m_nReadCount == report.readCount)
            continue;
        // The row changes only with its file, so the index never tells more than the file.
        READ_TRACKING_INFO tracking = row->m_ReadTracking;
        tracking.m_nReadCount = report.readCount;
        tracking.m_dtFirstRead = ParseDateTimeText(reinterpret_cast<LPCWSTR>(report.firstRead.utf16()), TRUE);
        tracking.m_dtLastRead = ParseDateTimeText(reinterpret_cast<LPCWSTR>(report.lastRead.utf16()), TRUE);
        qint64 newLength = 0;
        if (!cache.JournalFileChange(row->GetFileName()) ||
            !CEmailFile::Rewrite(
                row->GetFilePath(), [&](CEmailFile& message) { message.m_ReadTracking = tracking; }, &newLength))
            continue;
        row->m_ReadTracking = tracking;
        // Clamped to the 32-bit limit: a length of 3,000,000,000 is kept as 2,147,483,647 and does
        // not wrap to a negative size.
        row->m_nFileSize = int32_t(std::min<qint64>(newLength, INT32_MAX));
        changed = true;
    }
    // FALSE also covers the case where no report changed anything, so it is not by itself a sign
    // of failure.
    if (!changed || !cache.Save())
        return FALSE;
    RefreshIfShown(sent);
    return TRUE;
}
