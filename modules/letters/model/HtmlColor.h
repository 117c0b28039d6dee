#pragma once
// Colours of a template between COLORREF values and the "#rrggbb" texts of HTML.
#include "platform/WinTypes.h"

#include <QString>

// "#rrggbb", red (the low byte) first, lower-case hexadecimal.
QString FormatHtmlColor(COLORREF color);
// Only a non-empty text beginning with '#' is read; the leading '#' characters are taken off
// the caller's text. Anything else leaves the colour as it was.
void ParseHtmlColor(QString& text, COLORREF& color);
// The form the template's readers expect: "#rgb" widened to "#rrggbb", "rgb(r, g, b)" as
// "#rrggbb"; anything else (colour names, decimal numbers) as it is.
QString NormalizeHtmlColor(const QString& text);
