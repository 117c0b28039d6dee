/*
 * Turns a label into a link that works by mouse and by keyboard. Both handlers end in FollowLink,
 * which opens the address, marks the link visited and then emits the signal. The setters and the
 * hover events change their fields and call UpdateLook, the one place that turns this state into
 * font, colour and tooltip.
 */
#include "foundation/CHyperLink.h"

#include "foundation/Utilities.h"
#include "platform/WideText.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {
constexpr int kShowNormal = 1;
} // namespace

CHyperLink::CHyperLink(QWidget* parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Without this a label detects rich text by itself and would render markup in a caption.
    setTextFormat(Qt::PlainText);
    UpdateLook();
}

CHyperLink::CHyperLink(const QString& text, const QString& url, QWidget* parent)
    : CHyperLink(parent)
{
    setText(text);
    SetURL(url);
}

void CHyperLink::SetURL(const QString& url)
{
    m_url = url;
    UpdateLook();
}

void CHyperLink::SetTipText(const QString& tip)
{
    m_tip = tip;
    UpdateLook();
}

void CHyperLink::SetColours(const QColor& link, const QColor& visited, const QColor& hover)
{
    m_link = link;
    m_visitedColour = visited;
    m_hover = hover;
    UpdateLook();
}

void CHyperLink::SetVisited(bool visited)
{
    m_visited = visited;
    UpdateLook();
}

void CHyperLink::UpdateLook()
{
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette colours = palette();
    // Hover wins over visited, so a used link still reacts to the mouse.
    colours.setColor(QPalette::WindowText,
                     m_hovering ? m_hover : m_visited ? m_visitedColour : m_link);
    setPalette(colours);
    setToolTip(m_tip.isEmpty() ? m_url : m_tip);
}

void CHyperLink::FollowLink()
{
    if (m_url.isEmpty())
        return;
    // Links belong to the program's own windows, not to received mail.
    OpenUrl(Wide(m_url), 0, kShowNormal);
    SetVisited(true);
    emit linkFollowed(m_url);
}

void CHyperLink::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    UpdateLook();
    QLabel::enterEvent(event);
}

void CHyperLink::leaveEvent(QEvent* event)
{
    m_hovering = false;
    UpdateLook();
    QLabel::leaveEvent(event);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the label before the release does not follow the link.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        FollowLink();
    QLabel::mouseReleaseEvent(event);
}

void CHyperLink::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        FollowLink();
        // Skipping the base call leaves the event accepted, so Enter does not go on to a dialog's
        // default button.
        return;
    }
    QLabel::keyPressEvent(event);
}
