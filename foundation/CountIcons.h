#pragma once
// Icons drawn at run time, square at the process-wide icon size (CIcon::GetIconSize): a
// square of a colour with a number or text on it (the accounts' new-mail icons), and an
// icon resource with a count over it and, optionally, a red cross (the main tray icon
// shows the day of the month this way). Each returns a new icon that the caller owns, as
// a rule handed at once to CIcon::SetIcon.
#include "foundation/IconHandle.h"

#include <QString>

HICON MakeTextIcon(COLORREF background, COLORREF textColour, const QString& text);
// The number as "%d"; 0 gives a plain square.
HICON MakeNumberIcon(COLORREF background, COLORREF textColour, int number);
// The icon resource stretched to the square (on the button-face colour where it is
// transparent) with the count over it when above 0, and a red cross when crossOut is set.
HICON MakeCountIcon(UINT iconResource, COLORREF textColour, int count, BOOL crossOut);

// The bold font height chosen for the text on a square of the size: the largest of 40
// down to 11 at which the text's width and height are both below the size, else 10.
int IconTextHeight(const QString& text, const QString& face, bool antialiased, int size);
