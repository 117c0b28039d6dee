/*
 * Checks registry access through the free functions, which take a key path on each call, and
 * through CRegistryKey, which works on a key opened beforehand. Values written one way are read
 * back the other way, so both must agree on how numbers and texts are stored. The fixture creates
 * the main key first because writing a value does not create its key. The tests then cover number
 * parsing, size limits, defaults, the deletion of keys and the use of a closed key.
 */
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr LPCWSTR kKey = CALVORO_MAIN_KEY;

class RegistryAccessTest : public testing::Test {
protected:
    // Runs before each test and nothing here removes the key, so CreateRegKey must also succeed on
    // a key that exists.
    void SetUp() override { ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, kKey)); }
};

std::u16string Repeat(char16_t c, size_t count)
{
    // Parentheses select the constructor that takes a count; braces would be read as a list of
    // characters.
    return std::u16string(count, c);
}

TEST_F(RegistryAccessTest, NumbersAreDecimalTextAndDefaultsOnlyForMissingValues)
{
    struct Case {
        const char16_t* stored; // null: the value is missing
        LONG defaultValue;
        LONG expected;
    };
    const Case cases[] = {
        {u"-5", 9, -5},
        {u"42", 9, 42},
        {u"word", 9, 0},   // a word reads as 0, not as the default
        {u"12abc", 9, 12}, // digits up to the first other character
        {u" 7", 9, 7},
        {u"", 9, 0},
        {nullptr, 9, 9},
    };
    for (const Case& c : cases) {
        const LPCWSTR name = u"Number";
        CRegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kKey, KEY_ALL_ACCESS));
        // The cases share one value name. Without this, the last case would find the empty text of
        // the one before and read 0 instead of the default. The result is ignored, as there may be
        // nothing to delete.
        key.DeleteValue(name);
        if (c.stored) {
            ASSERT_TRUE(key.WriteString(name, c.stored));
        }
        EXPECT_EQ(ReadRegInt(name, c.defaultValue, kKey, HKEY_CURRENT_USER), c.expected)
            << QString::fromUtf16(c.stored ? c.stored : u"(missing)").toStdString();
    }

    ASSERT_TRUE(WriteRegInt(u"Negative", -5, kKey, HKEY_CURRENT_USER));
    EXPECT_EQ(GetRegString(u"Negative", kKey, HKEY_CURRENT_USER), QStringLiteral("-5"));
    CRegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kKey, KEY_READ));
    DWORD type = 0, size = 0;
    // A null data pointer asks for the type and size only.
    ASSERT_EQ(RegQueryValueExW(key.Handle(), u"Negative", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 6u) << "two characters and the terminator, in UTF-16";
}

TEST_F(RegistryAccessTest, LongTextsAndTheKeyClassLimits)
{
    // The free function returns 2500 characters, while CRegistryKey stops at 2499, which with the
    // terminator makes 2500.
    const std::u16string long2500 = Repeat(u'x', 2500);
    ASSERT_TRUE(WriteRegString(u"Long", QString::fromStdU16String(long2500), kKey, HKEY_CURRENT_USER));
    QString out = QStringLiteral("untouched");
    ASSERT_TRUE(ReadRegString(u"Long", out, kKey, HKEY_CURRENT_USER));
    EXPECT_EQ(out.size(), 2500);

    CRegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kKey, KEY_ALL_ACCESS));
    out = QStringLiteral("untouched");
    // A failed read clears the output instead of leaving the old text in it.
    EXPECT_FALSE(key.ReadString(u"Long", out));
    EXPECT_TRUE(out.isEmpty());

    ASSERT_TRUE(key.WriteString(u"Fits", Repeat(u'y', 2499).c_str()));
    EXPECT_EQ(key.GetString(u"Fits").size(), 2499);

    // GetInt reads at most 49 bytes: 23 characters and the terminator fit, 24 do not.
    ASSERT_TRUE(key.WriteString(u"IntFits", (u"12" + Repeat(u' ', 21)).c_str()));
    // 23 characters and the terminator take 48 bytes. One blank more makes 50, over the limit, and
    // then the default comes back, not the 12 at the start.
    EXPECT_EQ(key.GetInt(u"IntFits", 7), 12);
    ASSERT_TRUE(key.WriteString(u"IntTooLong", (u"12" + Repeat(u' ', 22)).c_str()));
    EXPECT_EQ(key.GetInt(u"IntTooLong", 7), 7);
    EXPECT_EQ(key.GetInt(u"Missing", 7), 7);

    ASSERT_TRUE(key.WriteDword(u"ShowCrash", 3));
    EXPECT_EQ(ReadRegDword(u"ShowCrash", 9, kKey, HKEY_CURRENT_USER), 3u);
    EXPECT_EQ(ReadRegDword(u"Absent", 9, kKey, HKEY_CURRENT_USER), 9u);
    // A missing key gives the default just like a missing value.
    EXPECT_EQ(ReadRegDword(u"ShowCrash", 9, u"Software\\Nowhere", HKEY_CURRENT_USER), 9u);

    BYTE data[8];
    ASSERT_TRUE(key.SetValue(u"Raw", "\x01\x02\x03", REG_BINARY, 3));
    // Filled with a value other than zero, so that the zero found in data[3] must come from
    // ReadData.
    std::fill(std::begin(data), std::end(data), BYTE(0xee));
    EXPECT_TRUE(key.ReadData(u"Raw", data, sizeof(data)));
    EXPECT_EQ(data[2], 3);
    EXPECT_EQ(data[3], 0) << "the rest of the buffer is zeroed";
}

TEST_F(RegistryAccessTest, WritesNeverCreateKeys)
{
    const LPCWSTR sub = CALVORO_MAIN_KEY u"\\PluginsToLoad";
    // Needs the sub key to be absent. Both writes must fail, and the probe then checks that
    // neither left a key behind.
    EXPECT_FALSE(WriteRegString(u"Calendar", QStringLiteral("1"), sub, HKEY_CURRENT_USER));
    EXPECT_FALSE(WriteRegDword(u"Calendar", 1, sub, HKEY_CURRENT_USER));
    CRegistryKey probe;
    EXPECT_FALSE(probe.Open(HKEY_CURRENT_USER, sub, KEY_READ)) << "a failed write creates nothing";
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, sub));
    EXPECT_TRUE(WriteRegString(u"Calendar", QStringLiteral("1"), sub, HKEY_CURRENT_USER));
    // Stored as the text "1" and read as a number, since the integer functions keep decimal text.
    EXPECT_EQ(GetRegInt(u"Calendar", sub, HKEY_CURRENT_USER), 1);
}

TEST_F(RegistryAccessTest, KeysWithSubKeysAreNotDeleted)
{
    const LPCWSTR parent = CALVORO_MAIN_KEY u"\\Parent";
    // Creating the child creates Parent as well, so the parent can be opened below.
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY u"\\Parent\\Child"));
    EXPECT_FALSE(DeleteRegKey(HKEY_CURRENT_USER, parent));
    CRegistryKey key;
    EXPECT_TRUE(key.Open(HKEY_CURRENT_USER, parent, KEY_READ));
    key.Close();
    // The child has to go first; only then is the parent free of sub keys and can be deleted.
    EXPECT_TRUE(DeleteRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY u"\\Parent\\Child"));
    EXPECT_TRUE(DeleteRegKey(HKEY_CURRENT_USER, parent));
}

TEST_F(RegistryAccessTest, ClosedKeyRefusesEverything)
{
    CRegistryKey key;
    // Without an open key, closing, writing and flushing return false and the getters return the
    // given default. A failed Open leaves the object closed.
    EXPECT_FALSE(key.Close());
    EXPECT_FALSE(key.WriteInt(u"X", 1));
    EXPECT_EQ(key.GetInt(u"X", 5), 5);
    EXPECT_EQ(key.GetDword(u"X", 6u), 6u);
    EXPECT_FALSE(key.Flush());
    EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, u"Software\\Missing\\Key", KEY_READ));
    EXPECT_FALSE(key.IsOpen());
}

} // namespace
