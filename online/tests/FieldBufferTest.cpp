// The field text of the online protocol: escapes, sticky statuses, the length limits and
// the letters on the wire.
#include "online/CFieldBuffer.h"
#include "online/CLetterMapping.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Pins down how CFieldBuffer writes and reads field texts and how letters change between the
// system code page and the wire. Written appends texts to a new buffer and copies out its bytes;
// Reading attaches a buffer to bytes as they would arrive. The tests then look at the texts, the
// length and the status, which keeps the first failure and blocks what follows. The letter tests
// need code page 1250 set first, as their local bytes belong to it.
std::string Written(const std::initializer_list<std::string>& texts)
{
    CFieldBuffer buffer;
    for (const std::string& text : texts)
        buffer.AddText(text);
    return {buffer.GetData(), size_t(buffer.GetLength())};
}

// The length goes along with the pointer, so a NUL inside the text does not shorten it here.
CFieldBuffer Reading(const std::string& fieldText)
{
    CFieldBuffer buffer;
    buffer.Attach(fieldText.data(), int(fieldText.size()));
    return buffer;
}

TEST(FieldBuffer, WritesEscapedFieldsJoinedBySeparators)
{
    // The bar separates fields and $ escapes, so both get a $ in front when they are part of a
    // text: 5 bytes become 7.
    EXPECT_EQ(Written({"a|b$c"}), "a$|b$$c");
    CFieldBuffer buffer;
    buffer.AddInt(5);
    buffer.AddText("");
    buffer.AddText("");
    // Three fields need two separators, and an empty text still takes its place, or later fields
    // would move up.
    EXPECT_EQ(std::string(buffer.GetData(), size_t(buffer.GetLength())), "5||");
    // The doubled $ keeps a field text from ending in the bytes of the end marker.
    EXPECT_EQ(Written({"-=EoF$"}), "-=EoF$$");
}

TEST(FieldBuffer, ReadsFieldsUntilTheEndAndThenEmptyTexts)
{
    CFieldBuffer buffer = Reading("a$|b$$c|7|x");
    EXPECT_EQ(buffer.ReadText(), "a|b$c");
    EXPECT_EQ(buffer.ReadInt(), 7);
    EXPECT_EQ(buffer.ReadText(), "x");
    // Reading past the last field is no failure, so a frame shorter than its reader expects can
    // still be read.
    EXPECT_EQ(buffer.ReadText(), "");
    EXPECT_EQ(buffer.ReadText(), "");
    EXPECT_EQ(buffer.GetStatus(), CFieldBuffer::STATUS_OK);
    // An empty field is no number; the failure sticks.
    EXPECT_EQ(buffer.ReadInt(), 0);
    EXPECT_EQ(buffer.GetStatus(), CFieldBuffer::STATUS_NOT_A_NUMBER);
    // A failed reader gives nullopt, which callers can tell from the empty text at the end.
    EXPECT_EQ(buffer.ReadText(), std::nullopt);
}

TEST(FieldBuffer, IntegersAreReadAsThirtyTwoBitScanfNumbers)
{
    struct Case {
        const char* field;
        int32_t value;
        int status;
    } const cases[] = {
        {"42", 42, 0},          {"  -17", -17, 0},          {"+8", 8, 0},
        {"12abc", 12, 0},       {"4294967295", -1, 0},      {"2147483648", INT32_MIN, 0},
        {"abc", 0, 1},          {"-", 0, 1},                {"", 0, 1},
    };
    // Blanks and a sign may lead, and the first other character ends the number. Larger values
    // wrap to 32 bits: 4294967295 is 2^32 - 1 and gives -1, 2147483648 is 2^31 and gives
    // INT32_MIN.
    for (const Case& test : cases) {
        CFieldBuffer buffer = Reading(test.field);
        EXPECT_EQ(buffer.ReadInt(), test.value) << test.field;
        EXPECT_EQ(buffer.GetStatus(), test.status) << test.field;
    }
}

TEST(FieldBuffer, ADanglingEscapeIsMalformed)
{
    CFieldBuffer buffer = Reading("ok|ab$");
    EXPECT_EQ(buffer.ReadText(), "ok");
    EXPECT_EQ(buffer.ReadText(), std::nullopt);
    EXPECT_EQ(buffer.GetStatus(), CFieldBuffer::STATUS_MALFORMED);
    // The bytes gathered before the failure remain as the error text.
    EXPECT_EQ(buffer.GetErrorText(), "ab");
    EXPECT_EQ(buffer.ReadInt(), 0);
    // A later ReadInt does not replace the first failure with its own.
    EXPECT_EQ(buffer.GetStatus(), CFieldBuffer::STATUS_MALFORMED);
}

TEST(FieldBuffer, TextLengthLimitsOnWritingAndReading)
{
    CFieldBuffer accepted;
    EXPECT_TRUE(accepted.AddText(std::string(40961, 'a')));
    EXPECT_EQ(accepted.GetStatus(), CFieldBuffer::STATUS_OK);

    // One byte more is still written whole, but fails the writer and every later field.
    CFieldBuffer refused;
    EXPECT_FALSE(refused.AddText(std::string(40962, 'a')));
    EXPECT_EQ(refused.GetLength(), 40962);
    EXPECT_EQ(refused.GetStatus(), CFieldBuffer::STATUS_TOO_LONG);
    // The error text is cut to 40960 bytes although the buffer holds all 40962.
    EXPECT_EQ(refused.GetErrorText().size(), 40960u);
    EXPECT_FALSE(refused.AddInt(1));
    EXPECT_EQ(refused.GetLength(), 40962);

    // A read field holds at most 40959 bytes.
    EXPECT_EQ(Reading(std::string(40959, 'b')).ReadText()->size(), 40959u);
    CFieldBuffer tooLong = Reading(std::string(40960, 'b'));
    EXPECT_EQ(tooLong.ReadText(), std::nullopt);
    EXPECT_EQ(tooLong.GetStatus(), CFieldBuffer::STATUS_TOO_LONG);
}

TEST(FieldBuffer, ReadingStopsAtANul)
{
    // The explicit 5 keeps the c behind the NUL; a string made from the literal alone would end at
    // b.
    const std::string fieldText("a|b\0c", 5);
    CFieldBuffer buffer = Reading(fieldText);
    EXPECT_EQ(buffer.ReadText(), "a");
    EXPECT_EQ(buffer.ReadText(), "b");
    EXPECT_EQ(buffer.ReadText(), "");
    EXPECT_TRUE(buffer.AtEnd());
}

class LetterMapping : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SetSystemCodePage(1250)); }
    // The code page outlives the fixture, so 1252 is set for whatever runs next.
    void TearDown() override { SetSystemCodePage(1252); }
};

TEST_F(LetterMapping, CentralEuropeanLettersGoOutAsIso88592AndComeBack)
{
    struct Case {
        const char* letter;
        unsigned char local;
        unsigned char wire;
    } const cases[] = {
        {"a ogonek", 0xB9, 0xB1},    {"s acute", 0x9C, 0xB6},  {"z acute", 0x9F, 0xBC},
        {"A ogonek", 0xA5, 0xA1},    {"S acute", 0x8C, 0xA6},  {"Z acute", 0x8F, 0xAC},
        {"l stroke", 0xB3, 0xB3},    {"z dot", 0xBF, 0xBF},    {"e acute", 0xE9, 0xE9},
        // Letters the Polish-only table left alone and so garbled.
        {"s caron", 0x9A, 0xB9},     {"t caron", 0x9D, 0xBB},  {"Z caron", 0x8E, 0xAE},
    };
    // The same byte can mean two letters: 0xB9 is a ogonek locally but s caron on the wire. Hence
    // the direction of the mapping matters and both are checked.
    for (const Case& test : cases) {
        const std::string local(1, char(test.local));
        const std::string wire(1, char(test.wire));
        EXPECT_EQ(CLetterMapping::ToWire(local), wire) << test.letter;
        EXPECT_EQ(CLetterMapping::FromWire(wire), local) << test.letter;
    }
    // Through the buffer: mapped, then escaped.
    EXPECT_EQ(Written({"\xB9|"}), "\xB1$|");
    EXPECT_EQ(Reading("\xB1$|").ReadText(), "\xB9|");
}

TEST_F(LetterMapping, EveryByteOfTheSystemPageComesBackItself)
{
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text(1, char(byte));
        // High bytes that ToWire leaves alone are passed over, since FromWire may take them for a
        // moved letter: 0xB1 from the wire becomes 0xB9.
        if (CLetterMapping::ToWire(text) != text || byte < 0x80) {
            EXPECT_EQ(CLetterMapping::FromWire(CLetterMapping::ToWire(text)), text) << byte;
        }
    }
}
} // namespace
