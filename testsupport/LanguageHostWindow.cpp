/*
 * Answers language requests sent as window messages, using the process-wide language table that
 * the constructor loads. Clients find the window through the handle stored in the registry, which
 * the destructor sets back to "0". Answers travel as BSTRs through a pointer in lParam, and the
 * receiver has to free them.
 */
#include "testsupport/LanguageHostWindow.h"

#include "foundation/CLang.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "platform/Bstr.h"

namespace {
BSTR NewBstr(const QString& text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size()));
}
} // namespace

LanguageHostWindow::LanguageHostWindow(const QString& languageFile)
{
    GetAppLang().Load(languageFile);
    Publish();
}

LanguageHostWindow::~LanguageHostWindow()
{
    WriteRegString(u"HWND", u"0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

void LanguageHostWindow::Publish() const
{
    CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY);
    WriteRegString(u"HWND", QString::number(Handle()), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

LRESULT LanguageHostWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GET_LANGUAGE_TEXT: {
        ++m_answered;
        const QString text = GetAppLang().GetText(int(wParam));
        // For an unknown text the caller's BSTR is left untouched, so the caller must have
        // initialised it.
        if (!text.isEmpty())
            *reinterpret_cast<BSTR*>(lParam) = NewBstr(text);
        return 0;
    }
    case WM_TRANSLATE_TEXT: {
        ++m_answered;
        auto* text = reinterpret_cast<BSTR*>(lParam);
        const QString reference =
            *text ? QString::fromUtf16(reinterpret_cast<const char16_t*>(*text), SysStringLen(*text)) : QString();
        // The reference was copied into a QString above, so the caller's string can be freed here
        // before its slot gets the translation.
        SysFreeString(*text);
        *text = NewBstr(TranslateTextRef(reference));
        return 0;
    }
    case WM_TRANSLATE_WINDOW:
        ++m_answered;
        return 0;
    default:
        return 0;
    }
}
