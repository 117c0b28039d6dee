#pragma once
// The gradient fills of the views on a QPainter. They draw only where gradients are in use
// (themes on, not printing); the callers draw plain rectangles otherwise.
#include "platform/WinTypes.h"

#include <QRect>

class QPainter;

// Themes on and the painter not on a printer.
bool GradientsAvailable(const QPainter& painter);
// From colour1 at the top-left to colour2 at the bottom-right, top to bottom when vertical,
// else left to right.
void FillGradient(QPainter& painter, const QRect& rect, COLORREF colour1, COLORREF colour2, bool vertical);
// Two halves: lightness +90 to +80, then +60 to +77.
void FillGlassGradient(QPainter& painter, const QRect& rect, COLORREF colour, bool vertical);
// An item box: the colour down to lightness -40, the inner border in the painter's pen when
// outline is set, and on an image the four corner pixels kept as they were (round corners).
void FillEventGradient(QPainter& painter, const QRect& rect, COLORREF colour, bool outline);
