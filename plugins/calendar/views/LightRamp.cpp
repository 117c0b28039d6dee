/*
 * Brightens the middle of a rectangle by copying the painted pixels out of the image, lightening
 * them column by column and drawing the copy back. It works only when the painter draws on a
 * QImage; on other devices it does nothing.
 */
#include "plugins/calendar/views/LightRamp.h"

#include "plugins/calendar/CalendarColors.h"

#include <QImage>
#include <QPainter>

int LightRampDelta(int x, int width)
{
    if (width <= 0)
        return 0;
    const double f = double(x) / width;
    if (f < 0.2 || f >= 0.8)
        return 0;
    // At x = 30 of 100 the rise is half done and gives int(16.5), so 16.
    if (f < 0.4)
        return int((f - 0.2) / 0.2 * 33);
    if (f < 0.6)
        return 33;
    return int((0.8 - f) / 0.2 * 33);
}

void DrawLightRamp(QPainter& painter, const QRect& rect)
{
    auto* image = dynamic_cast<QImage*>(painter.device());
    if (!image || rect.isEmpty())
        return;
    // Device pixels: the painter's transform maps the rectangle onto the image.
    const QRect area = painter.transform().mapRect(rect).intersected(image->rect());
    if (area.isEmpty())
        return;
    QImage copy = image->copy(area).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < copy.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x) {
            const int delta = LightRampDelta(x, copy.width());
            if (delta == 0)
                continue;
            const QRgb pixel = line[x];
            const COLORREF lighter = AdjustLightness(MakeColorRef(qRed(pixel), qGreen(pixel), qBlue(pixel)), delta);
            line[x] = qRgba(RedOf(lighter), GreenOf(lighter), BlueOf(lighter), qAlpha(pixel));
        }
    }
    painter.save();
    // The area is already in device pixels, so the transform must not be applied to it a second
    // time.
    painter.resetTransform();
    painter.setClipping(false);
    painter.drawImage(area.topLeft(), copy);
    painter.restore();
}
