#pragma once
// The saved placement of a resizable window: "left,top,right,bottom,show,flags" of its
// normal rectangle, show state and placement flags, kept in a registry value, or in the
// application's profile when no root and no sub-key are given.
#include "platform/WinTypes.h"

#include <QRect>
#include <QString>

class QWidget;

class CResizableState {
public:
    // Show states and flags of a stored placement.
    static constexpr int SW_SHOWNORMAL = 1;
    static constexpr int SW_SHOWMINIMIZED = 2;
    static constexpr int SW_SHOWMAXIMIZED = 3;
    static constexpr int WPF_RESTORETOMAXIMIZED = 2;

    struct Placement {
        QRect normal;
        int showCmd = SW_SHOWNORMAL;
        int flags = 0;
    };

    explicit CResizableState(QWidget* window);

    BOOL SavePlacement(LPCWSTR valueName, LPCWSTR subKey, HKEY root);
    // TRUE when a stored placement parsed, lies on a screen and was applied; otherwise the
    // window stays where it is.
    BOOL RestorePlacement(LPCWSTR valueName, LPCWSTR subKey, HKEY root);

    static QString FormatPlacement(const Placement& placement);
    // FALSE unless the text holds six numbers and a rectangle of positive size.
    static bool ParsePlacement(const QString& text, Placement& placement);
    // A rectangle whose centre and top edge lie on one of the screens.
    static bool LiesOnScreen(const QRect& rect);

private:
    Placement ReadWindow() const;
    void ApplyToWindow(const Placement& placement);

    QWidget* m_window;
};
