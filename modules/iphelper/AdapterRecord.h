#pragma once
// One network adapter as the DNS-server list module reads it. Texts are 8-bit.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct AdapterRecord {
    std::string name;
    std::string description;
    std::string primaryWinsServer;   // no WINS on Linux: empty
    std::string secondaryWinsServer; // empty
    uint32_t index = 0;
    uint32_t type = 0; // the ARP hardware type (1 Ethernet)
    uint32_t dhcpEnabled = 0;
    uint32_t haveWins = 0;
    std::string dhcpServer; // empty
    std::string currentAddress = "0.0.0.0";
    std::string currentMask = "0.0.0.0";
    std::vector<std::pair<std::string, std::string>> addresses; // (address, mask)
    std::vector<std::string> gateways;
    std::vector<std::string> dnsServers;
    uint32_t leaseObtained = 0; // no leases known: 0
    uint32_t leaseExpires = 0;
};
