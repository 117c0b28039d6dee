#pragma once
// Disarms every reference of received HTML that would make the viewer contact a server:
// sources of pictures, frames and embedded objects, movie parameters, style-sheet links,
// backgrounds and base addresses. A blocked address keeps its text with "_cv_blocked" after
// the scheme, and pictures get the user's note as their alternative text.
//
// Tags and attributes are read as an HTML tokenizer reads them (in one pass, whatever the
// nesting), so an address is recognised as the viewer would read it, whatever the case,
// quoting, character references or blanks around it.
#include <string>
#include <string_view>

class HtmlReferenceBlocker {
public:
    static std::string BlockReferences(std::string_view html, std::string_view blockMessage);

    // True when the attribute value (character references decoded) names a server: http,
    // https or ftp, or a protocol-relative "//" address.
    static bool IsRemote(std::string_view value);
    // The value with its scheme renamed so that nothing loads it: "http://x" gives
    // "http_cv_blocked://x", "//x" gives "http_cv_blocked://x".
    static std::string Disarm(std::string_view value);
};
