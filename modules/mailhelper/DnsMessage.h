#pragma once
// DNS messages (RFC 1035) of the MX look-up: the query it sends and the reader of replies.
// The reader stays inside the message: a name running past the end, longer than its field
// or looping through compression pointers, a record whose data runs past the end and a short
// MX record make the reply unreadable.
#include "modules/mailhelper/DnsResourceRecord.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DnsReply {
    uint16_t id = 0;
    uint8_t responseCode = 0;
    bool truncated = false;
    std::vector<DnsResourceRecord> answers;
    std::vector<DnsResourceRecord> authority;
};

class DnsMessage {
public:
    static constexpr uint16_t kTypeNs = 2;
    static constexpr uint16_t kTypeMx = 15;
    static constexpr uint16_t kClassIn = 1;
    // The query buffer holds 272 bytes with the 2-byte length prefix: longer domains are
    // not queried.
    static constexpr size_t kMaxDomainLength = 254;

    // An MX query with recursion desired, without the TCP length prefix. False (nothing
    // built) for a domain that is empty, too long, or has an empty label or one over 63
    // characters; one trailing dot is allowed.
    static bool BuildMxQuery(std::string_view domain, uint16_t id, std::string& message);
    // Reads header, question, answer and authority sections; the additional section is
    // not read. False when any of them is unreadable.
    static bool ParseReply(std::string_view message, DnsReply& reply);
};
