/*
 * Fetches language texts by sending messages to the main window and taking over the strings it
 * hands back. Each request first gets the window from its own CachedHostWindow, then passes the
 * address of a BSTR, which TakeText copies into a QString and frees. The 8-bit functions at the
 * end only convert to and from the system code page around the same calls.
 */
#include "foundation/HostLanguageText.h"

#include "foundation/CLang.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "platform/Bstr.h"
#include "platform/CodePage.h"
#include "platform/Messaging.h"

#include <atomic>

namespace {
// The main window as one request last found it. The answers carry pointers, so only a
// window of this process can give them.
class CachedHostWindow {
public:
    HWND Find()
    {
        HWND window = m_window.load(std::memory_order_relaxed);
        if (!window || !IsWindowOfThisProcess(window)) {
            window = static_cast<HWND>(ReadRegInt(u"HWND", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
            m_window.store(window, std::memory_order_relaxed);
        }
        // The value just read may be stale or belong to another process, so it is checked again. A
        // rejected handle stays cached but fails the first check on the next call, which reads the
        // registry value again.
        return window && IsWindowOfThisProcess(window) ? window : HWND(0);
    }

private:
    // Threads may overwrite it with the same value; nothing more is shared.
    std::atomic<HWND> m_window{0};
};

CachedHostWindow g_textWindow;
CachedHostWindow g_translateTextWindow;
CachedHostWindow g_translateWindowWindow;

QString TakeText(BSTR text)
{
    // SysStringLen gives the length, so zero characters inside the text are kept. A null BSTR
    // gives an empty text, and SysFreeString accepts null.
    QString result = text ? QString::fromUtf16(reinterpret_cast<const char16_t*>(text), SysStringLen(text)) : QString();
    SysFreeString(text);
    return result;
}
} // namespace

QString HostLanguageText::Get(int line)
{
    const HWND mainWindow = g_textWindow.Find();
    if (!mainWindow)
        return {};
    // Starts as null, so a request that the window leaves unanswered ends as an empty text.
    BSTR text = nullptr;
    SendMessage(mainWindow, WM_GET_LANGUAGE_TEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&text));
    return TakeText(text);
}

QString HostLanguageText::TranslateText(const QString& reference)
{
    const HWND mainWindow = g_translateTextWindow.Find();
    if (!mainWindow)
        return {};
    // In and out: the host frees the reference it replaces.
    BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(reference.utf16()), static_cast<UINT>(reference.size()));
    SendMessage(mainWindow, WM_TRANSLATE_TEXT, 0, reinterpret_cast<LPARAM>(&text));
    // Frees whichever text the variable holds now: the host's replacement, or the reference
    // allocated above if the host left it alone, which is then returned unchanged.
    return TakeText(text);
}

void HostLanguageText::TranslateWindow(HWND window)
{
    if (const HWND mainWindow = g_translateWindowWindow.Find())
        SendMessage(mainWindow, WM_TRANSLATE_WINDOW, static_cast<WPARAM>(window), 0);
}

void HostLanguageText::TranslateWindow(QWidget* window)
{
    TranslateWindowTexts(window, [](int line) { return Get(line); });
}

void HostTranslateWindow(HWND wnd)
{
    HostLanguageText::TranslateWindow(wnd);
}

std::string GetLanguageText(int line)
{
    return ToSystemCodePage(HostLanguageText::Get(line));
}

std::string HostTranslateText(const std::string& text)
{
    return ToSystemCodePage(HostLanguageText::TranslateText(FromSystemCodePage(text)));
}
