#pragma once
// Language texts for modules without a language file of their own: the main window that
// the running program publishes in the main-key value "HWND" answers WM_GET_LANGUAGE_TEXT,
// WM_TRANSLATE_TEXT and WM_TRANSLATE_WINDOW. Without such a window in this process the
// texts are empty and windows stay as they are.
//
// Each of the three requests keeps its own cached main window and reads "HWND" again only
// once that window has gone, so each recovers on its own after the program restarts.
#include "platform/WinTypes.h"

#include <QString>

#include <string>

class QWidget;

class HostLanguageText {
public:
    // The language line's text; empty for a line the host lacks.
    static QString Get(int line);
    // The host's expansion of a text reference ("$<line> default" or "#<line> default").
    static QString TranslateText(const QString& reference);
    // Has the host replace the text references of the window's texts.
    static void TranslateWindow(HWND window);
    // The same for a window of this process, done here with the host's language lines; a
    // line the host does not give leaves the reference's own text.
    static void TranslateWindow(QWidget* window);
};

// The same requests for the 8-bit modules: texts in the system code page.
void HostTranslateWindow(HWND wnd);
std::string GetLanguageText(int line);
std::string HostTranslateText(const std::string& text);
