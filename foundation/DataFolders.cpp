/*
 * Works out where the user's files live and carries out the copying and deleting done on them. The
 * data folder is computed on first use, and the fixed sub-folders are built on top of it, each
 * answer being kept so that callers can hold the raw pointer. The public file operations bring
 * their paths to one form with forward slashes and then hand whole trees to recursive helpers.
 * Those helpers carry on after a failure and report it at the end, so a FALSE can mean that part
 * of the work was done.
 */
#include "foundation/DataFolders.h"

#include "foundation/PathFunctions.h"
#include "foundation/RegistryAccess.h"
#include "foundation/StringHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <climits>
#include <functional>
#include <mutex>
#include <pwd.h>
#include <thread>
#include <unistd.h>

namespace {
// A folder text kept for the life of the process.
struct KeptPath {
    std::once_flag once;
    std::u16string text;
};

// The text is written once, under call_once, and not changed afterwards, which is why the returned
// pointer stays valid. A computation may ask for another kept path, as SubFolder does with the
// data folder, but must not ask for its own: that would wait on itself.
LPCWSTR Keep(KeptPath& kept, const std::function<QString()>& compute)
{
    std::call_once(kept.once, [&] { kept.text = compute().toStdU16String(); });
    return kept.text.c_str();
}

QString FromWide(LPCWSTR text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// Brings a path to forward slashes without trailing ones: "C:\Data\" becomes "C:/Data". The size
// test keeps a lone "/" from becoming empty.
QString Normalised(const QString& path)
{
    QString result = path;
    result.replace(u'\\', u'/');
    while (result.size() > 1 && result.endsWith(u'/'))
        result.chop(1);
    return result;
}

QString LogonName()
{
    if (const passwd* user = getpwuid(getuid()); user && user->pw_name && *user->pw_name)
        return QString::fromLocal8Bit(user->pw_name);
    return QStringLiteral("Unknown");
}

QString InstallFolder()
{
    // The cut to 259 characters comes before the clean-up, so a separator left at the cut is
    // removed too.
    return Normalised(GetRegString(u"PATH", CALVORO_MAIN_KEY, HKEY_CURRENT_USER).left(259));
}

// For a user "user1", "/home/user1/.local/share/VelmoSoftware/Calvoro" already holds the name and
// stays as it is; under XDG_DATA_HOME=/srv/data the result is
// "/srv/data/VelmoSoftware/Calvoro/user1". Owner-only permissions are set on the folder before the
// name is added.
QString ComputeUserDataPath()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    QString path = Normalised(base) + QStringLiteral("/VelmoSoftware/Calvoro");
    if (QDir().mkpath(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    else
        path = InstallFolder() + QStringLiteral("/User Data");
    const QString logon = LogonName();
    if (!path.contains(logon))
        path += u'/' + logon;
    // Needed again because the logon level or the fallback folder may not exist yet.
    QDir().mkpath(path);
    WriteRegString(u"USER_DATA_PATH", path, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    return path;
}

QString SubFolder(const QString& name)
{
    const QString path = FromWide(GetUserDataPath()) + u'/' + name;
    QDir().mkpath(path);
    return path;
}

void ReportLongPath(const QString& path, LPCWSTR operation)
{
    const std::u16string wide = path.toStdU16String();
    if (StringOpErrorFunction hook = StringOpErrorHook.load())
        hook(wide.c_str(), 1, PATH_MAX, static_cast<int>(wide.size()), operation);
}

// Measured in encoded bytes, not characters, since the system limit counts bytes: in UTF-8 an
// accented letter takes two. PATH_MAX includes the terminator, hence a length equal to it is
// already too long.
bool TooLong(const QString& path)
{
    return QFile::encodeName(path).size() >= PATH_MAX;
}

// Hidden and system entries are included; if they were left out, a copy would miss them and a
// deleted folder could not be emptied.
QFileInfoList Entries(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

bool CopyTree(const QString& source, const QString& target, bool move)
{
    bool ok = QDir().mkpath(target);
    for (const QFileInfo& entry : Entries(source)) {
        const QString to = target + u'/' + entry.fileName();
        if (TooLong(entry.absoluteFilePath()) || TooLong(to)) {
            ReportLongPath(to, u"CopyFolder");
            ok = false;
            continue;
        }
        if (entry.isDir() && !entry.isSymLink()) {
            // The recursive call stands left of "&& ok" so that it still runs after an earlier
            // failure; swapped, the first error would skip the remaining sub-folders.
            ok = CopyTree(entry.absoluteFilePath(), to, move) && ok;
            continue;
        }
        if (entry.isDir())
            continue;  // a link to a folder would lead outside the tree
        // QFile::copy refuses to overwrite, so an existing target file has to go first. If the
        // copy then fails, the old target file is already gone.
        if (QFileInfo::exists(to) && !ForceDeleteFile(to)) {
            ok = false;
            continue;
        }
        if (!QFile::copy(entry.absoluteFilePath(), to)) {
            ok = false;
            continue;
        }
        if (move && !ForceDeleteFile(entry.absoluteFilePath()))
            ok = false;
    }
    return ok;
}

bool DeleteTree(const QString& folder)
{
    bool ok = true;
    for (const QFileInfo& entry : Entries(folder)) {
        std::this_thread::yield();
        // The link test matters because isDir follows links: without it a link to a folder would
        // have the contents of its target deleted. Links also bypass ForceDeleteFile, whose
        // permission change would reach the file they point to.
        if (entry.isDir() && !entry.isSymLink())
            ok = DeleteTree(entry.absoluteFilePath()) && ok;
        else if (entry.isSymLink())
            ok = QFile::remove(entry.absoluteFilePath()) && ok;  // the link, not its target
        else
            ok = ForceDeleteFile(entry.absoluteFilePath()) && ok;
    }
    // rmdir stands first so that it is tried even after a failure; it removes only an empty
    // folder, so anything left inside keeps the folder.
    return QDir().rmdir(folder) && ok;
}
} // namespace

LPCWSTR GetUserDataPath()
{
    static KeptPath kept;
    return Keep(kept, ComputeUserDataPath);
}

// The flag counts only in the call that computes the answer; later calls get the kept path
// whatever they pass.
LPCWSTR GetPluginsFolder(BOOL useInstallFolder)
{
    static KeptPath kept;
    return Keep(kept, [useInstallFolder] {
        const QString own = FromWide(GetUserDataPath()) + QStringLiteral("/Plugins");
        if (!QFileInfo(own).isDir() && useInstallFolder)
            return InstallFolder() + QStringLiteral("/Plugins");
        QDir().mkpath(own);
        return own;
    });
}

LPCWSTR GetTempFilesFolder()
{
    static KeptPath kept;
    return Keep(kept, [] { return SubFolder(QStringLiteral("Temp Files")); });
}

LPCWSTR GetEmailMessagesFolder()
{
    static KeptPath kept;
    return Keep(kept, [] { return SubFolder(QStringLiteral("Email Messages")); });
}

LPCWSTR GetFiltersFolder()
{
    static KeptPath kept;
    return Keep(kept, [] { return SubFolder(QStringLiteral("Filters")); });
}

LPCWSTR GetEmoticonsFolder()
{
    static KeptPath kept;
    return Keep(kept, [] { return SubFolder(QStringLiteral("Emoticons")); });
}

LPCWSTR GetCalendarFolder()
{
    static KeptPath kept;
    return Keep(kept, [] { return SubFolder(QStringLiteral("Calendar")); });
}

LPCWSTR GetDictionariesFolder()
{
    static KeptPath kept;
    return Keep(kept, [] { return SubFolder(QStringLiteral("COM_Modules/Dictionaries")); });
}

// The stored path names a file, so the last part is dropped: "/home/user1/Docs/a.txt" gives
// "/home/user1/Docs".
QString GetRememberedFolder(LPCWSTR valueName, LPCWSTR subKey)
{
    const QString stored = Normalised(GetRegString(valueName, subKey, HKEY_CURRENT_USER));
    if (!stored.isEmpty()) {
        const qsizetype slash = stored.lastIndexOf(u'/');
        return slash > 0 ? stored.left(slash) : stored;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    return documents;
}

BOOL CopyFolder(LPCWSTR source, LPCWSTR target, BOOL move)
{
    const QString from = Normalised(FromWide(source));
    const QString to = Normalised(FromWide(target));
    if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).isDir())
        return FALSE;
    return CopyTree(from, to, move) ? TRUE : FALSE;
}

BOOL DeleteFolderTree(LPCWSTR folder)
{
    const QString path = Normalised(FromWide(folder));
    const QFileInfo info(path);
    // A link to a folder is refused as a whole, as the tree behind it lies elsewhere.
    if (path.isEmpty() || info.isSymLink() || !info.isDir())
        return FALSE;
    DeleteTree(path);
    // The answer comes from looking at the disk afterwards, not from the helper's result, so a
    // file that vanished by other means in between does not count as failure.
    return QFileInfo::exists(path) ? FALSE : TRUE;
}

BOOL MakeFileWritable(const QString& path)
{
    // The owner's write bit plays the part of the read-only attribute.
    const QString file = Normalised(path);
    const QFileInfo info(file);
    if (!info.exists())
        return FALSE;
    const QFileDevice::Permissions normal = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions current = info.permissions();
    if ((current & normal) == normal)
        return TRUE;
    // Bits are only added: 0444 becomes 0644, and the rights of group and others stay.
    return QFile::setPermissions(file, current | normal) ? TRUE : FALSE;
}

BOOL ForceDeleteFile(const QString& path)
{
    MakeFileWritable(path);
    return QFile::remove(Normalised(path)) ? TRUE : FALSE;
}

// The helper shortens the text inside the buffer and cannot change the string's own size, so the
// result is read again up to the first terminator. RemovePathExtension works the same way.
QString StripPath(const QString& path)
{
    std::u16string text = path.toStdU16String();
    PathStripPathDyn(text.data());
    return QString::fromUtf16(text.c_str());
}

QString RemovePathExtension(const QString& path)
{
    std::u16string text = path.toStdU16String();
    PathRemoveExtensionDyn(text.data());
    return QString::fromUtf16(text.c_str());
}

QString GetInstallFolderPath(const QString& name)
{
    return InstallFolder() + u'/' + name;
}
