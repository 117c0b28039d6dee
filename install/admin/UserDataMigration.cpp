/*
 * Moves user data of the old folder layout from the install folder to the data folder, then tidies
 * machine-wide registry entries and the list of users. RelocateUserData drives it and does nothing
 * unless one of the old folders exists. MoveOldFolder, MoveOldFile and MoveUserEmoticons pick a
 * source and hand it to MoveEntry, which renames it or else copies, compares and deletes. Copies
 * into the data folder are made as its owner, while sources are deleted with the program's own
 * rights. The downloaded list must be moved before the installed list is split, because the split
 * looks its entries up there.
 */
#include "install/admin/UserDataMigration.h"

#include "install/common/InstallerUtilities.h"

#include "foundation/DataFolders.h"
#include "foundation/FolderMirror.h"
#include "foundation/IniProfile.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "plugins/calendar/CalendarValues.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>

namespace {
constexpr const char16_t* kOldLayoutFolders[] = {u"Plugins", u"html_files", u"Anti_spam_filters", u"email_messages",
                                                 u"reminders"};
constexpr const char16_t* kShippedEmoticonPrefix = u"!_cv_";
// A package list of this many entries or fewer is written but does not take the installed list's
// place; 11 is the first number that does.
constexpr int kPackageListKeptUpTo = 10;
const QString kCommon = u"COMMON"_qs;
const QString kCount = u"NO_OF_FILES"_qs;

// The pointer refers to the text's own buffer, so it is valid only while the text lives unchanged.
LPCWSTR Wide(const QString& text)
{
    return reinterpret_cast<LPCWSTR>(text.utf16());
}

// lstat keeps a link from being taken for the file or folder it leads to, since isWritable alone
// would follow it.
bool IsWritableEntry(const QString& path)
{
    struct stat info{};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISLNK(info.st_mode)
        && QFileInfo(path).isWritable();
}

// A file that cannot be hashed on either side makes the answer false, so no source is deleted on
// the strength of a comparison that did not happen.
bool SameFile(const QString& original, const QString& copy)
{
    QByteArray originalHash;
    QByteArray copyHash;
    FileStamp originalStamp;
    FileStamp copyStamp;
    return HashFile(original, originalHash, &originalStamp) && HashFile(copy, copyHash, &copyStamp)
        && originalStamp.size == copyStamp.size && originalHash == copyHash;
}

// Every file below source has an equal file at the same place below destination.
bool CopiedWhole(const QString& source, const QString& destination)
{
    // Extra files at the destination do not matter, since a folder may be merged into an existing
    // one.
    QDirIterator files(source, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // With source "/opt/c/Plugins", the file "/opt/c/Plugins/a/b.dll" leaves "/a/b.dll", which
        // is looked up below destination.
        if (!SameFile(file, destination + file.mid(source.size())))
            return false;
    }
    return true;
}

// Renames when the data folder's owner may own what the install folder held; else copies
// as that owner and keeps the source until the copy proved whole.
bool MoveEntry(const UpdateContext& context, const QString& from, const QString& to, bool isFolder, bool overwrite)
{
    // A rename keeps the old owner, so an elevated helper skips it: the user would get files that
    // belong to someone else. A failed rename, for example across file systems or onto a folder
    // with contents, falls through to the copy.
    if (!context.caller.IsElevated() && (overwrite || !QFileInfo::exists(to))
        && std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    const bool copied = context.AsDataFolderOwner([&] {
        if (isFolder)
            return bool(CopyFolderTree(from, to));
        // With overwrite off, an existing target counts as copied and is left alone; the
        // comparison below then lets the source go only when both are equal.
        return (!overwrite && QFileInfo::exists(to)) || bool(CopyFileSafely(from, to));
    });
    if (!copied || !(isFolder ? CopiedWhole(from, to) : SameFile(from, to)))
        return false;
    return isFolder ? bool(DeleteFolderTree(Wide(from))) : ForceDeleteFile(from);
}

// HKEY_CURRENT_USER depends on the user, so an elevated helper reads it in a child that has become
// the caller. The value returns as an exit code and is narrowed to 1 or 0: a stored 5 comes back
// as 5 when read directly but as 0 through the child, which is enough for a test against 1.
int ReadCallerInt(const UpdateContext& context, LPCWSTR name, LPCWSTR subKey)
{
    if (!context.caller.IsElevated())
        return ReadRegInt(name, 0, subKey, HKEY_CURRENT_USER);
    return context.caller.RunAsCaller([&] { return ReadRegInt(name, 0, subKey, HKEY_CURRENT_USER) == 1 ? 1 : 0; });
}

void MoveOldReminders(const UpdateContext& context)
{
    const QString reminders = context.installFolder + u"/reminders"_qs;
    const QString calendar = context.dataFolder + u"/Calendar"_qs;
    if (!QFileInfo(reminders).isDir())
        return;
    if (ReadCallerInt(context, u"ImportEventsOk", CALENDAR_KEY) == 1) {
        // Even with the import flag set, the old folder is deleted only when the Calendar folder
        // exists; otherwise it stays where it is.
        if (QFileInfo(calendar).isDir())
            DeleteFolderTree(Wide(reminders));
        return;
    }
    // The calendar imports the old reminders from its own folder once.
    context.AsDataFolderOwner([&] { return QDir().mkpath(calendar); });
    // When Calendar exists by now, a rename can replace it only while it is empty; otherwise the
    // reminders are copied into it.
    MoveOldFolder(context, u"reminders"_qs, u"Calendar"_qs);
}

// Appends an entry to the list as its next "FILE_n"; the new count.
int AppendEntry(IniProfile& list, int count, const QString& name, const QString& path, const QString& version)
{
    // Only the section is written; the caller keeps the running count and stores NO_OF_FILES at
    // the end. A count of 2 writes FILE_3 and returns 3.
    const QString section = u"FILE_%1"_qs.arg(count + 1);
    list.SetString(section, u"NAME"_qs, name);
    list.SetString(section, u"PATH"_qs, path);
    list.SetString(section, u"VERSION"_qs, version);
    return count + 1;
}
} // namespace

bool HasOldUserData(const QString& installFolder)
{
    // One folder of the old layout is enough. Successful moves take these folders away, so a later
    // run finds none, while a failed move leaves its folder and is tried again.
    for (const char16_t* folder : kOldLayoutFolders)
        if (QFileInfo(installFolder + u'/' + QString::fromUtf16(folder)).isDir())
            return true;
    return false;
}

bool MoveOldFolder(const UpdateContext& context, const QString& source, const QString& destination)
{
    const QString from = context.installFolder + u'/' + source;
    if (!IsWritableEntry(from) || !QFileInfo(from).isDir())
        return false;
    // Overwriting is on, so an existing destination folder does not stop the move.
    return MoveEntry(context, from, context.dataFolder + u'/' + destination, true, true);
}

bool MoveOldFile(const UpdateContext& context, const QString& source, const QString& destination)
{
    const QString from = context.installFolder + u'/' + source;
    if (!IsWritableEntry(from) || !QFileInfo(from).isFile())
        return false;
    // Overwriting is off, so a file already in the data folder wins over the old one.
    return MoveEntry(context, from, context.dataFolder + u'/' + destination, false, false);
}

void MoveUserEmoticons(const UpdateContext& context)
{
    const QDir emoticons(context.installFolder + u"/Emoticons"_qs);
    QStringList own;
    // "smile.png" is collected while "!_cv_smile.png" stays. Collecting the names first means the
    // target folder is made only when there is something to move.
    for (const QFileInfo& file : emoticons.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (!file.fileName().startsWith(QString::fromUtf16(kShippedEmoticonPrefix)))
            own.append(file.fileName());
    if (own.isEmpty())
        return;
    const QString target = context.EmoticonsFolder();
    for (const QString& name : own)
        MoveEntry(context, emoticons.filePath(name), target + u'/' + name, false, false);
}

int FindInDownloadedList(const UpdateContext& context, const QString& name, const QString& path)
{
    const IniProfile list(context.dataFolder + u"/Live_update.dat2"_qs);
    const int count = list.GetInt(kCommon, kCount, 0);
    for (int index = 1; index <= count; ++index) {
        const QString section = u"FILE_%1"_qs.arg(index);
        // Only the flag text "1" marks an optional module and gives 0; other text counts as a
        // package file.
        if (list.GetString(section, u"NAME"_qs) == name && list.GetString(section, u"PATH"_qs) == path)
            return list.GetString(section, u"FILE_IS_NOT_PRESENT_IN_INSTALATION_PACKAGE"_qs).left(9) == u"1" ? 0 : 1;
    }
    return -1;
}

// Each new list numbers its own entries: installed entries that are package, optional, package
// become FILE_1 and FILE_2 of the package list and FILE_1 of the user list. An entry the
// downloaded list does not name goes to neither.
void SplitInstalledLiveUpdateList(const UpdateContext& context)
{
    const QString userListPath = context.dataFolder + u"/Live_update.dat"_qs;
    // An existing user list is not split over again, and without the downloaded list the entries
    // could not be told apart.
    if (QFileInfo::exists(userListPath) || !QFileInfo::exists(context.dataFolder + u"/Live_update.dat2"_qs))
        return;
    const QString installedPath = context.installFolder + u"/Live_update.dat"_qs;
    const QString packagePath = installedPath + u'_';
    const IniProfile installed(installedPath);
    IniProfile userList(userListPath);
    IniProfile packageList(packagePath);
    int userCount = 0;
    int packageCount = 0;
    const int count = installed.GetInt(kCommon, kCount, 0);
    for (int index = 1; index <= count; ++index) {
        const QString section = u"FILE_%1"_qs.arg(index);
        const QString name = installed.GetString(section, u"NAME"_qs).left(4999);
        const QString path = installed.GetString(section, u"PATH"_qs).left(4999);
        const QString version = installed.GetString(section, u"VERSION"_qs).left(19);
        switch (FindInDownloadedList(context, name, path)) {
        case 0:
            userCount = AppendEntry(userList, userCount, name, path, version);
            break;
        case 1:
            packageCount = AppendEntry(packageList, packageCount, name, path, version);
            break;
        default:
            break;
        }
    }
    userList.SetString(kCommon, kCount, QString::number(userCount));
    packageList.SetString(kCommon, kCount, QString::number(packageCount));
    context.AsDataFolderOwner([&] { return userList.Save(); });
    if (!packageList.Save() || packageCount <= kPackageListKeptUpTo)
        return;
    // One rename puts the new list in place: there is always a whole list of that name.
    std::rename(QFile::encodeName(packagePath).constData(), QFile::encodeName(installedPath).constData());
}

void RestoreMachineMailtoHandler()
{
    CRegistryKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, u"Software\\Classes\\mailto\\shell\\open\\command", KEY_ALL_ACCESS))
        return;
    QString backup;
    if (!key.ReadString(u"CV_BACKUP", backup) || backup.isEmpty())
        return;
    // The empty name stands for the key's default value. The backup is deleted only after it was
    // written there, so a failed write can be repeated.
    if (key.WriteString(u"", Wide(backup)))
        key.DeleteValue(u"CV_BACKUP");
}

void EnsureUninstallUserList(const UpdateContext& context)
{
    const QString path = context.installFolder + u"/Uninstall.dat"_qs;
    if (QFileInfo::exists(path))
        return;
    IniProfile list(path);
    list.SetString(kCommon, u"COUNT"_qs, u"1"_qs);
    list.SetString(u"INSTANCE_1"_qs, u"USER"_qs, context.user);
    // The Uninstall key goes only after the user list was saved, so a failed save keeps it.
    if (list.Save())
        DeleteRegTree(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Calvoro"_qs);
}

void RelocateUserData(const UpdateContext& context)
{
    if (!HasOldUserData(context.installFolder))
        return;
    MoveOldFolder(context, u"Plugins"_qs, u"Plugins"_qs);
    MoveOldFolder(context, u"html_files"_qs, u"Temp Files"_qs);
    MoveOldFolder(context, u"Anti_spam_filters"_qs, u"Filters"_qs);
    MoveOldFolder(context, u"email_messages"_qs, u"Email Messages"_qs);
    MoveUserEmoticons(context);
    MoveOldReminders(context);
    // A rename needs the parent of its destination, so COM_Modules is made before the dictionaries
    // move into it.
    context.AsDataFolderOwner([&] { return QDir().mkpath(context.dataFolder + u"/COM_Modules"_qs); });
    MoveOldFolder(context, u"COM_Modules/Dictionaries"_qs, u"COM_Modules/Dictionaries"_qs);
    MoveOldFile(context, u"COM_Modules/SpellCheckOptions.cfg"_qs, u"SpellCheckOptions.cfg"_qs);
    MoveOldFile(context, u"Live_update.dat2"_qs, u"Live_update.dat2"_qs);
    SplitInstalledLiveUpdateList(context);
    DeleteRegTree(HKEY_LOCAL_MACHINE, u"Software\\Classes\\CalvoroEmail"_qs);
    DeleteRegTree(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.cv_mail"_qs);
    RestoreMachineMailtoHandler();
    EnsureUninstallUserList(context);
}
