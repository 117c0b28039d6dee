/*
 * Checks the charset conversions: names to code pages, text to charset bytes and back, and bytes
 * from one charset to another. Encoded bytes travel inside a QString, one system-code-page
 * character for each byte, so the tests use Carried to build such text and ToSystemCodePage to get
 * the bytes out. Most conversions work in place, which means that a text must be set again before
 * it is used for another case. The tests also fix what failure leaves behind: unknown charsets and
 * buffers that are too small give a failure result, and lossy text is replaced by "?".
 */
#include "foundation/CMultiLanguage.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <unicode/ucnv.h>

namespace {
// Fits ISO-8859-2 and windows-1250 but not ISO-8859-1, so it serves both the exact round trips and
// the loss test.
const QString kPolish = QStringLiteral(u"Pchnąć w tę łódź jeża lub ośm skrzyń fig");
const QString kRussian = QStringLiteral(u"Съешь же ещё этих мягких французских булок");

// The charset bytes as the interface carries them: one system-code-page character each.
QString Carried(const std::string& bytes)
{
    const WideString wide = CodePageToWide(bytes);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}
} // namespace

TEST(MultiLanguage, NamesFindCodePagesWithoutRegardToCase)
{
    CMultiLanguage ml;
    EXPECT_EQ(ml.CodePageFromCharset("utf-8"), 65001);
    EXPECT_EQ(ml.CodePageFromCharset("UTF-8"), 65001);
    EXPECT_EQ(ml.CodePageFromCharset("ISO-8859-2"), 28592);
    // Descriptions are accepted as well as charset names. Unknown and empty names give -1.
    EXPECT_EQ(ml.CodePageFromCharset("Central European (Windows)"), 1250);
    EXPECT_EQ(ml.CodePageFromCharset("utf-16"), 1200);
    EXPECT_EQ(ml.GetCodePage("KOI8-R"), 20866);
    EXPECT_EQ(ml.CodePageFromCharset("x-unknown-charset"), -1);
    EXPECT_EQ(ml.CodePageFromCharset(""), -1);
}

// Every record of the table has a converter behind it.
TEST(MultiLanguage, EveryCodePageOpens)
{
    for (int codePage : CMultiLanguage::KnownCodePages()) {
        SCOPED_TRACE(codePage);
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(CMultiLanguage::ConverterName(codePage), &status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        // ICU accepts a null converter here, so a code page that fails to open does not stop the
        // loop.
        ucnv_close(converter);
    }
}

TEST(MultiLanguage, VectorsEncodeAndDecode)
{
    struct Case {
        const wchar_t* charset;
        QString text;
        // Some literals are split, as in "\xf3" "d", because a hex escape would swallow a
        // following a to f as another digit.
        std::string bytes;
    };
    // The two Polish rows differ only in three letters: ą is b1 or b9, ź is bc or 9f, ś is b6 or
    // 9c. This tells the two tables apart. The Japanese row switches to two-byte characters with
    // ESC $ B and must switch back with ESC ( B before the final b.
    const Case cases[] = {
        {L"iso-8859-2", kPolish,
         "Pchn\xb1\xe6 w t\xea \xb3\xf3" "d\xbc je\xbf" "a lub o\xb6m skrzy\xf1 fig"},
        {L"windows-1250", kPolish,
         "Pchn\xb9\xe6 w t\xea \xb3\xf3" "d\x9f je\xbf" "a lub o\x9cm skrzy\xf1 fig"},
        {L"utf-8", kPolish, kPolish.toUtf8().toStdString()},
        {L"koi8-r", kRussian,
         "\xf3\xdf\xc5\xdb\xd8 \xd6\xc5 \xc5\xdd\xa3 \xdc\xd4\xc9\xc8 \xcd\xd1\xc7\xcb\xc9\xc8 "
         "\xc6\xd2\xc1\xce\xc3\xd5\xda\xd3\xcb\xc9\xc8 \xc2\xd5\xcc\xcf\xcb"},
        {L"iso-2022-jp", QStringLiteral(u"a日本b"), "a\x1b$BF|K\\\x1b(Bb"},
    };
    CMultiLanguage ml;
    for (const Case& c : cases) {
        const QString name = QString::fromWCharArray(c.charset);
        SCOPED_TRACE(name.toStdString());
        const std::u16string charset = name.toStdU16String();
        QString text = c.text;
        // The result replaces the text. ToSystemCodePage reads the bytes out of it, and the
        // decoding below starts from the same text, so the order of these calls matters.
        EXPECT_EQ(ml.ConvertFromUnicode(charset.c_str(), text, TRUE), 1);
        EXPECT_EQ(ToSystemCodePage(text), c.bytes);
        EXPECT_TRUE(ml.ConvertToUnicode(charset.c_str(), text));
        EXPECT_EQ(text, c.text);
    }
}

TEST(MultiLanguage, LossIsReportedOnlyForCharactersThatDidNotFit)
{
    CMultiLanguage ml;
    QString text = kPolish;
    // With TRUE a loss gives E_FAIL although the text has been converted; with FALSE the same loss
    // counts as success.
    EXPECT_EQ(ml.ConvertFromUnicode(u"iso-8859-1", text, TRUE), E_FAIL);
    EXPECT_TRUE(ToSystemCodePage(text).find('?') != std::string::npos);  // the text holds the result
    text = kPolish;
    EXPECT_EQ(ml.ConvertFromUnicode(u"iso-8859-1", text, FALSE), 1);
    // Question marks that were in the source are not taken for lost characters.
    text = QStringLiteral(u"Czy łódź? Tak?");
    EXPECT_EQ(ml.ConvertFromUnicode(u"iso-8859-2", text, TRUE), 1);
}

TEST(MultiLanguage, UnknownCharsetChangesNothing)
{
    CMultiLanguage ml;
    QString text = kPolish;
    // 0 means that nothing was converted, unlike E_FAIL above, where the text has changed.
    EXPECT_EQ(ml.ConvertFromUnicode(u"x-klingon", text, TRUE), 0);
    EXPECT_EQ(text, kPolish);
    EXPECT_FALSE(ml.ConvertToUnicode(u"x-klingon", text));
    EXPECT_EQ(text, kPolish);
    char buffer[8] = "abc";
    UINT size = sizeof buffer;
    EXPECT_EQ(ml.ConvertFromUnicodeBuffer(u"x-klingon", u"abc", buffer, &size, FALSE), 0);
}

// A stateful charset may need far more than three bytes a character: the text conversion
// grows its room, the fixed buffer reports that it is too small.
TEST(MultiLanguage, StatefulCharsetsGrowTheirBuffer)
{
    // Each pair needs nine bytes: one for the letter, three to switch, two for the character,
    // three to switch back. Fifty pairs make about 450 bytes, while three bytes for each of the
    // 100 characters and a terminator make 301.
    QString text;
    for (int i = 0; i < 50; ++i)
        text += QStringLiteral(u"a日");
    CMultiLanguage ml;
    std::string expected;
    ASSERT_TRUE(CMultiLanguage::Encode(50220, text.toStdU16String(), expected));
    EXPECT_GT(expected.size(), size_t(3 * text.size() + 1));
    QString converted = text;
    EXPECT_EQ(ml.ConvertFromUnicode(u"ISO-2022-JP", converted, TRUE), 1);
    EXPECT_EQ(ToSystemCodePage(converted), expected);

    std::string small(3 * text.size() + 1, '\0');
    UINT room = static_cast<UINT>(small.size());
    const std::u16string source = text.toStdU16String();
    EXPECT_EQ(ml.ConvertFromUnicodeBuffer(u"iso-2022-jp", source.c_str(), small.data(), &room, FALSE), 0);
    // Exactly the encoded size, with no byte for a terminator, is enough. The size goes in as the
    // room and comes back as the bytes written.
    std::string enough(expected.size(), '\0');
    room = static_cast<UINT>(enough.size());
    EXPECT_EQ(ml.ConvertFromUnicodeBuffer(u"iso-2022-jp", source.c_str(), enough.data(), &room, FALSE), 1);
    EXPECT_EQ(room, expected.size());
    EXPECT_EQ(enough, expected);
}

TEST(MultiLanguage, BufferDecodingAndCodePageConversion)
{
    CMultiLanguage ml;
    const std::u16string carried = Carried("\xf3\xdf\xc5\xdb\xd8").toStdU16String();
    WCHAR target[16];
    // Counted in characters: 16 go in, and 5 come back, which is the length used below since the
    // text is compared by count.
    UINT room = 16;
    ASSERT_TRUE(ml.ConvertToUnicodeBuffer(u"koi8-r", carried.c_str(), target, &room));
    EXPECT_EQ(QString::fromUtf16(target, room), QStringLiteral(u"Съешь"));
    // Must be set again, as the call above has overwritten it; two characters cannot hold five.
    room = 2;
    EXPECT_FALSE(ml.ConvertToUnicodeBuffer(u"koi8-r", carried.c_str(), target, &room));

    char text[32] = "\xb3\xf3" "d\xbc";  // "łódź" in iso-8859-2
    ASSERT_TRUE(ml.ConvertCodePage(text, sizeof text, 28592, 65001));
    EXPECT_EQ(QString::fromUtf8(text), QStringLiteral(u"łódź"));
    // Four bytes and the NUL fill this array. In UTF-8 three of the letters take two bytes, which
    // makes 7 and the NUL. The refused call must leave the original text in place.
    char tight[5] = "\xb3\xf3" "d\xbc";  // the UTF-8 form needs 8 bytes with its NUL
    EXPECT_FALSE(ml.ConvertCodePage(tight, sizeof tight, 28592, 65001));
    EXPECT_EQ(std::string(tight), "\xb3\xf3" "d\xbc");
}

TEST(MultiLanguage, ConversionBetweenNamedCharsets)
{
    CMultiLanguage ml;
    std::string text = "\xb3\xf3" "d\xbc";  // "łódź" in iso-8859-2
    ASSERT_TRUE(ml.ConvertBetweenCharsets(u"ISO-8859-2"_qs, u"utf-8"_qs, text));
    EXPECT_EQ(text, "\xc5\x82\xc3\xb3" "d\xc5\xba");
    // What the target lacks becomes "?".
    ASSERT_TRUE(ml.ConvertBetweenCharsets(u"utf-8"_qs, u"iso-8859-1"_qs, text));
    // The UTF-8 result from above is the input here. ISO-8859-1 has ó and d but neither ł nor ź,
    // and the call still succeeds.
    EXPECT_EQ(text, "?\xf3" "d?");
    // Unknown or empty names and empty results change nothing.
    for (const auto& [from, to] : {std::pair{u"utf-8"_qs, QString()}, std::pair{u"x-klingon"_qs, u"utf-8"_qs}}) {
        std::string kept = "abc";
        EXPECT_FALSE(ml.ConvertBetweenCharsets(from, to, kept));
        EXPECT_EQ(kept, "abc");
    }
    std::string empty;
    EXPECT_FALSE(ml.ConvertBetweenCharsets(u"utf-8"_qs, u"iso-8859-1"_qs, empty));
}
