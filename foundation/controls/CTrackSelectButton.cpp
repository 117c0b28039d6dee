/*
 * Runs a button whose right-hand strip keeps its own edge and pressed state beside the hover and
 * pressed state of the base class. Mouse events are sorted by x into main part or strip; the main
 * part goes on to the base class, while the strip is handled here. The handlers only set state and
 * ask for a repaint, and paintEvent turns that state into edges, fills and the arrow. Whatever
 * takes the mouse, the focus or the enabled state away must flatten the strip too, because the
 * base class does not know of it.
 */
#include "foundation/controls/CTrackSelectButton.h"

#include "foundation/SystemColors.h"
#include "foundation/controls/ThemeApi.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

CTrackSelectButton::CTrackSelectButton(QWidget* parent)
    : CTrackLookButton(parent)
{
    m_reservedRight = STRIP_WIDTH;
    SetContentOffsets(0, -15);
}

CTrackSelectButton::CTrackSelectButton(const QString& text, QWidget* parent)
    : CTrackLookButton(text, parent)
{
    m_reservedRight = STRIP_WIDTH;
    SetContentOffsets(0, -15);
}

// The parameters come as lParam, then wParam, while the signal carries wParam first; mind the
// order when wiring either end.
void CTrackSelectButton::SetDropDownMessage(UINT message, LPARAM lParam, WPARAM wParam)
{
    m_dropDownMessage = message;
    m_dropDownLParam = lParam;
    m_dropDownWParam = wParam;
}

void CTrackSelectButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawButton(painter);
    const QRect client = rect();
    const bool enabled = isEnabled();
    const QRect strip(client.width() - STRIP_WIDTH, 0, STRIP_WIDTH, client.height());
    const int shift = m_stripEdge == EDGE_SUNKEN ? 1 : 0;
    const QColor arrowColour = ColorRefToQColor(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
    HTHEME theme = UsesThemeNow() ? ThemeApi::OpenThemeData(this, ThemeClass()) : nullptr;
    if (theme == nullptr) {
        // The fill has to come before the arrow and the edges, which are drawn on top of it.
        painter.fillRect(strip.adjusted(1, 1, -1, -1), FaceColour(m_hover != HOVER_NONE && m_stripPressed, m_hover != HOVER_NONE));
        DrawDropDownArrow(painter, client, shift, arrowColour);
        const QRect main(0, 0, client.width() - STRIP_WIDTH, client.height());
        const int mainEdge = m_hover == HOVER_PRESSED ? EDGE_SUNKEN : m_hover == HOVER_OVER ? EDGE_RAISED : EDGE_FLAT;
        // While the strip is held down the main part is drawn flat, so only one of the two looks
        // pressed.
        DrawEdge(painter, main, m_stripPressed ? EDGE_FLAT : mainEdge);
        DrawEdge(painter, strip, m_stripEdge);
    } else {
        if (m_stripPressed) {
            painter.save();
            // The pressed background is drawn for the whole button but clipped to its last 21
            // pixels, so the main part keeps its look. With a width of 100 the clip starts at x
            // 79, one pixel right of the strip's left edge.
            painter.setClipRect(QRect(client.width() - (STRIP_WIDTH - 1), 0, STRIP_WIDTH - 1, client.height()));
            ThemeApi::DrawThemeBackground(theme, painter, ThemeApi::TP_BUTTON, ThemeApi::STATE_PRESSED, client);
            painter.restore();
        }
        if (enabled && (m_hover != HOVER_NONE || IsSelected())) {
            // The etched line that parts the strip from the main part.
            const int x = strip.left();
            painter.setPen(ColorRefToQColor(GetSysColor(COLOR_BTNSHADOW)));
            painter.drawLine(x, 3, x, client.height() - 4);
            painter.setPen(ColorRefToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
            painter.drawLine(x + 1, 3, x + 1, client.height() - 4);
        }
        DrawDropDownArrow(painter, client, shift, arrowColour);
        ThemeApi::CloseThemeData(theme);
    }
}

// Sets both halves from one mouse position, so that at most one of them is pressed. With a width
// of 100, x 77 is the main part and x 78 the strip. The old values are kept for comparison,
// because moves arrive often and a repaint is wanted only when something changed.
void CTrackSelectButton::MoveOver(int x, bool leftDown)
{
    const int oldHover = m_hover;
    const int oldEdge = m_stripEdge;
    const bool oldPressed = m_pressed;
    const bool oldStripPressed = m_stripPressed;
    if (PointHitsMain(x, width())) {
        m_stripEdge = EDGE_RAISED;
        m_stripPressed = false;
        m_pressed = leftDown;
        m_hover = leftDown ? HOVER_PRESSED : HOVER_OVER;
    } else {
        m_hover = HOVER_OVER;
        m_pressed = false;
        m_stripPressed = leftDown;
        m_stripEdge = leftDown ? EDGE_SUNKEN : EDGE_RAISED;
    }
    if (oldHover != m_hover || oldEdge != m_stripEdge || oldPressed != m_pressed || oldStripPressed != m_stripPressed)
        update();
}

void CTrackSelectButton::enterEvent(QEnterEvent* event)
{
    CTrackLookButton::enterEvent(event);
    MoveOver(int(event->position().x()), event->buttons() & Qt::LeftButton);
}

void CTrackSelectButton::mouseMoveEvent(QMouseEvent* event)
{
    // Qt keeps sending moves to the widget while a button is held, even outside its rectangle, so
    // the strip must be let go here.
    if (!rect().contains(event->position().toPoint())) {
        CTrackLookButton::mouseMoveEvent(event);
        m_stripEdge = EDGE_FLAT;
        m_stripPressed = false;
        return;
    }
    MoveOver(int(event->position().x()), event->buttons() & Qt::LeftButton);
}

void CTrackSelectButton::leaveEvent(QEvent* event)
{
    m_stripEdge = EDGE_FLAT;
    m_stripPressed = false;
    CTrackLookButton::leaveEvent(event);
}

void CTrackSelectButton::PressStrip()
{
    setFocus(Qt::MouseFocusReason);
    m_hover = HOVER_OVER;
    m_stripEdge = EDGE_SUNKEN;
    m_stripPressed = true;
    update();
}

void CTrackSelectButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CTrackLookButton::mousePressEvent(event);
        return;
    }
    // The press test reaches one pixel further than the one for moves and releases: with a width
    // of 100, a press at x 78 belongs to the main part.
    if (PressHitsMain(int(event->position().x()), width())) {
        m_stripEdge = EDGE_RAISED;
        BasePress();
    } else {
        PressStrip();
    }
}

void CTrackSelectButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends a double click in place of the second press, so it is passed on as a press;
    // otherwise a fast second click would be lost.
    mousePressEvent(event);
}

void CTrackSelectButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CTrackLookButton::mouseReleaseEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const bool inside = rect().contains(at);
    // The place of the release decides, not that of the press: a release on the strip takes the
    // drop-down path below wherever the button went down.
    if (!inside || PointHitsMain(at.x(), width())) {
        m_stripEdge = inside ? EDGE_RAISED : EDGE_FLAT;
        m_stripPressed = false;
        BaseRelease(inside);
        return;
    }
    m_pressed = false;
    m_stripPressed = false;
    m_stripEdge = EDGE_RAISED;
    if (hasFocus())
        update();
    else
        setFocus(Qt::MouseFocusReason);
    if (m_dropDownMessage != 0) {
        // A directly connected handler runs to its end inside this emit, and the strip goes flat
        // only afterwards. Members are written after it returns, so the handler must not delete
        // the button.
        emit DropDownMessage(m_dropDownMessage, m_dropDownWParam, m_dropDownLParam);
        m_stripEdge = EDGE_FLAT;
        m_hover = HOVER_NONE;
        update();
    }
}

void CTrackSelectButton::focusOutEvent(QFocusEvent* event)
{
    m_stripEdge = EDGE_FLAT;
    CTrackLookButton::focusOutEvent(event);
}

void CTrackSelectButton::changeEvent(QEvent* event)
{
    // A disabled widget gets no mouse events, so no release would come to clear a strip that was
    // held down.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_stripEdge = EDGE_FLAT;
        m_stripPressed = false;
    }
    CTrackLookButton::changeEvent(event);
}
