#pragma once
// Language texts for modules without a language file of their own: the main window that
// the running program publishes in the main-key value "HWND" answers WM_GET_LANGUAGE_TEXT.
// The text is empty without such a window in this process or for a line it lacks.
#include <QString>

class HostLanguageText {
public:
    static QString Get(int line);
};
