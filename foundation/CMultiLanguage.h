#pragma once
// Conversion between wide text and the bytes of a character set named as in mail
// ("iso-8859-2", "UTF-8", "koi8-r", "iso-2022-jp"...). Names are matched without regard to
// case against the code-page records' body charset, description, header charset and web
// charset, in that order; the first record that matches gives the code page.
//
// Where the interface carries charset bytes inside wide text, each byte is one character
// of the system code page (CodePage.h), which maps all 256 byte values both ways.
#include "platform/HResult.h"
#include "platform/WideText.h"

#include <QString>

#include <string>
#include <vector>

class CMultiLanguage {
public:
    CMultiLanguage();
    virtual ~CMultiLanguage();
    CMultiLanguage(const CMultiLanguage&) = delete;
    CMultiLanguage& operator=(const CMultiLanguage&) = delete;

    // The code page of a charset name, or -1 when no record matches.
    int CodePageFromCharset(const QString& charset);
    int GetCodePage(const QString& charset) { return CodePageFromCharset(charset); }

    // Encodes source into target (targetSize: room in bytes on entry, bytes written on
    // return). 1 when converted; 0 when the charset is unknown, the text cannot be
    // encoded or the room is too small; E_FAIL with checkLoss when a character had no
    // place in the charset and became "?".
    int ConvertFromUnicodeBuffer(LPCWSTR charset, LPCWSTR source, char* target, UINT* targetSize,
                                 BOOL checkLoss);
    // Decodes the charset bytes carried in source (one system-code-page character per byte)
    // into target (targetSize: room in characters on entry, characters written on return).
    BOOL ConvertToUnicodeBuffer(LPCWSTR charset, LPCWSTR source, WCHAR* target, UINT* targetSize);
    // The text becomes its charset bytes, one system-code-page character per byte, on any
    // non-zero result (the loss result included). Stateful charsets take what room they
    // need. The text stays unchanged on 0.
    int ConvertFromUnicode(LPCWSTR charset, QString& text, BOOL checkLoss);
    // The text (charset bytes as above) becomes the decoded characters; unchanged on FALSE.
    BOOL ConvertToUnicode(LPCWSTR charset, QString& text);
    // Converts a NUL-terminated 8-bit text in place between two code pages; the buffer
    // (bufferSize bytes) must hold the result and its terminator. FALSE leaves it unchanged.
    BOOL ConvertCodePage(char* text, UINT bufferSize, int sourceCodePage, int targetCodePage);
    // The 8-bit text in one named charset becomes the same text in another; characters the
    // target lacks become "?". False, with the text unchanged, when either name is unknown,
    // the conversion fails or its result is empty.
    bool ConvertBetweenCharsets(const QString& fromCharset, const QString& toCharset, std::string& text);

    // Byte-level forms for callers that hold bytes already. Encode sets lossy when a
    // character became "?"; both give false for an unknown code page or a failed
    // conversion.
    static bool Encode(int codePage, WideStringView text, std::string& out, bool* lossy = nullptr);
    static bool Decode(int codePage, std::string_view bytes, WideString& out);
    // The converter name behind a code page, or null when the table has none (tests).
    static const char* ConverterName(int codePage);
    // The MIME name that labels text in the code page ("windows-1250"); empty when unknown.
    static QString CharsetOfCodePage(int codePage);
    // Every code page of the table, in enumeration order.
    static std::vector<int> KnownCodePages();
};
