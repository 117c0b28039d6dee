#pragma once
// Small searches and replacements on 8-bit text, shared by the MIME and HTML code. Lower
// case is ASCII only, so a lower-case copy has the length of its source and positions
// found in it are valid in the source.
#include <string>
#include <string_view>

class AnsiText {
public:
    static constexpr size_t npos = std::string_view::npos;

    static std::string Lower(std::string_view text);
    // Every occurrence of `from`, left to right and not overlapping, becomes `to`.
    static std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
    static bool Contains(std::string_view text, std::string_view needle);
    // First position p with start <= p < start + span where needle begins, or npos.
    static size_t FindWithin(std::string_view text, std::string_view needle, size_t start, size_t span);
    // The searches above as they would run in the lower-case copy of text, without making
    // one: the needle is given in lower case. Message bodies carry megabytes of
    // attachments, which a copy per search would have to walk twice.
    static size_t FindNoCase(std::string_view text, std::string_view lowerNeedle, size_t from = 0);
    static bool ContainsNoCase(std::string_view text, std::string_view lowerNeedle);
    static size_t FindWithinNoCase(std::string_view text, std::string_view lowerNeedle, size_t start, size_t span);
    // As string_view::find, for header-field text looked for across a whole body: the
    // search stops at the needle's least common character in mail first, so it passes
    // over base64 attachments at the speed of memchr.
    static size_t FindField(std::string_view text, std::string_view needle, size_t from = 0);
    // Cuts text[from, to) with both ends clamped to the text.
    static std::string_view Slice(std::string_view text, size_t from, size_t to);
};
