#pragma once
// The system's DNS client (libresolv), bound at run time: where the library or its
// functions are missing, callers use their own client. CALVORO_SYSTEM_RESOLVER names the
// library to bind instead of libresolv.so.2; a name that does not load hides the system
// client. With CALVORO_RESOLV_CONF set, the client asks the IPv4 name servers of that file.
#include <string>

class SystemDnsClient {
public:
    static bool IsAvailable();
    // One MX query for domain (recursion desired). True with the whole reply message in
    // reply; false when the client is missing or the query failed (no answer, an error
    // code from the server, a name that does not exist).
    static bool QueryMx(const std::string& domain, std::string& reply);
};
