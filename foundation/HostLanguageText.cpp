#include "foundation/HostLanguageText.h"

#include "foundation/CLang.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "platform/Bstr.h"
#include "platform/Messaging.h"

namespace {
// The main window, read again at every call so that a restarted host is found. The answers
// carry pointers, so only a window of this process can give them.
HWND HostWindow()
{
    const auto mainWindow = static_cast<HWND>(ReadRegInt(u"HWND", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    return mainWindow && IsWindowOfThisProcess(mainWindow) ? mainWindow : HWND(0);
}

QString TakeText(BSTR text)
{
    QString result = text ? QString::fromUtf16(reinterpret_cast<const char16_t*>(text), SysStringLen(text)) : QString();
    SysFreeString(text);
    return result;
}
} // namespace

QString HostLanguageText::Get(int line)
{
    const HWND mainWindow = HostWindow();
    if (!mainWindow)
        return {};
    BSTR text = nullptr;
    SendMessage(mainWindow, WM_GET_LANGUAGE_TEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&text));
    return TakeText(text);
}

QString HostLanguageText::TranslateText(const QString& reference)
{
    const HWND mainWindow = HostWindow();
    if (!mainWindow)
        return {};
    // In and out: the host frees the reference it replaces.
    BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(reference.utf16()), static_cast<UINT>(reference.size()));
    SendMessage(mainWindow, WM_TRANSLATE_TEXT, 0, reinterpret_cast<LPARAM>(&text));
    return TakeText(text);
}

void HostLanguageText::TranslateWindow(HWND window)
{
    if (const HWND mainWindow = HostWindow())
        SendMessage(mainWindow, WM_TRANSLATE_WINDOW, static_cast<WPARAM>(window), 0);
}

void HostLanguageText::TranslateWindow(QWidget* window)
{
    TranslateWindowTexts(window, [](int line) { return Get(line); });
}
