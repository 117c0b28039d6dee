/*
 * Converts colours between RGB and hue, lightness and saturation in integer arithmetic, adding
 * half of the divisor in most divisions to round. AdjustLightness goes through both conversions,
 * so small rounding differences are possible even with a delta of 0.
 */
#include "plugins/calendar/CalendarColors.h"

#include <algorithm>

namespace {
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

// One colour component for a hue: it rises from m1 to m2 over 0-39, stays at m2 up to 119, falls
// over 120-159 and is m1 beyond. With m1 0, m2 240 and hue 20 the result is 120.
int HueToValue(int m1, int m2, int hue)
{
    if (hue < 0)
        hue += kHlsMax;
    if (hue >= kHlsMax)
        hue -= kHlsMax;
    if (hue < kHlsMax / 6)
        return m1 + ((m2 - m1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return m2;
    if (hue < kHlsMax * 2 / 3)
        return m1 + ((m2 - m1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return m1;
}
} // namespace

HlsColor RgbToHls(COLORREF colour)
{
    const int r = RedOf(colour);
    const int g = GreenOf(colour);
    const int b = BlueOf(colour);
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    HlsColor hls{};
    hls.lightness = ((max + min) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    if (max == min) {
        hls.saturation = 0;
        hls.hue = kUndefinedHue;
        return hls;
    }
    const int range = max - min;
    // Neither divisor can be 0, as black and white have left above with max equal to min. Pure red
    // gives lightness 120, saturation 240 and hue 0.
    if (hls.lightness <= kHlsMax / 2)
        hls.saturation = (range * kHlsMax + (max + min) / 2) / (max + min);
    else
        hls.saturation = (range * kHlsMax + (2 * kRgbMax - max - min) / 2) / (2 * kRgbMax - max - min);
    const auto distance = [&](int component) { return ((max - component) * (kHlsMax / 6) + range / 2) / range; };
    if (r == max)
        hls.hue = distance(b) - distance(g);
    else if (g == max)
        hls.hue = kHlsMax / 3 + distance(r) - distance(b);
    else
        hls.hue = kHlsMax * 2 / 3 + distance(g) - distance(r);
    if (hls.hue < 0)
        hls.hue += kHlsMax;
    if (hls.hue >= kHlsMax)
        hls.hue -= kHlsMax;
    return hls;
}

COLORREF HlsToRgb(int hue, int lightness, int saturation)
{
    // Grey has no usable hue, so kUndefinedHue is never evaluated.
    if (saturation == 0) {
        const int grey = lightness * kRgbMax / kHlsMax;
        return MakeColorRef(grey, grey, grey);
    }
    const int m2 = lightness <= kHlsMax / 2 ? (lightness * (kHlsMax + saturation) + kHlsMax / 2) / kHlsMax
                                            : lightness + saturation - (lightness * saturation + kHlsMax / 2) / kHlsMax;
    const int m1 = 2 * lightness - m2;
    const auto component = [&](int h) { return (HueToValue(m1, m2, h) * kRgbMax + kHlsMax / 2) / kHlsMax; };
    return MakeColorRef(component(hue + kHlsMax / 3), component(hue), component(hue - kHlsMax / 3));
}

COLORREF AdjustLightness(COLORREF colour, int delta)
{
    const HlsColor hls = RgbToHls(colour);
    // At 0 or 240 the result is black or white, from which the opposite delta cannot bring the hue
    // back.
    return HlsToRgb(hls.hue, std::clamp(hls.lightness + delta, 0, kHlsMax), hls.saturation);
}
