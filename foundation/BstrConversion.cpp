#include "foundation/BstrConversion.h"

#include "platform/CodePage.h"

BSTR StdStringToBstr(std::string_view bytes)
{
    if (bytes.size() > 0x7FFFFFF0u)
        return nullptr;
    const WideString wide = CodePageToWide(bytes, CP_ACP);
    return SysAllocStringLen(wide.data(), UINT(wide.size()));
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
