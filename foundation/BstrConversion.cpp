/*
 * Converts BSTRs to and from byte strings and QString. Lengths come from the BSTR itself, not from
 * a terminator, so embedded zeros are kept.
 */
#include "foundation/BstrConversion.h"

#include "platform/CodePage.h"

BSTR StdStringToBstr(std::string_view bytes)
{
    if (bytes.size() > 0x7FFFFFF0u)
        return nullptr;
    // Filled in place: whole downloads travel in these, so no second wide copy is made.
    BSTR text = SysAllocStringLen(nullptr, UINT(bytes.size()));
    if (!text)
        return nullptr;
    // Converting each of the 256 byte values once turns the main loop into a plain table lookup.
    WCHAR units[256];
    for (int byte = 0; byte < 256; ++byte)
        units[byte] = CodePageByteToWide(static_cast<unsigned char>(byte), CP_ACP);
    // Without the cast, bytes from 0x80 up would index below the table where char is signed.
    for (size_t i = 0; i < bytes.size(); ++i)
        text[i] = units[static_cast<unsigned char>(bytes[i])];
    return text;
}

void BstrToStdString(std::string& out, BSTR text)
{
    if (!text)
        return;
    out = WideToCodePage(WideStringView(text, SysStringLen(text)), CP_ACP);
}

BSTR QStringToBstr(const QString& text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size()));
}

QString BstrToQString(BSTR text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t*>(text), SysStringLen(text)) : QString();
}

QString TakeBstrText(BSTR text)
{
    QString result = BstrToQString(text);
    SysFreeString(text);
    return result;
}
