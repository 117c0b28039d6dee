#pragma once
// A sent message to track (request 7, version 1). The caller cuts the texts to the
// service's lengths; the two reserved texts are read only from a frame of a version above 0.
#include "online/CFrame.h"

class CTrackEmailFrame : public CFrame {
public:
    static constexpr size_t kAddressLength = 40;
    static constexpr size_t kSubjectLength = 100;
    static constexpr size_t kFileNameLength = 150;

    void Serialize(CFieldBuffer& buffer) override;
    void Deserialize(CFieldBuffer& buffer) override;

    std::string m_sender;
    std::string m_recipient;
    std::string m_subject;
    std::string m_fileName;
    int32_t m_notificationType = 0;
    std::string m_notificationAddress;
    std::string m_trackingKey;
    int32_t m_trackingType = 0;
    std::string m_reserved1;
    std::string m_reserved2;
};
