#pragma once
// Screen width of short texts in the shared measuring font (14 pixels, thin, "Arial" or its
// metric twin), for fitting texts into columns and captions. Needs the GUI application.
#include "platform/WinTypes.h"

#include <QString>

// Width in pixels of the text with CR and LF removed.
int MeasureTextWidth(const QString& text);
// Drops characters from the end until the text is at most maxWidth pixels wide or empty;
// TRUE when it shortened the text. A character outside the basic plane goes as a whole.
BOOL FitTextToWidth(QString& text, int maxWidth);
