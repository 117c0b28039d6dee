#pragma once
// The computer's resolver configuration: the name servers of /etc/resolv.conf, or of the
// file that CALVORO_RESOLV_CONF names (tests point the system client, the own DNS client and
// the DNS-server list module at their own servers this way). Linux keeps one configuration
// for all adapters.
#include <string>
#include <string_view>
#include <vector>

class ResolverConfiguration {
public:
    // The file read: CALVORO_RESOLV_CONF when set and not empty, else /etc/resolv.conf.
    static std::string Path();
    // True when CALVORO_RESOLV_CONF replaces the system file.
    static bool IsOverridden();
    // The "nameserver" addresses in file order (IPv4 and IPv6 texts, a zone suffix kept);
    // empty when the file is missing or lists none.
    static std::vector<std::string> NameServers();
    // The same for a configuration text: comments (# or ;) and other keywords are skipped.
    static std::vector<std::string> ParseNameServers(std::string_view text);
};
