#include "modules/mailhelper/Base64Codec.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Vector {
    const char* bytes;
    const char* base64;
};

// RFC 4648 section 10, and RFC 2045's alphabet at both ends.
const Vector kVectors[] = {
    {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"},
    {"ab", "YWI="},   {"a", "YQ=="},         {"\xfb\xff\xbf", "+/+/"},
};

TEST(Base64Codec, StandardVectorsBothWays)
{
    for (const Vector& v : kVectors) {
        EXPECT_EQ(Base64Codec::Encode(v.bytes), v.base64) << v.bytes;
        EXPECT_EQ(Base64Codec::Decode(v.base64), v.bytes) << v.base64;
    }
}

TEST(Base64Codec, BreaksLinesAfterEvery75Characters)
{
    const std::string out57 = Base64Codec::Encode(std::string(57, 'x'));
    EXPECT_EQ(out57.size(), 76u + 2);
    EXPECT_EQ(out57.find("\r\n"), 75u);

    // 168 bytes: 224 characters in lines of 75, 75 and 74, no break at the end.
    const std::string out168 = Base64Codec::Encode(std::string(168, 'x'));
    ASSERT_EQ(out168.size(), 224u + 4);
    EXPECT_EQ(out168.substr(75, 2), "\r\n");
    EXPECT_EQ(out168.substr(152, 2), "\r\n");
    EXPECT_NE(out168.back(), '\n');

    // 225 bytes: 300 characters, four full lines each ended by CR LF.
    const std::string out225 = Base64Codec::Encode(std::string(225, 'x'));
    ASSERT_EQ(out225.size(), 300u + 8);
    for (size_t line = 0; line < 4; ++line)
        EXPECT_EQ(out225.substr(line * 77 + 75, 2), "\r\n");
}

TEST(Base64Codec, DecoderReadsStrictGroupsAndStopsAtPadding)
{
    EXPECT_EQ(Base64Codec::Decode("YWJj"), "abc");
    EXPECT_EQ(Base64Codec::Decode("YQ==").size(), 1u);
    // Data after the first "=" in the third or fourth place is ignored.
    EXPECT_EQ(Base64Codec::Decode("YQ==YWJj"), "a");
    EXPECT_EQ(Base64Codec::Decode("YWI=YWJj"), "ab");
    // A line break takes a place in a group: the bytes after the first group go wrong,
    // which is why callers strip line breaks first.
    const std::string broken = Base64Codec::Decode("YWJj\r\nYWJj");
    EXPECT_EQ(broken.substr(0, 3), "abc");
    EXPECT_NE(broken.substr(3), "abc");
    EXPECT_EQ(Base64Codec::Decode(Base64Codec::StripLineBreaks("YWJj\r\nYWJj")), "abcabc");
}

TEST(Base64Codec, BrokenInputGivesBytesWithoutReadingPastTheEnd)
{
    // A lone last character still gives one byte; the missing one reads as 255.
    EXPECT_EQ(Base64Codec::Decode("Y").size(), 1u);
    EXPECT_EQ(Base64Codec::Decode("YW").size(), 1u);
    EXPECT_EQ(Base64Codec::Decode("YWJ").size(), 2u);
    EXPECT_EQ(Base64Codec::Decode("!!!!").size(), 3u);
    EXPECT_EQ(Base64Codec::Decode(std::string("\0\xff\x80", 3)).size(), 2u);
}

TEST(Base64Codec, EveryByteValueRoundTrips)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    for (size_t length = 0; length <= 300; ++length) {
        const std::string bytes = (all + all).substr(length % 256, length);
        ASSERT_EQ(Base64Codec::Decode(Base64Codec::StripLineBreaks(Base64Codec::Encode(bytes))), bytes)
            << length;
    }
    std::mt19937 random(7);
    std::string big(1 << 20, '\0');
    for (char& c : big)
        c = static_cast<char>(random());
    EXPECT_EQ(Base64Codec::Decode(Base64Codec::StripLineBreaks(Base64Codec::Encode(big))), big);
}

TEST(Base64Codec, ProgressIsShownOnlyWhenThePercentageChanges)
{
    std::vector<int> shown;
    auto record = [&](int percent) {
        shown.push_back(percent);
        return true;
    };
    Base64Codec::Encode(std::string(100, 'x'), record);
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 99);
    EXPECT_EQ(Base64Codec::LastPercentShown(), 99);

    // A run of three bytes or fewer shows 0 % only, and only when 0 was not the last.
    shown.clear();
    Base64Codec::Encode("abc", record);
    EXPECT_EQ(shown, std::vector<int>{0});
    shown.clear();
    Base64Codec::Encode("abc", record);
    EXPECT_TRUE(shown.empty());

    // A window that went away shows nothing, and the last percentage stays.
    Base64Codec::Encode(std::string(10, 'x'), [](int) { return false; });
    EXPECT_EQ(Base64Codec::LastPercentShown(), 0);
}

} // namespace
