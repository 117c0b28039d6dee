/*
 * Turns raw mail text into decoded headers, addresses, dates, bodies and part lists by calling one
 * IEmailHelper object, which the constructor obtains and the destructor releases. The public
 * methods depend on m_helper and give a fallback when it is null. Text goes in as BSTRs, some of
 * which the module rewrites in place; results come back through TakeBstr, and decoded headers and
 * bodies then pass through FromCharset with the charset the module reported. Body methods share
 * ConvertBody or Converted, part methods share ListParts, and edits of HTML or text share
 * ThroughUtf8.
 */
#include "mail/store/CEmailHelperClient.h"

#include "foundation/BstrConversion.h"
#include "foundation/CMultiLanguage.h"
#include "mail/store/CCachedEmail.h"
#include "mail/store/MailFolders.h"
#include "platform/CodePage.h"
#include "modules/mailhelper/IEmailHelper.h"
#include "platform/ComRuntime.h"
#include "platform/VariantStringList.h"
#include "modules/clients/ComModuleClients.h"

#include <algorithm>
#include <functional>

namespace {
// The cast needs OLECHAR to be 16 bits wide, like QString's units. The explicit length keeps
// embedded nulls, and the caller owns the result.
BSTR ToBstr(const QString& text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size()));
}

// Takes the BSTR and frees it.
QString TakeBstr(BSTR text)
{
    // A null BSTR gives a null QString, and SysFreeString ignores null, so an out parameter that
    // was left unset can be passed straight in.
    QString out = text ? QString::fromUtf16(reinterpret_cast<const char16_t*>(text), SysStringLen(text)) : QString();
    SysFreeString(text);
    return out;
}
// The module gives text in the charset it found, one byte per character, unless that is
// UTF-16 already.
QString FromCharset(QString text, const QString& charset)
{
    // An empty charset, or "unicode" or "utf-16" in any letter case, returns the text as it is;
    // "iso-8859-1" goes through the converter, which rewrites the local copy.
    if (!charset.isEmpty() && charset.compare(u"unicode"_qs, Qt::CaseInsensitive) != 0 &&
        charset.compare(u"utf-16"_qs, Qt::CaseInsensitive) != 0) {
        CMultiLanguage converter;
        converter.ConvertToUnicode(Wide(charset), text);
    }
    return text;
}
} // namespace

CEmailHelperClient::CEmailHelperClient()
{
    if (!CreateEmailHelperObject(IID_IEmailHelper, reinterpret_cast<void**>(&m_helper)))
        m_helper = nullptr;
}

CEmailHelperClient::~CEmailHelperClient()
{
    if (m_helper)
        m_helper->Release();
    CoUninitialize();
}

QString CEmailHelperClient::DecodeHeaderText(const QString& text)
{
    if (!m_helper)
        return text;
    BSTR value = ToBstr(text);
    BSTR charset = nullptr;
    // value goes in as the raw header and comes out decoded, so both BSTRs are owned here on
    // either path: freed on failure, handed to TakeBstr on success.
    if (FAILED(m_helper->DecoratedMINEStringToPlainText(&value, &charset))) {
        SysFreeString(value);
        SysFreeString(charset);
        return text;
    }
    return FromCharset(TakeBstr(value), TakeBstr(charset));
}

QString CEmailHelperClient::GetBareAddress(const QString& from)
{
    if (!m_helper)
        return from.trimmed();
    BSTR value = ToBstr(from);
    // The comma expression frees the BSTR before the trimmed input is returned as the fallback.
    if (FAILED(m_helper->ExtractRawEmailAddressFromFromField(&value)))
        return (SysFreeString(value), from.trimmed());
    return TakeBstr(value);
}

QString CEmailHelperClient::GetDisplayName(const QString& from)
{
    if (!m_helper)
        return {};
    BSTR value = ToBstr(from);
    if (FAILED(m_helper->ExtractUserNameFromMINEString(&value)))
        return (SysFreeString(value), QString());
    return TakeBstr(value);
}

COleDateTime CEmailHelperClient::ParseDate(const QString& text)
{
    COleDateTime date;
    // The status is set to invalid first, so each early or failed path returns an invalid date. A
    // success code alone is not enough: the module's own success flag must also be nonzero.
    date.SetStatus(COleDateTime::invalid);
    if (!m_helper || text.isEmpty())
        return date;
    DATE value = 0;
    LONG success = 0;
    if (SUCCEEDED(m_helper->ConvertMINEDateStringToCOleDateTime(ToBstr(text), &value, &success)) && success)
        date = COleDateTime(value);
    return date;
}

int32_t CEmailHelperClient::CountAttachments(const std::string& header, const std::string& body, bool withInline)
{
    std::vector<MessagePart> parts;
    if (!ListParts(header, body, nullptr, parts))
        return CCachedEmail::kAttachmentsUnknown;
    // With three parts, one of them inline, the count is 2, or 3 when withInline is set.
    return int32_t(std::count_if(parts.cbegin(), parts.cend(),
                                 [withInline](const MessagePart& part) { return withInline || !part.isInline; }));
}

bool CEmailHelperClient::ListParts(const std::string& header, const std::string& body, const QString* folder,
                                   std::vector<MessagePart>& parts)
{
    parts.clear();
    if (!m_helper)
        return false;
    INT found = 0;
    SAFEARRAY* list = nullptr;
    // A null folder passes no path and FALSE, so parts are only listed; a given folder passes its
    // path and TRUE, so they are written there too. A success code without an array still counts
    // as failure.
    if (FAILED(m_helper->ExtractAttachmentsFromMINEMessage(&found, folder ? ToBstr(*folder) : nullptr,
                                                           StdStringToBstr(body), StdStringToBstr(header),
                                                           folder ? TRUE : FALSE, 0, nullptr, &list)) ||
        !list)
        return false;
    ATTACHMENT_INFO* items = nullptr;
    LONG lower = 0;
    // These starting bounds describe an empty array, so the loop runs zero times if the bound
    // calls fail.
    LONG upper = -1;
    SafeArrayGetLBound(list, 1, &lower);
    SafeArrayGetUBound(list, 1, &upper);
    // The elements are read as raw ATTACHMENT_INFO structures, so an array with another element
    // size is not touched and parts stays empty.
    if (SafeArrayGetElemsize(list) == sizeof(ATTACHMENT_INFO) &&
        SUCCEEDED(SafeArrayAccessData(list, reinterpret_cast<void**>(&items)))) {
        // The data pointer starts at the first element whatever the lower bound is: bounds 1 to 3
        // give i = 0, 1, 2.
        for (LONG i = 0; i <= upper - lower; ++i) {
            MessagePart part;
            part.fileName = BstrToQString(items[i].m_bstrFileName);
            part.contentId = BstrToQString(items[i].m_bstrContentID);
            part.isInline = items[i].m_eAttachmentType == InlineAttachment;
            parts.push_back(part);
        }
        // The access lock must be given up first, because SafeArrayDestroy refuses a locked array.
        SafeArrayUnaccessData(list);
    }
    SafeArrayDestroy(list);
    return true;
}

QString CEmailHelperClient::BodyToPlainText(const std::string& header, const std::string& body)
{
    return ConvertBody(&IEmailHelper::ConvertMINEMessageToPlainText, header, body);
}

QString CEmailHelperClient::BodyToHtml(const std::string& header, const std::string& body)
{
    return ConvertBody(&IEmailHelper::ConvertMINEMessageToHTML, header, body);
}

// The member pointer selects the plain text or HTML conversion, which have the same signature.
// Unlike Converted, failure is not reported to the caller but answered with the body read in the
// system code page.
QString CEmailHelperClient::ConvertBody(BodyConversion conversion, const std::string& header,
                                        const std::string& body)
{
    if (!m_helper)
        return FromSystemCodePage(body);
    BSTR text = StdStringToBstr(body);
    BSTR charset = nullptr;
    if (FAILED((m_helper->*conversion)(&text, &charset, StdStringToBstr(header), FALSE))) {
        SysFreeString(text);
        SysFreeString(charset);
        return FromSystemCodePage(body);
    }
    return FromCharset(TakeBstr(text), TakeBstr(charset));
}

namespace {
// Leaves out and charset untouched when it returns false, so a caller can tell a failed conversion
// from an empty body.
bool Converted(IEmailHelper* helper, HRESULT (IEmailHelper::*conversion)(BSTR*, BSTR*, BSTR, INT),
               const std::string& header, const std::string& body, QString& out, QString& charset)
{
    if (!helper)
        return false;
    BSTR text = StdStringToBstr(body);
    BSTR found = nullptr;
    if (FAILED((helper->*conversion)(&text, &found, StdStringToBstr(header), FALSE))) {
        SysFreeString(text);
        SysFreeString(found);
        return false;
    }
    // Taken before the text because FromCharset needs it, and the caller receives the same name.
    charset = TakeBstr(found);
    out = FromCharset(TakeBstr(text), charset);
    return true;
}

// The module changes ASCII bytes only, so UTF-8 passes it whole.
QString ThroughUtf8(const QString& text, const std::function<HRESULT(BSTR*)>& call)
{
    BSTR data = StdStringToBstr(text.toStdString());
    QString out = text;
    // The call may replace the BSTR, so data is read and freed only afterwards. A failure or a
    // null result keeps the input text.
    if (SUCCEEDED(call(&data)) && data) {
        std::string bytes;
        BstrToStdString(bytes, data);
        out = QString::fromStdString(bytes);
    }
    SysFreeString(data);
    return out;
}
} // namespace

bool CEmailHelperClient::ConvertBodyToHtml(const std::string& header, const std::string& body, QString& html,
                                           QString& charset)
{
    return Converted(m_helper, &IEmailHelper::ConvertMINEMessageToHTML, header, body, html, charset);
}

bool CEmailHelperClient::ConvertBodyToPlainText(const std::string& header, const std::string& body, QString& text,
                                                QString& charset)
{
    return Converted(m_helper, &IEmailHelper::ConvertMINEMessageToPlainText, header, body, text, charset);
}

bool CEmailHelperClient::ExtractParts(const std::string& header, const std::string& body, const QString& folder,
                                      std::vector<MessagePart>& parts)
{
    return ListParts(header, body, &folder, parts);
}

QString CEmailHelperClient::BlockScripts(const QString& html)
{
    if (!m_helper)
        return html;
    return ThroughUtf8(html, [this](BSTR* data) { return m_helper->BlockScriptsInHTML(data); });
}

QString CEmailHelperClient::BlockExternalReferences(const QString& html, const QString& notice)
{
    if (!m_helper)
        return html;
    // ThroughUtf8 runs the lambda before it returns, so capturing notice by reference is valid.
    return ThroughUtf8(html, [this, &notice](BSTR* data) {
        return m_helper->BlockReferencesToInetServersInHTMLBody(data, ToBstr(notice));
    });
}

QString CEmailHelperClient::AddHyperlinks(const QString& text)
{
    if (!m_helper)
        return text;
    return ThroughUtf8(text, [this](BSTR* data) { return m_helper->AddHREFsToURLs(data); });
}

QString CEmailHelperClient::ExtractCharset(const std::string& header)
{
    if (!m_helper)
        return QString();
    BSTR charset = nullptr;
    if (FAILED(m_helper->ExtractDocumentEncodingFromMineHeader(StdStringToBstr(header), &charset))) {
        SysFreeString(charset);
        return QString();
    }
    return TakeBstr(charset);
}

QStringList CEmailHelperClient::GetMxRecords(const QString& domain)
{
    QStringList hosts;
    if (!m_helper)
        return hosts;
    VARIANT result;
    VariantInit(&result);
    // The module frees the name it is given.
    if (SUCCEEDED(m_helper->GetMXRecordsFromDnsForServer(ToBstr(domain), &result, FALSE)))
        VariantToStringArray(hosts, &result, TRUE);
    return hosts;
}
