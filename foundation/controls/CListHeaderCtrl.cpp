#include "foundation/controls/CListHeaderCtrl.h"

#include "foundation/SystemColors.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kArrowSize = 10;
constexpr int kTextMargin = 14;
constexpr int kArrowRoom = 20;
} // namespace

CListHeaderCtrl::CListHeaderCtrl(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_arrows[0] = MakeSortArrowBitmap(true);
    m_arrows[1] = MakeSortArrowBitmap(false);
}

QPixmap CListHeaderCtrl::MakeSortArrowBitmap(bool upward)
{
    QImage image(kArrowSize, kArrowSize, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        const QColor light = ColorRefToQColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        const QColor dark = ColorRefToQColor(GetSysColor(COLOR_BTNSHADOW));
        if (upward) {
            painter.setPen(light);
            painter.drawLine(5, 0, 10, 10);
            painter.drawLine(10, 9, 0, 9);
            painter.setPen(dark);
            painter.drawLine(0, 9, 5, 0);
        } else {
            painter.setPen(dark);
            painter.drawLine(0, 0, 10, 0);
            painter.drawLine(0, 0, 5, 9);
            painter.setPen(light);
            painter.drawLine(5, 9, 10, 0);
        }
    }
    // Black is the mask colour: it shows the heading through.
    for (int y = 0; y < kArrowSize; ++y)
        for (int x = 0; x < kArrowSize; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return QPixmap::fromImage(image);
}

void CListHeaderCtrl::SetSortArrow(int column, bool ascending)
{
    m_sortColumn = column;
    m_ascending = ascending;
    viewport()->update();
}

QString CListHeaderCtrl::HeadingTooltip(int column) const
{
    if (!m_tooltips || model() == nullptr || column < 0 || column >= count())
        return QString();
    const QString text = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    int needed = fontMetrics().horizontalAdvance(text) + kTextMargin;
    if (column == m_sortColumn)
        needed += kArrowRoom;
    return needed < sectionSize(column) ? QString() : text;
}

void CListHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (logicalIndex != m_sortColumn)
        return;
    const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    // The arrow follows the text, inside the heading.
    const int textEnd = rect.left() + 6 + fontMetrics().horizontalAdvance(text);
    const int x = std::min(textEnd + 8, rect.right() - kArrowSize - 4);
    if (x < rect.left() + 2)
        return;
    // The style may leave its own clip behind; the arrow belongs to the whole section.
    painter->save();
    painter->setClipRect(rect);
    painter->drawPixmap(x, rect.top() + (rect.height() - kArrowSize) / 2, m_arrows[m_ascending ? 0 : 1]);
    painter->restore();
}

void CListHeaderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    QHeaderView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit ReleasedCapture();
}

bool CListHeaderCtrl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int column = logicalIndexAt(help->pos());
        const QString tip = HeadingTooltip(column);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QHeaderView::viewportEvent(event);
}
