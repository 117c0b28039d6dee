/*
 * Passes the whole painting of a button to a stored function; QPushButton's own drawing is not
 * called.
 */
#include "shell/extras/OwnerDrawButton.h"

#include <QPainter>

OwnerDrawButton::OwnerDrawButton(Painter painter, QWidget* parent)
    : QPushButton(parent)
    , m_painter(std::move(painter))
{
}

void OwnerDrawButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    m_painter(painter, rect(), isDown());
}
