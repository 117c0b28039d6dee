/*
 * Measures, places and paints one collapsible group of links. AddItem and SetCollapsed mark the
 * layout as changed; Measure then works out the height, Layout fixes the rectangles for it, and
 * Draw and the hit test rely on those rectangles, so Layout has to run before either. Collapsing
 * leaves the items in place but drops them from the height, the layout and the painting.
 */
#include "settings/CDirectUIGroup.h"

#include "foundation/SystemColors.h"
#include "settings/CDirectUIItem.h"
#include "settings/CWndDirectUI.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace {
constexpr double kBodyLightening = 0.85;
constexpr int kCornerRadius = 5;
constexpr int kCaptionTextInset = 10;
constexpr int kButtonInset = 5;
constexpr int kButtonTop = 4;
constexpr int kChevron = 4;
constexpr int kChevronGap = 3;
} // namespace

CDirectUIGroup::CDirectUIGroup(const QString& caption)
    : m_caption(caption)
{
}

// Defined here, where CDirectUIItem is complete; the header only declares it, and unique_ptr needs
// the full type to delete the items.
CDirectUIGroup::~CDirectUIGroup() = default;

// The group takes ownership of the item, so the caller must pass one made with new and must not
// delete it.
void CDirectUIGroup::AddItem(CDirectUIItem* item)
{
    m_items.emplace_back(item);
    m_layoutDirty = true;
}

void CDirectUIGroup::SetCollapsed(bool collapsed)
{
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    m_layoutDirty = true;
}

void CDirectUIGroup::SetCaptionHot(bool hot)
{
    if (hot)
        m_flags |= FLAG_CAPTION_HOT;
    else
        m_flags &= ~FLAG_CAPTION_HOT;
}

int CDirectUIGroup::Measure(const DirectUIMetrics& metrics)
{
    if (!m_layoutDirty)
        return m_height;
    m_height = metrics.captionHeight;
    if (!m_collapsed) {
        for (const auto& item : m_items)
            m_height += item->GetHeight(metrics.menuHeight);
    }
    m_layoutDirty = false;
    return m_height;
}

QRect CDirectUIGroup::ButtonRect() const
{
    // A caption 24 high gives a button of 24 - 2 * 4 = 16.
    const int diameter = m_captionRect.height() - 2 * kButtonTop;
    // QRect::right() is the last pixel inside, hence the + 1. With pixels 0 to 199 the button
    // starts at 199 - 5 - 16 + 1 = 179 and ends at 194, which leaves 5 free.
    return QRect(m_rect.right() - kButtonInset - diameter + 1, m_rect.top() + kButtonTop, diameter, diameter);
}

void CDirectUIGroup::Layout(const QRect& rect, const DirectUIMetrics& metrics, const QFont& font)
{
    m_rect = rect;
    m_captionRect = QRect(rect.left(), rect.top(), rect.width(), metrics.captionHeight);
    // ButtonRect reads m_rect and m_captionRect, so both have to be set first.
    const QRect button = ButtonRect();
    // Runs from the group's left edge to the button's right edge at the button's height; the
    // strips above and below don't react.
    m_captionHitRect = QRect(QPoint(rect.left(), button.top()), button.bottomRight());
    if (m_collapsed)
        return;
    int top = m_captionRect.bottom() + 1;
    for (const auto& item : m_items) {
        const int height = item->GetHeight(metrics.menuHeight);
        // One pixel stays free on each side for the body's border.
        item->Layout(QRect(rect.left() + 1, top, rect.width() - 2, height), font);
        top += height;
    }
}

void CDirectUIGroup::Draw(QPainter& painter, const QList<QPixmap>& images, const QPalette& palette,
                          const QFont& font) const
{
    const QColor caption = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor light = ColorRefToQColor(LightenColor(QColorToColorRef(caption), kBodyLightening));
    const QColor captionText = IsCaptionHot() ? light : palette.color(QPalette::Active, QPalette::HighlightedText);

    // The body first, so the caption covers its top border.
    const QRect body(QPoint(m_rect.left(), m_captionRect.bottom()), m_rect.bottomRight());
    painter.setPen(caption);
    painter.setBrush(light);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is shrunk
    // to stay inside the group.
    painter.drawRect(body.adjusted(0, 0, -1, -1));

    // The caption with rounded top corners.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(m_captionRect, kCornerRadius, kCornerRadius);
    // Squares off the lower corners; the winding fill makes the overlapping shapes one area.
    path.addRect(m_captionRect.adjusted(0, kCornerRadius, 0, 0));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path.simplified(), caption);
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QRect button = ButtonRect();
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    painter.setFont(bold);
    painter.setPen(captionText);
    const QRect textRect(QPoint(m_rect.left() + kCaptionTextInset, m_captionRect.top()),
                         QPoint(button.left() - 1, m_captionRect.bottom()));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(m_caption, Qt::ElideRight, qMax(0, textRect.width())));

    // The button: a circle with two chevrons, up while expanded, down while collapsed.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(light);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(button);
    painter.setPen(IsCaptionHot() ? light : palette.color(QPalette::Active, QPalette::HighlightedText));
    const QPoint centre = button.center();
    // Expanded, the arms run 4 down from the tip and the second chevron sits 3 higher; collapsed,
    // both are mirrored.
    const int direction = m_collapsed ? -1 : 1;
    for (int shift : {0, -direction * kChevronGap}) {
        const QPoint tip(centre.x(), centre.y() + shift);
        painter.drawLine(tip, tip + QPoint(-kChevron, direction * kChevron));
        painter.drawLine(tip, tip + QPoint(kChevron, direction * kChevron));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);

    if (m_collapsed)
        return;
    painter.setFont(font);
    for (const auto& item : m_items)
        item->Draw(painter, images, palette);
}
