/*
 * Serves the mail helper's interface by turning BSTRs into C++ strings, handing these to a helper
 * class and returning its result as a new BSTR. The usual path is short: a Take function copies
 * the incoming text and frees it, the helper converts the copy, and Store fills the caller's slot
 * or reports E_OUTOFMEMORY. Since one slot often brings text in and takes the result out, it must
 * be read before it is cleared or refilled. The two address methods stay in UTF-16 and the Base64
 * encoder takes raw bytes; attachments come back as a SAFEARRAY of records.
 */
#include "modules/mailhelper/EmailHelper.h"

#include "foundation/BstrConversion.h"
#include "foundation/Base64Codec.h"
#include "foundation/CMultiLanguage.h"
#include "foundation/CramMd5.h"
#include "foundation/HostLanguageText.h"
#include "modules/mailhelper/AttachmentExtractor.h"
#include "modules/mailhelper/EmailAddressParser.h"
#include "modules/mailhelper/HeaderWordDecoder.h"
#include "modules/mailhelper/HtmlReferenceBlocker.h"
#include "modules/mailhelper/HtmlScriptBlocker.h"
#include "modules/mailhelper/HtmlTagStripper.h"
#include "modules/mailhelper/HtmlTextMarkup.h"
#include "modules/mailhelper/MimeBodyDecoder.h"
#include "modules/mailhelper/MimeDateParser.h"
#include "foundation/QuotedPrintableCodec.h"
#include "modules/mailhelper/MimeDocument.h"
#include "modules/mailhelper/MxLookup.h"
#include "platform/VariantStringList.h"
#include "platform/COleDateTime.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace {

WideString WideUpToNul(BSTR text)
{
    return text ? WideString(text, WideLength(text)) : WideString();
}

// An [in] text read as 8-bit text up to its first NUL.
std::string AnsiText(BSTR text) { return WideToCodePage(WideUpToNul(text)); }

// Consumes text: the pointer is dead afterwards, so a method that got it from a caller's slot has
// to refill or clear that slot. SysFreeString accepts NULL.
std::string TakeAnsi(BSTR text)
{
    std::string ansi = AnsiText(text);
    SysFreeString(text);
    return ansi;
}

WideString TakeWide(BSTR text)
{
    WideString wide = WideUpToNul(text);
    SysFreeString(text);
    return wide;
}

// Bytes carried one per character over the BSTR's full length.
std::string TakeBytes(BSTR data)
{
    std::string bytes;
    BstrToStdString(bytes, data);
    SysFreeString(data);
    return bytes;
}

void FreeAll(std::initializer_list<BSTR> texts)
{
    for (BSTR text : texts)
        SysFreeString(text);
}

// Takes result as it comes from an allocation: NULL means that memory ran out, and the slot then
// holds NULL too. The slot's old BSTR is overwritten, not freed, so it must have been taken
// before.
HRESULT Store(BSTR* slot, BSTR result)
{
    *slot = result;
    return result ? S_OK : E_OUTOFMEMORY;
}

// The explicit length keeps NULs inside the text. An empty text gives an empty BSTR, not NULL, so
// Store doesn't mistake it for a failure.
BSTR WideToBstr(const WideString& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// What ConvertMINEMessageToHTML reports for a message without HTML text.
constexpr HRESULT kNoHtmlText = static_cast<HRESULT>(0xFFFFFFFF);

// The language line that names the mail charset of the running program's language.
constexpr int kMailCharsetLine = 1319;

// The body conversions' results; the charset only where the caller asked for it and the
// conversion has one to report.
HRESULT StoreConversion(BSTR* body, BSTR* charset, const MimeBodyDecoder::Result& result)
{
    if (charset && result.charset && !(*charset = StdStringToBstr(*result.charset)))
        return E_OUTOFMEMORY;
    return Store(body, StdStringToBstr(result.text));
}

// A decoded attachment name (UTF-8) in the mail charset of the program's language, when
// that holds all of it; else as the system code page holds it.
std::string AttachmentNameText(std::string_view utf8)
{
    // More question marks than before are taken as a sign that the mail charset lacks a character.
    // "a?.txt" may keep its one; with two in the converted text the system code page is used
    // instead.
    const QString mailCharset = HostLanguageText::Get(kMailCharsetLine);
    std::string converted(utf8);
    CMultiLanguage languages;
    if (!mailCharset.isEmpty() && languages.ConvertBetweenCharsets(QStringLiteral("utf-8"), mailCharset, converted)
        && std::count(converted.begin(), converted.end(), '?') <= std::count(utf8.begin(), utf8.end(), '?'))
        return converted;
    return AttachmentExtractor::ToSystemCodePage(utf8);
}

// The ATTACHMENT_INFO records as the array holds them: the BSTR fields are the array's.
constexpr uint64_t BstrSlot(size_t offset) { return uint64_t{1} << (offset / sizeof(BSTR)); }
// One bit for each BSTR field, counted in pointer-sized steps from the start of the record: with
// 8-byte pointers a field at offset 16 sets bit 2, value 4. A BSTR field added to ATTACHMENT_INFO
// needs its bit here, or the array would not know that it owns the text.
constexpr RecordDescription kAttachmentInfoRecord{
    GUID_ATTACHMENT_INFO, sizeof(ATTACHMENT_INFO),
    BstrSlot(offsetof(ATTACHMENT_INFO, m_bstrFileName)) | BstrSlot(offsetof(ATTACHMENT_INFO, m_bstrFileType))
        | BstrSlot(offsetof(ATTACHMENT_INFO, m_bstrContentID))
        | BstrSlot(offsetof(ATTACHMENT_INFO, m_bstrBoundaryName))
        | BstrSlot(offsetof(ATTACHMENT_INFO, m_bstrReserved))};

// A text field of a record: NULL stays NULL, a text that cannot be allocated fails.
bool FillField(BSTR& field, const std::optional<std::string>& text)
{
    return !text || (field = StdStringToBstr(*text)) != nullptr;
}

// NULL when memory runs out; nothing of the records is then left allocated.
SAFEARRAY* AttachmentsToSafeArray(const std::vector<AttachmentExtractor::Record>& records)
{
    SAFEARRAY* array = SafeArrayCreateRecordVector(kAttachmentInfoRecord, 0, static_cast<ULONG>(records.size()));
    if (!array)
        return nullptr;
    auto* items = static_cast<ATTACHMENT_INFO*>(array->pvData);
    for (size_t i = 0; i < records.size(); ++i) {
        const AttachmentExtractor::Record& record = records[i];
        ATTACHMENT_INFO& item = items[i];
        item.m_eAttachmentType = record.isInline ? InlineAttachment : OrdianaryAttachment;
        if (!FillField(item.m_bstrFileName, record.fileName) || !FillField(item.m_bstrFileType, record.fileType)
            || !FillField(item.m_bstrContentID, record.contentId)) {
            // The array owns the texts filled in so far, in this record and earlier ones, so
            // destroying it is the whole clean-up.
            SafeArrayDestroy(array);
            return nullptr;
        }
    }
    return array;
}

} // namespace

EmailHelper::EmailHelper(ComModule& module)
    : ComObject<IEmailHelper>(module)
{
}

HRESULT EmailHelper::Base64_encode(BSTR* a_pbsTextToConvert)
{
    return Base64_encode2(a_pbsTextToConvert, 0, nullptr, nullptr);
}

HRESULT EmailHelper::Base64_encode2(BSTR* a_pbsTextToConvert, LONG, BSTR a_bstrFileName, BSTR a_bstrProgressMessage)
{
    // Both texts are ignored but belong to this call, so they are freed even though the work
    // doesn't need them.
    FreeAll({a_bstrFileName, a_bstrProgressMessage});
    // TakeBytes, not TakeAnsi: the data may be binary, and a NUL in it must be encoded and not end
    // the input.
    const std::string bytes = TakeBytes(*a_pbsTextToConvert);
    return Store(a_pbsTextToConvert, StdStringToBstr(Base64Codec::Encode(bytes)));
}

HRESULT EmailHelper::Base64_decode(BSTR a_bstrSourceText, BSTR* a_bstrOutputText, LONG* m_plSize)
{
    return Base64_decode2(a_bstrSourceText, a_bstrOutputText, m_plSize, 0, nullptr, nullptr);
}

HRESULT EmailHelper::Base64_decode2(BSTR a_bstrSourceText, BSTR* a_bstrOutputText, LONG* m_plSize, LONG,
                                    BSTR a_bstrFileName, BSTR a_bstrProgressMessage)
{
    FreeAll({a_bstrFileName, a_bstrProgressMessage});
    // The source is plain Base64 text, so reading up to the first NUL is enough. The size set next
    // counts decoded bytes and is stored even if the result can't be allocated.
    const std::string bytes = Base64Codec::Decode(TakeAnsi(a_bstrSourceText));
    *m_plSize = static_cast<LONG>(bytes.size());
    return Store(a_bstrOutputText, StdStringToBstr(bytes));
}

HRESULT EmailHelper::QuotedPrintableToAnsi(BSTR* a_pstrText)
{
    const std::string text = TakeAnsi(*a_pstrText);
    return Store(a_pstrText, StdStringToBstr(QuotedPrintableCodec::Decode(text)));
}

HRESULT EmailHelper::AnsiToQuotedPrintable(BSTR* a_bstrText)
{
    const std::string text = TakeAnsi(*a_bstrText);
    *a_bstrText = nullptr;
    return Store(a_bstrText, StdStringToBstr(QuotedPrintableCodec::Encode(text)));
}

HRESULT EmailHelper::ExtractRawEmailAddressFromFromField(BSTR* a_pstrFromFieldText)
{
    const WideString text = TakeWide(*a_pstrFromFieldText);
    return Store(a_pstrFromFieldText, WideToBstr(EmailAddressParser::ExtractRawAddress(text)));
}

HRESULT EmailHelper::ExtractUserNameFromMINEString(BSTR* a_bstrString)
{
    if (!a_bstrString)
        return E_UNEXPECTED;
    // The old text is gone from here on. The slot is cleared before parsing, because the E_FAIL
    // exit below would otherwise hand a freed pointer back.
    const WideString text = TakeWide(*a_bstrString);
    *a_bstrString = nullptr;
    WideString name;
    if (!EmailAddressParser::ExtractUserName(text, name))
        return E_FAIL;
    return Store(a_bstrString, WideToBstr(name));
}

HRESULT EmailHelper::ConvertMINEDateStringToCOleDateTime(BSTR a_bstrString, DATE* a_pDate, LONG* a_pSucces)
{
    // Text that is no date isn't an error of the call: S_OK comes back, *a_pDate stays as it was
    // and only *a_pSucces, 0 then, tells. Either pointer may be NULL.
    const std::optional<int64_t> utc = MimeDateParser::ParseUtc(TakeAnsi(a_bstrString));
    if (utc && a_pDate)
        *a_pDate = COleDateTime::FromUnixTime(*utc).m_dt;
    if (a_pSucces)
        *a_pSucces = utc ? 1 : 0;
    return S_OK;
}

HRESULT EmailHelper::DecoratedMINEStringToPlainText(BSTR* a_bstrText, BSTR* a_bstrDetectedCharset)
{
    // The helper decides how the text returns: as UTF-16 when isWide is set, else as bytes. The
    // charset is stored first, and only if one was found; if its allocation fails the text slot
    // stays NULL.
    const HeaderWordDecoder::PlainText plain = HeaderWordDecoder::ToPlainText(TakeAnsi(*a_bstrText));
    *a_bstrText = nullptr;
    if (!plain.charset.empty() && a_bstrDetectedCharset) {
        *a_bstrDetectedCharset = StdStringToBstr(plain.charset);
        if (!*a_bstrDetectedCharset)
            return E_OUTOFMEMORY;
    }
    return Store(a_bstrText, plain.isWide ? WideToBstr(plain.wide) : StdStringToBstr(plain.bytes));
}

HRESULT EmailHelper::Get_CRAM_MD5_AuthResponse(BSTR a_bstrUserName, BSTR a_bstrPassword, BSTR a_bstrGreeting,
                                               BSTR* a_pbstrResponse)
{
    // AnsiText instead of TakeAnsi: the three inputs are read and not freed here. Each ends at its
    // first NUL.
    const std::string response =
        CramMd5::Response(AnsiText(a_bstrUserName), AnsiText(a_bstrPassword), AnsiText(a_bstrGreeting));
    return Store(a_pbstrResponse, StdStringToBstr(response));
}

HRESULT EmailHelper::get_Version(LONG* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = 1;
    return S_OK;
}

HRESULT EmailHelper::StripHTMLTags(BSTR* a_pstrText, INT a_iForceTagsOnly)
{
    const std::string text = TakeAnsi(*a_pstrText);
    *a_pstrText = nullptr;
    return Store(a_pstrText, StdStringToBstr(HtmlTagStripper::StripTags(text, a_iForceTagsOnly != 0)));
}

HRESULT EmailHelper::ConvertMINEMessageToHTML(BSTR* a_pstrBodyOfMessage, BSTR* a_pstrDetectedCharset,
                                              BSTR a_strHeaderOfMessage, INT a_bCutBodyWhenLong)
{
    const std::string header = TakeAnsi(a_strHeaderOfMessage);
    const std::string body = TakeAnsi(*a_pstrBodyOfMessage);
    *a_pstrBodyOfMessage = nullptr;
    const MimeBodyDecoder::Result result = MimeBodyDecoder::ConvertToHtml(body, header, a_bCutBodyWhenLong != 0);
    // The converted text is stored whether or not HTML was found. kNoHtmlText is negative as an
    // HRESULT, so FAILED is true for it as well; running out of memory has to be told apart before
    // found is looked at.
    const HRESULT hr = StoreConversion(a_pstrBodyOfMessage, a_pstrDetectedCharset, result);
    if (FAILED(hr))
        return hr;
    return result.found ? S_OK : kNoHtmlText;
}

HRESULT EmailHelper::ConvertMINEMessageToPlainText(BSTR* a_pstrBodyOfMessage, BSTR* a_pstrDetectedCharset,
                                                   BSTR a_strHeaderOfMessage, INT i_bCutIsStringIsVeryLong)
{
    const std::string header = TakeAnsi(a_strHeaderOfMessage);
    const std::string body = TakeAnsi(*a_pstrBodyOfMessage);
    *a_pstrBodyOfMessage = nullptr;
    return StoreConversion(a_pstrBodyOfMessage, a_pstrDetectedCharset,
                           MimeBodyDecoder::ConvertToPlainText(body, header, i_bCutIsStringIsVeryLong != 0));
}

HRESULT EmailHelper::ExtractAttachmentsFromMINEMessage(INT* a_piNoOfMessages, BSTR a_bstrPathToSaveFiles,
                                                       BSTR a_bstrBodyOfMessage, BSTR a_bstrHeaderOfMessage,
                                                       INT a_bWriteAttachmentsToDisk, LONG, BSTR a_bstrProgressMessage,
                                                       SAFEARRAY** a_arrAttachments)
{
    if (!a_arrAttachments)
        return E_INVALIDARG;
    *a_arrAttachments = nullptr;
    SysFreeString(a_bstrProgressMessage);
    AttachmentExtractor::Request request;
    request.folder = TakeAnsi(a_bstrPathToSaveFiles);
    request.writeFiles = a_bWriteAttachmentsToDisk != 0;
    request.convertName = AttachmentNameText;
    const std::string body = TakeAnsi(a_bstrBodyOfMessage);
    const std::string header = TakeAnsi(a_bstrHeaderOfMessage);

    // The counter goes in with the caller's value and comes back as Extract leaves it; without a
    // pointer it starts at 0 and is dropped. It is written before the array is built, so it is
    // stored even when that runs out of memory.
    int count = a_piNoOfMessages ? *a_piNoOfMessages : 0;
    const std::vector<AttachmentExtractor::Record> records = AttachmentExtractor::Extract(header, body, request, count);
    if (a_piNoOfMessages)
        *a_piNoOfMessages = count;
    *a_arrAttachments = AttachmentsToSafeArray(records);
    return *a_arrAttachments ? S_OK : E_OUTOFMEMORY;
}

HRESULT EmailHelper::BlockReferencesToInetServersInHTMLBody(BSTR* a_pstrBodyOfMessage,
                                                            BSTR a_strUserDefinedBlockMessage)
{
    const std::string message = TakeAnsi(a_strUserDefinedBlockMessage);
    const std::string html = TakeAnsi(*a_pstrBodyOfMessage);
    *a_pstrBodyOfMessage = nullptr;
    return Store(a_pstrBodyOfMessage, StdStringToBstr(HtmlReferenceBlocker::BlockReferences(html, message)));
}

HRESULT EmailHelper::BlockScriptsInHTML(BSTR* a_pstrHTML)
{
    const std::string html = TakeAnsi(*a_pstrHTML);
    *a_pstrHTML = nullptr;
    return Store(a_pstrHTML, StdStringToBstr(HtmlScriptBlocker::BlockScripts(html)));
}

HRESULT EmailHelper::AddHREFsToURLs(BSTR* a_bstrText)
{
    const std::string text = TakeAnsi(*a_bstrText);
    *a_bstrText = nullptr;
    return Store(a_bstrText, StdStringToBstr(HtmlTextMarkup::AddHrefsToUrls(text)));
}

HRESULT EmailHelper::GetMXRecordsFromDnsForServer(BSTR a_bstrServer, VARIANT* a_vaMxServers, INT)
{
    // Host names come back whatever the last argument asks for.
    std::vector<std::string> names;
    MxLookup lookup;
    // A look-up that failed is reported as plain E_FAIL, whatever its own code; a_vaMxServers
    // isn't touched then.
    if (FAILED(lookup.GetMXRecordsFromDnsForServer(TakeAnsi(a_bstrServer), names)))
        return E_FAIL;
    QStringList list;
    for (const std::string& name : names)
        list.append(QString::fromStdString(name));
    return StringArrayToVariant(a_vaMxServers, list) ? S_OK : E_FAIL;
}

HRESULT EmailHelper::ExtractDocumentEncodingFromMineHeader(BSTR a_bstrHeader, BSTR* a_pbstrCharset)
{
    if (!a_bstrHeader || !a_pbstrCharset) {
        // The header is freed on this path too, so it is gone whatever the method returns.
        SysFreeString(a_bstrHeader);
        return E_INVALIDARG;
    }
    return Store(a_pbstrCharset, StdStringToBstr(MimeDocument::CharsetOfHeader(TakeAnsi(a_bstrHeader))));
}

HRESULT EmailHelper::ConvertPlainTextToHTML(BSTR* a_bstrText, LONG a_lGenerateFullHTML, BSTR a_bstrEncoding)
{
    // Freed before the arguments are tested, so that no exit leaves it behind; the encoding has no
    // effect on the result.
    SysFreeString(a_bstrEncoding);
    if (!a_bstrText || !*a_bstrText)
        return E_INVALIDARG;
    // The text is taken before the full-HTML case is turned down: with E_NOTIMPL the caller's text
    // is freed and its slot NULL.
    const std::string text = TakeAnsi(*a_bstrText);
    *a_bstrText = nullptr;
    if (a_lGenerateFullHTML != 0)
        return E_NOTIMPL;
    return Store(a_bstrText, StdStringToBstr(HtmlTextMarkup::PlainTextToFragment(text)));
}
