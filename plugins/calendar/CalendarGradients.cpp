/*
 * Paints two-colour gradients for the calendar's views. FillGlassGradient and FillEventGradient
 * choose rectangles and shades and leave the painting to FillGradient, which does nothing when
 * GradientsAvailable says no or the rectangle is empty. The outline and corner pixels of
 * FillEventGradient are drawn outside that check.
 */
#include "plugins/calendar/CalendarGradients.h"

#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/CalendarDisplay.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPaintDevice>

bool GradientsAvailable(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    // device() is null while the painter is not active; that counts as no gradients.
    return UseThemes() && device && device->devType() != QInternal::Printer;
}

void FillGradient(QPainter& painter, const QRect& rect, COLORREF colour1, COLORREF colour2, bool vertical)
{
    if (!GradientsAvailable(painter) || rect.isEmpty())
        return;
    // Pixel centres of the first and last row (column) carry the two colours exactly.
    const QPointF from(rect.left() + 0.5, rect.top() + 0.5);
    const QPointF to = vertical ? QPointF(rect.left() + 0.5, rect.bottom() + 0.5) : QPointF(rect.right() + 0.5, rect.top() + 0.5);
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, ToQColor(colour1));
    gradient.setColorAt(1, ToQColor(colour2));
    painter.fillRect(rect, gradient);
}

void FillGlassGradient(QPainter& painter, const QRect& rect, COLORREF colour, bool vertical)
{
    QRect first = rect;
    QRect second = rect;
    if (vertical) {
        // Integer halving gives the odd row to the second half: 7 rows split into 3 and 4. With a
        // single row the first half is empty, FillGradient skips it, and the second covers the
        // whole rectangle.
        first.setHeight(rect.height() / 2);
        second.setTop(first.bottom() + 1);
    } else {
        first.setWidth(rect.width() / 2);
        second.setLeft(first.right() + 1);
    }
    FillGradient(painter, first, AdjustLightness(colour, 90), AdjustLightness(colour, 80), vertical);
    FillGradient(painter, second, AdjustLightness(colour, 60), AdjustLightness(colour, 77), vertical);
}

void FillEventGradient(QPainter& painter, const QRect& rect, COLORREF colour, bool outline)
{
    QImage* image = painter.device() && painter.device()->devType() == QInternal::Image ? static_cast<QImage*>(painter.device()) : nullptr;
    // QImage::pixel wants device coordinates, so the corner goes through the painter's transform
    // first.
    const QPoint corner = painter.transform().map(rect.topLeft());
    const bool keepCorners = image && image->rect().contains(corner);
    // Has to be read before the fill paints over it. This one top-left pixel supplies the colour
    // for all four corners.
    const QRgb background = keepCorners ? image->pixel(corner) : 0;
    FillGradient(painter, rect, colour, AdjustLightness(colour, -40), true);
    if (outline) {
        painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
        painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
    }
    if (!keepCorners)
        return;
    // The pen is changed only between save and restore, so the caller gets its own pen back.
    painter.save();
    painter.setPen(QColor::fromRgb(background));
    for (const QPoint& point : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
        painter.drawPoint(point);
    painter.restore();
}
