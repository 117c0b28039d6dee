/*
 * A timer calls Step, which moves the first lit block by one and turns round at the ends; painting
 * derives everything from that position. Start and Stop touch only the timer, so the sweep goes on
 * from where it stood.
 */
#include "foundation/controls/CKCBusyProgressCtrl.h"

#include <QPainter>

#include <algorithm>

CKCBusyProgressCtrl::CKCBusyProgressCtrl(QWidget* parent)
    : QWidget(parent)
{
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, &CKCBusyProgressCtrl::Step);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CKCBusyProgressCtrl::SetNumBlocks(int blocks)
{
    // At least five blocks, one more than the lit group: with four the only position would be 0,
    // and Step would turn round and still move to -1.
    m_blocks = std::max(blocks, kLitBlocks + 1);
    // Going from 20 blocks to 10 pulls position 16 back to 6, the last one that fits.
    m_position = std::min(m_position, m_blocks - kLitBlocks);
    update();
}

void CKCBusyProgressCtrl::Start()
{
    m_timer.start();
}

void CKCBusyProgressCtrl::Stop()
{
    m_timer.stop();
}

QSize CKCBusyProgressCtrl::sizeHint() const
{
    return {m_blocks * 12, 16};
}

void CKCBusyProgressCtrl::Step()
{
    const int last = m_blocks - kLitBlocks;
    // With 20 blocks the last position is 16; the step after it turns round and gives 15.
    if (m_position + m_direction < 0 || m_position + m_direction > last)
        m_direction = -m_direction;
    m_position += m_direction;
    update();
}

void CKCBusyProgressCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect().adjusted(1, 1, -1, -1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    // The width stays fractional so that the blocks fill the bar without rounding loss adding up.
    const qreal width = qreal(area.width() - 2) / m_blocks;
    const QColor lit = palette().color(QPalette::Highlight);
    const QColor unlit = palette().color(QPalette::Base);
    for (int block = 0; block < m_blocks; ++block) {
        const QRectF box(area.left() + 1 + block * width + 1, area.top() + 2, width - 2, area.height() - 4);
        const bool isLit = block >= m_position && block < m_position + kLitBlocks;
        painter.fillRect(box, isLit ? lit : unlit);
    }
}
