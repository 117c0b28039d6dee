/*
 * Turns folder identifiers into paths below the mail root, chooses names for message files, and
 * reads and writes store files. An identifier passes IsSafeFolderName before it becomes a path,
 * and a refused one travels on as an empty path that callers must test for. Whole-file writes go
 * through a temporary sibling whose name carries the process id; the clean-up reads that id back,
 * so the code that builds the name and the code that parses it must change together.
 */
#include "mail/store/MailFolders.h"

#include "foundation/DataFolders.h"
#include "foundation/Utilities.h"
#include "mail/store/CMailStoreLock.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <cstdio>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

QString GetMailRoot()
{
    return QString::fromUtf16(GetEmailMessagesFolder());
}

BOOL IsSafeFolderName(const QString& folder)
{
    if (folder.isEmpty() || folder == u"."_qs || folder == u".."_qs)
        return FALSE;
    for (const QChar c : folder) {
        if (c == u'/' || c == u'\\' || c == QChar(0))
            return FALSE;
    }
    return TRUE;
}

QString GetMailFolderPath(const QString& folder)
{
    if (!IsSafeFolderName(folder))
        return {};
    return GetMailRoot() + u'/' + folder;
}

BOOL EnsureMailFolder(const QString& folder)
{
    const QString path = GetMailFolderPath(folder);
    if (path.isEmpty())
        return FALSE;
    return QDir().mkpath(path) ? TRUE : FALSE;
}

BOOL CountMessageFiles(int& count, qint64& totalSize, const QString& folder)
{
    count = 0;
    totalSize = 0;
    const QString path = GetMailFolderPath(folder);
    if (path.isEmpty())
        return FALSE;
    // Subfolders are not entered, and a folder that does not exist yields no entries, hence TRUE
    // with both totals 0.
    QDirIterator it(path, {u"*"_qs + QLatin1String(kMessageExtension)}, QDir::Files);
    while (it.hasNext()) {
        it.next();
        ++count;
        totalSize += it.fileInfo().size();
    }
    return TRUE;
}

namespace {
bool IsLetterOrDigit(char16_t c)
{
    // Classified by the 16-bit value alone, the same on every system.
    return c <= 0xFF && QChar(c).isLetterOrNumber();
}

QString SanitiseName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // 'é' (0xE9) stays, while 'ł' (0x142) becomes '_'. The range 'A' to 'z' also lets through
        // the punctuation between the two alphabets, such as '[' and the backslash.
        out += (IsLetterOrDigit(u) || (u >= u'A' && u <= u'z')) ? c : QChar(u'_');
    }
    out.replace(u' ', u'_');
    ReplaceAll(out, u"__"_qs, u"_"_qs);
    // The backslash passed the loop above, so it is taken out here.
    out.remove(QRegularExpression(u"[<>\\\\/?*]"_qs));
    return out;
}
} // namespace

QString MakeMessageFileName(const QString& nameText, const QString& folderPath, DWORD crc, int n)
{
    // Cutting comes before the suffix is added, so the checksum and number are never shortened.
    QString name = nameText.size() >= 25 ? nameText.left(25) : nameText;
    // The checksum prints as a signed number, and both '|' and '-' become '_': "Hi" with
    // 0xFFFFFFFB is "Hi|-5", then "Hi__5", and finally "Hi_5". Different checksums can thus share
    // a name, which the search for a free n resolves.
    name += n == 0 ? QString::asprintf("|%d", int32_t(crc)) : QString::asprintf("|%d_%d", int32_t(crc), n);
    return folderPath + u'/' + SanitiseName(name) + QLatin1String(kMessageExtension);
}

QString MakeUniqueMessageFileName(const QString& nameText, const std::string& checksumText, const QString& folderPath,
                                  const QSet<QString>& alsoTaken)
{
    const DWORD crc = Crc32(checksumText.data(), int(std::min<size_t>(checksumText.size(), INT32_MAX)));
    for (int n = 0;; ++n) {
        const QString path = MakeMessageFileName(nameText, folderPath, crc, n);
        // Planned paths are compared as exact strings, so they must be built with the same
        // folderPath spelling. The limit ends the loop before n could overflow.
        if ((!alsoTaken.contains(path) && !QFileInfo::exists(path)) || n == INT32_MAX)
            return path;
    }
}

QString MakeUniqueMessageFileName(const QString& nameText, const QString& checksumText, const QString& folderPath,
                                  const QSet<QString>& alsoTaken)
{
    // Both overloads checksum bytes, so the same text in the system code page gives the same name
    // through either.
    return MakeUniqueMessageFileName(nameText, ToSystemCodePage(checksumText), folderPath, alsoTaken);
}

BOOL ReadStoreFile(const QString& path, QByteArray& bytes)
{
    // Held until the function returns, so it covers both the opening and the reading.
    CMailStoreLock lock;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    bytes = file.readAll();
    return TRUE;
}

namespace {
constexpr char kTemporarySuffix[] = ".tmp~";

// A sibling name no other writer uses: the process id lets a later start-up tell the
// leftovers of a killed process from files still being written.
QString TemporarySibling(const QString& path)
{
    // The serial keeps writes within one process apart, also when several threads write the same
    // path.
    static std::atomic<unsigned> serial{0};
    return path + QString::asprintf(".%lld-%u", qint64(getpid()), serial++) + QLatin1String(kTemporarySuffix);
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than asked: if 4096 of 10000 are taken, the next call starts
        // at offset 4096 with 5904 left. An interrupted call is repeated, and a result of 0 counts
        // as failure so the loop cannot spin.
        const ssize_t n = write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

bool SyncDirectory(const QString& path)
{
    // Flushing a file does not flush its directory entry, so a new or renamed file needs its
    // folder synced as well.
    const int fd = open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

// The process id in a temporary sibling's name, or 0 when the name is not one.
qint64 WriterOfTemporary(const QString& name)
{
    if (!name.endsWith(QLatin1String(kTemporarySuffix)))
        return 0;
    // For "a.cv_mail.1234-7.tmp~" the stem is "a.cv_mail.1234-7", and the text between its last
    // dot and last dash is 1234. The last dot is used because the original name has dots of its
    // own.
    const QString stem = name.chopped(int(std::strlen(kTemporarySuffix)));
    const int dot = int(stem.lastIndexOf(u'.'));
    const int dash = int(stem.lastIndexOf(u'-'));
    if (dot < 0 || dash < dot)
        return 0;
    bool ok = false;
    const qint64 pid = stem.mid(dot + 1, dash - dot - 1).toLongLong(&ok);
    return ok ? pid : 0;
}
} // namespace

BOOL WriteFileWhole(const QString& path, const QByteArray& bytes, bool durable)
{
    const QString temporary = TemporarySibling(path);
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const int fd = open(temporaryName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return FALSE;
    // The flush must come before the rename; otherwise a power cut could leave the final name
    // pointing at incomplete contents.
    bool whole = WriteAll(fd, bytes) && (!durable || fsync(fd) == 0);
    // close stands first so that it runs even after a failed write, and its own error also
    // prevents the rename.
    whole = close(fd) == 0 && whole;
    if (whole && std::rename(temporaryName.constData(), QFile::encodeName(path).constData()) == 0) {
        if (durable)
            SyncDirectory(path);
        return TRUE;
    }
    // unlink may overwrite errno, so the cause of the failure is kept for the caller.
    const int error = errno;
    unlink(temporaryName.constData());
    errno = error;
    return FALSE;
}

// Writes in place, so unlike WriteFileWhole a failure can leave part of the bytes at the end of
// the file.
BOOL AppendToFile(const QString& path, const QByteArray& bytes, bool durable)
{
    const QByteArray name = QFile::encodeName(path);
    // Must be asked before open, which creates the file; only a new file adds a directory entry to
    // flush.
    const bool existed = access(name.constData(), F_OK) == 0;
    const int fd = open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return FALSE;
    const bool whole = WriteAll(fd, bytes) && (!durable || fsync(fd) == 0);
    if (close(fd) != 0 || !whole)
        return FALSE;
    if (durable && !existed)
        SyncDirectory(path);
    return TRUE;
}

int RemoveLeftoverTemporaryFiles(const QString& folderPath)
{
    int removed = 0;
    QDirIterator it(folderPath, {u"*"_qs + QLatin1String(kTemporarySuffix)}, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        // Signal 0 sends nothing and only tests whether the process exists. ESRCH alone proves it
        // is gone; a refusal for lack of permission means it still runs. Ids of 0 or below are
        // excluded first because kill would take them as process groups.
        const qint64 pid = WriterOfTemporary(it.fileName());
        // Only a dead writer's file: a live process may still rename its file into place.
        if (pid <= 0 || pid == getpid() || kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        if (QFile::remove(it.filePath()))
            ++removed;
    }
    return removed;
}
