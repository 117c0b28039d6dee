/*
 * Forwards each cell's painting to a function given at construction, so a list can draw its cells
 * without a delegate class of its own.
 */
#pragma once
// A list delegate that leaves the drawing of every cell to its owner.
#include <QPainter>
#include <QStyledItemDelegate>

#include <functional>

class RowPaintDelegate : public QStyledItemDelegate {
public:
    using PaintCell = std::function<void(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index)>;

    RowPaintDelegate(PaintCell paint, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_paint(std::move(paint))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Pen, brush or clipping set for one cell must not reach the next.
        painter->save();
        m_paint(*painter, option, index);
        painter->restore();
    }

private:
    PaintCell m_paint;
};
