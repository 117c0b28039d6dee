#include "foundation/HostLanguageText.h"

#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "platform/Bstr.h"
#include "platform/Messaging.h"

QString HostLanguageText::Get(int line)
{
    const auto mainWindow = static_cast<HWND>(ReadRegInt(u"HWND", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    // The answer is a pointer, so only a window of this process can give it.
    if (!mainWindow || !IsWindowOfThisProcess(mainWindow))
        return {};
    BSTR text = nullptr;
    SendMessage(mainWindow, WM_GET_LANGUAGE_TEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&text));
    QString result = text ? QString::fromUtf16(reinterpret_cast<const char16_t*>(text), SysStringLen(text)) : QString();
    SysFreeString(text);
    return result;
}
