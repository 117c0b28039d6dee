/*
 * Records what a backup wrote, so that a later reader can tell a whole folder from a cut or
 * altered one. BeginBackup, the copying and FinishBackup must come in that order on one object:
 * the first loads the old sums into m_known, the sink replaces them as files are copied, and the
 * last turns them into the new list, hashing only what they do not cover. Read and Verify leave
 * m_known alone and work on the caller's entries. Paths are stored relative to the folder, so the
 * folder can be moved.
 */
#include "backup/BackupChecksums.h"

#include <QDir>
#include <QFile>

#include <set>

const QString BackupChecksums::kFileName = QStringLiteral("backup_checksums.txt");
const QString BackupChecksums::kUnfinishedMark = QStringLiteral("backup_unfinished");

BackupChecksums::BackupChecksums(const QString& configFolder) : m_folder(QDir::cleanPath(configFolder)) {}

QString BackupChecksums::Absolute(const QString& relative) const
{
    return m_folder + u'/' + relative;
}

QString BackupChecksums::Relative(const QString& absolute) const
{
    // The path must lie below m_folder: with "/b/CV_CONFIG" (12 characters) the cut at 13 turns
    // "/b/CV_CONFIG/Plugins/a.dat" into "Plugins/a.dat".
    return QDir::cleanPath(absolute).mid(m_folder.size() + 1);
}

QStringList BackupChecksums::ListFiles(const QString& folder, const QString& relative)
{
    std::map<QString, FileStamp> files;
    std::set<QString> folders;
    QStringList result;
    ListFolder(relative.isEmpty() ? folder : folder + u'/' + relative, files, folders);
    const QString prefix = relative.isEmpty() ? QString() : relative + u'/';
    for (const auto& entry : files) {
        // Only the top level has these two names reserved; a file of the same name in a subfolder
        // is listed.
        if (prefix.isEmpty() && (entry.first == kFileName || entry.first == kUnfinishedMark))
            continue;
        result << prefix + entry.first;
    }
    for (const QString& name : folders)
        result << ListFiles(folder, prefix + name);
    return result;
}

BackupChecksums::State BackupChecksums::Read(Entries& entries) const
{
    entries.clear();
    // The mark outranks the checksum file, which may already be on disk when FinishBackup stops
    // before taking the mark away.
    if (QFile::exists(Absolute(kUnfinishedMark)))
        return State::Unfinished;
    QFile file(Absolute(kFileName));
    if (!file.exists())
        return State::NoChecksums;
    if (!file.open(QIODevice::ReadOnly))
        return State::Unreadable;
    const QByteArray bytes = file.readAll();
    // A file cut inside its last line could still parse, with a shortened path, so the closing
    // newline is required. An empty file passes as a backup without entries.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        return State::Unreadable;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 4 || parts[0].size() != 64)
            return State::Unreadable;
        bool sizeOk = false, timeOk = false;
        Entry entry{{parts[1].toLongLong(&sizeOk), parts[2].toLongLong(&timeOk)}, QByteArray::fromHex(parts[0])};
        // fromHex skips characters that are not hex digits, so a damaged sum shows up as fewer
        // than 32 bytes.
        if (!sizeOk || !timeOk || entry.sha256.size() != 32)
            return State::Unreadable;
        // The path is cut by offset, not taken from parts, because it may hold spaces: a 3-digit
        // size and a 19-digit time give 64 + 3 + 19 + 3 = 89.
        entries[QString::fromUtf8(line.mid(parts[0].size() + parts[1].size() + parts[2].size() + 3))] = entry;
    }
    return State::Complete;
}

bool BackupChecksums::BeginBackup()
{
    // Must come before the mark is written, else Read would answer Unfinished and every old sum
    // would be lost. Clearing also drops entries read before a bad line.
    if (Read(m_known) != State::Complete)
        m_known.clear();
    if (!WriteFileSafely(Absolute(kUnfinishedMark), QByteArray()))
        return false;
    // The mark is already down, so a stop from here on reads as Unfinished. remove also fails when
    // there was no file, hence the test for existence instead.
    QFile::remove(Absolute(kFileName));
    return !QFile::exists(Absolute(kFileName));
}

CopiedFileSink BackupChecksums::Sink()
{
    // The sink holds this object's address and must not outlive it. The lock covers calls from
    // several threads, but FinishBackup reads m_known without it, so copying has to be over by
    // then.
    return [this](const CopiedFile& file) {
        std::lock_guard lock(m_mutex);
        m_known[Relative(file.path)] = {file.stamp, file.sha256};
    };
}

bool BackupChecksums::FinishBackup()
{
    QByteArray out;
    bool ok = true;
    for (const QString& relative : ListFiles(m_folder)) {
        FileStamp stamp;
        if (!GetFileStamp(Absolute(relative), stamp))
            continue;
        QByteArray sha;
        const auto known = m_known.find(relative);
        // Same size and modification time count as unchanged, which spares reading the file again.
        if (known != m_known.end() && known->second.stamp.size == stamp.size &&
            known->second.stamp.modifiedNs == stamp.modifiedNs)
            sha = known->second.sha256;
        else if (!HashFile(Absolute(relative), sha, &stamp)) {
            ok = false;
            continue;
        }
        out += sha.toHex() + ' ' + QByteArray::number(stamp.size) + ' ' + QByteArray::number(stamp.modifiedNs) + ' ' +
               relative.toUtf8() + '\n';
    }
    if (!ok || !WriteFileSafely(Absolute(kFileName), out))
        return false;
    // Last, so that the mark disappears only once the full list is on disk.
    return QFile::remove(Absolute(kUnfinishedMark));
}

QString BackupChecksums::Verify(const Entries& entries, const QStringList& roots) const
{
    // Checks both ways: each file found must have a matching entry, then each entry below the root
    // must have been found.
    for (const QString& root : roots) {
        const QString under = root + u'/';
        std::set<QString> present;
        const QStringList files = QFileInfo(Absolute(root)).isDir() ? ListFiles(m_folder, root)
                                  : QFile::exists(Absolute(root)) ? QStringList{root}
                                                                  : QStringList{};
        for (const QString& relative : files) {
            present.insert(relative);
            const auto entry = entries.find(relative);
            if (entry == entries.end())
                return QStringLiteral("The file %1 is not part of this backup.").arg(Absolute(relative));
            QByteArray sha;
            FileStamp stamp;
            // The modification time is not compared, so a backup whose files got new times by
            // being copied still matches.
            if (!HashFile(Absolute(relative), sha, &stamp) || stamp.size != entry->second.stamp.size ||
                sha != entry->second.sha256)
                return QStringLiteral("The file %1 is damaged: it differs from what the backup wrote.")
                    .arg(Absolute(relative));
        }
        for (const auto& [relative, entry] : entries) {
            // The slash in "under" keeps "Plugins2/a.dat" out of the root "Plugins"; the equality
            // covers roots that are single files.
            const bool below = relative.compare(root, Qt::CaseInsensitive) == 0 ||
                               relative.startsWith(under, Qt::CaseInsensitive);
            if (below && !present.count(relative))
                return QStringLiteral("The file %1 of this backup is missing.").arg(Absolute(relative));
        }
    }
    return {};
}
