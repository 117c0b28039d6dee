#pragma once
// The module's application state: its own language table, read from the language file
// the main program names in the registry, and its application name (the caption of the
// module's boxes), language line 1881.
#include "platform/WinTypes.h"

#include <QString>

class CLang;
class QWidget;

class CFoliosetApp {
public:
    // Loads the language table when it holds no texts yet and sets the application name.
    static void InitInstance();
    static QString Name();
    static CLang& Lang();
    static QString Text(int line);
    // The line, or the English text when the table has none.
    static QString Text(int line, const QString& english);
    // Translates the window's text references through the module's table.
    static BOOL TranslateWindow(QWidget* window);
};
