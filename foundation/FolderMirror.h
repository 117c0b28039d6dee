#pragma once
// Copying whole data folders: a one-way mirror that copies what is missing or changed, a
// plain recursive copy, and copying or deleting the files of one folder. Folders may be
// given with "\" or "/" and with or without a trailing separator.
//
// Every file is written to a hidden temporary name in the target folder and renamed over
// the target once complete, so a copy that is stopped half-way never leaves a cut file
// under the real name; such leftovers (".cvpart~<name>") are removed by the next copy into
// that folder and never listed. A copied file keeps its source's modification time.
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <set>

struct FileStamp {
    int64_t size = 0;
    int64_t modifiedNs = 0; // modification time, nanoseconds since 1970
};

// One file as it was written: its path, stamp and SHA-256 (raw bytes).
struct CopiedFile {
    QString path;
    FileStamp stamp;
    QByteArray sha256;
};
using CopiedFileSink = std::function<void(const CopiedFile&)>;

struct MirrorOptions {
    // Delete what the target holds and the source does not.
    bool deleteExtra = false;
    // Also copy a file of equal size whose modification time differs (a message changes in
    // place at equal size); without it only missing files and other sizes are copied.
    bool compareTimes = false;
    // Told about every file the mirror wrote, from the copying threads (one at a time).
    CopiedFileSink onCopied;
};

// The files (name to stamp) and sub-folder names of a folder, in case-sensitive name order.
// FALSE when the folder cannot be listed (both outputs empty).
BOOL ListFolder(const QString& folder, std::map<QString, FileStamp>& files, std::set<QString>& folders);

// Mirrors source into target (created when missing) with all sub-folders. The files to
// copy are copied by several threads. FALSE when anything could not be listed, copied,
// created or deleted; the rest is still done.
BOOL MirrorFolder(const QString& source, const QString& target, const MirrorOptions& options);
// Copies every file and sub-folder of source into target (created when missing),
// overwriting, deleting nothing. FALSE when anything failed.
BOOL CopyFolderTree(const QString& source, const QString& target);
// Copies the files (not the sub-folders) of source into target, overwriting.
BOOL CopyFolderFiles(const QString& source, const QString& target);
// Deletes the files (not the sub-folders) of the folder; nothing for a path of fewer than
// five characters (a drive or the root).
void DeleteFolderFiles(const QString& folder);

// Copies one file through a temporary name; with sha256 its digest as read. Keeps the
// source's modification time. FALSE (target untouched) when it failed.
BOOL CopyFileSafely(const QString& source, const QString& target, QByteArray* sha256 = nullptr,
                    FileStamp* written = nullptr);
// Writes bytes to the file through a temporary name. FALSE (file untouched) on failure.
BOOL WriteFileSafely(const QString& path, const QByteArray& bytes);
// The SHA-256 of the file's content and its stamp; FALSE when it cannot be read.
BOOL HashFile(const QString& path, QByteArray& sha256, FileStamp* stamp = nullptr);
// The file's stamp; FALSE when it is not a regular file.
BOOL GetFileStamp(const QString& path, FileStamp& stamp);
// Whether the name is a copy's temporary file.
bool IsPartialCopyName(const QString& name);
