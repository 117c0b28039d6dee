/*
 * Forwards each row's rectangle, number and selected state to the combo, and takes the row height
 * from it; the combo is also the QObject parent that deletes the delegate.
 */
#include "foundation/controls/FontPreviewItemDelegate.h"

#include "foundation/controls/CFontPreviewCombo.h"

#include <QPainter>

FontPreviewItemDelegate::FontPreviewItemDelegate(CFontPreviewCombo* combo)
    : QStyledItemDelegate(combo)
    , m_combo(combo)
{
}

void FontPreviewItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    m_combo->DrawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected, false);
}

QSize FontPreviewItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), m_combo->ItemHeight());
}
