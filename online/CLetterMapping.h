#pragma once
// Texts travel to the online service in ISO-8859-2 and are 8-bit texts in the system code
// page inside the client. Every letter that both pages hold is converted; a byte whose
// character the other page lacks passes unchanged, so nothing is ever dropped.
#include <string>

class CLetterMapping {
public:
    static std::string ToWire(const std::string& text);
    static std::string FromWire(const std::string& text);
};
