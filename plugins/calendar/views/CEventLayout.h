#pragma once
// Where the items of one day go: a timeline with side-by-side columns for overlapping items,
// one line per item with overflow dots in a cell, or a band of all-day items. Painting and
// hit testing both take their boxes from here, so a point maps back to the item that was
// painted there.
#include "plugins/calendar/views/EVENTDRAWINFO.h"

#include "platform/COleDateTime.h"

#include <QRect>

#include <optional>
#include <vector>

class CAlarmEvent;

struct EventBox {
    CAlarmEvent* item = nullptr;
    QRect rect;
    bool dot = false;
    // A line of a cell, or an item of the all-day band.
    bool listLine = false;
    // The last row of a cell's lines (rows above end one device unit early).
    bool lastRow = true;
};

class CEventLayout {
public:
    struct Params {
        DATE day = 0;
        // 0 list (cells), 1 week timeline, 2 day timeline.
        int kind = 0;
        QRect eventArea;
        std::optional<QRect> allDayArea;
        int lineHeight = 16;
        int ux = 1;
        int uy = 1;
        int firstHour = 0;
        int hourHeight = 16;
    };

    explicit CEventLayout(const Params& params);

    // Lays out the items of the shown range that cover the day, in their order; private
    // items are left out when asked (printing without them).
    void Build(const std::vector<CAlarmEvent*>& shownItems, bool leavePrivateOut);

    // Band items first, then the main list, each in painting order.
    const std::vector<EventBox>& Boxes() const { return m_boxes; }
    // One record per timed item of a timeline's main list, before the columns were handed out.
    const std::vector<EVENTDRAWINFO>& DrawInfo() const { return m_drawInfo; }
    bool HasDots() const { return m_hasDots; }
    // Lines shown in a cell before its dots.
    int LineCount() const { return m_lineCount; }

    // top + (hours - first hour) x hour height, truncated and kept within [top, bottom].
    static int TimeToY(int top, int bottom, DATE timeOfDay, int firstHour, int hourHeight);
    // Right and bottom edges one past the last pixel, as the areas are given.
    static int RightOf(const QRect& rect) { return rect.x() + rect.width(); }
    static int BottomOf(const QRect& rect) { return rect.y() + rect.height(); }
    static QRect FromEdges(int left, int top, int right, int bottom)
    {
        return QRect(left, top, right - left, bottom - top);
    }

private:
    void LayOutTimeline(const std::vector<CAlarmEvent*>& items);
    void LayOutList(const std::vector<CAlarmEvent*>& items);
    void LayOutBand(const std::vector<CAlarmEvent*>& items);
    int Y(DATE timeOfDay) const;

    Params m_params;
    std::vector<EventBox> m_boxes;
    std::vector<EVENTDRAWINFO> m_drawInfo;
    bool m_hasDots = false;
    int m_lineCount = 0;
};
