#pragma once
// The base of every online frame: status, message, version and extra, in that order on the
// wire. A status of 0 is success, a negative one success with a message for the user and a
// positive one an error code. The message may be a text reference that the main window
// expands.
#include "online/CFieldBuffer.h"

#include <cstdint>
#include <string>

class CFrame {
public:
    CFrame() = default;
    virtual ~CFrame() = default;
    CFrame(const CFrame&) = default;
    CFrame& operator=(const CFrame&) = default;

    virtual void Serialize(CFieldBuffer& buffer);
    virtual void Deserialize(CFieldBuffer& buffer);

    int32_t m_status = 0;
    std::string m_message;
    int32_t m_version = 0;
    std::string m_extra;

protected:
    // A text field that cannot be read leaves an empty text; the reads go on.
    static std::string ReadTextOrEmpty(CFieldBuffer& buffer);
};
