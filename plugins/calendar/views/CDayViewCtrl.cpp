#include "plugins/calendar/views/CDayViewCtrl.h"

#include "plugins/calendar/views/CalendarArithmetic.h"

#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/CalendarDisplay.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Day steps of the four names, in the order of m_rcNames.
constexpr int kNameSteps[4] = {-2, -1, 1, 2};
constexpr int kNameElements[4] = {CDayViewCtrl::hotTwoBefore, CDayViewCtrl::hotPrevDay, CDayViewCtrl::hotNextDay,
                                  CDayViewCtrl::hotTwoAfter};
} // namespace

CDayViewCtrl::CDayViewCtrl(int controlId, QWidget* parent)
    : CTimelineWnd(controlId, parent)
{
    m_fontDate.Create(15, 700, false, 0, QStringLiteral("Times New Roman"));
    m_fontNear.Create(13, 700, false, 0, QStringLiteral("Times New Roman"));
    m_fontFar.Create(12, 400, false, 0, QStringLiteral("Times New Roman"));
    for (int day = 0; day < 7; ++day)
        m_strDayNames[day] = CalendarDateText::LocalWeekdayName(day, false);
}

QString CDayViewCtrl::DateText() const
{
    return m_strDayNames[m_stDate.wDayOfWeek % 7] + QStringLiteral(", ")
           + FormatShortDate(CalendarArithmetic::ToDate(m_stDate));
}

QString CDayViewCtrl::NeighbourName(int days) const
{
    return m_strDayNames[(m_stDate.wDayOfWeek + 7 + days) % 7];
}

void CDayViewCtrl::Layout(const QPaintDevice& device, const QRect& r)
{
    CCalendarWnd::Layout(device, r);
    m_fontDate.ScaleToDevice(device);
    m_fontNear.ScaleToDevice(device);
    m_fontFar.ScaleToDevice(device);
    m_fontHour.ScaleToDevice(device);
    auto* paintDevice = &const_cast<QPaintDevice&>(device);
    const int ux = UnitX();
    const int uy = UnitY();
    const int w = r.width();
    const QFontMetrics dateMetrics(m_fontDate.Font(), paintDevice);
    const int cx = dateMetrics.horizontalAdvance(DateText());
    const int cy = dateMetrics.height();
    m_rcDate = QRect(r.x() + (w - cx) / 2, r.y() + int(0.2 * cy), cx + 4 * ux, cy);
    const int centres[4] = {w / 7, 2 * w / 7, 5 * w / 7, 6 * w / 7};
    for (int k = 0; k < 4; ++k) {
        const QFontMetrics metrics((k == 0 || k == 3 ? m_fontFar : m_fontNear).Font(), paintDevice);
        const int tw = metrics.horizontalAdvance(NeighbourName(kNameSteps[k]));
        const int th = metrics.height();
        m_rcNames[k] = QRect(r.x() + centres[k] - tw / 2 - 4 * ux, CEventLayout::BottomOf(m_rcDate) - th, tw + 4 * ux, th);
    }
    m_rcHeader = QRect(r.x(), r.y(), w, int(1.5 * cy));
    const int arrowTop = m_rcHeader.y() + (m_rcHeader.height() - 2 * (cy / 2)) / 2;
    m_rcPrev = QRect(r.x(), arrowTop, cy / 2, 2 * (cy / 2));
    m_rcNext = QRect(CEventLayout::RightOf(r) - cy / 2, arrowTop, cy / 2, 2 * (cy / 2));
    const int headerBottom = CEventLayout::BottomOf(m_rcHeader);
    const int top = std::min(headerBottom + m_nLineHeight + 4 * uy, CEventLayout::BottomOf(r));
    m_rcLabels = CEventLayout::FromEdges(r.x(), top, r.x() + LabelColumnWidth(device), CEventLayout::BottomOf(r));
    const int gridLeft = CEventLayout::RightOf(m_rcLabels) + ux;
    m_rcGrid = CEventLayout::FromEdges(gridLeft, top, std::max(gridLeft, CEventLayout::RightOf(r)), CEventLayout::BottomOf(r));
    m_rcItems = CEventLayout::FromEdges(gridLeft, headerBottom, CEventLayout::RightOf(m_rcGrid),
                                        std::max(headerBottom, CEventLayout::BottomOf(r)));
    LayOutHours(device, CEventLayout::RightOf(m_rcGrid) - 1);
}

void CDayViewCtrl::Paint(QPainter& painter)
{
    const CalendarPalette& colours = Palette();
    const int ux = UnitX();
    const int uy = UnitY();
    painter.setBackgroundMode(Qt::TransparentMode);
    FillHeaderBand(painter, m_rcHeader.adjusted(0, 0, ux, 2 * uy));
    painter.setFont(m_fontDate.Font());
    painter.setPen(ToQColor(colours.clrDeep));
    painter.drawText(m_rcDate, Qt::AlignCenter | Qt::TextSingleLine, DateText());
    if (!IsPrinting()) {
        for (int k = 0; k < 4; ++k) {
            const bool far = k == 0 || k == 3;
            painter.setFont((far ? m_fontFar : m_fontNear).Font());
            painter.setPen(ToQColor(AdjustLightness(colours.clrDeep, far ? 60 : 30)));
            painter.drawText(m_rcNames[k], Qt::AlignCenter | Qt::TextSingleLine, NeighbourName(kNameSteps[k]));
        }
        DrawArrow(painter, m_rcPrev, false, m_nHotElement == hotPrevArrow);
        DrawArrow(painter, m_rcNext, true, m_nHotElement == hotNextArrow);
    }
    const QPen outline(ToQColor(colours.clrDark), ux);
    const int labelRight = CEventLayout::RightOf(m_rcLabels);
    const int gridRight = CEventLayout::RightOf(m_rcGrid);
    const int gridBottom = CEventLayout::BottomOf(m_rcGrid);
    const int headerBottom = CEventLayout::BottomOf(m_rcHeader);
    painter.setPen(outline);
    painter.setBrush(ToQColor(colours.clrPale));
    painter.drawRect(CEventLayout::FromEdges(m_rcLabels.x(), m_rcLabels.y(), labelRight + 2 * ux, gridBottom));
    painter.drawLine(m_rcLabels.x(), headerBottom, gridRight, headerBottom);
    painter.setBrush(Qt::white);
    painter.drawRect(CEventLayout::FromEdges(labelRight + ux, m_rcGrid.y(), gridRight, gridBottom));
    painter.setBrush(Qt::NoBrush);

    painter.save();
    if (!IsPrinting())
        painter.setClipRect(CEventLayout::FromEdges(m_rcLabels.x(), m_rcGrid.y(), gridRight, gridBottom + uy));
    PaintHourLines(painter, gridRight - 6 * ux - ScrollBarWidth());
    painter.restore();
    painter.setPen(outline);
    painter.drawLine(labelRight + ux, m_rcLabels.y(), labelRight + ux, gridBottom);

    painter.save();
    if (!IsPrinting())
        painter.setClipRect(CEventLayout::FromEdges(m_rcLabels.x(), headerBottom + ux, gridRight, gridBottom - uy));
    const int scroll = IsPrinting() ? 0 : ScrollPos();
    const int left = m_rcGrid.x() + 12 * ux;
    const int right = std::max(left, gridRight - 12 * ux - ScrollBarWidth());
    const QRect events = CEventLayout::FromEdges(left, m_rcGrid.y() + uy - scroll, right,
                                                 m_rcGrid.y() + HourCount() * m_nHourHeight + uy - scroll);
    const QRect allDay = CEventLayout::FromEdges(left, headerBottom + 2 * uy, right, std::max(headerBottom + 2 * uy, m_rcGrid.y() - uy));
    const QRect day = CEventLayout::FromEdges(left, headerBottom + uy, right, std::max(headerBottom + uy, gridBottom));
    DrawEvents(painter, CalendarArithmetic::ToDate(m_stDate), events, &allDay, day, 2, CAL_VIEW_DAY);
    painter.restore();
}

void CDayViewCtrl::CollectEvents()
{
    const DATE day = CalendarArithmetic::ToDate(m_stDate);
    CollectEventsInRange(day, day);
}

DATE CDayViewCtrl::DateTimeFromPoint(QPoint point) const
{
    const DATE day = CalendarArithmetic::ToDate(m_stDate);
    if (m_rcGrid.contains(point))
        if (const std::optional<DATE> time = TimeInGrid(day, point.y()))
            return *time;
    return TodayAtCurrentTime(day);
}

void CDayViewCtrl::InvalidateEvents()
{
    update(CEventLayout::FromEdges(m_rcLabels.x(), m_rcHeader.y(), CEventLayout::RightOf(m_rcGrid) - ScrollBarWidth() - 6,
                                   CEventLayout::BottomOf(m_rcGrid) + 1));
}

QRect CDayViewCtrl::ElementRect(int element) const
{
    switch (element) {
    case hotPrevArrow:
        return m_rcPrev;
    case hotNextArrow:
        return m_rcNext;
    default:
        for (int k = 0; k < 4; ++k)
            if (kNameElements[k] == element)
                return m_rcNames[k];
    }
    return {};
}

int CDayViewCtrl::ElementAt(QPoint point) const
{
    for (const int element : {hotPrevArrow, hotNextArrow, hotPrevDay, hotNextDay, hotTwoBefore, hotTwoAfter})
        if (ElementRect(element).contains(point))
            return element;
    return CAL_HOT_NONE;
}

void CDayViewCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        CCalendarWnd::mousePressEvent(event);
        return;
    }
    if (m_rcItems.contains(point) && SelectAtPoint(point, event->modifiers().testFlag(Qt::ControlModifier)))
        return;
    int step = 0;
    switch (ElementAt(point)) {
    case hotPrevArrow:
    case hotPrevDay:
        step = -1;
        break;
    case hotNextArrow:
    case hotNextDay:
        step = 1;
        break;
    case hotTwoBefore:
        step = -2;
        break;
    case hotTwoAfter:
        step = 2;
        break;
    default:
        return;
    }
    CalendarArithmetic::AddDays(m_stDate, step);
    NormalizeDate(m_stDate, true);
    SetHotElement(ElementAt(point));
    update();
}

void CDayViewCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (TrackMouse(point))
        return;
    const int before = m_nHotElement;
    const int element = rect().contains(point) ? ElementAt(point) : CAL_HOT_NONE;
    if (SetHotElement(element)) {
        if (before != CAL_HOT_NONE || element != CAL_HOT_NONE)
            update();
        else
            InvalidateEvents();
    }
}

void CDayViewCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (ElementAt(point) != CAL_HOT_NONE || m_rcDate.contains(point))
        return;
    CCalendarWnd::mouseDoubleClickEvent(event);
}
