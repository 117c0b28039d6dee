#pragma once
// Colours of the calendar: COLORREF values (0x00BBGGRR) and the integer HLS conversion on the
// 0-240 scale of the system colour dialog, with which every colour is lightened or darkened.
#include "platform/WinTypes.h"

#include <QColor>

struct HlsColor {
    int hue;
    int lightness;
    int saturation;
};

constexpr COLORREF MakeColorRef(int red, int green, int blue)
{
    return COLORREF(red & 0xFF) | COLORREF(green & 0xFF) << 8 | COLORREF(blue & 0xFF) << 16;
}
constexpr int RedOf(COLORREF colour) { return int(colour & 0xFF); }
constexpr int GreenOf(COLORREF colour) { return int(colour >> 8 & 0xFF); }
constexpr int BlueOf(COLORREF colour) { return int(colour >> 16 & 0xFF); }
inline QColor ToQColor(COLORREF colour) { return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

HlsColor RgbToHls(COLORREF colour);
COLORREF HlsToRgb(int hue, int lightness, int saturation);
// The colour with its lightness moved by delta (kept within 0-240), hue and saturation kept.
COLORREF AdjustLightness(COLORREF colour, int delta);
