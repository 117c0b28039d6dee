/*
 * Maps the numbered desktop colours to roles of the application palette and packs the result as a
 * COLORREF. The palette is fetched on each call, so a changed theme shows at the next request.
 */
#include "foundation/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

COLORREF GetSysColor(int index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    // The caption shares its role with the selection, as caption text does with selected text, so
    // each pair keeps its contrast. Active is named so that the colour does not follow an inactive
    // window's group.
    case COLOR_ACTIVECAPTION:
        return QColorToColorRef(palette.color(QPalette::Active, QPalette::Highlight));
    case COLOR_WINDOW:
        return QColorToColorRef(palette.color(QPalette::Base));
    case COLOR_WINDOWFRAME:
        return QColorToColorRef(palette.color(QPalette::Shadow));
    case COLOR_HIGHLIGHT:
        return QColorToColorRef(palette.color(QPalette::Active, QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT:
        return QColorToColorRef(palette.color(QPalette::Active, QPalette::HighlightedText));
    case COLOR_BTNSHADOW:
        return QColorToColorRef(palette.color(QPalette::Dark));
    case COLOR_BTNHIGHLIGHT:
        return QColorToColorRef(palette.color(QPalette::Light));
    case COLOR_MENU:
        return QColorToColorRef(palette.color(QPalette::Window));
    case COLOR_MENUTEXT:
        return QColorToColorRef(palette.color(QPalette::WindowText));
    case COLOR_CAPTIONTEXT:
        return QColorToColorRef(palette.color(QPalette::Active, QPalette::HighlightedText));
    case COLOR_BTNFACE:
        return QColorToColorRef(palette.color(QPalette::Button));
    case COLOR_BTNTEXT:
        return QColorToColorRef(palette.color(QPalette::ButtonText));
    // Black is also a valid colour, so callers cannot recognise an unknown number by the result.
    default:
        return RGB(0, 0, 0);
    }
}
