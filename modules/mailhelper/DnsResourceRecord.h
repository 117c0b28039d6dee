#pragma once
// One resource record as read from a DNS reply.
#include <cstdint>
#include <string>

struct DnsResourceRecord {
    std::string owner; // at most 255 characters
    uint16_t type = 0;
    uint16_t recordClass = 0;
    uint32_t timeToLive = 0;
    uint16_t dataLength = 0;
    uint16_t preference = 0; // MX records only
    std::string target;      // the exchange of an MX record, the server of an NS record; else empty
};
