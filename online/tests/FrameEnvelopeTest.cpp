// The envelope of requests and responses: kind byte, body, end marker, and the limits on
// what a response may claim.
#include "online/CFrameEnvelope.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace {
// Seals field texts into envelopes, opens them again and checks which received bytes are refused.
// Kind does the round trip and returns the leading byte, - for a plain body and + for a compressed
// one. Deflated makes compressed bodies with zlib directly, so Open is also tried on input that
// Seal did not make, including damaged and oversized bodies.
std::string Deflated(const std::string& bytes)
{
    uLongf length = compressBound(uLong(bytes.size()));
    std::string out(length, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                        uLong(bytes.size()), 9),
              Z_OK);
    out.resize(length);
    return out;
}

std::string Incompressible(size_t size)
{
    // The fixed seed gives the same bytes in every run, so whether compression pays cannot vary.
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random());
    return bytes;
}

char Kind(const std::string& fieldText, int mode)
{
    std::string bytes;
    EXPECT_TRUE(CFrameEnvelope::Seal(fieldText, mode, bytes));
    EXPECT_TRUE(CFrameEnvelope::EndsWithMarker(bytes));
    std::string opened;
    EXPECT_TRUE(CFrameEnvelope::Open(bytes, opened));
    EXPECT_EQ(opened, fieldText);
    return bytes[0];
}

TEST(FrameEnvelope, CompressionFollowsTheModeAndTheSize)
{
    // Automatic compression starts at 401 bytes and is kept only when it pays, so random bytes
    // stay plain. COMPRESS_ALWAYS gives + even then, and an unknown mode acts like COMPRESS_NEVER.
    struct Case {
        const char* name;
        std::string fieldText;
        int mode;
        char kind;
    } const cases[] = {
        {"automatic, 400 bytes", std::string(400, 'a'), CFrameEnvelope::COMPRESS_AUTOMATIC, '-'},
        {"automatic, 401 bytes", std::string(401, 'a'), CFrameEnvelope::COMPRESS_AUTOMATIC, '+'},
        {"automatic, 401 incompressible bytes", Incompressible(401), CFrameEnvelope::COMPRESS_AUTOMATIC, '-'},
        {"always, short", "6||", CFrameEnvelope::COMPRESS_ALWAYS, '+'},
        {"always, incompressible", Incompressible(401), CFrameEnvelope::COMPRESS_ALWAYS, '+'},
        {"never", std::string(5000, 'a'), CFrameEnvelope::COMPRESS_NEVER, '-'},
        {"another mode", std::string(5000, 'a'), 7, '-'},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Kind(test.fieldText, test.mode), test.kind) << test.name;
}

TEST(FrameEnvelope, OpensOnlyWholeResponsesOfAKnownKind)
{
    // The least that opens is 7 bytes: the kind byte and the six of the marker. "-=EoF$" alone
    // starts with a known kind and ends in the marker, so its length must decide. A marker within
    // the body does not end it; the one at the very end does.
    struct Case {
        const char* name;
        std::string received;
        bool opens;
        std::string fieldText;
    } const cases[] = {
        {"plain", "-2|0-=EoF$", true, "2|0"},
        {"without the end marker", "-2|0", false, ""},
        {"empty body", "--=EoF$", true, ""},
        {"shorter than 7 bytes", "-=EoF$", false, ""},
        {"unknown kind", "*2|0-=EoF$", false, ""},
        {"compressed", "+" + Deflated("2|0|x") + "-=EoF$", true, "2|0|x"},
        {"damaged zlib", "+" + Deflated("2|0|x").substr(0, 6) + "-=EoF$", false, ""},
        {"not zlib at all", "+hello-=EoF$", false, ""},
        {"a marker inside the body", "-2|-=EoF$$|x-=EoF$", true, "2|-=EoF$$|x"},
    };
    for (const Case& test : cases) {
        std::string fieldText;
        EXPECT_EQ(CFrameEnvelope::Open(test.received, fieldText), test.opens) << test.name;
        // After a refusal nothing is expected of the output text.
        if (test.opens) {
            EXPECT_EQ(fieldText, test.fieldText) << test.name;
        }
    }
}

TEST(FrameEnvelope, ABodyThatInflatesPastTheLimitIsRefused)
{
    // Equal bytes shrink so well that a body one byte over the inflated limit arrives in under 1
    // MiB; the received size says little about the size to be held.
    const std::string bomb = "+" + Deflated(std::string(CFrameEnvelope::kMaxFieldTextBytes + 1, '0')) + "-=EoF$";
    ASSERT_LT(bomb.size(), 1u << 20);
    std::string fieldText;
    EXPECT_FALSE(CFrameEnvelope::Open(bomb, fieldText));

    const std::string large = "+" + Deflated(std::string(5u << 20, '0')) + "-=EoF$";
    EXPECT_TRUE(CFrameEnvelope::Open(large, fieldText));
    EXPECT_EQ(fieldText.size(), 5u << 20);
}

TEST(FrameEnvelope, AResponseOverTheSizeLimitIsRefused)
{
    // The kind byte and the marker come on top, 7 bytes over the limit in all. The form is
    // otherwise right, so size is the reason for the refusal.
    std::string received = "-" + std::string(CFrameEnvelope::kMaxResponseBytes, 'a') + "-=EoF$";
    std::string fieldText;
    EXPECT_FALSE(CFrameEnvelope::Open(received, fieldText));
}
} // namespace
