/*
 * Turns the items of one day into rectangles inside the areas given in Params. Build filters the
 * items, splits them into band and main list, and hands each list to a layout routine that appends
 * to m_boxes, so one object serves one Build and box order follows call order. The timeline
 * routine also fills m_drawInfo, and the list routine sets the line count and dot flag. Times
 * become pixels through TimeToY, which keeps overlap groups and drawn boxes on the same scale.
 */
#include "plugins/calendar/views/CEventLayout.h"

#include "plugins/calendar/CAlarmEvent.h"

#include <algorithm>
#include <cmath>

namespace {
// The fraction of a DATE is the time of day: 45000.75 gives 0.75, which is 18:00.
double TimeOfDay(const COleDateTime& when)
{
    return when.m_dt - std::floor(when.m_dt);
}

struct Span {
    int top;
    int bottom;
};
} // namespace

CEventLayout::CEventLayout(const Params& params)
    : m_params(params)
{
}

// With top 100, first hour 8 and 30 pixels an hour, 10:30 is 630 minutes, 10.5 hours, and lands at
// 100 + 75 = 175. Times before the first hour clamp to top. The inner max keeps the clamp range
// valid when an area has shrunk so far that bottom lies above top.
int CEventLayout::TimeToY(int top, int bottom, DATE timeOfDay, int firstHour, int hourHeight)
{
    // Whole minutes, so that 10:20 does not come out as 10:19.999.
    const int minutes = int(std::lround(timeOfDay * 24 * 60));
    const double hours = minutes / 60 + (minutes % 60) / 60.0;
    const int y = top + int((hours - firstHour) * hourHeight);
    return std::clamp(y, top, std::max(top, bottom));
}

int CEventLayout::Y(DATE timeOfDay) const
{
    return TimeToY(m_params.eventArea.y(), BottomOf(m_params.eventArea), timeOfDay, m_params.firstHour,
                   m_params.hourHeight);
}

void CEventLayout::Build(const std::vector<CAlarmEvent*>& shownItems, bool leavePrivateOut)
{
    std::vector<CAlarmEvent*> band;
    std::vector<CAlarmEvent*> main;
    for (CAlarmEvent* item : shownItems) {
        if (!item->CoversDay(m_params.day) || (leavePrivateOut && item->m_bPrivate))
            continue;
        // Without an all-day area, as when a caller gives none, all-day items join the main list
        // instead of vanishing.
        if (item->m_bEventLastsAllDay && m_params.allDayArea)
            band.push_back(item);
        else
            main.push_back(item);
    }
    if (m_params.allDayArea)
        LayOutBand(band);
    if (m_params.kind == 0)
        LayOutList(main);
    else
        LayOutTimeline(main);
}

// Works in two passes: the first finds for each item the vertical extent of its overlap group and
// the number of spans in it, the second deals out columns and builds the boxes.
void CEventLayout::LayOutTimeline(const std::vector<CAlarmEvent*>& items)
{
    const QRect& area = m_params.eventArea;
    const int areaBottom = BottomOf(area);
    std::vector<Span> spans;
    for (CAlarmEvent* item : items) {
        Span span{Y(item->GetStartTimeOnDay(m_params.day)), Y(item->GetEndTimeOnDay(m_params.day))};
        // Short items count as one text line high here, because they are drawn that high and must
        // not cover a neighbour.
        if (span.bottom - span.top < m_params.lineHeight)
            span.bottom = span.top + m_params.lineHeight;
        span.bottom = std::min(span.bottom, areaBottom);
        spans.push_back(span);
    }
    m_drawInfo.assign(items.size(), EVENTDRAWINFO{});
    // Spans 90-110, 100-120 and 120-130: starting from the first, the second stretches the group
    // to 120, then the third touches 120 and stretches it to 130. Starting from the third reaches
    // 90-130 too, so the members agree on three columns.
    for (size_t i = 0; i < items.size(); ++i) {
        int gtop = spans[i].top;
        int gbottom = spans[i].bottom;
        // Grow the group until no item reaches out of it; spans that only touch join it.
        for (size_t j = 0; j < spans.size();) {
            const int tj = spans[j].top;
            const int bj = spans[j].bottom;
            bool grew = true;
            if (tj < gtop && gtop <= bj && bj <= gbottom)
                gtop = tj;
            else if (gtop <= tj && tj <= gbottom && gbottom < bj)
                gbottom = bj;
            else if (tj < gtop && bj > gbottom) {
                gtop = tj;
                gbottom = bj;
            } else
                grew = false;
            // After growth the scan restarts, since a span already passed may reach into the wider
            // group. It ends because each restart strictly widens the group within the outermost
            // spans.
            j = grew ? 0 : j + 1;
        }
        int count = 0;
        for (const Span& other : spans)
            if (other.top >= gtop && other.bottom <= gbottom)
                ++count;
        m_drawInfo[i] = EVENTDRAWINFO{0, std::max(count, 1), gbottom, gtop};
    }

    // Columns are counted in a copy, so the records behind DrawInfo keep column 0.
    std::vector<EVENTDRAWINFO> columns = m_drawInfo;
    const double columnWidth = area.width();
    for (size_t i = 0; i < items.size(); ++i) {
        const int c = columns[i].column;
        const int n = columns[i].columnCount;
        // The k-th item of a group in list order lands in column k.
        for (size_t j = 0; j < items.size(); ++j)
            if (spans[j].top >= columns[i].groupTop && spans[j].bottom <= columns[i].groupBottom)
                ++columns[j].column;
        // Three columns in a width of 120 have edges at 0, 40, 80 and 120. Columns before the last
        // give up one unit as a gap, so the first ends at 39.
        int left = area.x() + int(c * (columnWidth / n));
        int right = area.x() + int((c + 1) * (columnWidth / n));
        if (c < n - 1)
            right -= m_params.ux;
        CAlarmEvent* item = items[i];
        // A side that falls on another day runs to the edge of the area.
        int start = item->OccursOnDay(m_params.day) ? Y(TimeOfDay(item->m_tmStart)) : area.y();
        int end = item->EndsOnDay(m_params.day) ? Y(TimeOfDay(item->m_tmEnd)) : areaBottom;
        if (end - start < m_params.lineHeight)
            end = start + m_params.lineHeight;
        start = std::max(start, area.y());
        const int bottom = std::min(areaBottom, end) - 1;
        EventBox box;
        box.item = item;
        box.rect = FromEdges(left, start, right, bottom);
        m_boxes.push_back(box);
    }
}

void CEventLayout::LayOutList(const std::vector<CAlarmEvent*>& items)
{
    const QRect& area = m_params.eventArea;
    const int H = area.height();
    const int W = area.width();
    const int N = int(items.size());
    const int line = m_params.lineHeight;
    const int dotWidth = 10 * m_params.ux;
    const int dotHeight = 10 * m_params.uy;
    if (N == 0)
        return;
    int lines = N;
    if (double(H) / N < line) {
        if (line >= H) {
            lines = 0;
        } else {
            lines = H / line;
            const int perRow = W / dotWidth;
            while (lines > 0 && N - perRow * ((H - lines * line) / dotHeight) - lines > 0)
                --lines;
        }
    }
    m_lineCount = lines;
    m_hasDots = lines < N;
    const int lineRight = RightOf(area) - (m_hasDots ? m_params.ux : 0);
    // At least one per row, because this value divides below even when the cell is narrower than a
    // dot.
    const int perRow = std::max(1, W / dotWidth);
    for (int k = 0; k < N; ++k) {
        EventBox box;
        box.item = items[size_t(k)];
        if (k < lines) {
            const int top = area.y() + k * line;
            box.listLine = true;
            box.lastRow = k == lines - 1;
            box.rect = FromEdges(area.x(), top, lineRight, top + line - (box.lastRow ? 0 : m_params.uy));
        } else {
            const int d = k - lines;
            const int left = area.x() + d % perRow * dotWidth;
            const int top = area.y() + lines * line + d / perRow * dotHeight;
            box.dot = true;
            box.rect = QRect(left, top, dotWidth, dotHeight);
            // Dots that no longer fit into the cell are not drawn over its neighbours.
            if (!area.contains(box.rect))
                continue;
        }
        m_boxes.push_back(box);
    }
}

void CEventLayout::LayOutBand(const std::vector<CAlarmEvent*>& items)
{
    const QRect& band = *m_params.allDayArea;
    const int count = int(items.size());
    // Edges are computed from k times the exact width, so rounding does not add up: four items in
    // a width of 10 start at 0, 2, 5 and 7, and the last ends at 10.
    for (int k = 0; k < count; ++k) {
        const double width = double(band.width()) / count;
        int left = band.x() + int(k * width);
        int right = band.x() + int((k + 1) * width);
        if (k < count - 1)
            right -= m_params.ux;
        EventBox box;
        box.item = items[size_t(k)];
        box.listLine = true;
        box.rect = FromEdges(left, band.y(), right, BottomOf(band));
        m_boxes.push_back(box);
    }
}
