#pragma once
// Base64 transfer decoding of received parts (RFC 2045 6.8) as readers do it: characters
// outside the alphabet (line breaks, blanks, stray bytes) are skipped, decoding ends with
// the padding that completes a group, and a last group without padding gives the bytes it
// holds. Whole groups of four are decoded at once, which keeps a large attachment cheap.
#include <string>
#include <string_view>

class Base64Decoder {
public:
    static std::string Decode(std::string_view text);
};
