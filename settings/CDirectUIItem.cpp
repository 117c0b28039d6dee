/*
 * Places and paints one text link of a pane and passes its click on as a command. Layout turns the
 * rectangle it is given into a text area and a tighter hit area, and HitTest and Draw work from
 * those stored rectangles, so Layout has to run before them. The mouse and enable calls change
 * bits in one state word that Draw and HitTest read; they paint nothing themselves and leave the
 * redraw to the caller.
 */
#include "settings/CDirectUIItem.h"

#include "foundation/SystemColors.h"
#include "settings/CWndDirectUI.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace {
constexpr int kTextInset = 10;
constexpr double kItemTextLightening = 0.15;
} // namespace

CDirectUIItem::CDirectUIItem(const QString& text, int commandId, int imageIndex)
    : m_text(text)
    , m_commandId(commandId)
    , m_imageIndex(imageIndex)
{
}

CDirectUIItem::~CDirectUIItem() = default;

QCursor CDirectUIItem::GetCursor() const
{
    return QCursor(Qt::PointingHandCursor);
}

BOOL CDirectUIItem::OnLButtonUp()
{
    // The owner is a QPointer and reads as null once the pane is destroyed; a click is then
    // dropped.
    if (m_owner != nullptr)
        m_owner->PostCommand(m_commandId);
    return FALSE;
}

BOOL CDirectUIItem::OnLButtonDown()
{
    return FALSE;
}

BOOL CDirectUIItem::OnMouseLeave()
{
    m_state &= ~STATE_HOT;
    return TRUE;
}

BOOL CDirectUIItem::OnMouseEnter()
{
    m_state |= STATE_HOT;
    return TRUE;
}

BOOL CDirectUIItem::Enable(BOOL enable)
{
    const int before = m_state;
    if (enable)
        m_state &= ~STATE_DISABLED;
    else
        m_state |= STATE_DISABLED;
    return before != m_state ? TRUE : FALSE;
}

void CDirectUIItem::ResolveImage(const std::vector<ToolbarButton>& toolbar)
{
    const int index = ToolbarCommandToIndex(toolbar, UINT(m_commandId));
    m_imageIndex = index <= 0 ? -1 : index;
}

BOOL CDirectUIItem::HitTest(int x, int y) const
{
    return !IsDisabled() && m_hitRect.contains(x, y) ? TRUE : FALSE;
}

void CDirectUIItem::Layout(const QRect& rect, const QFont& font)
{
    m_rect = rect;
    // With a picture and rect.left() at 0 the text starts at 10 + 20 = 30; without one it starts
    // at 10.
    const int left = rect.left() + kTextInset + (m_imageIndex >= 0 ? IMAGE_WIDTH : 0);
    m_textRect = QRect(QPoint(left, rect.top()), QPoint(rect.right() - kTextInset, rect.bottom()));
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(m_text, Qt::ElideRight, qMax(0, m_textRect.width()));
    // The hit area hugs the elided text, not the whole row, so a click in the blank space beside a
    // short link misses. A picture widens it by 20 to the left.
    const QRect extent = metrics.boundingRect(m_textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    m_hitRect = extent;
    if (m_imageIndex >= 0)
        m_hitRect.setLeft(m_hitRect.left() - IMAGE_WIDTH);
}

void CDirectUIItem::Draw(QPainter& painter, const QList<QPixmap>& images, const QPalette& palette) const
{
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    QColor text = IsHot() ? highlight
                          : ColorRefToQColor(LightenColor(QColorToColorRef(highlight), kItemTextLightening));
    if (IsDisabled())
        text = palette.color(QPalette::Disabled, QPalette::WindowText);
    painter.setPen(text);
    const QString shown = painter.fontMetrics().elidedText(m_text, Qt::ElideRight, qMax(0, m_textRect.width()));
    painter.drawText(m_textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (IsHot()) {
        painter.setPen(highlight);
        painter.drawLine(m_hitRect.left() + (m_imageIndex >= 0 ? IMAGE_WIDTH : 0), m_hitRect.bottom(),
                         m_hitRect.right(), m_hitRect.bottom());
    }
    // Neither SetImageIndex nor ResolveImage sees this list, so an index past its end is possible;
    // the item is then drawn as text alone.
    if (m_imageIndex < 0 || m_imageIndex >= images.size())
        return;
    const QPixmap& picture = images[m_imageIndex];
    const QPoint at(m_hitRect.left(), m_rect.top() + (m_rect.height() - picture.height()) / 2);
    painter.drawPixmap(at, picture);
    if (IsHot()) {
        // Blended half and half with the highlight colour, through the picture's own mask.
        QPixmap tinted = picture;
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        tint.fillRect(tinted.rect(), QColor(highlight.red(), highlight.green(), highlight.blue(), 128));
        tint.end();
        painter.drawPixmap(at, tinted);
    }
}

int CDirectUIItem::GetHeight(int menuHeight)
{
    // Worked out once and kept: a menu height of 24 gives 24 * 9 / 8 = 27. Later calls ignore
    // menuHeight until SetText puts -1 back.
    if (m_height < 0)
        m_height = menuHeight * 9 / 8;
    return m_height;
}

QString CDirectUIItem::GetText() const
{
    return m_text;
}

void CDirectUIItem::SetText(const QString& text)
{
    m_text = text;
    m_height = -1;
}
