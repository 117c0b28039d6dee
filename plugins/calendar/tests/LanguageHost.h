#pragma once
// A main window for the tests that answers language lines from the program's English
// language file, published in the main key's "HWND" as the running program does.
#include "foundation/CLang.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "platform/Bstr.h"
#include "platform/WindowHandle.h"

#include <gtest/gtest.h>

class LanguageHost {
public:
    LanguageHost()
    {
        EXPECT_TRUE(m_lang.Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        EXPECT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
        EXPECT_TRUE(WriteRegInt(u"HWND", int(m_window.Handle()), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    }
    ~LanguageHost() { WriteRegInt(u"HWND", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER); }

    CLang& Lang() { return m_lang; }

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_GET_LANGUAGE_TEXT) {
            const QString text = m_lang.GetText(int(wParam));
            if (!text.isEmpty())
                *reinterpret_cast<BSTR*>(lParam) = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size()));
        }
        return 0;
    }

    CLang m_lang;
    WindowHandle m_window{[this](UINT message, WPARAM w, LPARAM l) { return OnMessage(message, w, l); }};
};
