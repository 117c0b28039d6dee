#pragma once
// Drawing in the desktop's visual style, for the controls that offer a styled look beside
// their classic one. A theme is opened for a widget and a class ("BUTTON" or "TOOLBAR")
// and draws the parts of that class through the application's Qt style.
#include "platform/HResult.h"
#include "platform/WinTypes.h"

#include <QRect>
#include <QString>

class QPainter;
class QWidget;

struct ThemeData;
using HTHEME = ThemeData*;

class ThemeApi {
public:
    // Parts and states of the two classes.
    static constexpr int BP_PUSHBUTTON = 1;
    static constexpr int TP_BUTTON = 1;
    static constexpr int TP_SEPARATOR = 5;
    static constexpr int TP_SEPARATORVERT = 6;
    static constexpr int STATE_NORMAL = 1;
    static constexpr int STATE_HOT = 2;
    static constexpr int STATE_PRESSED = 3;
    static constexpr int STATE_DISABLED = 4;
    static constexpr int STATE_CHECKED = 5;

    // TRUE while the application has a style to draw with and styled drawing is on.
    static BOOL IsAppThemed();
    // Switches styled drawing for the whole process (on at start).
    static void SetAppThemed(BOOL themed);
    // Null for a class the style does not draw.
    static HTHEME OpenThemeData(QWidget* widget, const QString& className);
    static HRESULT CloseThemeData(HTHEME theme);
    // E_FAIL for a null theme or a part the class does not have.
    static HRESULT DrawThemeBackground(HTHEME theme, QPainter& painter, int part, int state, const QRect& rect);
};
