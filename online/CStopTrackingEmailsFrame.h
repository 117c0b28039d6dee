#pragma once
// Stop tracking (request 9, no base fields): mode 0 the listed messages, mode 1 every
// message that has been read (with an empty list).
#include "online/CFrame.h"

#include <vector>

class CStopTrackingEmailsFrame : public CFrame {
public:
    void Serialize(CFieldBuffer& buffer) override;
    // Reads as many keys as the count announces and the data holds.
    void Deserialize(CFieldBuffer& buffer) override;

    int32_t m_mode = 0;
    std::vector<std::string> m_trackingKeys;
};
