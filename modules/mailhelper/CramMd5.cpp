/*
 * Builds the client's line in a CRAM-MD5 login. Response takes the Base64 challenge out of the
 * server's greeting, computes an HMAC-MD5 over it with the password as key, and returns the user
 * name and the hexadecimal digest, encoded again, ready to send.
 */
#include "modules/mailhelper/CramMd5.h"

#include "modules/mailhelper/Base64Codec.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

constexpr size_t kReplyCodeLength = 4; // "334 "
constexpr size_t kMaxTextLength = 1023;

// Cuts the decoded challenge at its first NUL, so it is treated like a C string.
std::string_view UpToNul(std::string_view text)
{
    const size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

} // namespace

CramMd5::Digest CramMd5::HmacMd5(std::string_view text, std::string_view key)
{
    // A null key pointer means "the previous key" to OpenSSL, so an empty key still
    // points somewhere.
    static const char kEmpty = 0;
    Digest digest{};
    unsigned int length = 0;
    HMAC(EVP_md5(), key.empty() ? &kEmpty : key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data(), &length);
    return digest;
}

std::string CramMd5::Response(std::string_view userName, std::string_view password,
                              std::string_view greeting)
{
    // A greeting no longer than the reply code gives an empty challenge, and an answer is still
    // built from it.
    const std::string_view encoded =
        greeting.size() > kReplyCodeLength ? greeting.substr(kReplyCodeLength) : std::string_view();
    const std::string decoded = Base64Codec::Decode(encoded);
    const std::string_view challenge = UpToNul(decoded).substr(0, kMaxTextLength);

    const Digest digest = HmacMd5(challenge, password.substr(0, kMaxTextLength));
    static constexpr char kHex[] = "0123456789abcdef";
    std::string answer(userName.substr(0, kMaxTextLength));
    answer.push_back(' ');
    for (unsigned char byte : digest) {
        // High half first, so the byte 0xA7 becomes "a7"; the 16 bytes of an MD5 digest give 32
        // characters.
        answer.push_back(kHex[byte >> 4]);
        answer.push_back(kHex[byte & 15]);
    }
    // The answer must be one line, but the encoder breaks after 75 characters. A user name of 22
    // bytes already makes 55 bytes with blank and digest, hence 76 characters.
    return Base64Codec::StripLineBreaks(Base64Codec::Encode(answer)) + "\r\n";
}
