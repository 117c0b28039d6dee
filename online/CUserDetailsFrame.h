#pragma once
// An account's details: the answer to request 3 and the body of request 4. The language
// group is sent as 1 and read only from a frame of a version above 0.
#include "online/CFrame.h"

class CUserDetailsFrame : public CFrame {
public:
    void Serialize(CFieldBuffer& buffer) override;
    void Deserialize(CFieldBuffer& buffer) override;

    std::string m_firstName;
    std::string m_lastName;
    std::string m_country;
    std::string m_email;
    std::string m_login;
    std::string m_password;
    int32_t m_languageGroup = 1;
};
