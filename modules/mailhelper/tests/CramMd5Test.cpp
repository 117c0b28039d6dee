/*
 * Checks the keyed digest and the login answer built on it against published vectors, then the
 * shape of the answer for a long user name and for greetings with little or no challenge. Digests
 * are compared as hex text through one helper. Answers are taken apart again with the Base64
 * decoder, so those cases also depend on that codec.
 */
#include "modules/mailhelper/CramMd5.h"

#include "modules/mailhelper/Base64Codec.h"

#include <gtest/gtest.h>

namespace {

// Writes two lower-case digits per byte, high half first, so 0x9D becomes "9d" and a 16-byte
// digest 32 characters.
std::string Hex(const CramMd5::Digest& digest)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : digest) {
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
    }
    return out;
}

TEST(CramMd5, HmacMd5MatchesRfc2202)
{
    struct Case {
        std::string key;
        std::string data;
        const char* digest;
    };
    // The 80-byte keys exceed the 64-byte MD5 block, so HMAC must hash them first; the shorter
    // keys are padded instead.
    const Case cases[] = {
        {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
        {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
        {std::string(16, '\xaa'), std::string(50, '\xdd'), "56be34521d144c88dbb8c733f0e8b3f6"},
        {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19",
         std::string(50, '\xcd'), "697eaf0aca3a3aea3a75164746ffaa79"},
        {std::string(16, '\x0c'), "Test With Truncation", "56461ef2342edc00f9bab995690efd4c"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "6f630fad67cda0ee1fb1f562db3aa53e"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(CramMd5::HmacMd5(c.data, c.key)), c.digest) << c.data;
}

TEST(CramMd5, ResponseIsTheRfc2195ClientLine)
{
    const std::string greeting = "334 PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+";
    EXPECT_EQ(CramMd5::Response("tim", "tanstaaftanstaaf", greeting),
              "dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw\r\n");
}

TEST(CramMd5, LongUserNameStillGivesOneLowerCaseLine)
{
    // 40 + 1 + 32 = 73 bytes make 100 Base64 characters, beyond the 75 after which the encoder
    // breaks a line. The answer must still have no break before its end.
    const std::string user(40, 'u');
    const std::string response = CramMd5::Response(user, "secret", "334 PDEyMzQ1QGhvc3Q+");
    ASSERT_GE(response.size(), 2u);
    EXPECT_EQ(response.substr(response.size() - 2), "\r\n");
    const std::string body = response.substr(0, response.size() - 2);
    EXPECT_EQ(body.find_first_of("\r\n"), std::string::npos);
    const std::string answer = Base64Codec::Decode(body);
    ASSERT_EQ(answer.size(), 40u + 1 + 32);
    EXPECT_EQ(answer.substr(0, 41), user + " ");
    EXPECT_EQ(answer.substr(41).find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(CramMd5, ShortOrBrokenGreetingStillAnswers)
{
    // Four characters or fewer give an empty challenge: the HMAC of nothing.
    const std::string empty = CramMd5::Response("u", "p", "334 ");
    EXPECT_EQ(Base64Codec::Decode(empty.substr(0, empty.size() - 2)),
              "u " + Hex(CramMd5::HmacMd5("", "p")));
    EXPECT_EQ(CramMd5::Response("u", "p", ""), empty);
    // Not Base64: decoded as far as it goes, the answer is still well-formed.
    const std::string odd = CramMd5::Response("u", "", "334 !!");
    // "u", a blank and 32 hex digits are 34 bytes, hence 12 groups or 48 characters, plus CR LF.
    EXPECT_EQ(odd.size(), 48u + 2);
}

} // namespace
