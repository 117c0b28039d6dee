/*
 * Draws a progress value as a pie and reports left clicks. SetPos stores the position and asks for
 * a repaint when StepOf shows a visible change or an end is reached. paintEvent turns the position
 * into a fraction and RadialPoint turns that into the pie's moving edge, while the mouse handlers
 * switch the pressed look.
 */
#include "foundation/controls/CPieProgress.h"

#include "foundation/SystemColors.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

CPieProgress::CPieProgress(QWidget* parent)
    : QAbstractButton(parent)
    , m_background(GetSysColor(COLOR_BTNFACE))
    , m_pie(GetSysColor(COLOR_BTNHIGHLIGHT))
{
}

void CPieProgress::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    update();
}

int CPieProgress::StepOf(int position, int upper)
{
    // With an upper bound of 100, position 37 gives 18.5 and so step 18, and 39 gives step 19; an
    // upper bound of zero must not reach the division.
    return upper == 0 ? 0 : int(double(position) / upper * 50);
}

BOOL CPieProgress::SetPos(int position)
{
    const int oldStep = StepOf(m_position, m_upper);
    m_position = position;
    if (position > m_upper) {
        m_position = m_upper;
        return FALSE;
    }
    // Going from 1 to 0 of 100 stays in step 0, so the ends are tested on their own.
    if (position == 0 || position == m_upper || StepOf(position, m_upper) != oldStep)
        update();
    return TRUE;
}

BOOL CPieProgress::OffsetPos(int delta)
{
    return SetPos(m_position + delta);
}

void CPieProgress::SetTextStyle(int style)
{
    m_textStyle = style;
    update();
}

void CPieProgress::SetShadow(BOOL shadow)
{
    m_shadow = shadow;
    update();
}

void CPieProgress::SetColours(COLORREF background, COLORREF pie)
{
    m_background = background;
    m_pie = pie;
    update();
}

QPoint CPieProgress::RadialPoint(double f, int right, int bottom)
{
    // The point runs along straight lines between the middles of the four sides, not along the
    // ellipse: f = 0.125 in 100 x 100 gives (25, 25). An f of 1 matches no branch and keeps the
    // start point (0, h).
    const int r = right / 2;
    const int h = bottom / 2;
    double x = 0;
    double y = h;
    if (f >= 0 && f < 0.25) {
        x = 4 * f * r;
        y = (1 - 4 * f) * h;
    } else if (f == 0.25) {
        x = r;
        y = 0;
    } else if (f > 0.25 && f < 0.5) {
        x = r + r * 4 * (f - 0.25);
        y = h * 4 * (f - 0.25);
    } else if (f == 0.5) {
        x = right;
        y = h;
    } else if (f > 0.5 && f < 0.75) {
        x = r + r * (1 - 4 * (f - 0.5));
        y = h + h * 4 * (f - 0.5);
    } else if (f == 0.75) {
        x = r;
        y = bottom;
    } else if (f > 0.75 && f < 1) {
        x = r * (1 - 4 * (f - 0.75));
        y = h + h * (1 - 4 * (f - 0.75));
    }
    return QPoint(int(x), int(y));
}

void CPieProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect item = rect();
    painter.fillRect(item, ColorRefToQColor(m_background));
    QRect pie = item;
    if (m_textStyle != TEXT_NONE_WIDE)
        pie.setWidth(std::max(0, pie.width() - 25));
    const double fraction = m_upper == 0 ? 0 : double(m_position) / m_upper;
    // Top and left move in by two pixels while right and bottom stay, so the pie looks pushed in.
    if (m_pressed)
        pie = pie.adjusted(1, 1, -1, -1).translated(1, 1);

    const auto drawPie = [&](const QRect& area, const QColor& colour) {
        painter.setPen(colour);
        painter.setBrush(colour);
        const int right = area.width();
        const int bottom = area.height();
        const QPoint first = RadialPoint(fraction, right, bottom);
        const QPoint second(0, bottom / 2);
        if (first == second) {
            painter.drawEllipse(area);
            return;
        }
        // Counter-clockwise from the moving point back to nine o'clock.
        const double cx = right / 2.0;
        const double cy = bottom / 2.0;
        // Screen y grows downwards, so it is negated. At a quarter in 100 x 100 the point (50, 0)
        // gives start 90 and span 90, the upper left quarter; drawPie takes sixteenths of a
        // degree, so both become 1440.
        const double start = std::atan2(-(first.y() - cy), first.x() - cx) * 180 / M_PI;
        double span = 180 - start;
        while (span <= 0)
            span += 360;
        while (span > 360)
            span -= 360;
        painter.drawPie(area, int(start * 16), int(span * 16));
    };
    // Each pass is one pixel shorter, so the shadow stays visible below the pie, which is drawn
    // last.
    if (m_shadow) {
        const QColor shadow = ColorRefToQColor(GetSysColor(COLOR_BTNSHADOW));
        drawPie(pie, shadow);
        pie.setBottom(pie.bottom() - 1);
        drawPie(pie, shadow);
        pie.setBottom(pie.bottom() - 1);
    }
    drawPie(pie, ColorRefToQColor(m_pie));

    if (m_textStyle == TEXT_PERCENT) {
        const QFontMetrics metrics(font());
        const QRect line(item.left(), item.bottom() + 1 - metrics.height(), item.width(), metrics.height());
        painter.setPen(ColorRefToQColor(m_pie));
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1%").arg(m_position));
    }
}

void CPieProgress::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    update();
}

void CPieProgress::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    update();
    // The base class handler is not called, so the click is signalled here.
    emit clicked(false);
}
