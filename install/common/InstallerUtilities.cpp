/*
 * Removes registry trees, unpacks embedded resources, and probes the state of the machine and of
 * the running program for the setup programs. The functions keep no state between calls and can be
 * used in any order. Failures come back as system codes, FALSE or an empty optional, so the caller
 * decides whether to show a box. The rights test learns its answer by really writing, then removes
 * what it wrote.
 */
#include "install/common/InstallerUtilities.h"

#include "install/common/SystemError.h"

#include "foundation/FolderMirror.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ResourceStore.h"
#include "foundation/SingleInstanceLock.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Longest key path followed, in characters; the name buffer has one more for the terminating zero.
constexpr int kMaxKeyName = 1023;

LPCWSTR Wide(const QString& text)
{
    return reinterpret_cast<LPCWSTR>(text.utf16());
}
} // namespace

LONG DeleteRegTree(HKEY root, const QString& subKey)
{
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExW(root, Wide(subKey), 0, KEY_ALL_ACCESS, &key);
    if (opened == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (opened != ERROR_SUCCESS)
        return opened;
    DWORD subKeys = 0;
    DWORD values = 0;
    if (const LONG counted = RegQueryInfoKeyW(key, &subKeys, &values); counted != ERROR_SUCCESS) {
        RegCloseKey(key);
        return counted;
    }
    std::array<WCHAR, kMaxKeyName + 1> name{};
    // Counts down because a deletion moves the later values up: with three values the indexes are
    // 2, 1, 0, and none is skipped.
    for (DWORD index = values; index-- > 0;) {
        DWORD length = DWORD(name.size());
        if (RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            RegDeleteValueW(key, name.data());
    }
    for (DWORD index = subKeys; index-- > 0;) {
        // The length is both input and output, so it is set back to the full buffer size on each
        // pass.
        DWORD length = DWORD(name.size());
        if (RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            continue;
        const QString child = subKey + u'\\' + QString::fromUtf16(name.data(), length);
        if (child.size() <= kMaxKeyName)
            DeleteRegTree(root, child);
    }
    // This handle is closed before the key itself is deleted; by now the recursion has dealt with
    // the sub-keys.
    RegCloseKey(key);
    return RegDeleteKeyW(root, Wide(subKey));
}

DWORD ExtractResourceToFile(LPCWSTR module, WORD id, LPCWSTR type, const QString& path)
{
    QByteArray bytes;
    if (!ReadResource(id, type, module, bytes))
        return ERROR_FILE_NOT_FOUND;
    QFile::remove(path);
    // Cleared so that an error left by an earlier call is not reported for this write; if it is
    // still 0 after a failure, ERROR_WRITE_FAULT stands in.
    errno = 0;
    if (!WriteFileSafely(path, bytes))
        return DWORD(errno ? SystemErrorFromErrno(errno) : ERROR_WRITE_FAULT);
    return ERROR_SUCCESS;
}

BOOL IsMainProgramRunning()
{
    return SingleInstanceLock::IsHeldElsewhere(QString::fromLatin1(SingleInstanceLock::MAIN_PROGRAM_LOCK_NAME));
}

BOOL PumpPendingMessages()
{
    QCoreApplication::processEvents();
    return QCoreApplication::closingDown() ? FALSE : TRUE;
}

BOOL HasAdminRights(const QString& installFolder)
{
    HKEY software = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &software,
                        nullptr) != ERROR_SUCCESS)
        return FALSE;
    constexpr WCHAR probeName[] = u"_test_value_delete_me";
    const DWORD probe = 1;
    // Opening the key is not taken as proof of write access, so a value is really written.
    const bool storeWritable = RegSetValueExW(software, probeName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&probe),
                                              sizeof(probe)) == ERROR_SUCCESS;
    RegDeleteValueW(software, probeName);
    RegCloseKey(software);
    if (!storeWritable)
        return FALSE;
    // cleanPath drops a trailing slash, which would otherwise make the install folder its own
    // parent: "/opt/calvoro/" becomes "/opt/calvoro" and gives "/opt".
    const QString besideInstall = QFileInfo(QDir::cleanPath(installFolder)).absolutePath();
    const QByteArray testFile = QFile::encodeName(besideInstall + u"/_test_file_delete_me"_qs);
    // O_NOFOLLOW makes the open fail on a symbolic link of that name, so O_TRUNC cannot empty the
    // link's target.
    const int fd = open(testFile.constData(), O_CREAT | O_TRUNC | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return FALSE;
    close(fd);
    unlink(testFile.constData());
    return TRUE;
}

std::optional<QString> ReadProductValue(LPCWSTR valueName)
{
    QString value;
    if (!ReadRegString(valueName, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER))
        return std::nullopt;
    return value;
}
