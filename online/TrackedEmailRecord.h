#pragma once
// One tracked message as the service lists it. Dates are six numbers (year, month, day,
// hour, minute, second) in UTC, each followed by one separator character; the read dates
// are empty while the message is unread.
#include <cstdint>
#include <string>

struct TrackedEmailRecord {
    std::string trackingKey;
    std::string serverText;
    std::string recipient;
    std::string subject;
    std::string fileName;
    std::string sent;
    std::string firstRead;
    std::string lastRead;
    int32_t timesRead = 0;
    int32_t trackingType = 0;
};
