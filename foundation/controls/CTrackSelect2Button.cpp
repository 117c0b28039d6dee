/*
 * Draws the button through the base class and then lays an arrow over its right end. Only painting
 * is overridden; the mouse and click handling is inherited.
 */
#include "foundation/controls/CTrackSelect2Button.h"

#include "foundation/SystemColors.h"

#include <QPainter>

namespace {
constexpr int kStripWidth = 22;
}

CTrackSelect2Button::CTrackSelect2Button(QWidget* parent)
    : CTrackLookButton(parent)
{
    m_reservedRight = kStripWidth;
}

CTrackSelect2Button::CTrackSelect2Button(const QString& text, QWidget* parent)
    : CTrackLookButton(text, parent)
{
    m_reservedRight = kStripWidth;
}

void CTrackSelect2Button::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawButton(painter);
    const QRect client = rect();
    if (!UsesThemeNow() && GetAlign() != 2) {
        // With a width of 100 the strip covers x 78 to 99, and the fill, one pixel smaller on each
        // side, leaves the outer border visible.
        const QRect strip(client.width() - kStripWidth, 0, kStripWidth, client.height());
        painter.fillRect(strip.adjusted(1, 1, -1, -1), FaceColour(m_hover != HOVER_NONE && m_pressed, m_hover != HOVER_NONE));
    }
    const QColor arrowColour = ColorRefToQColor(GetSysColor(isEnabled() ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
    DrawDropDownArrow(painter, client, m_hover == HOVER_PRESSED ? 1 : 0, arrowColour);
}
