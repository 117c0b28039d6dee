#pragma once
// System error codes of the installer programs and the elevated helper: the platform's
// numbering, so that requests, replies and boxes carry the codes callers compare with.
#include "platform/WinTypes.h"

#include "foundation/AdminRequest.h"

#include <QString>

constexpr LONG ERROR_WRITE_PROTECT = 19;
constexpr LONG ERROR_SHARING_VIOLATION = 32;
constexpr LONG ERROR_DISK_FULL = 112;
constexpr LONG ERROR_DIR_NOT_EMPTY = 145;
constexpr LONG E_ACCESSDENIED_HRESULT = LONG(0x80070005);

// The code for a failed system call's errno.
LONG SystemErrorFromErrno(int error);
// The system's text for the code, cut at its first line break and to size-1 characters;
// empty for a code without a text.
QString GetSystemErrorText(LONG code, int size = 500);
