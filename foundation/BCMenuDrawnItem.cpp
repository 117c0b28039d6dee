/*
 * Draws one menu row through a supplied paint function and turns a left click on it into a trigger
 * of its action. Entering and leaving set the hover flag that puts a highlight behind the drawing.
 */
#include "foundation/BCMenuDrawnItem.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>

BCMenuDrawnItem::BCMenuDrawnItem(QAction* action, QSize size, BCMenu::PaintItem paint, QWidget* parent)
    : QWidget(parent)
    , m_action(action)
    , m_size(size)
    , m_paint(std::move(paint))
{
    setMinimumSize(size);
    setMouseTracking(true);
}

void BCMenuDrawnItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_hover && m_action->isEnabled())
        painter.fillRect(rect(), palette().color(QPalette::Highlight).lighter(170));
    m_paint(painter, rect());
}

void BCMenuDrawnItem::mouseReleaseEvent(QMouseEvent* event)
{
    // The release still arrives here after the mouse is dragged off the row, so the position test
    // lets the user back out of a click.
    if (event->button() == Qt::LeftButton && m_action->isEnabled() && rect().contains(event->position().toPoint()))
        m_action->trigger();
}

void BCMenuDrawnItem::enterEvent(QEnterEvent*)
{
    m_hover = true;
    update();
}

void BCMenuDrawnItem::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}
