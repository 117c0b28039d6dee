#pragma once
// The heading row of the sortable list: movable, clickable headings, the sort arrow on the
// right of the sorted heading, a tooltip on a heading whose text does not fit, and a
// signal when the mouse is released after a drag or a resize.
#include <QHeaderView>
#include <QPixmap>

class CListHeaderCtrl : public QHeaderView {
    Q_OBJECT
public:
    explicit CListHeaderCtrl(QWidget* parent = nullptr);

    // column -1 shows no arrow.
    void SetSortArrow(int column, bool ascending);
    int SortColumn() const { return m_sortColumn; }
    bool SortAscending() const { return m_ascending; }
    void SetTooltipsEnabled(bool enabled) { m_tooltips = enabled; }
    // The heading's text when it does not fit its width (arrow included), else empty.
    QString HeadingTooltip(int column) const;

    // The 10 by 10 arrows, drawn in the desktop's light and dark edge colours on black.
    static QPixmap MakeSortArrowBitmap(bool upward);

signals:
    void ReleasedCapture();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QPixmap m_arrows[2];
    int m_sortColumn = -1;
    bool m_ascending = true;
    bool m_tooltips = true;
};
