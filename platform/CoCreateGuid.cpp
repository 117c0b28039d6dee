/*
 * Fills a GUID with 16 random bytes from the kernel, then stamps the version and variant bits over
 * them.
 */
#include "platform/CoCreateGuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

HRESULT CoCreateGuid(GUID* guid)
{
    if (!guid)
        return E_POINTER;
    unsigned char bytes[16];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n < 0) {
            // A signal interrupted the call before any bytes came, so it is repeated.
            if (errno == EINTR)
                continue;
            return E_FAIL;
        }
        filled += static_cast<size_t>(n);
    }
    // The target is written only now, so a failure leaves it unchanged.
    std::memcpy(&guid->Data1, bytes, 4);
    std::memcpy(&guid->Data2, bytes + 4, 2);
    std::memcpy(&guid->Data3, bytes + 6, 2);
    std::memcpy(guid->Data4, bytes + 8, 8);
    // RFC 4122 version 4 (random) in Data3's top nibble, variant 10 in Data4[0].
    guid->Data3 = static_cast<uint16_t>((guid->Data3 & 0x0FFF) | 0x4000);
    guid->Data4[0] = static_cast<uint8_t>((guid->Data4[0] & 0x3F) | 0x80);
    return S_OK;
}
