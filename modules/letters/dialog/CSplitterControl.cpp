/*
 * Turns mouse drags into clamped deltas for its owner. The bar never moves itself: it emits Moved,
 * and the owner's new layout changes its x, from which the next delta is measured.
 */
#include "modules/letters/dialog/CSplitterControl.h"

#include <QMouseEvent>
#include <QPainter>

CSplitterControl::CSplitterControl(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::SplitHCursor);
    setFixedWidth(6);
}

void CSplitterControl::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

int CSplitterControl::ClampedDelta(int x) const
{
    return std::clamp(x, m_minimum, m_maximum) - this->x();
}

void CSplitterControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressX = int(event->position().x());
}

void CSplitterControl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressX < 0)
        return;
    // Pressed at 3 with the bar at x 390, a pointer at 13 asks for 400 and so gives a delta of 10.
    const int delta = ClampedDelta(x() + int(event->position().x()) - m_pressX);
    if (delta != 0)
        emit Moved(delta);
}

void CSplitterControl::mouseReleaseEvent(QMouseEvent*)
{
    m_pressX = -1;
}

void CSplitterControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(width() / 2, 0, width() / 2, height());
}
