/*
 * Drives the mail helper through its COM interface, from registration to saved attachments, and
 * checks results, return codes and who frees which string. Most calls go through small fixture
 * helpers that allocate the BSTRs, call the method and turn the outcome into ordinary strings. In
 * most calls the method takes over the input strings, so these are not freed here; the tests for
 * the exceptions free their own. The set-up fixes the system code page, on which the expected
 * bytes of accented letters depend.
 */
#include "foundation/BstrConversion.h"
#include "foundation/HostMessages.h"
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "modules/mailhelper/IEmailHelper.h"
#include "platform/COleDateTime.h"
#include "platform/CodePage.h"
#include "platform/ComRuntime.h"
#include "testsupport/ModuleObjectTest.h"
#include "platform/WindowHandle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Sets the local time zone for one case and puts the old one back.
class ZoneScope {
public:
    // The time zone belongs to the whole process, so the scope must end before other cases convert
    // dates.
    explicit ZoneScope(const char* zone)
    {
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after setenv.
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        // Makes the C library read the changed variable; the destructor needs the same call after
        // restoring it.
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
class EmailHelperModule : public ModuleObjectTest<IEmailHelper, CLSID_EmailHelper> {
protected:
    // The attachment suite inherits this set-up and runs it again, hence the check for an existing
    // application object. argc and argv are static because Qt keeps referring to them for as long
    // as the application lives.
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "mailhelper_module";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        SetSystemCodePage(1252);
        ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(CORVANE_MODULE)));
    }


    // Runs an [in,out] method on a copy of text and gives the result (freed here).
    template <class Call>
    WideString InOut(WideStringView text, Call call, HRESULT expected = S_OK)
    {
        // Allocating by length keeps embedded NULs. The method may free this string and put
        // another one, or NULL, in its place, so value is read again after the call. NULL is shown
        // as "<null>" to tell it from an empty string.
        BSTR value = SysAllocStringLen(text.data(), UINT(text.size()));
        EXPECT_EQ(call(&value), expected);
        WideString result = value ? WideString(value, SysStringLen(value)) : u"<null>";
        SysFreeString(value);
        return result;
    }

    // Runs the header word decoder and reports its charset output as well. The pointer starts as
    // NULL, so "<untouched>" means that the method wrote no charset.
    WideString Decorated(WideStringView text, WideString* charset = nullptr)
    {
        BSTR detected = nullptr;
        const WideString result =
            InOut(text, [&](BSTR* value) { return m_object->DecoratedMINEStringToPlainText(value, &detected); });
        if (charset)
            *charset = detected ? WideString(detected) : u"<untouched>";
        SysFreeString(detected);
        return result;
    }

    DATE Date(WideStringView text, LONG& success)
    {
        // Both outputs start at -1, a value that shows when a call has left them alone.
        DATE date = -1;
        success = -1;
        // The method takes over the text and frees it; freeing it here as well would be a double
        // free.
        EXPECT_EQ(m_object->ConvertMINEDateStringToCOleDateTime(SysAllocStringLen(text.data(), UINT(text.size())),
                                                                &date, &success),
                  S_OK);
        return date;
    }

};

TEST_F(EmailHelperModule, RegistersAndReportsItsVersion)
{
    LONG version = 0;
    EXPECT_EQ(m_object->get_Version(&version), S_OK);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(m_object->get_Version(nullptr), E_INVALIDARG);
}

TEST_F(EmailHelperModule, Base64AndQuotedPrintableCarryBytes)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(char(i));
    // Holds the 256 byte values, zero included, so a step that stopped at a NUL or changed bytes
    // above 127 would show in the round trip.
    BSTR data = StdStringToBstr(all);
    ASSERT_EQ(m_object->Base64_encode(&data), S_OK);
    std::string encoded;
    BstrToStdString(encoded, data);
    SysFreeString(data);
    EXPECT_EQ(encoded.substr(75, 2), "\r\n");

    // The decoder counts a line break as characters of a group, which would garble what follows,
    // so the breaks are removed first.
    encoded.erase(std::remove_if(encoded.begin(), encoded.end(), [](char c) { return c == '\r' || c == '\n'; }),
                  encoded.end());
    BSTR decoded = nullptr;
    LONG size = 0;
    ASSERT_EQ(m_object->Base64_decode(StdStringToBstr(encoded), &decoded, &size), S_OK);
    std::string bytes;
    BstrToStdString(bytes, decoded);
    SysFreeString(decoded);
    EXPECT_EQ(size, 256);
    EXPECT_EQ(bytes, all);

    // The letter becomes its code page byte E9. The blank at the end is written as =20, since
    // quoted-printable does not allow a bare one there, and the result is closed with a line
    // break.
    EXPECT_EQ(InOut(u"caf\u00e9 ", [&](BSTR* v) { return m_object->AnsiToQuotedPrintable(v); }), u"caf=E9=20\r\n");
    // =00 decodes to a real NUL, so the expected text is built with its length of 3.
    EXPECT_EQ(InOut(u"=41=00=42", [&](BSTR* v) { return m_object->QuotedPrintableToAnsi(v); }),
              WideString(u"A\0B", 3));
    // A NULL text reads as empty and gives a new string.
    EXPECT_EQ(InOut(u"", [&](BSTR* v) {
                  // Frees the string InOut allocated before dropping the pointer, otherwise that
                  // copy would leak.
                  SysFreeString(*v);
                  *v = nullptr;
                  return m_object->Base64_encode(v);
              }),
              u"");
}

TEST_F(EmailHelperModule, CramMd5LeavesTheTextsToTheCaller)
{
    BSTR user = SysAllocString(u"tim");
    BSTR password = SysAllocString(u"tanstaaftanstaaf");
    BSTR greeting = SysAllocString(u"334 PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+");
    BSTR response = nullptr;
    ASSERT_EQ(m_object->Get_CRAM_MD5_AuthResponse(user, password, greeting, &response), S_OK);
    EXPECT_EQ(WideString(response), u"dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw\r\n");
    // This method leaves its three inputs alone, unlike the date and decode calls, so they are
    // freed here together with the response.
    for (BSTR text : {user, password, greeting, response})
        SysFreeString(text);
}

// Follows the decoder through one charset, several charsets and none. The blank between two
// neighbouring encoded words disappears while the one before ordinary text stays, as in the "!"
// case. In the last case the encoded CR LF comes out as a single blank and the underscore as
// another, so no new header line can arise from a decoded word.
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
    // The charset pointer is optional; the text is decoded without it.
    EXPECT_EQ(InOut(u"=?utf-8?Q?x?=", [&](BSTR* v) { return m_object->DecoratedMINEStringToPlainText(v, nullptr); }),
              u"x");
    // A line break never comes out of a decoded word.
    EXPECT_EQ(Decorated(u"=?iso-8859-1?Q?a=0D=0ABcc:_x?= =?iso-8859-2?Q?b?="), u"a Bcc: xb");
}

TEST_F(EmailHelperModule, AddressAndNameWorkOnWideText)
{
    // Two letters of this name do not exist in code page 1252, so a detour through the system code
    // page would damage it.
    EXPECT_EQ(InOut(u"\u017bo\u0142w <z@example.com>",
                    [&](BSTR* v) { return m_object->ExtractRawEmailAddressFromFromField(v); }),
              u"z@example.com");
    EXPECT_EQ(InOut(u"\"\u017bo\u0142w\" <z@example.com>",
                    [&](BSTR* v) { return m_object->ExtractUserNameFromMINEString(v); }),
              u"\u017bo\u0142w");
    // On failure the text passed in is gone and the pointer is NULL, so a caller cannot fall back
    // on the old value.
    EXPECT_EQ(InOut(u"z@example.com", [&](BSTR* v) { return m_object->ExtractUserNameFromMINEString(v); }, E_FAIL),
              u"<null>");
    EXPECT_EQ(m_object->ExtractUserNameFromMINEString(nullptr), E_UNEXPECTED);
}

TEST_F(EmailHelperModule, DatesBecomeLocalTimeOfTheirOwnDay)
{
    LONG success = 0;
    {
        // POSIX zone strings count westwards, so CET-1 is one hour ahead of UTC, here without
        // summer time.
        ZoneScope zone("CET-1");
        EXPECT_EQ(Date(u"Tue, 21 Feb 2006 19:25:07 +0100", success), COleDateTime(2006, 2, 21, 19, 25, 7).m_dt);
        EXPECT_EQ(success, 1);
        // 19:25:07 at -0500 is 00:25:07 UTC on the next day, and one hour later in local time. The
        // date has to move along with the hour.
        EXPECT_EQ(Date(u"Tue, 21 Feb 2006 19:25:07 -0500", success), COleDateTime(2006, 2, 22, 1, 25, 7).m_dt);
        // 12:00 at +0530 is 06:30 UTC and 07:30 local, so the minutes of the offset count too.
        EXPECT_EQ(Date(u"Mon, 1 Jan 2007 12:00:00 +0530", success), COleDateTime(2007, 1, 1, 7, 30, 0).m_dt);
    }
    {
        // The offset is the one in force at the message's date, not today's.
        ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
        // Noon UTC is 14:00 in July under summer time and 13:00 in January. The zone rule switches
        // on the last Sundays of March and October.
        EXPECT_EQ(Date(u"Sun, 15 Jul 2007 12:00:00 +0000", success), COleDateTime(2007, 7, 15, 14, 0, 0).m_dt);
        EXPECT_EQ(Date(u"Tue, 15 Jan 2008 12:00:00 +0000", success), COleDateTime(2008, 1, 15, 13, 0, 0).m_dt);
    }
    // The preset values show that an empty text sets success to 0 and leaves the date as it was.
    DATE date = 42;
    success = -1;
    EXPECT_EQ(m_object->ConvertMINEDateStringToCOleDateTime(SysAllocString(u""), &date, &success), S_OK);
    EXPECT_EQ(success, 0);
    EXPECT_EQ(date, 42);
    EXPECT_EQ(m_object->ConvertMINEDateStringToCOleDateTime(nullptr, nullptr, nullptr), S_OK);
    // A text that is no date also reports 1, so the flag does not tell a caller that the date is
    // valid.
    Date(u"garbage", success);
    EXPECT_EQ(success, 1);
}

TEST_F(EmailHelperModule, HtmlOperationsReplaceTheirText)
{
    // With flag 0 the opening paragraph tag gives a line break, and the source's own line break
    // with the blank after it shrinks to one blank; &nbsp; adds the second. Flag 1 in the next
    // check keeps the line break and both blanks of the source.
    EXPECT_EQ(InOut(u"<p>Hello,\r\n &nbsp;<b>w\u00f6rld</b></p>", [&](BSTR* v) { return m_object->StripHTMLTags(v, 0); }),
              u"\r\nHello,  w\u00f6rld");
    EXPECT_EQ(InOut(u"a\r\n  <i>b</i>", [&](BSTR* v) { return m_object->StripHTMLTags(v, 1); }), u"a\r\n  b");
    // The script's content goes together with its tags, and a comment marks the place.
    EXPECT_EQ(InOut(u"x<script>alert(1)</script>y", [&](BSTR* v) { return m_object->BlockScriptsInHTML(v); }),
              u"x<!-- SCRIPT_BLOCKED_BY_CALVORO -->y");
    EXPECT_EQ(InOut(u"see http://example.org/a now", [&](BSTR* v) { return m_object->AddHREFsToURLs(v); }),
              u"see <A HREF=\"http://example.org/a\" target=\"_new0\">http://example.org/a</A> now");
    // Blocking renames the scheme, so the address no longer points to a web server yet stays
    // readable in the markup. The note becomes the image's alternative text. The method takes over
    // the note string.
    const WideString blocked = InOut(u"<img src='http://t.example/p.gif'>", [&](BSTR* v) {
        return m_object->BlockReferencesToInetServersInHTMLBody(v, SysAllocString(u"Blocked"));
    });
    EXPECT_NE(blocked.find(u"http_cv_blocked://t.example/p.gif"), WideString::npos) << WideToUtf8(blocked);
    EXPECT_NE(blocked.find(u"alt=\"Blocked\""), WideString::npos) << WideToUtf8(blocked);

    // Markup characters are escaped, a line break gets a <BR> in front of it, and the tab turns
    // into two non-breaking spaces.
    EXPECT_EQ(InOut(u"a<b & c\r\n\t", [&](BSTR* v) { return m_object->ConvertPlainTextToHTML(v, 0, nullptr); }),
              u"a&lt;b &amp; c<BR>\r\n&nbsp;&nbsp;");
    // A full document is not made: the text is gone and the pointer NULL.
    EXPECT_EQ(InOut(u"text", [&](BSTR* v) { return m_object->ConvertPlainTextToHTML(v, 1, SysAllocString(u"utf-8")); },
                    E_NOTIMPL),
              u"<null>");
    // A NULL text and a NULL pointer to the text are both refused. The charset string passed along
    // is not freed here, so the method has to release it on this path too.
    BSTR none = nullptr;
    EXPECT_EQ(m_object->ConvertPlainTextToHTML(&none, 0, SysAllocString(u"utf-8")), E_INVALIDARG);
    EXPECT_EQ(m_object->ConvertPlainTextToHTML(nullptr, 0, nullptr), E_INVALIDARG);
}

TEST_F(EmailHelperModule, BodyConversionsGiveTextCharsetAndResult)
{
    // Both alternatives declare the same charset but differ in transfer encoding: the plain part
    // writes the last letter as =FD, the HTML part carries it directly. Each conversion must pick
    // its own part and leave out the line break before the next boundary.
    const WideString header = u"Content-Type: multipart/alternative; boundary=\"b\"\r\n";
    const WideString body = u"--b\r\nContent-Type: text/plain; charset=\"ISO-8859-2\"\r\n"
                            u"Content-Transfer-Encoding: quoted-printable\r\n\r\nDobr=FD\r\n"
                            u"--b\r\nContent-Type: text/html; charset=\"ISO-8859-2\"\r\n\r\n<p>Dobr\u00fd</p>\r\n--b--\r\n";
    // The header string is allocated for each call and taken over by the method. The charset
    // pointer is passed through unchanged, so a case can also hand in NULL.
    auto convert = [&](bool html, const WideString& in, const WideString& head, BSTR* charset, HRESULT expected) {
        return InOut(
            in,
            [&](BSTR* v) {
                BSTR h = SysAllocStringLen(head.data(), UINT(head.size()));
                return html ? m_object->ConvertMINEMessageToHTML(v, charset, h, 0)
                            : m_object->ConvertMINEMessageToPlainText(v, charset, h, 0);
            },
            expected);
    };
    BSTR charset = nullptr;
    EXPECT_EQ(convert(true, body, header, &charset, S_OK), u"<p>Dobr\u00fd</p>");
    // The charset is given in lower case although the part writes it in capitals. The header
    // method further down returns KOI8-R just as it was written.
    EXPECT_EQ(WideString(charset), u"iso-8859-2");
    SysFreeString(charset);
    charset = nullptr;
    EXPECT_EQ(convert(false, body, header, &charset, S_OK), u"Dobr\u00fd");
    EXPECT_EQ(WideString(charset), u"iso-8859-2");
    SysFreeString(charset);

    // No HTML: the body comes back as it was, with its own failure code.
    const WideString plainHeader = u"Content-Type: text/plain; charset=utf-8\r\n";
    charset = nullptr;
    // The code is negative, so a general failure check treats it as an error, yet the text and the
    // charset are both filled in. Callers must look for this value to tell "no HTML" from a real
    // failure.
    EXPECT_EQ(convert(true, u"just text", plainHeader, &charset, HRESULT(0xFFFFFFFF)), u"just text");
    EXPECT_EQ(WideString(charset), u"utf-8");
    SysFreeString(charset);
    // Without a charset pointer nothing is written; a single attachment reads as no text
    // and leaves the charset alone.
    EXPECT_EQ(convert(false, u"x", plainHeader, nullptr, S_OK), u"x");
    charset = nullptr;
    EXPECT_EQ(convert(false, u"JVBERg==",
                      u"Subject: r\r\nContent-Type: application/pdf; name=\"r.pdf\"\r\nContent-Transfer-Encoding: base64\r\n",
                      &charset, S_OK),
              u"");
    EXPECT_EQ(charset, nullptr);

    BSTR encoding = nullptr;
    ASSERT_EQ(m_object->ExtractDocumentEncodingFromMineHeader(SysAllocString(u"Content-Type: text/html; "
                                                                             u"charset=\"KOI8-R\"\r\n"),
                                                              &encoding),
              S_OK);
    EXPECT_EQ(WideString(encoding), u"KOI8-R");
    SysFreeString(encoding);
    EXPECT_EQ(m_object->ExtractDocumentEncodingFromMineHeader(nullptr, &encoding), E_INVALIDARG);
    // Refusing for want of an output pointer does not relieve the method of freeing the header
    // string.
    EXPECT_EQ(m_object->ExtractDocumentEncodingFromMineHeader(SysAllocString(u"h"), nullptr), E_INVALIDARG);
}

// The attachments of one message, listed and saved through the module.
class EmailHelperAttachments : public EmailHelperModule {
protected:
    struct Listed {
        HRESULT result;
        std::vector<ATTACHMENT_INFO> items; // copies, freed by the test
    };

    // Calls the extraction and copies its record array into a plain vector. An empty folder name
    // is passed as a NULL path, which differs from a folder that does not exist. The count goes in
    // and out, so the caller's starting value matters. The returned items own their strings and
    // must be given to Free.
    Listed Extract(const WideString& header, const WideString& body, const QString& folder, bool write, INT& count)
    {
        SAFEARRAY* array = nullptr;
        BSTR path = folder.isEmpty() ? nullptr : SysAllocString(reinterpret_cast<const OLECHAR*>(folder.utf16()));
        Listed listed{m_object->ExtractAttachmentsFromMINEMessage(
                          &count, path, SysAllocStringLen(body.data(), UINT(body.size())),
                          SysAllocStringLen(header.data(), UINT(header.size())), write, 0,
                          SysAllocString(u"Saving"), &array),
                      {}};
        // A failed call may leave no array; the result code is then the whole answer.
        if (!array)
            return listed;
        // Type, record GUID and element size are checked before elements are read, because each
        // one is copied as raw record data into an ATTACHMENT_INFO. A different layout would not
        // fit that struct.
        VARTYPE type = 0;
        EXPECT_EQ(SafeArrayGetVartype(array, &type), S_OK);
        EXPECT_EQ(type, VT_RECORD);
        RecordDescription record{};
        EXPECT_EQ(SafeArrayGetRecordDescription(array, &record), S_OK);
        EXPECT_EQ(record.guid, GUID_ATTACHMENT_INFO);
        EXPECT_EQ(SafeArrayGetElemsize(array), sizeof(ATTACHMENT_INFO));
        // An empty array has the upper bound -1, so the loop does not run for it.
        LONG upper = -1;
        EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
        for (LONG i = 0; i <= upper; ++i) {
            ATTACHMENT_INFO item{};
            // Copies the record together with its strings, so the item stays valid after
            // SafeArrayDestroy has released the array's own.
            EXPECT_EQ(SafeArrayGetElement(array, &i, &item), S_OK);
            listed.items.push_back(item);
        }
        EXPECT_EQ(SafeArrayDestroy(array), S_OK);
        return listed;
    }

    static WideString Text(BSTR text) { return text ? WideString(text, SysStringLen(text)) : u"<null>"; }

    // Frees the five strings of each record. Some of them are NULL, which SysFreeString ignores.
    // Clearing the vector keeps freed pointers from being used again.
    static void Free(std::vector<ATTACHMENT_INFO>& items)
    {
        for (ATTACHMENT_INFO& item : items)
            for (BSTR text : {item.m_bstrFileName, item.m_bstrFileType, item.m_bstrContentID, item.m_bstrBoundaryName,
                              item.m_bstrReserved})
                SysFreeString(text);
        items.clear();
    }
};

const WideString kMixedHeader = u"Content-Type: multipart/mixed; boundary=\"mix\"\r\n";
// Four parts but three attachments: the first has neither a name nor a Content-ID and is the
// message text. The others cover a plain name with quoted-printable data, a Content-ID without a
// name, and an encoded name with Base64 data.
const WideString kMixedBody =
    u"--mix\r\nContent-Type: text/plain\r\n\r\nhi\r\n"
    u"--mix\r\nContent-Type: text/plain; name=\"note.txt\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
    u"caf=E9\r\n"
    u"--mix\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <pic@x>\r\n\r\n"
    u"iVBORw0=\r\n"
    u"--mix\r\nContent-Type: application/octet-stream; name=\"=?utf-8?Q?caf=C3=A9.bin?=\"\r\n"
    u"Content-Transfer-Encoding: base64\r\n\r\nAAEC\r\n--mix--\r\n";

TEST_F(EmailHelperAttachments, RecordsCountAndFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Starting at 3 shows that the method adds to the count: three attachments make it 6.
    INT count = 3;
    Listed listed = Extract(kMixedHeader, kMixedBody, folder.path(), true, count);
    ASSERT_EQ(listed.result, S_OK);
    EXPECT_EQ(count, 6);
    ASSERT_EQ(listed.items.size(), 3u);
    EXPECT_EQ(Text(listed.items[0].m_bstrFileName), u"note.txt");
    EXPECT_EQ(Text(listed.items[0].m_bstrFileType), u"text/plain");
    EXPECT_EQ(Text(listed.items[0].m_bstrContentID), u"");
    EXPECT_EQ(listed.items[0].m_eAttachmentType, OrdianaryAttachment);
    // With no name in the part, its Content-ID without the angle brackets becomes the file name.
    // The id itself gets the prefix "cid:", the form in which HTML refers to such a part.
    EXPECT_EQ(Text(listed.items[1].m_bstrFileName), u"pic@x");
    EXPECT_EQ(Text(listed.items[1].m_bstrContentID), u"cid:pic@x");
    EXPECT_EQ(listed.items[1].m_eAttachmentType, InlineAttachment);
    EXPECT_EQ(listed.items[1].m_bstrBoundaryName, nullptr);
    EXPECT_EQ(listed.items[1].m_bstrReserved, nullptr);
    // Without a main window there is no mail charset to move the name into: the system
    // code page holds it.
    EXPECT_EQ(Text(listed.items[2].m_bstrFileName), u"caf\u00e9.bin");
    Free(listed.items);

    QFile note(QDir(folder.path()).filePath(u"note.txt"_qs));
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    // The file holds the decoded byte E9 and not the line break before the boundary, which belongs
    // to the boundary.
    EXPECT_EQ(note.readAll(), QByteArray("caf\xE9"));
    QFile binary(QDir(folder.path()).filePath(u"caf\u00e9.bin"_qs));
    ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
    // AAEC is 00 01 02. The length is given because the data begins with a zero byte.
    EXPECT_EQ(binary.readAll(), QByteArray("\x00\x01\x02", 3));

    // Without a folder nothing is counted; an empty message gives an empty array.
    count = 0;
    listed = Extract(kMixedHeader, kMixedBody, {}, false, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(listed.items.size(), 3u);
    Free(listed.items);
    listed = Extract(u"", u"", folder.path(), false, count);
    EXPECT_EQ(listed.result, S_OK);
    EXPECT_TRUE(listed.items.empty());

    // No place for the records: nothing is read or freed.
    BSTR body = SysAllocString(u"b");
    EXPECT_EQ(m_object->ExtractAttachmentsFromMINEMessage(&count, nullptr, body, nullptr, 0, 0, nullptr, nullptr),
              E_INVALIDARG);
    // The refusal comes before the method takes over its inputs, so the body still belongs to the
    // caller and is freed here.
    EXPECT_EQ(WideString(body), u"b");
    SysFreeString(body);
}

TEST_F(EmailHelperAttachments, SingleAttachmentHasNoTypeOrContentId)
{
    INT count = 0;
    // The folder does not exist and nothing is written, yet the count becomes 1. Naming a folder
    // is enough for counting, whereas the NULL path in the mixed message left the count at 0.
    Listed listed = Extract(u"Subject: r\r\nContent-Type: application/pdf; name=\"Report.PDF\"\r\nContent-Transfer-Encoding: base64\r\n",
                            u"JVBERg==", u"/nonexistent-folder"_qs, false, count);
    ASSERT_EQ(listed.items.size(), 1u);
    EXPECT_EQ(Text(listed.items[0].m_bstrFileName), u"Report.PDF");
    // A message that is itself the attachment leaves type and id NULL, while a part of a multipart
    // message without an id gives an empty string.
    EXPECT_EQ(listed.items[0].m_bstrFileType, nullptr);
    EXPECT_EQ(listed.items[0].m_bstrContentID, nullptr);
    EXPECT_EQ(count, 1);
    Free(listed.items);
}

TEST_F(EmailHelperAttachments, EncodedNamesTakeTheMailCharsetOfTheMainWindow)
{
    // The module finds the main window through the HWND value under this key, so the key must
    // exist before the value is written.
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    int asked = 0;
    WindowHandle mainWindow([&](UINT message, WPARAM line, LPARAM text) -> LRESULT {
        // Stands in for the main window: the reply is a new BSTR stored through the message's last
        // parameter, and freeing it falls to the side that asked.
        if (message == WM_GET_LANGUAGE_TEXT && line == 1319) {
            ++asked;
            *reinterpret_cast<BSTR*>(text) = SysAllocString(u"iso-8859-1");
        }
        return 0;
    });
    ASSERT_TRUE(WriteRegInt(u"HWND", int(mainWindow.Handle()), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    INT count = 0;
    Listed listed = Extract(kMixedHeader, kMixedBody, {}, false, count);
    // Reset before the checks below, because a failing ASSERT leaves the function and later cases
    // would then find the handle of a window that is gone.
    ASSERT_TRUE(WriteRegInt(u"HWND", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    ASSERT_EQ(listed.items.size(), 3u);
    // The two UTF-8 bytes of the letter become the single byte E9 in iso-8859-1, which gives the
    // same name as the system code page did without a window.
    EXPECT_EQ(Text(listed.items[2].m_bstrFileName), u"caf\u00e9.bin");
    // One of the three names is an encoded word, and the window is asked once.
    EXPECT_EQ(asked, 1);
    Free(listed.items);
}

} // namespace
