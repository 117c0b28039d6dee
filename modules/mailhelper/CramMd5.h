#pragma once
// The client answer of a CRAM-MD5 login (RFC 2195): the user name, a blank and the
// HMAC-MD5 of the server's challenge keyed with the password, Base64-encoded.
#include <array>
#include <string>
#include <string_view>

class CramMd5 {
public:
    using Digest = std::array<unsigned char, 16>;

    // RFC 2104 with MD5.
    static Digest HmacMd5(std::string_view text, std::string_view key);
    // greeting is the server's whole reply line, "334 " and the Base64 challenge. Gives
    // one Base64 line followed by CR LF.
    static std::string Response(std::string_view userName, std::string_view password,
                                std::string_view greeting);
};
