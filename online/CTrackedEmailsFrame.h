#pragma once
// A list of tracked messages (the answer to requests 8, 9, 13 and 20) and the seconds
// until the next poll for read reports.
#include "online/CFrame.h"
#include "online/TrackedEmailRecord.h"

#include <vector>

class CTrackedEmailsFrame : public CFrame {
public:
    static constexpr int32_t kDefaultPollInterval = 60;

    void Serialize(CFieldBuffer& buffer) override;
    // Reads as many records as the count announces and the data holds: a count larger
    // than the fields present stops at the end of the data.
    void Deserialize(CFieldBuffer& buffer) override;

    std::vector<TrackedEmailRecord> m_records;
    int32_t m_pollInterval = kDefaultPollInterval;
};
