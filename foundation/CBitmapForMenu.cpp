/*
 * Draws a program icon onto a filled background and keeps the result as a pixmap; the previous
 * picture is dropped before any step can fail.
 */
#include "foundation/CBitmapForMenu.h"

#include "foundation/IconHandle.h"
#include "foundation/SystemColors.h"

#include <QPainter>

BOOL CBitmapForMenu::CreateFromIcon(UINT iconId, COLORREF background, int x, int y, int width, int height,
                                    BOOL naturalSize)
{
    m_pixmap = QPixmap();
    HICON icon = LoadIconResource(iconId);
    const QImage picture = GetIconImage(icon);
    DestroyIcon(icon);
    if (picture.isNull() || width <= 0 || height <= 0)
        return FALSE;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(ColorRefToQColor(background));
    QPainter painter(&image);
    const QSize size = naturalSize ? picture.size() : QSize(16, 16);
    // The negated offset moves the icon left and up: x = 2 puts its left edge at -2, so two
    // columns are clipped.
    painter.drawImage(QRect(QPoint(-x, -y), size), picture);
    painter.end();
    m_pixmap = QPixmap::fromImage(image);
    return TRUE;
}
