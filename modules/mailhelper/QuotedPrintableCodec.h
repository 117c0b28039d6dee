#pragma once
// Quoted-printable of mail (RFC 2045) with this system's fixed habits: soft line breaks
// after 72 characters, a set of printable characters encoded as well, and a CR LF always
// written at the end.
#include <string>
#include <string_view>

class QuotedPrintableCodec {
public:
    // Reads the text up to its first NUL.
    static std::string Encode(std::string_view text);
    // Reads the text up to its first NUL; gives exactly the decoded bytes. A broken escape
    // loses only its "=", an escape cut off by the end of the text is dropped.
    static std::string Decode(std::string_view text);
};
