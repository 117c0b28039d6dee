/*
 * Converts identifiers between the binary struct and the braced text form. Writing moves a cursor
 * through the caller's buffer group by group; reading checks the frame of the text first, then
 * picks the hex groups from fixed offsets. Nothing is kept between calls.
 */
#include "platform/Guid.h"

#include "platform/HResult.h"

namespace {
constexpr char16_t kDigits[] = u"0123456789ABCDEF";

// Fills the digits from the last one backwards, so leading zeros appear by themselves: 0x1A with
// count 4 gives 001A. The returned pointer is where the next character goes; no terminator is
// written.
LPWSTR PutHex(LPWSTR out, uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = kDigits[value & 0xF];
        value >>= 4;
    }
    return out + count;
}

bool ReadHex(LPCWSTR text, int count, uint32_t& value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[i];
        // Checked before the narrowing to char: 0x0141 would otherwise become 0x41 and pass as the
        // digit A.
        if (c > 0x7F)
            return false;
        const int digit = guid_detail::HexDigit(char(c));
        if (digit < 0)
            return false;
        value = value * 16 + uint32_t(digit);
    }
    return true;
}
} // namespace

int StringFromGUID2(REFGUID guid, LPWSTR text, int cchMax)
{
    if (!text || cchMax < 39)
        return 0;
    LPWSTR p = text;
    *p++ = u'{';
    p = PutHex(p, guid.Data1, 8);
    *p++ = u'-';
    p = PutHex(p, guid.Data2, 4);
    *p++ = u'-';
    p = PutHex(p, guid.Data3, 4);
    *p++ = u'-';
    p = PutHex(p, guid.Data4[0], 2);
    p = PutHex(p, guid.Data4[1], 2);
    *p++ = u'-';
    for (int i = 2; i < 8; ++i)
        p = PutHex(p, guid.Data4[i], 2);
    *p++ = u'}';
    *p = 0;
    return 39;
}

HRESULT CLSIDFromString(LPCWSTR text, CLSID* clsid)
{
    if (!clsid)
        return E_INVALIDARG;
    // Every position is checked before the terminator could be passed.
    static constexpr int kDashes[] = {9, 14, 19, 24};
    if (!text || text[0] != u'{')
        return CO_E_CLASSSTRING;
    for (int i = 1; i < 38; ++i) {
        if (text[i] == 0)
            return CO_E_CLASSSTRING;
    }
    if (text[37] != u'}' || text[38] != 0)
        return CO_E_CLASSSTRING;
    for (int dash : kDashes)
        if (text[dash] != u'-')
            return CO_E_CLASSSTRING;
    // Parsed into a local, so a failure half-way leaves the caller's identifier untouched.
    GUID g{};
    uint32_t value = 0;
    if (!ReadHex(text + 1, 8, value))
        return CO_E_CLASSSTRING;
    g.Data1 = value;
    if (!ReadHex(text + 10, 4, value))
        return CO_E_CLASSSTRING;
    g.Data2 = uint16_t(value);
    if (!ReadHex(text + 15, 4, value))
        return CO_E_CLASSSTRING;
    g.Data3 = uint16_t(value);
    // Offsets of the byte pairs; 24 is skipped because the fourth dash stands there.
    static constexpr int kBytes[] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text + kBytes[i], 2, value))
            return CO_E_CLASSSTRING;
        g.Data4[i] = uint8_t(value);
    }
    *clsid = g;
    return S_OK;
}

HRESULT IIDFromString(LPCWSTR text, IID* iid)
{
    return CLSIDFromString(text, iid);
}
