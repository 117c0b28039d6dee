#pragma once
// The checksum file of a CV_CONFIG folder: every file of the backup with its path, size
// and SHA-256, written last. A backup first puts down an "unfinished" mark and deletes the
// old checksum file; once every step has run it writes the new checksum file through a
// temporary name and takes the mark away. A restore checks the files it will read against
// it before anything is written, so a cut, altered or half-made backup is refused.
//
// Line form: "<sha-256 hex> <size> <modification ns> <path relative to CV_CONFIG, UTF-8>".
#include "foundation/FolderMirror.h"

#include <QString>
#include <QStringList>

#include <map>
#include <mutex>

class BackupChecksums {
public:
    static const QString kFileName;
    static const QString kUnfinishedMark;

    struct Entry {
        FileStamp stamp;
        QByteArray sha256;
    };
    using Entries = std::map<QString, Entry>;

    explicit BackupChecksums(const QString& configFolder);

    // Before the first step: remembers the old sums (files that stay as they were are not
    // read again), marks the folder unfinished and deletes the checksum file.
    bool BeginBackup();
    // What a step wrote and already hashed while copying.
    CopiedFileSink Sink();
    // After the last step: hashes what is new, writes the checksum file, removes the mark.
    bool FinishBackup();

    enum class State { Complete, Unfinished, NoChecksums, Unreadable };
    // Reads the checksum file as it is on disk.
    State Read(Entries& entries) const;

    // Checks the files below the given entries of the folder (files or folders, relative
    // paths as they are on disk) against the sums; the empty text when all match, else the
    // message naming the first file that does not.
    QString Verify(const Entries& entries, const QStringList& roots) const;

    // The relative paths of every file below the folder, skipping the checksum file, the
    // mark and copies' leftovers.
    static QStringList ListFiles(const QString& folder, const QString& relative = {});

private:
    QString Absolute(const QString& relative) const;
    QString Relative(const QString& absolute) const;

    QString m_folder;
    Entries m_known;
    std::mutex m_mutex;
};
