/*
 * Translates between errno values and the platform's error codes with one table, searched from the
 * top in both directions. Several errno values share a code, so going to a code and back to a text
 * can lose the original reason.
 */
#include "install/common/SystemError.h"

#include "foundation/AdminRequest.h"

#include <cerrno>
#include <cstring>

namespace {
struct ErrnoCode {
    int error;
    LONG code;
};
// The first row of a code gives its text.
constexpr ErrnoCode kCodes[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND}, {ENOTDIR, ERROR_PATH_NOT_FOUND}, {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},   {EISDIR, ERROR_ACCESS_DENIED},   {EEXIST, ERROR_ALREADY_EXISTS},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY}, {ENOSPC, ERROR_DISK_FULL},     {EROFS, ERROR_WRITE_PROTECT},
    {ETXTBSY, ERROR_SHARING_VIOLATION}, {EBUSY, ERROR_SHARING_VIOLATION}, {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EINVAL, ERROR_INVALID_PARAMETER}, {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE}, {EIO, ERROR_GEN_FAILURE},
};
} // namespace

LONG SystemErrorFromErrno(int error)
{
    for (const ErrnoCode& row : kCodes)
        if (row.error == error)
            return row.code;
    // An errno without a row becomes the general failure code, never success.
    return ERROR_GEN_FAILURE;
}

QString GetSystemErrorText(LONG code, int size)
{
    // Answered before the table search, which would give the ENOTDIR text; a missing folder reads
    // better as ENOENT.
    if (code == ERROR_PATH_NOT_FOUND)
        return QString::fromLocal8Bit(std::strerror(ENOENT)).left(size - 1);
    for (const ErrnoCode& row : kCodes)
        if (row.code == code)
            return QString::fromLocal8Bit(std::strerror(row.error)).left(size - 1);
    return {};
}
