#pragma once
// The date of a mail header (RFC 822 / RFC 5322 and the broken forms real mail carries),
// read field by field: "[weekday,] day month year hour:minute:second zone". Fields that
// cannot be read keep the value 1 (the month January, the zone UTC).
#include <cstdint>
#include <optional>
#include <string_view>

class MimeDateParser {
public:
    // Seconds since 1970-01-01 00:00 UTC; nothing for an empty text. Two-digit years
    // follow RFC 5322 (00-49 are 20xx, 50-99 19xx); the zone's hours and minutes are
    // applied, and the zone names of RFC 822 are known. Fields out of range roll over into
    // the next (the 31st of February is the 3rd of March).
    static std::optional<int64_t> ParseUtc(std::string_view text);
};
