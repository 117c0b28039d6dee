/*
 * Offers mail text conversions, attachment extraction and an MX look-up as methods that return an
 * HRESULT and pass text as BSTR. Results come back through pointer arguments. Where one BSTR*
 * serves both ways, the call frees the incoming text and puts a new one in its place or leaves
 * NULL, so the caller must not go on using the old pointer.
 */
#pragma once
// The one class of the mail helper module. It keeps no state between calls.
#include "modules/mailhelper/IEmailHelper.h"
#include "platform/ComObject.h"

class EmailHelper final : public ComObject<IEmailHelper> {
public:
    explicit EmailHelper(ComModule& module);

    HRESULT StripHTMLTags(BSTR* a_pstrText, INT a_iForceTagsOnly) override;
    HRESULT Base64_encode(BSTR* a_pbsTextToConvert) override;
    // Neither output pointer may be NULL.
    HRESULT Base64_decode(BSTR a_bstrSourceText, BSTR* a_bstrOutputText, LONG* m_plSize) override;
    // a_hWnd is ignored; the file name and the progress message are freed unread.
    HRESULT Base64_decode2(BSTR a_bstrSourceText, BSTR* a_bstrOutputText, LONG* m_plSize, LONG a_hWnd,
                           BSTR a_bstrFileName, BSTR a_bstrProgressMessage) override;
    HRESULT QuotedPrintableToAnsi(BSTR* a_pstrText) override;
    HRESULT Base64_encode2(BSTR* a_pbsTextToConvert, LONG m_hWnd, BSTR a_bstrFileName,
                           BSTR a_bstrProgressMessage) override;
    // a_pstrDetectedCharset may be NULL and is left alone when there is no charset to report. The
    // header is freed, the body replaced.
    HRESULT ConvertMINEMessageToHTML(BSTR* a_pstrBodyOfMessage, BSTR* a_pstrDetectedCharset,
                                     BSTR a_strHeaderOfMessage, INT a_bCutBodyWhenLong) override;
    HRESULT ConvertMINEMessageToPlainText(BSTR* a_pstrBodyOfMessage, BSTR* a_pstrDetectedCharset,
                                          BSTR a_strHeaderOfMessage, INT i_bCutIsStringIsVeryLong) override;
    // a_arrAttachments must be given and a_piNoOfMessages may be NULL; the array that comes back
    // is the caller's to destroy.
    HRESULT ExtractAttachmentsFromMINEMessage(INT* a_piNoOfMessages, BSTR a_bstrPathToSaveFiles,
                                              BSTR a_bstrBodyOfMessage, BSTR a_bstrHeaderOfMessage,
                                              INT a_bWriteAttachmentsToDisk, LONG a_hWnd, BSTR a_bstrProgressMessage,
                                              SAFEARRAY** a_arrAttachments) override;
    HRESULT ExtractRawEmailAddressFromFromField(BSTR* a_pstrFromFieldText) override;
    HRESULT BlockReferencesToInetServersInHTMLBody(BSTR* a_pstrBodyOfMessage,
                                                   BSTR a_strUserDefinedBlockMessage) override;
    HRESULT ConvertMINEDateStringToCOleDateTime(BSTR a_bstrString, DATE* a_pDate, LONG* a_pSucces) override;
    HRESULT ExtractUserNameFromMINEString(BSTR* a_bstrString) override;
    HRESULT BlockScriptsInHTML(BSTR* a_pstrHTML) override;
    HRESULT Get_CRAM_MD5_AuthResponse(BSTR a_bstrUserName, BSTR a_bstrPassword, BSTR a_bstrGreeting,
                                      BSTR* a_pbstrResponse) override;
    HRESULT AddHREFsToURLs(BSTR* a_bstrText) override;
    HRESULT AnsiToQuotedPrintable(BSTR* a_bstrText) override;
    HRESULT GetMXRecordsFromDnsForServer(BSTR a_bstrServer, VARIANT* a_vaMxServers, INT a_bNamesInsteadIPs) override;
    HRESULT DecoratedMINEStringToPlainText(BSTR* a_bstrText, BSTR* a_bstrDetectedCharset) override;
    HRESULT ExtractDocumentEncodingFromMineHeader(BSTR a_bstrHeader, BSTR* a_pbstrCharset) override;
    // Works only with a_lGenerateFullHTML 0; any other value ends in E_NOTIMPL once the text has
    // been accepted.
    HRESULT ConvertPlainTextToHTML(BSTR* a_bstrText, LONG a_lGenerateFullHTML, BSTR a_bstrEncoding) override;
    HRESULT get_Version(LONG* pVal) override;
};
