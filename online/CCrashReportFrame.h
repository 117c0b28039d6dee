#pragma once
// A crash report (request 21, no base fields).
#include "online/CFrame.h"

class CCrashReportFrame : public CFrame {
public:
    void Serialize(CFieldBuffer& buffer) override;
    void Deserialize(CFieldBuffer& buffer) override;

    std::string m_email;
    std::string m_description;
    std::string m_report;
};
