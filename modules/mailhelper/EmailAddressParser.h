#pragma once
// The bare address and the display name of a From-style header value, on UTF-16 text.
// Odd text never fails: it comes back unchanged or as far as it could be taken apart.
// A blank is the space character only.
#include "platform/WideText.h"

class EmailAddressParser {
public:
    // "Name <a@b>" and "a@b (Name)" give a@b; nothing else is changed (no case change,
    // no quote removal).
    static WideString ExtractRawAddress(WideStringView text);
    // The display name without its quotes or parentheses, backslash escapes undone;
    // "<a@b>" alone gives a@b. False when the text has neither an address in angle
    // brackets nor a name in parentheses.
    static bool ExtractUserName(WideStringView text, WideString& name);

    static WideString TrimLeadingBlanks(WideStringView text);
    static WideString TrimTrailingBlanks(WideStringView text);
    static WideString TrimBlanks(WideStringView text);
};
