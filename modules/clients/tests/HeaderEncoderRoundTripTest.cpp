// Header words made by the program's encoder come back whole through the module's decoder.
#include "foundation/BstrConversion.h"
#include "foundation/CMultiLanguage.h"
#include "foundation/RegisterComModule.h"
#include "modules/mailhelper/IEmailHelper.h"
#include "platform/CodePage.h"
#include "platform/ComRuntime.h"
#include "modules/clients/EmailHelperClients.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Text goes through EncodeMimeHeaderText and back through the registered module's IEmailHelper, so
// a test passes only when both sides agree on the header format. The module is registered once for
// the whole suite, before the first Decode needs to create the object.
class HeaderEncoderRoundTrip : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Code page 1252 has no "ł" or "ą", so a Polish subject that comes back whole cannot have
        // passed through the system code page.
        SetSystemCodePage(1252);
        ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(CORVANE_MODULE)));
    }

    // The header text as the module decodes it, converted from the detected charset.
    static QString Decode(const QString& header)
    {
        IEmailHelper* helper = nullptr;
        CoInitialize(nullptr);
        EXPECT_EQ(CoCreateInstance(CLSID_EmailHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IEmailHelper,
                                   reinterpret_cast<void**>(&helper)),
                  S_OK);
        // The same variable carries the header in and the decoded text out, so it is read again
        // after the call and freed only once.
        BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(header.utf16()), UINT(header.size()));
        BSTR charset = nullptr;
        EXPECT_EQ(helper->DecoratedMINEStringToPlainText(&text, &charset), S_OK);
        // The decoded text is still raw charset bytes, one per character: "ą" in UTF-8 arrives as
        // the two characters C4 and 85. They become real text only in the CMultiLanguage step
        // below.
        std::string bytes;
        BstrToStdString(bytes, text);
        const QString name = charset ? QString::fromUtf16(charset) : QString();
        // Strings and helper are given up before CoUninitialize, since an object must be released
        // while COM is still initialized on the thread.
        SysFreeString(text);
        SysFreeString(charset);
        helper->Release();
        CoUninitialize();
        CMultiLanguage multiLanguage;
        WideString wide;
        EXPECT_TRUE(CMultiLanguage::Decode(multiLanguage.CodePageFromCharset(name), bytes, wide)) << name.toStdString();
        return QString::fromUtf16(wide.data(), qsizetype(wide.size()));
    }
};

TEST_F(HeaderEncoderRoundTrip, AsciiStaysAndEmptyFails)
{
    QString text = QStringLiteral("Plain subject");
    EXPECT_TRUE(EncodeMimeHeaderText(text, QStringLiteral("utf-8")));
    EXPECT_EQ(text, QStringLiteral("Plain subject"));
    QString empty;
    EXPECT_FALSE(EncodeMimeHeaderText(empty, QStringLiteral("utf-8")));
}

TEST_F(HeaderEncoderRoundTrip, ShortPolishSubjectIsOneWordInItsCharset)
{
    // 12 characters, 7 of them outside ASCII: 12 bytes in iso-8859-2 and 19 in UTF-8, both short
    // enough for a single word.
    const QString subject = QString::fromUtf8("Za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105");
    for (const char* charset : {"iso-8859-2", "utf-8", "utf-7", ""}) {
        QString text = subject;
        ASSERT_TRUE(EncodeMimeHeaderText(text, QString::fromLatin1(charset)));
        // Only iso-8859-2 keeps its name here; utf-7 and an empty name must both come out as
        // utf-8.
        const QString expectedName = QString::fromLatin1(charset) == QStringLiteral("iso-8859-2")
            ? QStringLiteral("iso-8859-2")
            : QStringLiteral("utf-8");
        EXPECT_TRUE(text.startsWith(QStringLiteral("=?") + expectedName + QStringLiteral("?B?"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("\r\n")));
        EXPECT_EQ(Decode(text), subject) << charset;
    }
}

TEST_F(HeaderEncoderRoundTrip, LongSubjectsSplitBetweenCharacters)
{
    // 50 two-byte letters are 100 bytes of UTF-8: words of 36, 36 and 28 bytes.
    const QString polish = QString(50, QChar(0x0105));
    QString text = polish;
    ASSERT_TRUE(EncodeMimeHeaderText(text, QStringLiteral("utf-8")));
    // The words hold 18, 18 and 14 letters. 36 bytes give 48 base64 characters without padding, so
    // a full word is 60 characters long with its "=?utf-8?B?" and "?=".
    const QStringList words = text.split(QStringLiteral("\r\n\t"));
    ASSERT_EQ(words.size(), 3);
    // The subject has no white space, so a line break or tab left over between two words would
    // fail this comparison.
    EXPECT_EQ(Decode(text), polish);

    // Three- and four-byte characters never fit 36 bytes evenly: each word still holds
    // whole characters and decodes alone.
    const QString mixed = QString::fromUtf8("Pr\u00e9sentation \u20ac 2024 \u65e5\u672c\u8a9e\u306e\u30c6\u30ad"
                                            "\u30b9\u30c8 \xf0\x9f\x98\x80\xf0\x9f\x8e\x89 \u017c\u00f3\u0142\u0107 "
                                            "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8\u20ac\u20ac\u20ac");
    text = mixed;
    ASSERT_TRUE(EncodeMimeHeaderText(text, QString()));
    QString joined;
    for (const QString& word : text.split(QStringLiteral("\r\n\t"))) {
        const QString alone = Decode(word);
        // U+FFFD is what a decoder puts in place of a character cut in two.
        EXPECT_FALSE(alone.contains(QChar(0xFFFD))) << word.toStdString();
        joined += alone;
    }
    EXPECT_EQ(joined, mixed);
    EXPECT_EQ(Decode(text), mixed);
}

TEST_F(HeaderEncoderRoundTrip, CharsetThatCannotHoldTheTextFallsBackToUtf8)
{
    // iso-8859-2 holds the "ż" but not the two Japanese characters; the whole text must then move
    // to UTF-8, not just the part that does not fit.
    const QString text0 = QString::fromUtf8("\u65e5\u672c \u017c");
    QString text = text0;
    ASSERT_TRUE(EncodeMimeHeaderText(text, QStringLiteral("iso-8859-2")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("=?utf-8?B?")));
    EXPECT_EQ(Decode(text), text0);
}

} // namespace
