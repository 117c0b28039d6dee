/*
 * Carries out the steps of an update run that change the install folder and the data folder. The
 * staged list drives the installation: an entry is read and its paths resolved, its target probed,
 * its bytes copied to a private folder and verified, its version merged into the installed list,
 * and only then does the copy replace the target. The optional flag decides which folder, which
 * installed list and whose rights an entry uses. The list is deleted after the loop and before the
 * staged files, so an interrupted run can start over. Renaming, linking and changing ownership are
 * separate steps.
 */
#include "install/admin/UpdateSteps.h"

#include "install/admin/ProductPath.h"
#include "install/common/AdminActions.h"
#include "install/common/FileErrorBox.h"
#include "install/common/SystemError.h"

#include "foundation/IniProfile.h"
#include "foundation/LangLine.h"
#include "foundation/http/DetachedSignature.h"
#include "foundation/http/UpdateSource.h"
#include "platform/WindowMessages.h"
#include "upgrade/CaseInsensitivePath.h"
#include "upgrade/LiveUpdateList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char16_t* kUpdateSuffix = u".UpDate";
constexpr int kShortcutNameLine = 1556;
const QString kCommon = u"COMMON"_qs;
const QString kCount = u"NO_OF_FILES"_qs;

// The staging, install and data folders can each hold a list of this name; the folder passed in
// decides which one is meant.
QString ListFile(const QString& folder)
{
    return folder + u"/Live_update.dat"_qs;
}

// One entry of the staged list. An empty staged or target means the entry was refused, and the
// install loop skips it.
struct StagedEntry {
    QString name;
    QString path;
    long version = 0;
    bool register_ = false;
    bool optional = false;
    QString staged;
    QString target;
};

StagedEntry ReadStagedEntry(const IniProfile& list, int index, const UpdateContext& context, const QString& staging)
{
    const QString section = u"FILE_%1"_qs.arg(index);
    StagedEntry entry;
    entry.name = list.GetString(section, u"NAME"_qs).left(4999);
    entry.path = list.GetString(section, u"PATH"_qs).left(4999);
    entry.version = list.GetString(section, u"VERSION"_qs).toLong();
    entry.register_ = list.GetString(section, u"COM_REG_IT"_qs) == u"1";
    entry.optional = list.GetString(section, u"FILE_IS_NOT_PRESENT_IN_INSTALATION_PACKAGE"_qs) == u"1";
    // This test comes before the name and path are joined to a folder; leaving here keeps staged
    // and target empty.
    if (!LiveUpdate::IsBareFileName(entry.name) || !LiveUpdate::IsPlainFolderPath(entry.path))
        return entry;
    // No separator is added when the parts are joined, so the path brings its own: PATH
    // "\Modules\" and NAME "a.dll" give "/Modules/a.dll", which is appended to the staging folder
    // as it is.
    const QString relative = QString(entry.path).replace(u'\\', u'/') + entry.name;
    entry.staged = staging + relative;
    const QString root = entry.optional ? context.dataFolder : context.installFolder;
    // The lookup that ignores case comes first, and its result, not the listed text, is what must
    // lie inside root.
    entry.target = ResolveInsideFolder(LiveUpdate::FindPathIgnoringCase(root, relative), root, false);
    return entry;
}

// The file's bytes, read without following a link; nothing when it cannot be read.
std::optional<QByteArray> ReadNoLink(const QString& path)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    // The QFile takes over closing the descriptor only when this open succeeds, so the failure
    // branch closes it itself.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        return std::nullopt;
    }
    return file.readAll();
}

// The staged file copied into the private folder, when the copy's bytes carry the
// publisher's signature; empty otherwise.
QString VerifiedPrivateCopy(const StagedEntry& entry, const QTemporaryDir& privateFolder, int index)
{
    // Both files are read once into memory; from here on the staged files can change without
    // affecting the copy.
    const std::optional<QByteArray> bytes = ReadNoLink(entry.staged);
    const std::optional<QByteArray> signature = ReadNoLink(entry.staged + u".sig"_qs);
    if (!bytes || !signature)
        return {};
    const QString copy = privateFolder.filePath(QString::number(index));
    QFile file(copy);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size())
        return {};
    file.close();
    // What is checked is read back from the private file after the close, so the signature covers
    // the bytes on disk that will be installed, not just those held in memory.
    const std::optional<QByteArray> written = ReadNoLink(copy);
    if (!written || !DetachedSignature::Verify(std::string_view(written->constData(), size_t(written->size())),
                                               QString::fromLatin1(*signature), UpdateSource::PublisherKey()))
        return {};
    return copy;
}

// The signature goes first and its removal is not checked; the staged file's own removal decides
// the result of the work.
void DeleteStagedFile(const UpdateContext& context, const QString& staged)
{
    context.AsDataFolderOwner([&] {
        QFile::remove(staged + u".sig"_qs);
        return QFile::remove(staged);
    });
}

bool InstallVerifiedCopy(const UpdateContext& context, const StagedEntry& entry, const QString& copy)
{
    // Opened before the rights change: a child running as the caller inherits the descriptor,
    // while QTemporaryDir opens its folder to the creating user alone.
    const int fd = open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto install = [&] {
        QDir().mkpath(QFileInfo(entry.target).path());
        QFile(entry.target).setPermissions(QFile(entry.target).permissions() | QFileDevice::WriteOwner);
        return CopyOpenFileReplacing(fd, entry.target) == ERROR_SUCCESS;
    };
    const bool installed = entry.optional ? context.AsDataFolderOwner(install) : install();
    close(fd);
    // Registration runs as the data folder's owner for package files too, and its failure does not
    // turn an installed file into a failed one.
    if (installed && entry.register_)
        context.AsDataFolderOwner([&] { return RegisterModuleResult(TRUE, entry.target) == ERROR_SUCCESS; });
    return installed;
}

// Walks by descriptors: an entry is opened relative to its parent and examined through that
// descriptor, so the object tested is the one whose owner changes, even if its name is moved
// meanwhile. A failed fchown or listing makes the result false without stopping the siblings. An
// entry that cannot be opened, such as a link, is skipped without counting as a failure.
bool ChownTree(int folder, uid_t uid, gid_t gid)
{
    bool complete = fchown(folder, uid, gid) == 0;
    // closedir closes the descriptor it reads from, so it gets a duplicate; folder stays open for
    // openat and is closed by whoever opened it.
    const int listing = dup(folder);
    DIR* entries = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!entries)
        return false;
    while (const dirent* entry = readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // O_NONBLOCK keeps a pipe without a writer from blocking the open.
        const int fd = openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info{};
        if (fstat(fd, &info) == 0) {
            // The calls stand left of && so that they run even when complete is already false.
            if (S_ISDIR(info.st_mode))
                complete = ChownTree(fd, uid, gid) && complete;
            else if (S_ISREG(info.st_mode) && info.st_nlink == 1)
                complete = fchown(fd, uid, gid) == 0 && complete;
        }
        close(fd);
    }
    closedir(entries);
    return complete;
}
} // namespace

bool RenameUpdateFiles(const QString& folder)
{
    bool complete = true;
    const QDir dir(folder);
    const QString suffix = QString::fromUtf16(kUpdateSuffix);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (!file.fileName().endsWith(suffix, Qt::CaseInsensitive))
            continue;
        // The suffix matches in any letter case: "Mail.exe.update" becomes "Mail.exe" in the same
        // folder.
        const QString target = folder + u'/' + QString(file.fileName()).remove(suffix, Qt::CaseInsensitive);
        if (std::rename(QFile::encodeName(file.filePath()).constData(), QFile::encodeName(target).constData()) != 0)
            complete = false;
    }
    // A failure in one sub-folder still lets the others be processed, because the recursion is
    // evaluated before complete.
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        complete = RenameUpdateFiles(sub.filePath()) && complete;
    return complete;
}

void ApplyUpdateFiles(const UpdateContext& context)
{
    const QString marker = context.installFolder + u"/update_required"_qs;
    if (QFileInfo::exists(marker) && RenameUpdateFiles(context.installFolder))
        QFile::remove(marker);
}

void CreatePersonalDataShortcut(const UpdateContext& context)
{
    const QString name = LangLine(kShortcutNameLine).remove(u':');
    // The arg() with three texts fills all places in one pass, so a "%1" inside a folder or user
    // name is not replaced again. User "ann" and the name "Personal data" give "Personal data
    // [ann]".
    const QString link = u"%1/%2 [%3]"_qs.arg(context.installFolder, name, context.user);
    struct stat info{};
    // lstat looks at the link itself, so a link whose data folder is gone still counts as present.
    if (lstat(QFile::encodeName(link).constData(), &info) == 0)
        return;
    symlink(QFile::encodeName(context.dataFolder + u'/').constData(), QFile::encodeName(link).constData());
}

bool ConfirmWritableTarget(const QString& path)
{
    for (;;) {
        const QByteArray name = QFile::encodeName(path);
        // Without O_CREAT or O_TRUNC the probe neither makes nor empties the file.
        const int fd = open(name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        // Saved at once, since later calls may overwrite errno before the box needs it.
        const int error = errno;
        if (fd >= 0) {
            close(fd);
            return true;
        }
        struct stat info{};
        // ENOENT counts as a missing target only when lstat finds nothing under the name either;
        // otherwise the error goes to the box.
        if (error == ENOENT && lstat(name.constData(), &info) != 0)
            return true;
        switch (ShowFileErrorBox(LangLine, path, SystemErrorFromErrno(error))) {
        case IDRETRY:
            continue;
        case IDIGNORE:
            return true;
        default:
            return false;
        }
    }
}

// The first section with the same name and path decides: with version 10 listed, 9 is refused
// while 10 and 11 are written. An equal version must pass, because the list is merged before the
// file is installed and a rerun has to be able to install the same version again.
bool MergeInstalledListEntry(const UpdateContext& context, const QString& name, const QString& path, long version,
                             bool optional)
{
    const QString file = ListFile(optional ? context.dataFolder : context.installFolder);
    const auto merge = [&] {
        // A missing list passes this test and starts at count 0, so its first entry becomes
        // FILE_1.
        if (QFileInfo::exists(file) && !QFileInfo(file).isWritable())
            return false;
        IniProfile list(file);
        const int count = list.GetInt(kCommon, kCount, 0);
        for (int index = 1; index <= count; ++index) {
            const QString section = u"FILE_%1"_qs.arg(index);
            const QString listedName = list.GetString(section, u"NAME"_qs);
            if (list.GetString(section, u"PATH"_qs) != path || listedName.isEmpty() || listedName != name)
                continue;
            // A listed entry without a version reads as -1, so a version from 0 up is accepted.
            if (list.GetInt(section, u"VERSION"_qs, -1) > version)
                return false;
            list.SetString(section, u"VERSION"_qs, QString::number(version));
            return list.Save();
        }
        // With a count of 3 the new section is FILE_4 and NO_OF_FILES becomes 4, so the next
        // search reaches it.
        const QString section = u"FILE_%1"_qs.arg(count + 1);
        list.SetString(kCommon, kCount, QString::number(count + 1));
        list.SetString(section, u"VERSION"_qs, QString::number(version));
        list.SetString(section, u"PATH"_qs, path);
        list.SetString(section, u"NAME"_qs, name);
        return list.Save();
    };
    return optional ? context.AsDataFolderOwner(merge) : merge();
}

void InstallStagedUpdates(const UpdateContext& context)
{
    const QString staging = context.StagingFolder();
    const QString listPath = ListFile(staging);
    if (!QFileInfo(listPath).isFile())
        return;
    const IniProfile list(listPath);
    const int count = list.GetInt(kCommon, kCount, 0);
    const auto deleteList = [&] { return QFile::remove(listPath); };
    // A missing, zero or negative count leaves nothing to install, so only the list is removed.
    if (count < 1) {
        context.AsDataFolderOwner(deleteList);
        return;
    }
    // QTemporaryDir deletes the folder and the copies in it when the function returns, on the
    // early returns too.
    QTemporaryDir privateFolder;
    if (!privateFolder.isValid())
        return;
    QStringList installedStaged;
    for (int index = 1; index <= count; ++index) {
        const StagedEntry entry = ReadStagedEntry(list, index, context, staging);
        if (entry.staged.isEmpty() || entry.target.isEmpty())
            continue;
        struct stat info{};
        // Returns rather than continues, so the list and the staged files of entries already
        // installed remain for a later run.
        if (lstat(QFile::encodeName(entry.staged).constData(), &info) != 0 || !ConfirmWritableTarget(entry.target))
            return;
        const QString copy = VerifiedPrivateCopy(entry, privateFolder, index);
        if (copy.isEmpty()) {
            DeleteStagedFile(context, entry.staged);
            continue;
        }
        // A refused merge leaves both the target and the staged file untouched.
        if (!MergeInstalledListEntry(context, entry.name, entry.path, entry.version, entry.optional))
            continue;
        if (InstallVerifiedCopy(context, entry, copy))
            installedStaged.append(entry.staged);
    }
    // The list goes first: until then a rerun installs every entry again, whole.
    if (!context.AsDataFolderOwner(deleteList))
        return;
    for (const QString& staged : installedStaged)
        DeleteStagedFile(context, staged);
}

bool AddUserAccessToPath(const QString& path, const QString& user)
{
    const passwd* account = getpwnam(user.toLocal8Bit().constData());
    if (!account)
        return false;
    // The folder itself is opened without following a link, and ChownTree reaches everything below
    // from this descriptor, not from the path.
    const int folder = open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool complete = ChownTree(folder, account->pw_uid, account->pw_gid);
    close(folder);
    return complete;
}

void GrantDataFolderAccess(const UpdateContext& context)
{
    // Cleaned first so that the test sees the folder really meant: "/home/ann/Calvoro/../x"
    // becomes "/home/ann/x" and does not match. Letter case counts.
    const QString folder = QDir::cleanPath(context.dataFolder);
    if (folder.contains(u"Calvoro"))
        AddUserAccessToPath(folder, context.user);
}
