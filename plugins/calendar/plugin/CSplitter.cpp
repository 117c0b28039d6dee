/*
 * Computes the rectangles of a tree of splitter bars and draws nothing itself. SetArea on the root
 * clamps its bar and hands each pane to the child in it, whose SetArea does the same, so one call
 * settles the whole tree. m_position is the length of the first pane, and the bar begins right
 * behind it. For a drag, the caller finds the bar with BarAt, calls BeginDrag on it, then DragTo
 * for the mouse moves and EndDrag.
 */
#include "plugins/calendar/plugin/CSplitter.h"

CSplitter::CSplitter(int orientation, int firstMinimum, int secondMinimum, int position)
    : m_position(position)
    , m_firstMinimum(firstMinimum)
    , m_secondMinimum(secondMinimum)
    , m_orientation(orientation)
{
}

CSplitter* CSplitter::CreateFirst(int orientation, int firstMinimum, int secondMinimum, int position)
{
    // Replaces an earlier first child, whose pointers become invalid. The bar width is copied
    // once, so a later SetBarWidth on the parent does not reach the child. The child has no area
    // until the parent is next laid out.
    m_first = std::make_unique<CSplitter>(orientation, firstMinimum, secondMinimum, position);
    m_first->m_barWidth = m_barWidth;
    return m_first.get();
}

CSplitter* CSplitter::CreateSecond(int orientation, int firstMinimum, int secondMinimum, int position)
{
    m_second = std::make_unique<CSplitter>(orientation, firstMinimum, secondMinimum, position);
    m_second->m_barWidth = m_barWidth;
    return m_second.get();
}

int CSplitter::Clamp(int position, int total, int bar, int firstMinimum, int secondMinimum)
{
    // With total 500, bar 10 and a second minimum of 100 the limit is 440: position 441 jumps to
    // 490 and the second pane vanishes, while 440 is pulled back to 390 to give that pane its 100.
    if (position > total - bar - secondMinimum + secondMinimum / 2) {
        // The second pane would be smaller than half its minimum: it goes.
        position = total - bar;
    } else if (position >= firstMinimum - firstMinimum / 2) {
        // The second pane keeps its minimum before the first does: in a narrow area the
        // first pane shrinks, and goes once it is under half its minimum.
        if (position < firstMinimum)
            position = firstMinimum;
        if (total - bar - position < secondMinimum)
            position = total - bar - secondMinimum;
        // With total 150, bar 10 and both minima 100, position 80 is first raised to 100, then cut
        // to 40 for the second pane. As 40 is under half of the first minimum, the first pane
        // goes.
        if (position < firstMinimum - firstMinimum / 2)
            position = 0;
    } else {
        position = 0;
    }
    // An area shorter than the bar makes total - bar negative.
    return position < 0 ? 0 : position;
}

int CSplitter::Length() const
{
    return m_orientation == vertical ? m_area.width() : m_area.height();
}

void CSplitter::SetPosition(int position)
{
    m_position = position;
    // Before it has an area the position is kept as given (a stored one), to be clamped
    // against the first area.
    if (!m_area.isValid())
        return;
    m_position = Clamp(position, Length(), m_barWidth, m_firstMinimum, m_secondMinimum);
    Layout();
}

void CSplitter::SetArea(const QRect& area)
{
    m_area = area;
    // The clamped value replaces the old one, so growing the area again does not bring the earlier
    // position back.
    m_position = Clamp(m_position, Length(), m_barWidth, m_firstMinimum, m_secondMinimum);
    Layout();
}

QRect CSplitter::FirstPane() const
{
    // QRect's corner points are inclusive, hence the - 1: position 200 covers 0 to 199, a bar of
    // 10 covers 200 to 209, and the second pane starts at 210. Position 0 gives an empty
    // rectangle.
    if (m_orientation == vertical)
        return QRect(QPoint(m_area.left(), m_area.top()), QPoint(m_area.left() + m_position - 1, m_area.bottom()));
    return QRect(QPoint(m_area.left(), m_area.top()), QPoint(m_area.right(), m_area.top() + m_position - 1));
}

QRect CSplitter::Bar() const
{
    if (m_orientation == vertical)
        return QRect(m_area.left() + m_position, m_area.top(), m_barWidth, m_area.height());
    return QRect(m_area.left(), m_area.top() + m_position, m_area.width(), m_barWidth);
}

QRect CSplitter::SecondPane() const
{
    const int start = m_position + m_barWidth;
    if (m_orientation == vertical)
        return QRect(QPoint(m_area.left() + start, m_area.top()), m_area.bottomRight());
    return QRect(QPoint(m_area.left(), m_area.top() + start), m_area.bottomRight());
}

void CSplitter::Layout()
{
    if (m_first)
        m_first->SetArea(FirstPane());
    if (m_second)
        m_second->SetArea(SecondPane());
}

CSplitter* CSplitter::BarAt(QPoint point)
{
    if (Bar().contains(point))
        return this;
    for (CSplitter* child : {m_first.get(), m_second.get()})
        if (child != nullptr)
            if (CSplitter* hit = child->BarAt(point))
                return hit;
    return nullptr;
}

void CSplitter::BeginDrag(QPoint point)
{
    m_dragging = true;
    m_dragStartPosition = m_position;
    m_dragStartPoint = point;
}

bool CSplitter::DragTo(QPoint point)
{
    if (!m_dragging)
        return false;
    const int offset = m_orientation == vertical ? point.x() - m_dragStartPoint.x() : point.y() - m_dragStartPoint.y();
    const int before = m_position;
    // Measured from the start of the drag, not from the last position: after the pointer has
    // overshot a limit and come back, the bar meets it at the same spot.
    SetPosition(m_dragStartPosition + offset);
    return m_position != before;
}
