#include "platform/ResolverConfiguration.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
const char* const kOverride = "CALVORO_RESOLV_CONF";
}

bool ResolverConfiguration::IsOverridden()
{
    const char* path = std::getenv(kOverride);
    return path && *path;
}

std::string ResolverConfiguration::Path()
{
    return IsOverridden() ? std::string(std::getenv(kOverride)) : std::string("/etc/resolv.conf");
}

std::vector<std::string> ResolverConfiguration::NameServers()
{
    std::ifstream in(Path());
    if (!in)
        return {};
    std::stringstream text;
    text << in.rdbuf();
    return ParseNameServers(text.str());
}

std::vector<std::string> ResolverConfiguration::ParseNameServers(std::string_view text)
{
    std::vector<std::string> servers;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        if (const size_t comment = line.find_first_of("#;"); comment != std::string::npos)
            line.erase(comment);
        std::istringstream words(line);
        std::string keyword, address;
        if (words >> keyword >> address && keyword == "nameserver")
            servers.push_back(address);
    }
    return servers;
}
