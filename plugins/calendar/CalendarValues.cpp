/*
 * Stores the calendar's settings as registry strings and converts integers and colours to and from
 * that text. The integer and hex functions all pass through WriteCalendarValue and
 * ReadCalendarValue, which build the joined name and choose between the caller's open key and a
 * one-off access to the calendar key. Defaults travel as text too, so a missing value is parsed by
 * the same code as a stored one.
 */
#include "plugins/calendar/CalendarValues.h"

#include "foundation/RegistryKey.h"
#include "foundation/StringHelpers.h"
#include "platform/WideText.h"

#include <algorithm>

namespace {
// A value read through an open key is taken up to this many bytes.
constexpr int kMaxValueBytes = 5000;
// Room for any number's text.
constexpr int kNumberChars = 64;

// Null parts count as empty, so a null section gives "__" followed by the name.
WideString ValueName(LPCWSTR section, LPCWSTR name)
{
    WideString joined(section ? section : u"");
    joined += u"__";
    joined += name ? name : u"";
    return joined;
}

// Base 16 as wcstoul reads it: leading blanks, an optional "0x", the digits up to the first
// other character; 0 when there are none.
DWORD ParseHex(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Starts behind the prefix when there is one; "0x" alone leaves no digits and yields 0.
    qsizetype at = trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? 2 : 0;
    uint64_t value = 0;
    for (; at < trimmed.size(); ++at) {
        const char16_t c = trimmed[at].unicode();
        const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                          : c >= u'a' && c <= u'f' ? c - u'a' + 10
                          : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                   : -1;
        if (digit < 0)
            break;
        // Stops at 0xFFFFFFFF instead of wrapping: "1A" goes 1, then 26, while "1FFFFFFFF" ends at
        // the limit. The 64-bit value has room for the product before it is cut.
        value = std::min<uint64_t>(value * 16 + uint64_t(digit), 0xFFFFFFFFu);
    }
    return DWORD(value);
}
} // namespace

BOOL WriteCalendarValue(LPCWSTR section, LPCWSTR name, LPCWSTR text, CRegistryKey* key)
{
    const WideString valueName = ValueName(section, name);
    if (key)
        return key->WriteString(valueName.c_str(), text ? text : u"");
    return WriteRegString(valueName.c_str(), QString::fromUtf16(text ? text : u""), CALENDAR_KEY, HKEY_CURRENT_USER);
}

void ReadCalendarValue(LPCWSTR section, LPCWSTR name, LPCWSTR defaultText, LPWSTR buffer, int size, CRegistryKey* key)
{
    const WideString valueName = ValueName(section, name);
    QString value;
    const BOOL found = key ? key->ReadString(valueName.c_str(), value)
                           : ReadRegString(valueName.c_str(), value, CALENDAR_KEY, HKEY_CURRENT_USER);
    // Only a missing value takes the default; a stored empty string stays empty. The length limit
    // applies to reads through an open key: more than 2500 characters are cut to 2499.
    if (!found)
        value = QString::fromUtf16(defaultText ? defaultText : u"");
    else if (key && value.size() * 2 > kMaxValueBytes)
        value.truncate(kMaxValueBytes / 2 - 1);
    vh_strcpyW(buffer, size, Wide(value));
}

BOOL WriteCalendarInt(LPCWSTR section, LPCWSTR name, int value, CRegistryKey* key)
{
    return WriteCalendarValue(section, name, Wide(QString::number(value)), key);
}

int ReadCalendarInt(LPCWSTR section, LPCWSTR name, int defaultValue, CRegistryKey* key)
{
    WCHAR text[kNumberChars];
    ReadCalendarValue(section, name, Wide(QString::number(defaultValue)), text, kNumberChars, key);
    return WideToInt(text);
}

BOOL WriteCalendarHex(LPCWSTR section, LPCWSTR name, DWORD value, CRegistryKey* key)
{
    return WriteCalendarValue(section, name, Wide(QString::asprintf("%08X", value)), key);
}

DWORD ReadCalendarHex(LPCWSTR section, LPCWSTR name, DWORD defaultValue, CRegistryKey* key)
{
    WCHAR text[kNumberChars];
    // Eight hex digits hold a whole DWORD, so the default survives the trip through ParseHex
    // unchanged.
    ReadCalendarValue(section, name, Wide(QString::asprintf("%08X", defaultValue)), text, kNumberChars, key);
    return ParseHex(QString::fromUtf16(text));
}
