#include "foundation/BstrConversion.h"
#include "foundation/RegisterComModule.h"
#include "modules/mailhelper/IEmailHelper.h"
#include "platform/COleDateTime.h"
#include "platform/CodePage.h"
#include "platform/ComRuntime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Sets the local time zone for one case and puts the old one back.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_old.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_old.c_str(), 1);
        tzset();
    }

private:
    std::string m_old;
};

// The module registered once for the program; each case creates its own object and checks
// that every BSTR the calls made or took was freed exactly once.
class EmailHelperModule : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SetSystemCodePage(1252);
        ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(CORVANE_MODULE)));
    }

    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_EmailHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IEmailHelper,
                                   reinterpret_cast<void**>(&m_helper)),
                  S_OK);
        BstrCheckingBegin();
    }
    void TearDown() override
    {
        const BstrCheckReport report = BstrCheckingEnd();
        EXPECT_EQ(report.leaked, 0u);
        EXPECT_EQ(report.badFrees, 0u);
        m_helper->Release();
        CoUninitialize();
    }

    // Runs an [in,out] method on a copy of text and gives the result (freed here).
    template <class Call>
    WideString InOut(WideStringView text, Call call, HRESULT expected = S_OK)
    {
        BSTR value = SysAllocStringLen(text.data(), UINT(text.size()));
        EXPECT_EQ(call(&value), expected);
        WideString result = value ? WideString(value, SysStringLen(value)) : u"<null>";
        SysFreeString(value);
        return result;
    }

    WideString Decorated(WideStringView text, WideString* charset = nullptr)
    {
        BSTR detected = nullptr;
        const WideString result =
            InOut(text, [&](BSTR* value) { return m_helper->DecoratedMINEStringToPlainText(value, &detected); });
        if (charset)
            *charset = detected ? WideString(detected) : u"<untouched>";
        SysFreeString(detected);
        return result;
    }

    DATE Date(WideStringView text, LONG& success)
    {
        DATE date = -1;
        success = -1;
        EXPECT_EQ(m_helper->ConvertMINEDateStringToCOleDateTime(SysAllocStringLen(text.data(), UINT(text.size())),
                                                                &date, &success),
                  S_OK);
        return date;
    }

    IEmailHelper* m_helper = nullptr;
};

TEST_F(EmailHelperModule, RegistersAndReportsItsVersion)
{
    LONG version = 0;
    EXPECT_EQ(m_helper->get_Version(&version), S_OK);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(m_helper->get_Version(nullptr), E_INVALIDARG);
}

TEST_F(EmailHelperModule, Base64AndQuotedPrintableCarryBytes)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(char(i));
    BSTR data = StdStringToBstr(all);
    ASSERT_EQ(m_helper->Base64_encode(&data), S_OK);
    std::string encoded;
    BstrToStdString(encoded, data);
    SysFreeString(data);
    EXPECT_EQ(encoded.substr(75, 2), "\r\n");

    encoded.erase(std::remove_if(encoded.begin(), encoded.end(), [](char c) { return c == '\r' || c == '\n'; }),
                  encoded.end());
    BSTR decoded = nullptr;
    LONG size = 0;
    ASSERT_EQ(m_helper->Base64_decode(StdStringToBstr(encoded), &decoded, &size), S_OK);
    std::string bytes;
    BstrToStdString(bytes, decoded);
    SysFreeString(decoded);
    EXPECT_EQ(size, 256);
    EXPECT_EQ(bytes, all);

    EXPECT_EQ(InOut(u"caf\u00e9 ", [&](BSTR* v) { return m_helper->AnsiToQuotedPrintable(v); }), u"caf=E9=20\r\n");
    EXPECT_EQ(InOut(u"=41=00=42", [&](BSTR* v) { return m_helper->QuotedPrintableToAnsi(v); }),
              WideString(u"A\0B", 3));
    // A NULL text reads as empty and gives a new string.
    EXPECT_EQ(InOut(u"", [&](BSTR* v) {
                  SysFreeString(*v);
                  *v = nullptr;
                  return m_helper->Base64_encode(v);
              }),
              u"");
}

TEST_F(EmailHelperModule, CramMd5LeavesTheTextsToTheCaller)
{
    BSTR user = SysAllocString(u"tim");
    BSTR password = SysAllocString(u"tanstaaftanstaaf");
    BSTR greeting = SysAllocString(u"334 PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+");
    BSTR response = nullptr;
    ASSERT_EQ(m_helper->Get_CRAM_MD5_AuthResponse(user, password, greeting, &response), S_OK);
    EXPECT_EQ(WideString(response), u"dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw\r\n");
    for (BSTR text : {user, password, greeting, response})
        SysFreeString(text);
}

TEST_F(EmailHelperModule, HeaderWordsGiveTextAndCharset)
{
    WideString charset;
    // One charset: its bytes, one per character, and the charset as written.
    EXPECT_EQ(Decorated(u"=?utf-8?Q?a?= =?UTF-8?Q?=C3=A9?=", &charset), u"a\u00c3\u00a9");
    EXPECT_EQ(charset, u"utf-8");
    // Two charsets: real UTF-16 and "UTF-16".
    EXPECT_EQ(Decorated(u"=?ISO-8859-1?Q?Andr=E9?= =?ISO-8859-2?Q?=B1?= !", &charset), u"Andr\u00e9\u0105 !");
    EXPECT_EQ(charset, u"UTF-16");
    // A charset nobody knows keeps its bytes through the system code page.
    EXPECT_EQ(Decorated(u"=?x-unknown?Q?=E9?= =?utf-8?Q?=C3=A9?=", &charset), u"\u00e9\u00e9");
    EXPECT_EQ(charset, u"UTF-16");
    // No words: the text unchanged and the charset output untouched.
    EXPECT_EQ(Decorated(u"Plain subject", &charset), u"Plain subject");
    EXPECT_EQ(charset, u"<untouched>");
    EXPECT_EQ(InOut(u"=?utf-8?Q?x?=", [&](BSTR* v) { return m_helper->DecoratedMINEStringToPlainText(v, nullptr); }),
              u"x");
    // A line break never comes out of a decoded word.
    EXPECT_EQ(Decorated(u"=?iso-8859-1?Q?a=0D=0ABcc:_x?= =?iso-8859-2?Q?b?="), u"a Bcc: xb");
}

TEST_F(EmailHelperModule, AddressAndNameWorkOnWideText)
{
    EXPECT_EQ(InOut(u"\u017bo\u0142w <z@example.com>",
                    [&](BSTR* v) { return m_helper->ExtractRawEmailAddressFromFromField(v); }),
              u"z@example.com");
    EXPECT_EQ(InOut(u"\"\u017bo\u0142w\" <z@example.com>",
                    [&](BSTR* v) { return m_helper->ExtractUserNameFromMINEString(v); }),
              u"\u017bo\u0142w");
    EXPECT_EQ(InOut(u"z@example.com", [&](BSTR* v) { return m_helper->ExtractUserNameFromMINEString(v); }, E_FAIL),
              u"<null>");
    EXPECT_EQ(m_helper->ExtractUserNameFromMINEString(nullptr), E_UNEXPECTED);
}

TEST_F(EmailHelperModule, DatesBecomeLocalTimeOfTheirOwnDay)
{
    LONG success = 0;
    {
        ZoneScope zone("CET-1");
        EXPECT_EQ(Date(u"Tue, 21 Feb 2006 19:25:07 +0100", success), COleDateTime(2006, 2, 21, 19, 25, 7).m_dt);
        EXPECT_EQ(success, 1);
        EXPECT_EQ(Date(u"Tue, 21 Feb 2006 19:25:07 -0500", success), COleDateTime(2006, 2, 22, 1, 25, 7).m_dt);
        EXPECT_EQ(Date(u"Mon, 1 Jan 2007 12:00:00 +0530", success), COleDateTime(2007, 1, 1, 7, 30, 0).m_dt);
    }
    {
        // The offset is the one in force at the message's date, not today's.
        ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
        EXPECT_EQ(Date(u"Sun, 15 Jul 2007 12:00:00 +0000", success), COleDateTime(2007, 7, 15, 14, 0, 0).m_dt);
        EXPECT_EQ(Date(u"Tue, 15 Jan 2008 12:00:00 +0000", success), COleDateTime(2008, 1, 15, 13, 0, 0).m_dt);
    }
    DATE date = 42;
    success = -1;
    EXPECT_EQ(m_helper->ConvertMINEDateStringToCOleDateTime(SysAllocString(u""), &date, &success), S_OK);
    EXPECT_EQ(success, 0);
    EXPECT_EQ(date, 42);
    EXPECT_EQ(m_helper->ConvertMINEDateStringToCOleDateTime(nullptr, nullptr, nullptr), S_OK);
    Date(u"garbage", success);
    EXPECT_EQ(success, 1);
}

TEST_F(EmailHelperModule, LaterOperationsTakeTheirTextsAndReportNotImplemented)
{
    BSTR text = SysAllocString(u"<p>x</p>");
    EXPECT_EQ(m_helper->StripHTMLTags(&text, 0), E_NOTIMPL);
    EXPECT_EQ(m_helper->ConvertPlainTextToHTML(&text, 0, SysAllocString(u"utf-8")), E_NOTIMPL);
    EXPECT_EQ(m_helper->ExtractDocumentEncodingFromMineHeader(SysAllocString(u"h"), nullptr), E_NOTIMPL);
    VARIANT hosts;
    VariantInit(&hosts);
    EXPECT_EQ(m_helper->GetMXRecordsFromDnsForServer(SysAllocString(u"example.com"), &hosts, 0), E_NOTIMPL);
    SAFEARRAY* attachments = nullptr;
    INT count = 0;
    EXPECT_EQ(m_helper->ExtractAttachmentsFromMINEMessage(&count, SysAllocString(u"/tmp"), SysAllocString(u"b"),
                                                          SysAllocString(u"h"), 0, 0, nullptr, &attachments),
              E_NOTIMPL);
    EXPECT_EQ(WideString(text), u"<p>x</p>");
    SysFreeString(text);
}

} // namespace
