#pragma once
// Line breaks in header values. A value that reaches us may still be folded (RFC 5322
// 2.2.3) or carry a decoded CR or LF; nothing built from a header value (a reply's
// subject, an envelope address) may carry a line break onward.
#include <string>

class HeaderText {
public:
    // Unfolds the value: every CR and LF is removed, the blank or tab of a fold stays.
    template <class String>
    static String Unfold(const String& value)
    {
        String out;
        out.reserve(value.size());
        for (auto c : value)
            if (c != '\r' && c != '\n')
                out.push_back(c);
        return out;
    }

    // Decoded text (an encoded word may hold =0D=0A): each CR LF, lone CR or lone LF
    // becomes one blank.
    template <class String>
    static String BlankLineBreaks(const String& text)
    {
        String out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            const auto c = text[i];
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue; // the LF gives the blank
            out.push_back(c == '\r' || c == '\n' ? ' ' : c);
        }
        return out;
    }
};
