#pragma once
// The elevated helper's request record and where its socket lives. A client connects to
// the stream socket, writes one 528-byte AdminRequest, reads one 32-bit result (0 =
// success, otherwise an error code) and closes; one connection carries one request.
#include "platform/WinTypes.h"

#include <QString>

#include <bit>
#include <cstddef>
#include <string>

enum AdminCommand : int32_t {
    ADMIN_COPY_FILE = 1,
    ADMIN_DELETE_FILE = 2,
    ADMIN_CREATE_FOLDER = 3,
    ADMIN_DELETE_FOLDER_TREE = 4,
    ADMIN_REGISTER_DLL = 5,
    ADMIN_DELETE_REG_TREE = 6,
    ADMIN_RUN_UPGRADE = 7,
    ADMIN_SET_LOCAL_TIME = 8,
    ADMIN_CHECK_RIGHTS = 9,
    ADMIN_QUIT = 999,
};

// Little-endian, no header; the texts are 8-bit in the system code page, zero-terminated
// and zero-filled.
struct AdminRequest {
    int32_t command;
    char textA[260];
    char textB[260];
    int32_t arg;
};
static_assert(sizeof(AdminRequest) == 528);
static_assert(offsetof(AdminRequest, textA) == 4 && offsetof(AdminRequest, textB) == 264
              && offsetof(AdminRequest, arg) == 524);
static_assert(std::endian::native == std::endian::little, "the record is sent as it lies in memory");

// Results a client reports in place of the helper's answer.
constexpr LONG ERROR_BAD_LENGTH = 24;
constexpr LONG ERROR_GEN_FAILURE = 31;
constexpr LONG ERROR_FILENAME_EXCED_RANGE = 206;

// "CalvoroSetupPipe" in the requesting user's runtime folder ($XDG_RUNTIME_DIR, else
// /run/user/<uid>), which only that user and root can write to.
std::string AdminPipePath();

// Puts the text into a request field in the system code page. false, with the field
// untouched, when the text is empty, holds a NUL, does not fit 259 bytes or has characters
// the code page cannot carry: a cut or altered path would name another file.
bool SetAdminRequestText(char (&field)[260], const QString& text);
// A request field's text (up to its first NUL) from the system code page.
QString AdminRequestText(const char (&field)[260]);
