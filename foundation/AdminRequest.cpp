/*
 * Locates the elevated helper's socket and moves text in and out of the fixed 260-byte fields of
 * its request record. The setter accepts only text that reads back identically.
 */
#include "foundation/AdminRequest.h"

#include "platform/CodePage.h"

#include <unistd.h>

#include <cstring>

#include <cstdlib>

std::string AdminPipePath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime && *runtime ? runtime : "/run/user/" + std::to_string(getuid());
    return folder + "/CalvoroSetupPipe";
}

bool SetAdminRequestText(char (&field)[260], const QString& text)
{
    const WideStringView wide(reinterpret_cast<const WCHAR*>(text.utf16()), size_t(text.size()));
    const std::string bytes = WideToCodePage(wide);
    // Converting the bytes back exposes characters the code page replaced. One byte is kept for
    // the terminator, so 259 bytes fit and 260 do not.
    if (bytes.empty() || bytes.size() >= sizeof(field) || bytes.find('\0') != std::string::npos
        || CodePageToWide(bytes) != wide)
        return false;
    std::memset(field, 0, sizeof(field));
    std::memcpy(field, bytes.data(), bytes.size());
    return true;
}

QString AdminRequestText(const char (&field)[260])
{
    return FromSystemCodePage(std::string_view(field, strnlen(field, sizeof(field))));
}
