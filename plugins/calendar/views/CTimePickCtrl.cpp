/*
 * Draws a grid of hour and minute cells and turns clicks into a picked time. Hours, minutes,
 * labels and the switch button share one numbering of int targets; CellOf maps a target to its
 * rectangle and TargetAt searches those same rectangles, so painting and hit-testing agree. LayOut
 * derives the areas from the window size, which FitToIdealSize renews whenever the step width may
 * have changed. Mouse moves and presses update m_nHover and m_nPressed, and a choice takes effect
 * on release.
 */
#include "plugins/calendar/views/CTimePickCtrl.h"

#include "plugins/calendar/CalendarDateText.h"

#include "foundation/HostLanguageText.h"
#include "platform/COleDateTime.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kSelected(102, 153, 204);
const QColor kMinuteGround(231, 238, 236);
const QColor kSwitchHot(71, 126, 183);
const QColor kSwitchPressed(32, 99, 168);
const QColor kGridPen(32, 96, 199);
} // namespace

CTimePickCtrl::CTimePickCtrl(QWidget* parent, bool popup)
    : QWidget(parent, popup ? Qt::Popup : Qt::Tool)
    , m_bPopup(popup)
{
    // Without tracking, moves would arrive only while a button is held and no cell could light up
    // under the mouse.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setAutoFillBackground(true);
    if (popup) {
        // A pop-up is deleted once it closes, so its owner must not use the pointer after that.
        setAttribute(Qt::WA_DeleteOnClose);
        setFocusPolicy(Qt::NoFocus);
    }
    m_fontSwitch.setFamily(QStringLiteral("MS Sans Serif"));
    m_fontSwitch.setStyleHint(QFont::Serif);
    m_fontSwitch.setPixelSize(12);
    m_fontSwitch.setBold(true);
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // Comes last because it sizes the window, which needs m_fontSwitch set up.
    SetTime(now.GetHour(), now.GetMinute());
}

void CTimePickCtrl::GetTime(int& hour, int& minute) const
{
    hour = m_nHour;
    minute = m_nMinute;
}

void CTimePickCtrl::SetTime(int hour, int minute)
{
    m_nHour = std::clamp(hour, 0, 23);
    m_nMinute = std::clamp(minute, 0, 59);
    // The coarse grid has no cell for a minute such as 37, so the fine one is chosen to show the
    // selection; 35 returns to coarse steps.
    m_bFine = m_nMinute % 5 != 0;
    FitToIdealSize();
    update();
}

int CTimePickCtrl::HourColumns() const
{
    // The twelve-hour clock needs a thirteenth column for the AM and PM labels.
    return CalendarDateText::IsTwelveHourClock() ? 13 : 12;
}

QString CTimePickCtrl::SwitchText() const
{
    return HostLanguageText::Get(m_bFine ? 2022 : 2023);
}

QSize CTimePickCtrl::IdealSize() const
{
    const QFontMetrics numbers(font());
    const QFontMetrics button(m_fontSwitch);
    const int width = numbers.horizontalAdvance(QStringLiteral("0000")) * HourColumns();
    // Two hour rows plus ten fine or two coarse minute rows make 12 or 4. With digits 14 high and
    // a button font 16 high, that is 12 * 20 + 30 = 270 or 4 * 20 + 30 = 110.
    const int height = (m_bFine ? 12 : 4) * (numbers.height() + 6) + button.height() + 14;
    return {width, height};
}

void CTimePickCtrl::FitToIdealSize()
{
    setFixedSize(IdealSize());
    // Qt sends no resize event when the size stays the same and delays it for a hidden window, so
    // the areas are computed here at once.
    LayOut();
}

void CTimePickCtrl::resizeEvent(QResizeEvent*)
{
    LayOut();
}

void CTimePickCtrl::LayOut()
{
    // One pixel is held back at the right and bottom, since the closing grid lines are drawn at x
    // + width and y + height.
    const QRect client(0, 0, width() - 1, height() - 1);
    const QFontMetrics numbers(font());
    const QFontMetrics button(m_fontSwitch);
    m_rcHours = QRect(client.x(), client.y() + 1, client.width(), 2 * numbers.height() + 12);
    const int minutesTop = m_rcHours.y() + m_rcHours.height() + 2;
    const int buttonHeight = button.height() + 7;
    // The button is placed from the bottom up and the minutes get what is left. In a window 110
    // high with the same fonts as above, the hours take y 1 to 41, the button starts at 85 and the
    // minutes run from 43 for 41 pixels.
    m_rcSwitch = QRect(client.x() + 2, client.y() + client.height() - 1 - buttonHeight,
                       button.horizontalAdvance(SwitchText()) + 6, buttonHeight);
    // The minute cells stand above the switch button.
    m_rcMinutes = QRect(client.x() + 1, minutesTop, std::max(0, client.width() - 2),
                        std::max(0, m_rcSwitch.y() - 1 - minutesTop));
}

QString CTimePickCtrl::HourLabel(int hour) const
{
    if (CalendarDateText::IsTwelveHourClock())
        return QString::number((hour + 11) % 12 + 1);
    return QString::number(hour);
}

QRect CTimePickCtrl::CellOf(int target) const
{
    const int columns = HourColumns();
    const auto cell = [](const QRect& area, int columnCount, int rowCount, int column, int row) {
        // Both edges are computed from the whole width, so neighbours meet without gaps and the
        // rounding is spread: 100 pixels in 12 columns give edges at 0, 8, 16 and 25.
        const int left = area.x() + area.width() * column / columnCount;
        const int right = area.x() + area.width() * (column + 1) / columnCount;
        const int top = area.y() + area.height() * row / rowCount;
        const int bottom = area.y() + area.height() * (row + 1) / rowCount;
        return QRect(left, top, right - left, bottom - top);
    };
    if (target >= 0 && target < 24)
        return cell(m_rcHours, columns, 2, target % 12, target / 12);
    if (target == kAmPm || target == kAmPm + 1)
        return columns == 13 ? cell(m_rcHours, columns, 2, 12, target - kAmPm) : QRect();
    if (target >= kMinute && target < kMinute + 60) {
        const int minute = target - kMinute;
        const int step = m_bFine ? 1 : 5;
        // A minute between the coarse steps has no cell. Minute 35 is index 7 in coarse steps, so
        // column 1 of row 1; in fine steps it is column 5 of row 5.
        if (minute % step != 0)
            return {};
        const int index = minute / step;
        return cell(m_rcMinutes, 6, MinuteRows(), index % 6, index / 6);
    }
    if (target == kSwitch)
        return m_rcSwitch;
    return {};
}

int CTimePickCtrl::TargetAt(QPoint point) const
{
    if (m_rcSwitch.contains(point))
        return kSwitch;
    for (int hour = 0; hour < 24; ++hour)
        if (CellOf(hour).contains(point))
            return hour;
    for (const int label : {kAmPm, kAmPm + 1})
        if (CellOf(label).contains(point))
            return label;
    // Steps like the painting does, so only minutes on show are tried.
    for (int minute = 0; minute < 60; minute += m_bFine ? 1 : 5)
        if (CellOf(kMinute + minute).contains(point))
            return kMinute + minute;
    return kNone;
}

void CTimePickCtrl::paintEvent(QPaintEvent*)
{
    // Drawn whole into an image first, so that the grid never flickers.
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(palette().color(QPalette::Window));
    QPainter painter(&image);
    const QPen grid(kGridPen);
    const auto drawCell = [&](int target, const QColor& ground, const QString& text) {
        const QRect box = CellOf(target);
        // Hours and minutes have separate target ranges, so one test serves both. A selected cell
        // keeps its black text even under the mouse.
        const bool selected = (target == m_nHour) || (target == kMinute + m_nMinute);
        painter.fillRect(box, selected ? kSelected : ground);
        painter.setPen(target == m_nHover && !selected ? kRed : kBlack);
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    };
    painter.setFont(font());
    for (int hour = 0; hour < 24; ++hour)
        drawCell(hour, kWhite, HourLabel(hour));
    if (HourColumns() == 13) {
        painter.setPen(kBlack);
        painter.drawText(CellOf(kAmPm), Qt::AlignCenter | Qt::TextSingleLine, HostLanguageText::Get(1183));
        painter.drawText(CellOf(kAmPm + 1), Qt::AlignCenter | Qt::TextSingleLine, HostLanguageText::Get(1182));
    }
    // The lines come after the cells, whose fills would otherwise cover them.
    painter.setPen(grid);
    const int hoursBottom = m_rcHours.y() + m_rcHours.height();
    for (const int y : {m_rcHours.y(), m_rcHours.y() + m_rcHours.height() / 2, hoursBottom})
        painter.drawLine(m_rcHours.x(), y, m_rcHours.x() + m_rcHours.width(), y);
    for (int column = 0; column <= HourColumns(); ++column) {
        const int x = m_rcHours.x() + m_rcHours.width() * column / HourColumns();
        painter.drawLine(x, m_rcHours.y(), x, hoursBottom);
    }
    painter.fillRect(m_rcMinutes, kMinuteGround);
    for (int minute = 0; minute < 60; minute += m_bFine ? 1 : 5)
        drawCell(kMinute + minute, kMinuteGround, QString::number(minute));
    painter.setPen(grid);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_rcMinutes);
    QColor button = kSelected;
    // The pressed colour shows only while the mouse is still over the button, where a release
    // would count.
    if (m_nPressed == kSwitch && m_nHover == kSwitch)
        button = kSwitchPressed;
    else if (m_nHover == kSwitch)
        button = kSwitchHot;
    painter.fillRect(m_rcSwitch, button);
    painter.drawRect(m_rcSwitch);
    painter.setFont(m_fontSwitch);
    painter.setPen(kWhite);
    painter.drawText(m_rcSwitch, Qt::AlignCenter | Qt::TextSingleLine, SwitchText());
    painter.end();
    QPainter window(this);
    window.drawImage(0, 0, image);
}

void CTimePickCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // While the mouse is grabbed, moves from outside the window arrive as well and must count as
    // no target.
    const int target = rect().contains(point) ? TargetAt(point) : kNone;
    if (target == m_nHover)
        return;
    m_nHover = target;
    setCursor(target == kNone ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // A tool window grabs the mouse while it is over a target or pressed, so that it also learns
    // when the mouse leaves; a Qt pop-up receives such events anyway.
    if (!m_bPopup) {
        if (target != kNone || m_nPressed != kNone)
            grabMouse();
        else if (QWidget::mouseGrabber() == this)
            releaseMouse();
    }
    update();
}

void CTimePickCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Qt hands a pop-up the presses outside it too, and such a press dismisses it without changing
    // the time.
    if (m_bPopup && !rect().contains(point)) {
        close();
        return;
    }
    m_nPressed = TargetAt(point);
    m_nHover = m_nPressed;
    update();
}

void CTimePickCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    const int pressed = m_nPressed;
    m_nPressed = kNone;
    // Releasing on another target than the pressed one cancels the click. The AM and PM labels
    // pass this test but match no branch below, so they change nothing.
    if (pressed == kNone || pressed != TargetAt(event->position().toPoint())) {
        update();
        return;
    }
    if (pressed >= 0 && pressed < 24) {
        m_nHour = pressed;
    } else if (pressed >= kMinute && pressed < kMinute + 60) {
        m_nMinute = pressed - kMinute;
    } else if (pressed == kSwitch) {
        // The chosen minute is kept when the steps change. The refit is needed because both the
        // row count and the button's text differ.
        m_bFine = !m_bFine;
        FitToIdealSize();
    }
    update();
}
