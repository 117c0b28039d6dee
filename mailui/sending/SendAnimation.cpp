/*
 * Draws a letter flying from a desk to a globe, one picture per timer tick. The timer advances the
 * frame number and asks for a repaint, and paintEvent works out the whole scene from that number
 * and the widget's size. Stop leaves the last frame standing; Play starts again at frame 0.
 */
#include "mailui/sending/SendAnimation.h"

#include <QPainter>
#include <QPainterPath>

SendAnimation::SendAnimation(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("1059"));
    setFixedSize(sizeHint());
    m_timer.setInterval(FRAME_MS);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % FRAME_COUNT;
        update();
    });
}

QSize SendAnimation::sizeHint() const
{
    return QSize(272, 60);
}

void SendAnimation::Play()
{
    m_frame = 0;
    m_timer.start();
    update();
}

void SendAnimation::Stop()
{
    m_timer.stop();
}

void SendAnimation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::black);
    const int h = height();
    // The desk the letter leaves and the globe it goes to.
    painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 2));
    painter.setBrush(QColor(0x50, 0x50, 0x50));
    painter.drawRect(QRect(8, h - 22, 40, 12));
    const QRectF globe(width() - 52, h / 2.0 - 20, 40, 40);
    painter.setBrush(QColor(0x20, 0x60, 0xC0));
    painter.drawEllipse(globe);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(globe.adjusted(12, 0, -12, 0));
    painter.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
    // The letter on an arc from the desk to the globe.
    const double t = double(m_frame) / (FRAME_COUNT - 1);
    // The flight starts over the middle of the desk, 8 + 40 / 2 = 28, and ends 8 short of the
    // globe's centre.
    const double startX = 28, endX = globe.center().x() - 8;
    const double x = startX + (endX - startX) * t;
    // The parabola is zero at both ends and highest half way. At height 60 the letter's centre
    // leaves y 30, climbs to about 4 and comes back to 30.
    const double y = (h - 30) - 4.0 * t * (1.0 - t) * (h - 34);
    const QRectF letter(x - 12, y - 8, 24, 16);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0xF0, 0xF0, 0xF0));
    painter.drawRect(letter);
    QPainterPath flap;
    flap.moveTo(letter.topLeft());
    flap.lineTo(letter.center());
    flap.lineTo(letter.topRight());
    painter.drawPath(flap);
}
