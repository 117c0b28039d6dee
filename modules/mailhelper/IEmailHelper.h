#pragma once
// The mail helper module "Corvane.dll" (Postrel): the class EmailHelper with its interface
// IEmailHelper. Clients include only this header and create the object by its class id
// (CoCreateInstance(CLSID_EmailHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IEmailHelper,
// ...)), one object per call, on their own thread.
//
// Text inside the module is 8-bit text in the system code page: an incoming BSTR is read up
// to its first NUL (NULL reads as empty) and a result comes back from that code page.
// ExtractRawEmailAddressFromFromField and ExtractUserNameFromMINEString work on the UTF-16
// text; DecoratedMINEStringToPlainText gives UTF-16 text when its charset is "UTF-16".
// Byte results (decoded Base64, quoted-printable both ways) travel one byte per character;
// the Base64 encoder reads its input that way over the BSTR's full length.
//
// Ownership: every [in] BSTR is freed by the method, except the three texts of
// Get_CRAM_MD5_AuthResponse, which stay the caller's. An [in,out] BSTR is freed and
// replaced by a new one; [out] BSTRs, VARIANTs and SAFEARRAYs are the caller's to free.
#include "platform/Bstr.h"
#include "platform/SafeArray.h"
#include "platform/Unknown.h"
#include "platform/Variant.h"

constexpr GUID LIBID_POSTRELLib = MakeGuid("993C1074-B954-11D7-B751-00304F20BD3B");
constexpr CLSID CLSID_EmailHelper = MakeGuid("993C1083-B954-11D7-B751-00304F20BD3B");
constexpr GUID GUID_ATTACHMENT_INFO = MakeGuid("E329EDAE-9BE6-4FF7-B893-C9141B4DE698");

enum ATTACHMENT_TYPE : int32_t {
    OrdianaryAttachment = 0,
    InlineAttachment = 1, // a part with a Content-ID
};

// One attachment of a message, in the field order callers copy out of the array.
struct ATTACHMENT_INFO {
    BSTR m_bstrFileName;
    BSTR m_bstrFileType;
    BSTR m_bstrContentID;
    ATTACHMENT_TYPE m_eAttachmentType;
    BSTR m_bstrBoundaryName;
    BSTR m_bstrReserved;
};

class IEmailHelper : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("993C1082-B954-11D7-B751-00304F20BD3B");

    virtual HRESULT StripHTMLTags(BSTR* a_pstrText, INT a_iForceTagsOnly) = 0;
    // Base64 with a CR LF after every 75 characters.
    virtual HRESULT Base64_encode(BSTR* a_pbsTextToConvert) = 0;
    // Reads strict groups of four characters: remove line breaks first.
    virtual HRESULT Base64_decode(BSTR a_bstrSourceText, BSTR* a_bstrOutputText, LONG* m_plSize) = 0;
    virtual HRESULT Base64_decode2(BSTR a_bstrSourceText, BSTR* a_bstrOutputText, LONG* m_plSize, LONG a_hWnd,
                                   BSTR a_bstrFileName, BSTR a_bstrProgressMessage) = 0;
    virtual HRESULT QuotedPrintableToAnsi(BSTR* a_pstrText) = 0;
    virtual HRESULT Base64_encode2(BSTR* a_pbsTextToConvert, LONG m_hWnd, BSTR a_bstrFileName,
                                   BSTR a_bstrProgressMessage) = 0;
    virtual HRESULT ConvertMINEMessageToHTML(BSTR* a_pstrBodyOfMessage, BSTR* a_pstrDetectedCharset,
                                             BSTR a_strHeaderOfMessage, INT a_bCutBodyWhenLong) = 0;
    virtual HRESULT ConvertMINEMessageToPlainText(BSTR* a_pstrBodyOfMessage, BSTR* a_pstrDetectedCharset,
                                                  BSTR a_strHeaderOfMessage, INT i_bCutIsStringIsVeryLong) = 0;
    virtual HRESULT ExtractAttachmentsFromMINEMessage(INT* a_piNoOfMessages, BSTR a_bstrPathToSaveFiles,
                                                      BSTR a_bstrBodyOfMessage, BSTR a_bstrHeaderOfMessage,
                                                      INT a_bWriteAttachmentsToDisk, LONG a_hWnd,
                                                      BSTR a_bstrProgressMessage, SAFEARRAY** a_arrAttachments) = 0;
    virtual HRESULT ExtractRawEmailAddressFromFromField(BSTR* a_pstrFromFieldText) = 0;
    virtual HRESULT BlockReferencesToInetServersInHTMLBody(BSTR* a_pstrBodyOfMessage,
                                                           BSTR a_strUserDefinedBlockMessage) = 0;
    // The header date as local time; *a_pSucces is 0 for an empty text, else 1. Either
    // pointer may be NULL.
    virtual HRESULT ConvertMINEDateStringToCOleDateTime(BSTR a_bstrString, DATE* a_pDate, LONG* a_pSucces) = 0;
    // E_UNEXPECTED for a NULL pointer; E_FAIL (the text NULL) when the text has neither an
    // address in angle brackets nor a name in parentheses.
    virtual HRESULT ExtractUserNameFromMINEString(BSTR* a_bstrString) = 0;
    virtual HRESULT BlockScriptsInHTML(BSTR* a_pstrHTML) = 0;
    // The RFC 2195 answer line (Base64 and CR LF) to the server's whole "334 ..." line.
    virtual HRESULT Get_CRAM_MD5_AuthResponse(BSTR a_bstrUserName, BSTR a_bstrPassword, BSTR a_bstrGreeting,
                                              BSTR* a_pbstrResponse) = 0;
    virtual HRESULT AddHREFsToURLs(BSTR* a_bstrText) = 0;
    virtual HRESULT AnsiToQuotedPrintable(BSTR* a_bstrText) = 0;
    // The mail exchangers of a domain (lowest preference first, then as the server listed
    // them, no repeats) as host names in a_vaMxServers (VT_ARRAY | VT_BSTR), whatever
    // a_bNamesInsteadIPs asks; E_FAIL with a_vaMxServers untouched when none were found.
    virtual HRESULT GetMXRecordsFromDnsForServer(BSTR a_bstrServer, VARIANT* a_vaMxServers,
                                                 INT a_bNamesInsteadIPs) = 0;
    // RFC 2047 words decoded. The charset output (may be NULL) is written only when the
    // text held encoded words.
    virtual HRESULT DecoratedMINEStringToPlainText(BSTR* a_bstrText, BSTR* a_bstrDetectedCharset) = 0;
    virtual HRESULT ExtractDocumentEncodingFromMineHeader(BSTR a_bstrHeader, BSTR* a_pbstrCharset) = 0;
    virtual HRESULT ConvertPlainTextToHTML(BSTR* a_bstrText, LONG a_lGenerateFullHTML, BSTR a_bstrEncoding) = 0;
    // Always 1.
    virtual HRESULT get_Version(LONG* pVal) = 0;

protected:
    ~IEmailHelper() = default;
};

constexpr IID IID_IEmailHelper = IEmailHelper::Id;
