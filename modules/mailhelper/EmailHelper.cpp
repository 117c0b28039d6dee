#include "modules/mailhelper/EmailHelper.h"

#include "foundation/BstrConversion.h"
#include "modules/mailhelper/Base64Codec.h"
#include "modules/mailhelper/CramMd5.h"
#include "modules/mailhelper/EmailAddressParser.h"
#include "modules/mailhelper/HeaderWordDecoder.h"
#include "modules/mailhelper/MimeDateParser.h"
#include "modules/mailhelper/QuotedPrintableCodec.h"
#include "platform/COleDateTime.h"
#include "platform/CodePage.h"

#include <initializer_list>

namespace {

WideString WideUpToNul(BSTR text)
{
    return text ? WideString(text, WideLength(text)) : WideString();
}

// An [in] text read as 8-bit text up to its first NUL.
std::string AnsiText(BSTR text) { return WideToCodePage(WideUpToNul(text)); }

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

HRESULT Store(BSTR* slot, BSTR result)
{
    *slot = result;
    return result ? S_OK : E_OUTOFMEMORY;
}

BSTR WideToBstr(const WideString& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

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
    FreeAll({a_bstrFileName, a_bstrProgressMessage});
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
    const WideString text = TakeWide(*a_bstrString);
    *a_bstrString = nullptr;
    WideString name;
    if (!EmailAddressParser::ExtractUserName(text, name))
        return E_FAIL;
    return Store(a_bstrString, WideToBstr(name));
}

HRESULT EmailHelper::ConvertMINEDateStringToCOleDateTime(BSTR a_bstrString, DATE* a_pDate, LONG* a_pSucces)
{
    const std::optional<int64_t> utc = MimeDateParser::ParseUtc(TakeAnsi(a_bstrString));
    if (utc && a_pDate)
        *a_pDate = COleDateTime::FromUnixTime(*utc).m_dt;
    if (a_pSucces)
        *a_pSucces = utc ? 1 : 0;
    return S_OK;
}

HRESULT EmailHelper::DecoratedMINEStringToPlainText(BSTR* a_bstrText, BSTR* a_bstrDetectedCharset)
{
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

// The message body, HTML, attachment and MX operations come with their own code; until
// then they take over their [in] texts as the contract says and report E_NOTIMPL.

HRESULT EmailHelper::StripHTMLTags(BSTR*, INT) { return E_NOTIMPL; }

HRESULT EmailHelper::ConvertMINEMessageToHTML(BSTR*, BSTR*, BSTR a_strHeaderOfMessage, INT)
{
    SysFreeString(a_strHeaderOfMessage);
    return E_NOTIMPL;
}

HRESULT EmailHelper::ConvertMINEMessageToPlainText(BSTR*, BSTR*, BSTR a_strHeaderOfMessage, INT)
{
    SysFreeString(a_strHeaderOfMessage);
    return E_NOTIMPL;
}

HRESULT EmailHelper::ExtractAttachmentsFromMINEMessage(INT*, BSTR a_bstrPathToSaveFiles, BSTR a_bstrBodyOfMessage,
                                                       BSTR a_bstrHeaderOfMessage, INT, LONG,
                                                       BSTR a_bstrProgressMessage, SAFEARRAY**)
{
    FreeAll({a_bstrPathToSaveFiles, a_bstrBodyOfMessage, a_bstrHeaderOfMessage, a_bstrProgressMessage});
    return E_NOTIMPL;
}

HRESULT EmailHelper::BlockReferencesToInetServersInHTMLBody(BSTR*, BSTR a_strUserDefinedBlockMessage)
{
    SysFreeString(a_strUserDefinedBlockMessage);
    return E_NOTIMPL;
}

HRESULT EmailHelper::BlockScriptsInHTML(BSTR*) { return E_NOTIMPL; }

HRESULT EmailHelper::AddHREFsToURLs(BSTR*) { return E_NOTIMPL; }

HRESULT EmailHelper::GetMXRecordsFromDnsForServer(BSTR a_bstrServer, VARIANT*, INT)
{
    SysFreeString(a_bstrServer);
    return E_NOTIMPL;
}

HRESULT EmailHelper::ExtractDocumentEncodingFromMineHeader(BSTR a_bstrHeader, BSTR*)
{
    SysFreeString(a_bstrHeader);
    return E_NOTIMPL;
}

HRESULT EmailHelper::ConvertPlainTextToHTML(BSTR*, LONG, BSTR a_bstrEncoding)
{
    SysFreeString(a_bstrEncoding);
    return E_NOTIMPL;
}
