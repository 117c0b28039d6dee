#pragma once
// Paints the cells after the first of a CListCtrlViewRich row that is unread, spam-marked
// or selected: the background and text colours, the heavy font for unread rows, the text
// placed by the column's alignment within the margins, and " ... " over the end of a text
// that does not fit. Other cells are left to the view's own painting. Qt paints only the
// visible rows.
#include <QStyledItemDelegate>

class CListCtrlViewRich;

class MessageCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr QRgb SPAM_COLOUR = 0xFF485D; // RGB(255, 93, 72)
    static constexpr QRgb SPAM_ON_SPAM_COLOUR = 0xFFB9B9; // RGB(255, 185, 185)
    static constexpr int ELLIPSIS_FROM_RIGHT = 16;

    explicit MessageCellDelegate(CListCtrlViewRich* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Draws text between left and right at top, aligned by the column's format, clipped to clip.
    static void DrawCellText(QPainter* painter, const QFontMetrics& metrics, int left, int right, int top,
                             const QString& text, Qt::Alignment alignment, const QRect& clip);

private:
    CListCtrlViewRich* m_list;
};
