#include "mail/accounts/GetNetworkTimeoutMs.h"

#include "foundation/RegistryAccess.h"

#include <algorithm>
#include <climits>

int GetNetworkTimeoutMs()
{
    const LONG seconds = ReadRegInt(u"_Setup_Email_Network_TimeOut", 30, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // Seconds beyond what milliseconds can count in an int wait as long as possible.
    return seconds < 16 ? 15000 : int(std::min<LONG>(seconds, INT_MAX / 1000)) * 1000;
}
