#pragma once
// One day: the date with the names of the two days before and after it to click on, a band
// of all-day items and the scrolling timeline where overlapping items stand side by side.
#include "plugins/calendar/views/CTimelineWnd.h"

class CDayViewCtrl : public CTimelineWnd {
public:
    enum Element { hotPrevArrow = -101, hotNextArrow = -102, hotPrevDay = -103, hotNextDay = -104,
                   hotTwoBefore = -105, hotTwoAfter = -106 };

    CDayViewCtrl(int controlId, QWidget* parent = nullptr);

    DATE DateTimeFromPoint(QPoint point) const override;
    void CollectEvents() override;
    void InvalidateEvents() override;
    bool ShowsDaysOff() const override { return true; }

    // The navigation element under the point, or CAL_HOT_NONE.
    int ElementAt(QPoint point) const;
    QRect ElementRect(int element) const;
    QString DateText() const;

protected:
    void Layout(const QPaintDevice& device, const QRect& rect) override;
    void Paint(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString NeighbourName(int days) const;

    CCalFont m_fontDate;
    CCalFont m_fontNear;
    CCalFont m_fontFar;
    QRect m_rcDate;
    // Two before, one before, one after, two after.
    QRect m_rcNames[4];
};
