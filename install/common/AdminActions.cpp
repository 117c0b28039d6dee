/*
 * Carries out file, folder and module operations with system calls and turns their failures into
 * Windows-style error codes. Copying goes through CopyOpenFileReplacing, which fills a temporary
 * file beside the target and renames it into place; CopyFileReplacing merely opens the source for
 * it. The error code comes from errno, so it has to be read before another call can change it.
 */
#include "install/common/AdminActions.h"

#include "install/common/SystemError.h"

#include "foundation/DataFolders.h"
#include "foundation/RegisterComModule.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Drops the set-user-ID, set-group-ID and sticky bits: 04755 becomes 0755.
constexpr mode_t kPermissionBits = 0777;

LONG LastError()
{
    return SystemErrorFromErrno(errno);
}

// The result points into text and is valid as long as that string lives unchanged.
LPCWSTR Wide(const QString& text)
{
    return reinterpret_cast<LPCWSTR>(text.utf16());
}

bool WriteAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a failure, since trying again could loop forever.
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool CopyBytes(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!WriteAll(to, buffer, got))
            return false;
    }
}
} // namespace

LONG CopyOpenFileReplacing(int sourceFd, const QString& target)
{
    struct stat source{};
    if (fstat(sourceFd, &source) != 0)
        return LastError();
    if (!S_ISREG(source.st_mode))
        return ERROR_ACCESS_DENIED;
    const QFileInfo targetInfo(target);
    // A real folder is refused, but a link to a folder passes: the rename then replaces the link
    // itself and leaves the folder alone.
    if (targetInfo.isDir() && !targetInfo.isSymLink())
        return ERROR_ACCESS_DENIED;
    // A replaced file keeps its permissions (a program stays executable); a new one takes
    // the source's.
    struct stat replaced{};
    const mode_t mode = lstat(QFile::encodeName(target).constData(), &replaced) == 0 && S_ISREG(replaced.st_mode)
        ? replaced.st_mode
        : source.st_mode;
    // The temporary file must be in the target's folder, because rename doesn't work across file
    // systems. A target /a/b.dat gets a name such as /a/.b.dat.Xy12Zw.
    QByteArray temporary = QFile::encodeName(targetInfo.absolutePath() + u"/."_qs + targetInfo.fileName() + u".XXXXXX"_qs);
    const int out = mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0)
        return LastError();
    // The caller may already have read from the descriptor, so copying starts again at offset 0.
    // Mode and contents are settled and synced before the rename makes them visible under the
    // target's name.
    const bool copied = lseek(sourceFd, 0, SEEK_SET) == 0 && CopyBytes(sourceFd, out)
        && fchmod(out, mode & kPermissionBits) == 0 && fsync(out) == 0;
    // close may overwrite errno, so the reason for a failed copy is saved first.
    const int copyError = errno;
    close(out);
    if (!copied || rename(temporary.constData(), QFile::encodeName(target).constData()) != 0) {
        const LONG error = SystemErrorFromErrno(copied ? errno : copyError);
        unlink(temporary.constData());
        return error;
    }
    return ERROR_SUCCESS;
}

LONG CopyFileReplacing(const QString& source, const QString& target)
{
    const int fd = open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return LastError();
    const LONG result = CopyOpenFileReplacing(fd, target);
    close(fd);
    return result;
}

LONG DeleteOneFile(const QString& path)
{
    return unlink(QFile::encodeName(path).constData()) == 0 ? ERROR_SUCCESS : LastError();
}

LONG CreateOneFolder(const QString& path)
{
    return mkdir(QFile::encodeName(path).constData(), 0755) == 0 ? ERROR_SUCCESS : LastError();
}

LONG DeleteFolderTreeResult(const QString& path)
{
    struct stat info{};
    // lstat doesn't follow links, so a link to a folder is answered with ERROR_PATH_NOT_FOUND and
    // its destination is not touched.
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return LastError();
    if (!S_ISDIR(info.st_mode))
        return ERROR_PATH_NOT_FOUND;
    if (DeleteFolderTree(Wide(path)))
        return ERROR_SUCCESS;
    // DeleteFolderTree gives no reason for a failure. This rmdir either removes a folder that is
    // empty by now or fails with an errno that tells why.
    errno = 0;
    if (rmdir(QFile::encodeName(path).constData()) == 0)
        return ERROR_SUCCESS;
    return errno ? LastError() : ERROR_GEN_FAILURE;
}

LONG RegisterModuleResult(BOOL reg, const QString& path)
{
    if (!QFileInfo(path).isFile())
        return ERROR_FILE_NOT_FOUND;
    return RegisterComModule(reg, path) ? ERROR_SUCCESS : ERROR_INVALID_FUNCTION;
}

LONG StartUpgradeMerge(const QString& folder)
{
    const QString upgrade = folder + u"/Upgrade"_qs;
    if (QFileInfo(upgrade).isExecutable())
        QProcess::startDetached(upgrade, {u"instalation_parse_files"_qs}, folder);
    return ERROR_SUCCESS;
}
