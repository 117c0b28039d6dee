#pragma once
// The light over today's header cell: across the middle of the rectangle every pixel's
// lightness rises from 0 at 20 % of the width to +33 at 40 %, stays to 60 % and falls back
// to 0 at 80 %. Worked per pixel on a copy of what the painter already drew there.
#include <QRect>

class QPainter;

void DrawLightRamp(QPainter& painter, const QRect& rect);
// The lightness added at column x of a rectangle width wide.
int LightRampDelta(int x, int width);
