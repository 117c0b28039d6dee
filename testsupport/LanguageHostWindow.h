#pragma once
// A stand-in for the program's main window in module tests: a window of this process that
// answers the language messages from a language file and is published in "HWND" for as
// long as it lives. It counts the messages it answered.
#include "platform/WindowHandle.h"

#include <QString>

#include <atomic>

class LanguageHostWindow {
public:
    // Loads the file into the program's language table.
    explicit LanguageHostWindow(const QString& languageFile);
    ~LanguageHostWindow();

    HWND Handle() const { return m_window.Handle(); }
    // Writes this window's handle to "HWND" (done by the constructor).
    void Publish() const;
    int Answered() const { return m_answered; }

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    std::atomic<int> m_answered{0};
    WindowHandle m_window{[this](UINT message, WPARAM wParam, LPARAM lParam) { return OnMessage(message, wParam, lParam); }};
};
