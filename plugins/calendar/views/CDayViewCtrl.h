#pragma once
// One day: the date with the names of the two days before and after it to click on, a band
// of all-day items and the scrolling timeline where overlapping items stand side by side.
#include "plugins/calendar/views/CNavigationHeader.h"
#include "plugins/calendar/views/CTimelineWnd.h"

class CDayViewCtrl : public CTimelineWnd {
public:
    CDayViewCtrl(int controlId, QWidget* parent = nullptr);

    DATE DateTimeFromPoint(QPoint point) const override;
    void CollectEvents() override;
    void InvalidateEvents() override;
    bool ShowsDaysOff() const override { return true; }

    const CNavigationHeader& Header() const { return m_header; }
    QString DateText() const;
    // The hot element of a header part: -101 and -102 the arrows, -103 and -104 the next
    // names, -105 and -106 the names two days away.
    static int ElementOf(CNavigationHeader::Part part);

protected:
    void Layout(const QPaintDevice& device, const QRect& rect) override;
    void Paint(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CNavigationHeader m_header;
};
