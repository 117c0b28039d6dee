/*
 * Paints the cells of the message list that need a special look and leaves the others to the
 * standard delegate. For each cell after the first column, paint asks the list for the row's state
 * and picture, picks the colours and font, fills the cell and passes the text to DrawCellText.
 * That method places and clips the text, and relies on the painter's font, pen and background
 * having been set before.
 */
#include "mailui/MessageCellDelegate.h"

#include "mailui/CListCtrlViewRich.h"

#include <QPainter>

MessageCellDelegate::MessageCellDelegate(CListCtrlViewRich* list)
    : QStyledItemDelegate(list)
    , m_list(list)
{
}

// The right edge is exclusive. With left 5, right 105 and a text 40 wide, right alignment starts
// at 65 and centring at 35; a text 140 wide starts at 5 in either case, so its beginning stays
// visible.
void MessageCellDelegate::DrawCellText(QPainter* painter, const QFontMetrics& metrics, int left, int right, int top,
                                       const QString& text, Qt::Alignment alignment, const QRect& clip)
{
    const int width = metrics.horizontalAdvance(text);
    int start = left;
    if (alignment & Qt::AlignRight)
        start = std::max(left, right - width);
    else if (alignment & Qt::AlignHCenter)
        start = std::max(left, (left + right) / 2 - width / 2);
    painter->save();
    painter->setClipRect(clip);
    const int baseline = top + metrics.ascent();
    painter->drawText(start, baseline, text);
    if (width > right - left) {
        const QString ellipsis = QStringLiteral(" ... ");
        // QRect::right() is the last pixel inside, hence the + 1; adding RIGHT_MARGIN gives the
        // cell's right edge, from which the ellipsis is measured back.
        const int ellipsisLeft = clip.right() + 1 + CListCtrlViewRich::RIGHT_MARGIN - ELLIPSIS_FROM_RIGHT;
        // Covers the end of the text already drawn, so that the ellipsis does not overlap letters.
        painter->fillRect(QRect(ellipsisLeft, clip.top(), clip.right() + 1 - ellipsisLeft, clip.height()),
                          painter->background());
        painter->drawText(ellipsisLeft, baseline, ellipsis);
    }
    painter->restore();
}

void MessageCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    if (index.column() == 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const CListCtrlViewRich::RowState state = m_list->StateOfRow(index.row());
    const QPixmap image = m_list->CellImage(index.row(), index.column());
    // A picture takes precedence over the row's state, so this cell keeps the standard text even
    // when the row is unread or marked as spam. In a row 20 high, a picture 16 high starts 2 below
    // the top.
    if (!image.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
        painter->drawPixmap(option.rect.left() + 2, option.rect.top() + (option.rect.height() - image.height()) / 2, image);
        return;
    }
    if (!state.unread && !state.spam && !(selected && m_list->ShowSelectionAlways())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QPalette& palette = option.palette;
    const bool focused = m_list->hasFocus() && m_list->isEnabled();
    QColor background = palette.color(QPalette::Base);
    QColor textColour = palette.color(QPalette::ButtonText);
    if (selected && focused) {
        background = palette.color(QPalette::Active, QPalette::Highlight);
        textColour = palette.color(QPalette::Active, QPalette::HighlightedText);
    } else if (selected) {
        // A selected row without the focus changes its background alone and keeps the ordinary
        // text colour.
        background = palette.color(QPalette::Dark);
    }
    // Comes after the selection colours so that spam stays marked in selected rows too. The second
    // colour keeps the text readable where the background equals the spam colour.
    if (state.spam)
        textColour = QColor(background.rgb() == QColor(SPAM_COLOUR).rgb() ? SPAM_ON_SPAM_COLOUR : SPAM_COLOUR);
    QRect cell = option.rect;
    // The offset column moves by 1 + 12 - 1 = 12 pixels, other columns by 1.
    cell.setLeft(cell.left() + 1 + (index.column() == m_list->OffsetColumn() ? CListCtrlViewRich::OFFSET_INDENT - 1 : 0));
    // Must stay ahead of save(), which needs a matching restore().
    if (cell.width() <= 0)
        return;
    painter->save();
    // Fills the whole cell, not the indented part, so that no strip of old colour remains at the
    // left.
    painter->fillRect(option.rect, background);
    // DrawCellText uses this colour to clear the space behind the ellipsis.
    painter->setBackground(background);
    const QFont font = state.unread ? m_list->HeavyFont() : option.font;
    painter->setFont(font);
    painter->setPen(textColour);
    const QFontMetrics metrics(font);
    const QString text = index.data(Qt::DisplayRole).toString().left(CListCtrlViewRich::CELL_TEXT_LIMIT);
    const int top = cell.top() + (cell.height() - metrics.height()) / 2;
    // For a cell at x 10 and 100 wide without the offset, cell starts at 11, the clip covers 12 up
    // to 104, and the text is laid out from 16 to 104.
    const QRect clip(cell.left() + CListCtrlViewRich::LEFT_MARGIN, cell.top(),
                     cell.width() - CListCtrlViewRich::LEFT_MARGIN - CListCtrlViewRich::RIGHT_MARGIN, cell.height());
    const Qt::Alignment alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    DrawCellText(painter, metrics, cell.left() + CListCtrlViewRich::LEFT_MARGIN + 4, clip.right() + 1, top, text,
                 alignment, clip);
    painter->restore();
}
