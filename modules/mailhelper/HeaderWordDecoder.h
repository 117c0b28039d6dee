#pragma once
// RFC 2047 encoded words in header values ("=?charset?Q?text?=" and "=?charset?B?text?="),
// decoded into the bytes of their charsets. The text is 8-bit text in the system code
// page; decoding never fails: what does not decode cleanly is decoded as far as it goes.
#include "platform/WideText.h"

#include <string>
#include <string_view>
#include <vector>

class HeaderWordDecoder {
public:
    struct Segment {
        std::string text;    // decoded bytes in the charset, or plain text
        std::string charset; // as written in the word; empty for plain text
    };

    // Cuts the text into plain segments and whole encoded words, in order.
    static std::vector<std::string> SplitEncodedWords(std::string_view text);
    // Decodes one segment in place and gives its charset; a segment without an encoded
    // word stays as it is, with an empty charset.
    static std::string DecodeEncodedWord(std::string& segment);
    // The value unfolded, split and decoded. Blanks between two adjacent encoded words are
    // dropped (RFC 2047 section 6.2), and a line break decoded from a word becomes a blank.
    static std::vector<Segment> Decode(std::string_view text);

    struct PlainText {
        bool isWide = false;
        std::string bytes;   // one charset: the joined segments in that charset
        WideString wide;     // several charsets: every segment converted to UTF-16
        std::string charset; // the common charset, "UTF-16" for wide text, empty for none
    };
    // The decoded value. Words in one charset stay bytes in that charset; words in
    // different charsets are converted to UTF-16, segments of a charset the system does
    // not know (and plain text) from the system code page.
    static PlainText ToPlainText(std::string_view text);
};
