#pragma once
// One bar of the calendar's splitter tree: it divides its area into two panes, each of which
// may hold a child splitter. The bar keeps each pane at its minimum while it can, and gives
// a pane up entirely once it would be smaller than half its minimum.
#include <QPoint>
#include <QRect>

#include <memory>

class CSplitter {
public:
    enum Orientation { vertical = 0, horizontal = 1 };

    CSplitter() = default;
    CSplitter(int orientation, int firstMinimum, int secondMinimum, int position);

    // Children take their parent's bar width; they are laid out in the two panes.
    CSplitter* CreateFirst(int orientation, int firstMinimum, int secondMinimum, int position);
    CSplitter* CreateSecond(int orientation, int firstMinimum, int secondMinimum, int position);
    CSplitter* First() const { return m_first.get(); }
    CSplitter* Second() const { return m_second.get(); }

    void SetBarWidth(int width) { m_barWidth = width; }
    int BarWidth() const { return m_barWidth; }
    int Orientation() const { return m_orientation; }
    int Position() const { return m_position; }
    // Clamped against the area and laid out again (kept as given while there is no area).
    void SetPosition(int position);

    // Stores the area, clamps the position and lays out the children.
    void SetArea(const QRect& area);
    const QRect& Area() const { return m_area; }
    QRect FirstPane() const;
    QRect SecondPane() const;
    QRect Bar() const;

    // The position the bar keeps in an area of that length (width for a vertical bar,
    // height for a horizontal one).
    static int Clamp(int position, int total, int bar, int firstMinimum, int secondMinimum);

    // Dragging: the bar under the point (this one, then the children's) starts a drag.
    CSplitter* BarAt(QPoint point);
    void BeginDrag(QPoint point);
    // Moves the dragged bar with the mouse; true when it moved.
    bool DragTo(QPoint point);
    void EndDrag() { m_dragging = false; }
    bool IsDragging() const { return m_dragging; }

private:
    void Layout();
    int Length() const;

    std::unique_ptr<CSplitter> m_first;
    std::unique_ptr<CSplitter> m_second;
    int m_barWidth = 10;
    int m_position = 0;
    int m_firstMinimum = 0;
    int m_secondMinimum = 0;
    int m_orientation = vertical;
    QRect m_area;
    bool m_dragging = false;
    int m_dragStartPosition = 0;
    QPoint m_dragStartPoint;
};
