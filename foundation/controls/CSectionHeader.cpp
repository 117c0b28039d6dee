/*
 * Folds and unfolds a group of sibling controls by moving them and resizing their parent.
 * SetSectionEnd measures the section, so the controls must already be in place when it is called;
 * until it has found a height above 0, Collapse and Expand do nothing. A click toggles between the
 * two, which both gather the new rectangles first and hand them to MoveControls. The caption,
 * triangle and separator line are this widget's own, and the line is rebuilt when the text or size
 * changes.
 */
#include "foundation/controls/CSectionHeader.h"

#include "foundation/SystemColors.h"
#include "foundation/controls/CSeparatorLine.h"
#include "foundation/controls/ThemeApi.h"

#include <QMetaObject>
#include <QPainter>
#include <QPolygon>

CSectionHeader::CSectionHeader(const QString& caption, QWidget* parent)
    : QLabel(caption, parent)
{
    // The font is set before PlaceSeparator, which measures the caption with it.
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    setFont(bold);
    PlaceSeparator();
}

void CSectionHeader::SetCaption(const QString& caption)
{
    setText(caption);
    PlaceSeparator();
    update();
}

void CSectionHeader::PlaceSeparator()
{
    delete m_separator;
    const QFontMetrics metrics(font());
    m_placedFor = text();
    const QString measured = m_placedFor.isEmpty() ? m_placedFor : m_placedFor + QLatin1Char(' ');
    int top = 0;
    if (ThemeApi::IsAppThemed())
        top = metrics.height() / 3;
    // The line starts after the caption plus the 16 pixels that paintEvent leaves for the
    // triangle. A caption of 80 pixels, its trailing space included, puts it at 96; a narrower
    // header gives it width 0.
    const int left = metrics.horizontalAdvance(measured) + 16;
    m_separator = new CSeparatorLine(this);
    m_separator->setGeometry(left, top, std::max(0, width() - left), std::max(0, height() - top));
    m_separator->show();
}

void CSectionHeader::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    PlaceSeparator();
}

// Without a parent the section ends right under the header, which makes its height 0. With no
// control of that name it runs to the parent's bottom.
int CSectionHeader::SectionEnd() const
{
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return geometry().bottom() + 1;
    const QString name = QString::number(m_sectionEndId);
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && widget != this && widget->objectName() == name)
            return widget->geometry().top();
    }
    return parent->height();
}

void CSectionHeader::ComputeSectionHeight()
{
    // The 5 pixels stay as a gap after folding. A header at 10 with height 20 and an end control
    // at 130 give 130 - 30 - 5 = 95, so folding brings that control to 35.
    m_sectionHeight = std::max(0, SectionEnd() - (geometry().bottom() + 1) - 5);
}

void CSectionHeader::SetSectionEnd(int controlId)
{
    m_sectionEndId = controlId;
    ComputeSectionHeight();
}

void CSectionHeader::paintEvent(QPaintEvent*)
{
    // The caption may have been set as a label's text (by the language table).
    if (m_placedFor != text())
        PlaceSeparator();
    QPainter painter(this);
    const QColor colour = ColorRefToQColor(GetSysColor(COLOR_BTNTEXT));
    painter.setPen(colour);
    painter.drawText(QRect(16, 0, width() - 16, height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
    painter.setBrush(colour);
    const QPolygon triangle = m_collapsed ? QPolygon({QPoint(0, 3), QPoint(8, 7), QPoint(0, 11)})
                                          : QPolygon({QPoint(0, 3), QPoint(8, 3), QPoint(4, 11)});
    painter.drawPolygon(triangle);
}

void CSectionHeader::mousePressEvent(QMouseEvent* event)
{
    if (m_notifyMessage != UINT(-1)) {
        // The values are taken before the toggle below, because the queued call runs after
        // m_collapsed has changed.
        const UINT message = m_notifyMessage;
        const LPARAM folding = m_collapsed ? 0 : 1;
        QMetaObject::invokeMethod(this, [this, message, folding] { emit NotifyMessage(message, folding); },
                                  Qt::QueuedConnection);
    }
    if (m_collapsed)
        Expand();
    else
        Collapse();
    QLabel::mousePressEvent(event);
}

void CSectionHeader::Collapse()
{
    QWidget* parent = parentWidget();
    if (m_collapsed || m_sectionHeight == 0 || parent == nullptr)
        return;
    const int headerTop = geometry().top();
    // The end is read before anything moves. A control that reaches past it is not hidden but
    // shifted up with the rest.
    const int end = SectionEnd();
    QHash<QWidget*, QRect> moves;
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget == this || widget->isWindow())
            continue;
        const QRect place = widget->geometry();
        if (place.top() < headerTop)
            continue;
        if (place.top() + place.height() <= end) {
            // The offset is kept relative to the header, so Expand finds the right place even if
            // the header has moved meanwhile. A control at 50 under a header at 10 is stored as
            // 40.
            m_folded.insert(widget, place.top() - headerTop);
            widget->hide();
            moves.insert(widget, QRect(QPoint(place.left(), headerTop), place.size()));
        } else {
            moves.insert(widget, place.translated(0, -m_sectionHeight));
        }
    }
    MoveControls(moves, -m_sectionHeight);
    m_collapsed = TRUE;
    parent->update();
}

void CSectionHeader::Expand()
{
    QWidget* parent = parentWidget();
    if (!m_collapsed || m_sectionHeight == 0 || parent == nullptr)
        return;
    const int headerTop = geometry().top();
    QHash<QWidget*, QRect> moves;
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget == this || widget->isWindow() || m_folded.contains(widget))
            continue;
        const QRect place = widget->geometry();
        if (place.top() >= headerTop)
            moves.insert(widget, place.translated(0, m_sectionHeight));
    }
    // Folded controls return to their offset from the header's present top; they were left out of
    // the shift above.
    for (auto it = m_folded.cbegin(); it != m_folded.cend(); ++it)
        moves.insert(it.key(), QRect(QPoint(it.key()->x(), headerTop + it.value()), it.key()->size()));
    MoveControls(moves, m_sectionHeight);
    // Showing comes after moving, so the controls do not appear at the header's top first.
    for (QWidget* widget : m_folded.keys())
        widget->show();
    m_folded.clear();
    m_collapsed = FALSE;
    parent->update();
}

// Both callers have checked that there is a parent. Updates are held back so that the moves and
// the resize appear as one repaint.
void CSectionHeader::MoveControls(const QHash<QWidget*, QRect>& moves, int parentHeightChange)
{
    QWidget* parent = parentWidget();
    parent->setUpdatesEnabled(false);
    for (auto it = moves.cbegin(); it != moves.cend(); ++it)
        it.key()->setGeometry(it.value());
    parent->resize(parent->width(), parent->height() + parentHeightChange);
    parent->setUpdatesEnabled(true);
}
