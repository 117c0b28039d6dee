#pragma once
// HTML to readable plain text for previews, filters and quoting: line-breaking tags become
// line breaks, style, title, script and comment blocks go with their contents, other tags
// go, and the common named entities become their ISO 8859-1 bytes.
#include <string>
#include <string_view>

class HtmlTagStripper {
public:
    // With tagsOnly false the source's own line breaks and runs of blanks are folded first.
    static std::string StripTags(std::string_view html, bool tagsOnly);
    // Removes every block from `start` through `end` (given in lower case, matched without
    // regard to case);
    // a start without an end after it leaves the rest of the text as it is.
    static std::string RemoveTagBlocks(std::string_view text, std::string_view start, std::string_view end);
    // Replaces the named entities of the table; numeric and unknown ones stay.
    static std::string DecodeEntities(std::string_view text);
};
