/*
 * Converts between charset bytes and UTF-16 text through ICU, with one static table linking code
 * page numbers, charset names and ICU converter names. The public conversions first turn a name
 * into a code page, then go through Decode (bytes to UTF-16) or Encode (UTF-16 to bytes);
 * converting between two charsets does both, with UTF-16 in the middle. Results are built in
 * temporaries and copied to the caller's text or buffer only after every step has succeeded. No
 * conversion state is kept between calls, since each opens its own converter.
 */
#include "foundation/CMultiLanguage.h"

#include "platform/CodePage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <cstring>
#include <memory>

namespace {
// One code page and its names. The four names are all accepted in a lookup, but bodyCharset is the
// one given back for a code page. The converter is what ICU opens and can differ from the mail
// name: 932 is labelled shift_jis but opened as windows-31j, and 936 is labelled gb2312 but opened
// as windows-936.
struct CodePageRecord {
    int codePage;
    const char16_t* bodyCharset;
    const char16_t* description;
    const char16_t* headerCharset;
    const char16_t* webCharset;
    const char* converter;
};

// The code pages a mail program meets, with their MIME names, in enumeration order.
const CodePageRecord kCodePages[] = {
    {437, u"ibm437", u"OEM United States", u"ibm437", u"ibm437", "IBM437"},
    {850, u"ibm850", u"Western European (DOS)", u"ibm850", u"ibm850", "IBM850"},
    {852, u"ibm852", u"Central European (DOS)", u"ibm852", u"ibm852", "IBM852"},
    {866, u"cp866", u"Cyrillic (DOS)", u"cp866", u"cp866", "IBM866"},
    {874, u"windows-874", u"Thai (Windows)", u"windows-874", u"windows-874", "windows-874"},
    {932, u"shift_jis", u"Japanese (Shift-JIS)", u"shift_jis", u"shift_jis", "windows-31j"},
    {936, u"gb2312", u"Chinese Simplified (GB2312)", u"gb2312", u"gb2312", "windows-936"},
    {949, u"ks_c_5601-1987", u"Korean", u"ks_c_5601-1987", u"ks_c_5601-1987", "windows-949"},
    {950, u"big5", u"Chinese Traditional (Big5)", u"big5", u"big5", "windows-950"},
    {1200, u"unicode", u"Unicode", u"unicode", u"utf-16", "UTF-16LE"},
    {1201, u"unicodeFFFE", u"Unicode (Big-Endian)", u"unicodeFFFE", u"unicodeFFFE", "UTF-16BE"},
    {1250, u"windows-1250", u"Central European (Windows)", u"windows-1250", u"windows-1250", "windows-1250"},
    {1251, u"windows-1251", u"Cyrillic (Windows)", u"windows-1251", u"windows-1251", "windows-1251"},
    {1252, u"windows-1252", u"Western European (Windows)", u"windows-1252", u"windows-1252", "windows-1252"},
    {1253, u"windows-1253", u"Greek (Windows)", u"windows-1253", u"windows-1253", "windows-1253"},
    {1254, u"windows-1254", u"Turkish (Windows)", u"windows-1254", u"windows-1254", "windows-1254"},
    {1255, u"windows-1255", u"Hebrew (Windows)", u"windows-1255", u"windows-1255", "windows-1255"},
    {1256, u"windows-1256", u"Arabic (Windows)", u"windows-1256", u"windows-1256", "windows-1256"},
    {1257, u"windows-1257", u"Baltic (Windows)", u"windows-1257", u"windows-1257", "windows-1257"},
    {1258, u"windows-1258", u"Vietnamese (Windows)", u"windows-1258", u"windows-1258", "windows-1258"},
    {10000, u"macintosh", u"Western European (Mac)", u"macintosh", u"macintosh", "macintosh"},
    {20127, u"us-ascii", u"US-ASCII", u"us-ascii", u"us-ascii", "US-ASCII"},
    {20866, u"koi8-r", u"Cyrillic (KOI8-R)", u"koi8-r", u"koi8-r", "KOI8-R"},
    {21866, u"koi8-u", u"Cyrillic (KOI8-U)", u"koi8-u", u"koi8-u", "KOI8-U"},
    {28591, u"iso-8859-1", u"Western European (ISO)", u"iso-8859-1", u"iso-8859-1", "ISO-8859-1"},
    {28592, u"iso-8859-2", u"Central European (ISO)", u"iso-8859-2", u"iso-8859-2", "ISO-8859-2"},
    {28593, u"iso-8859-3", u"Latin 3 (ISO)", u"iso-8859-3", u"iso-8859-3", "ISO-8859-3"},
    {28594, u"iso-8859-4", u"Baltic (ISO)", u"iso-8859-4", u"iso-8859-4", "ISO-8859-4"},
    {28595, u"iso-8859-5", u"Cyrillic (ISO)", u"iso-8859-5", u"iso-8859-5", "ISO-8859-5"},
    {28596, u"iso-8859-6", u"Arabic (ISO)", u"iso-8859-6", u"iso-8859-6", "ISO-8859-6"},
    {28597, u"iso-8859-7", u"Greek (ISO)", u"iso-8859-7", u"iso-8859-7", "ISO-8859-7"},
    {28598, u"iso-8859-8", u"Hebrew (ISO-Visual)", u"iso-8859-8", u"iso-8859-8", "ISO-8859-8"},
    {28599, u"iso-8859-9", u"Turkish (ISO)", u"iso-8859-9", u"iso-8859-9", "ISO-8859-9"},
    {28603, u"iso-8859-13", u"Estonian (ISO)", u"iso-8859-13", u"iso-8859-13", "ISO-8859-13"},
    {28605, u"iso-8859-15", u"Latin 9 (ISO)", u"iso-8859-15", u"iso-8859-15", "ISO-8859-15"},
    {50220, u"iso-2022-jp", u"Japanese (JIS)", u"iso-2022-jp", u"iso-2022-jp", "ISO-2022-JP"},
    {50225, u"iso-2022-kr", u"Korean (ISO)", u"iso-2022-kr", u"iso-2022-kr", "ISO-2022-KR"},
    {51932, u"euc-jp", u"Japanese (EUC)", u"euc-jp", u"euc-jp", "EUC-JP"},
    {51949, u"euc-kr", u"Korean (EUC)", u"euc-kr", u"euc-kr", "EUC-KR"},
    {52936, u"hz-gb-2312", u"Chinese Simplified (HZ)", u"hz-gb-2312", u"hz-gb-2312", "HZ-GB-2312"},
    {54936, u"gb18030", u"Chinese Simplified (GB18030)", u"gb18030", u"gb18030", "GB18030"},
    {65000, u"utf-7", u"Unicode (UTF-7)", u"utf-7", u"utf-7", "UTF-7"},
    {65001, u"utf-8", u"Unicode (UTF-8)", u"utf-8", u"utf-8", "UTF-8"},
};

const CodePageRecord* FindRecord(int codePage)
{
    for (const CodePageRecord& record : kCodePages)
        if (record.codePage == codePage)
            return &record;
    return nullptr;
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Gives null both for a code page outside the table and for a converter that ICU cannot open;
// callers treat the two alike. The returned pointer closes the converter when it goes out of
// scope.
Converter Open(int codePage)
{
    const CodePageRecord* record = FindRecord(codePage);
    if (!record)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(record->converter, &status));
    if (U_FAILURE(status))
        return nullptr;
    return converter;
}

// Substitutes "?" for a character the charset lacks, as the charset's own substitute
// would, and notes that it did.
void SubstituteAndNote(const void* context, UConverterFromUnicodeArgs* args, const UChar* units,
                       int32_t length, UChar32 codePoint, UConverterCallbackReason reason, UErrorCode* status)
{
    // ICU also calls this when the converter is reset or closed, with reasons above
    // UCNV_IRREGULAR. Those are no loss and must not set the flag; the close even comes after the
    // flag in Encode has gone out of scope.
    if (reason <= UCNV_IRREGULAR)
        *static_cast<bool*>(const_cast<void*>(context)) = true;
    UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, codePoint, reason, status);
}

QString ToQString(const WideString& text)
{
    // The length is passed so that a NUL inside the converted text does not cut it short.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

CMultiLanguage::CMultiLanguage() = default;
CMultiLanguage::~CMultiLanguage() = default;

int CMultiLanguage::CodePageFromCharset(const QString& charset)
{
    // Both sides are lower-cased, because the table itself holds capitals, as in "unicodeFFFE" and
    // the descriptions. "UTF-16" becomes "utf-16", which matches the web charset of the 1200
    // record and gives 1200. Names are not trimmed, and an alias missing from the table, such as
    // "latin1", gives -1 even if ICU knows it.
    const QString name = charset.toLower();
    if (name.isEmpty())
        return -1;
    for (const CodePageRecord& record : kCodePages) {
        for (const char16_t* candidate : {record.bodyCharset, record.description, record.headerCharset,
                                          record.webCharset}) {
            if (QString::fromUtf16(candidate).toLower() == name)
                return record.codePage;
        }
    }
    return -1;
}

bool CMultiLanguage::Encode(int codePage, WideStringView text, std::string& out, bool* lossy)
{
    Converter converter = Open(codePage);
    if (!converter)
        return false;
    bool lost = false;
    UErrorCode status = U_ZERO_ERROR;
    // A failure here is accepted: UTF-16, for one, takes no substitute of a single byte.
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    status = U_ZERO_ERROR;  // charsets whose substitute cannot be "?" keep their own
    ucnv_setFromUCallBack(converter.get(), SubstituteAndNote, &lost, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return false;
    const auto length = static_cast<int32_t>(text.size());
    // Stateful charsets (escape sequences, shifts) may need more than any fixed factor, so
    // the first pass measures and the second fills.
    int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, text.data(), length, &status);
    // With no room given, an overflow is the normal outcome for a non-empty result, and needed
    // then holds the full size. Other failures are real ones.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return false;
    out.assign(static_cast<size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(converter.get());
    // The measuring pass has run the callback too; the flag is cleared so that it tells only of
    // the pass that fills the buffer. For code page 28591, "a€" measures 2 bytes, is written as
    // "a?" and leaves lost true.
    lost = false;
    needed = ucnv_fromUChars(converter.get(), out.data(), needed, text.data(), length, &status);
    // The buffer has exactly the needed size, with no room for a terminator. ICU reports that as a
    // warning, which counts as success here.
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return false;
    out.resize(static_cast<size_t>(needed));
    if (lossy)
        *lossy = lost;
    return true;
}

bool CMultiLanguage::Decode(int codePage, std::string_view bytes, WideString& out)
{
    Converter converter = Open(codePage);
    if (!converter)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<int32_t>(bytes.size());
    // Measures first and fills second, as Encode does, but counts UTF-16 units: the bytes C3 A9 in
    // code page 65001 need 1. No callback is set, so ICU's default applies and malformed bytes
    // become a substitute character instead of failing the call.
    int32_t needed = ucnv_toUChars(converter.get(), nullptr, 0, bytes.data(), length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return false;
    out.assign(static_cast<size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    ucnv_resetToUnicode(converter.get());
    needed = ucnv_toUChars(converter.get(), out.data(), needed, bytes.data(), length, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return false;
    out.resize(static_cast<size_t>(needed));
    return true;
}

int CMultiLanguage::ConvertFromUnicodeBuffer(LPCWSTR charset, LPCWSTR source, char* target, UINT* targetSize,
                                             BOOL checkLoss)
{
    if (!charset || !source || !targetSize)
        return 0;
    const int codePage = CodePageFromCharset(QString::fromUtf16(charset));
    std::string bytes;
    bool lossy = false;
    if (codePage < 0 || !Encode(codePage, WideStringView(source, WideLength(source)), bytes, &lossy))
        return 0;
    // A null target is accepted only when there is nothing to write. On this return *targetSize
    // keeps its old value, so the caller does not learn the size needed.
    if (bytes.size() > *targetSize || (!target && !bytes.empty()))
        return 0;
    if (!bytes.empty())
        std::memcpy(target, bytes.data(), bytes.size());
    *targetSize = static_cast<UINT>(bytes.size());
    // On E_FAIL the bytes and their count have been delivered all the same, so a caller must tell
    // it apart from 0, where nothing was written. No terminator is added in either case.
    return checkLoss && lossy ? E_FAIL : 1;
}

BOOL CMultiLanguage::ConvertToUnicodeBuffer(LPCWSTR charset, LPCWSTR source, WCHAR* target, UINT* targetSize)
{
    if (!charset || !source || !targetSize)
        return FALSE;
    const int codePage = CodePageFromCharset(QString::fromUtf16(charset));
    WideString decoded;
    // WideToCodePage first turns each carried character back into its byte; only then can the
    // bytes be decoded in their own charset.
    if (codePage < 0 || !Decode(codePage, WideToCodePage(WideStringView(source, WideLength(source))), decoded))
        return FALSE;
    if (decoded.size() > *targetSize || (!target && !decoded.empty()))
        return FALSE;
    std::copy(decoded.begin(), decoded.end(), target);
    *targetSize = static_cast<UINT>(decoded.size());
    return TRUE;
}

int CMultiLanguage::ConvertFromUnicode(LPCWSTR charset, QString& text, BOOL checkLoss)
{
    if (!charset)
        return 0;
    const int codePage = CodePageFromCharset(QString::fromUtf16(charset));
    std::string bytes;
    bool lossy = false;
    if (codePage < 0 || !Encode(codePage, WideView(text), bytes, &lossy))
        return 0;
    // Each byte becomes one character, so the text can grow: "é" in utf-8 is C3 A9 and comes back
    // as two characters. ConvertToUnicode with the same charset undoes this.
    text = ToQString(CodePageToWide(bytes));
    return checkLoss && lossy ? E_FAIL : 1;
}

BOOL CMultiLanguage::ConvertToUnicode(LPCWSTR charset, QString& text)
{
    if (!charset)
        return FALSE;
    const int codePage = CodePageFromCharset(QString::fromUtf16(charset));
    WideString decoded;
    if (codePage < 0 || !Decode(codePage, ToSystemCodePage(text), decoded))
        return FALSE;
    text = ToQString(decoded);
    return TRUE;
}

BOOL CMultiLanguage::ConvertCodePage(char* text, UINT bufferSize, int sourceCodePage, int targetCodePage)
{
    if (!text || bufferSize == 0)
        return FALSE;
    // The scan stops at bufferSize, so an unterminated buffer is taken as text over its whole
    // length and is not read past its end.
    const std::string_view source(text, strnlen(text, bufferSize));
    WideString wide;
    std::string converted;
    // The extra 1 is the terminator. "é" from 28591 to 65001 grows from one byte to two, so it
    // needs a buffer of 3; with 2 the call gives FALSE. Encode gets no loss flag here, so
    // characters replaced by "?" still count as success.
    if (!Decode(sourceCodePage, source, wide) || !Encode(targetCodePage, wide, converted) ||
        converted.size() + 1 > bufferSize)
        return FALSE;
    std::memcpy(text, converted.c_str(), converted.size() + 1);
    return TRUE;
}

bool CMultiLanguage::ConvertBetweenCharsets(const QString& fromCharset, const QString& toCharset, std::string& text)
{
    const int from = CodePageFromCharset(fromCharset);
    const int to = CodePageFromCharset(toCharset);
    WideString wide;
    std::string converted;
    // An empty result counts as failure, so false does not by itself mean an unknown charset. Lost
    // characters are not reported.
    if (from == -1 || to == -1 || !Decode(from, text, wide) || !Encode(to, wide, converted) || converted.empty())
        return false;
    text = std::move(converted);
    return true;
}

const char* CMultiLanguage::ConverterName(int codePage)
{
    const CodePageRecord* record = FindRecord(codePage);
    // The pointer is to a string literal in the table and stays valid for the life of the program.
    return record ? record->converter : nullptr;
}

QString CMultiLanguage::CharsetOfCodePage(int codePage)
{
    const CodePageRecord* record = FindRecord(codePage);
    // The body charset is used, so 1200 gives "unicode" and not its web name "utf-16".
    return record ? QString::fromUtf16(record->bodyCharset) : QString();
}

std::vector<int> CMultiLanguage::KnownCodePages()
{
    std::vector<int> pages;
    for (const CodePageRecord& record : kCodePages)
        pages.push_back(record.codePage);
    return pages;
}
