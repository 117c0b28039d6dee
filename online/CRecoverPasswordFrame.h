#pragma once
// A lost password (request 12, no base fields), asked for by login (1) or by the
// account's e-mail address (0).
#include "online/CFrame.h"

class CRecoverPasswordFrame : public CFrame {
public:
    void Serialize(CFieldBuffer& buffer) override;
    void Deserialize(CFieldBuffer& buffer) override;

    int32_t m_byLogin = 0;
    std::string m_loginOrEmail;
};
