#pragma once
// Globally unique identifiers of classes, interfaces and type libraries, with the
// registry's text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include "platform/WinTypes.h"

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

namespace guid_detail {
constexpr int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads count hex digits at text[pos]; a non-digit makes the constant ill-formed.
constexpr uint32_t Hex(const char* text, int pos, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = HexDigit(text[pos + i]);
        if (digit < 0)
            throw "not a GUID";
        value = value * 16 + uint32_t(digit);
    }
    return value;
}
} // namespace guid_detail

// A GUID constant from "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (no braces), checked at
// compile time when used in a constant expression.
constexpr GUID MakeGuid(const char (&text)[37])
{
    using guid_detail::Hex;
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        throw "not a GUID";
    GUID g{Hex(text, 0, 8), uint16_t(Hex(text, 9, 4)), uint16_t(Hex(text, 14, 4)), {}};
    g.Data4[0] = uint8_t(Hex(text, 19, 2));
    g.Data4[1] = uint8_t(Hex(text, 21, 2));
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = uint8_t(Hex(text, 24 + 2 * i, 2));
    return g;
}

// Writes the braced upper-case form (38 characters and the terminator) into text;
// gives the characters written including the terminator, or 0 when cchMax is below 39.
int StringFromGUID2(REFGUID guid, LPWSTR text, int cchMax);
// Reads the braced form (hex digits of either case); CO_E_CLASSSTRING when the text is
// anything else.
HRESULT CLSIDFromString(LPCWSTR text, CLSID* clsid);
HRESULT IIDFromString(LPCWSTR text, IID* iid);
