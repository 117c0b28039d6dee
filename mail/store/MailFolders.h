#pragma once
// The layout of the local mail store: one sub-folder of the "Email Messages" data folder
// per folder identifier ("CV_drafts", "CV_sent", "CV_trash", "CV_spam", "USER_" + name),
// each holding one ".cv_mail" file per message beside its index and search-text cache.
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <string>

inline constexpr char kDraftsFolder[] = "CV_drafts";
inline constexpr char kSentFolder[] = "CV_sent";
inline constexpr char kTrashFolder[] = "CV_trash";
inline constexpr char kSpamFolder[] = "CV_spam";
inline constexpr char kUserFolderPrefix[] = "USER_";
inline constexpr char kMessageExtension[] = ".cv_mail";
inline constexpr char kIndexFileName[] = "CV_mail.access_cache";
inline constexpr char kFindCacheFileName[] = "CV_mail.find_cache";
// Side files that let a load finish what a killed process left half done: per folder, the
// message files written since its index was saved; in the mail root, the move or delete
// under way.
inline constexpr char kChangeJournalFileName[] = "CV_mail.change_journal";
inline constexpr char kMoveJournalFileName[] = "CV_mail.move_journal";

// The mail root ("Email Messages" of the data folder).
QString GetMailRoot();
// FALSE for identifiers that could reach outside the mail root: empty, ".", "..", or
// holding a path separator or a NUL.
BOOL IsSafeFolderName(const QString& folder);
// Mail root + "/" + identifier; empty for an identifier that is not safe.
QString GetMailFolderPath(const QString& folder);
// Creates the folder under the mail root when missing; nothing for an empty or unsafe
// identifier. TRUE when the folder exists afterwards.
BOOL EnsureMailFolder(const QString& folder);

// The number of "*.cv_mail" files of the folder and the sum of their lengths; TRUE also
// when there are none, FALSE for an unsafe identifier.
BOOL CountMessageFiles(int& count, qint64& totalSize, const QString& folder);

// folderPath + "/" + the sanitised name: nameText cut to 25 characters, "|crc" (n = 0) or
// "|crc_n", every character other than a letter or digit (of the first 256 code points)
// outside 'A'..'z' made '_', "__" collapsed, and "<>\/?*" removed; then ".cv_mail".
QString MakeMessageFileName(const QString& nameText, const QString& folderPath, DWORD crc, int n);
// The first n for which that file does not exist and that is not among alsoTaken (paths
// planned but not written yet). The checksum is the CRC-32 of the checksum text's bytes in
// the system code page.
QString MakeUniqueMessageFileName(const QString& nameText, const std::string& checksumText,
                                  const QString& folderPath, const QSet<QString>& alsoTaken = {});
QString MakeUniqueMessageFileName(const QString& nameText, const QString& checksumText, const QString& folderPath,
                                  const QSet<QString>& alsoTaken = {});

// Reads a whole index or search-text file under the mail store lock; FALSE when it cannot
// be opened.
BOOL ReadStoreFile(const QString& path, QByteArray& bytes);

// Writes the bytes to a temporary sibling (path + ".<process id>-<n>.tmp~") and renames it
// over the path: a crash or a full disk leaves either the old or the new file whole.
// durable also flushes the new file and its folder to the disk, so it survives a power
// cut; files that are cheap to lose (the action logs, written once per message) skip that
// wait.
BOOL WriteFileWhole(const QString& path, const QByteArray& bytes, bool durable = true);
// Appends the bytes to the file (created when missing); durable also flushes them to the
// disk before returning. FALSE when they could not all be written.
BOOL AppendToFile(const QString& path, const QByteArray& bytes, bool durable = true);
// Removes the temporary siblings that killed processes left in the folder; a file whose
// writer still runs stays. The number removed.
int RemoveLeftoverTemporaryFiles(const QString& folderPath);
