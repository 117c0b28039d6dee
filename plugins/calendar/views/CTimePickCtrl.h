#pragma once
// A time grid: two rows of hours, a block of minutes in steps of 5 (coarse) or 1 (fine) and a
// button that switches between the two. The window keeps its ideal size, which grows with
// the fine minutes. As the time picker's pop-up it closes on a click outside it.
#include <QFont>
#include <QRect>
#include <QWidget>

class CTimePickCtrl : public QWidget {
public:
    // What the mouse is over: an hour (0-23), a minute (kMinute + 0-59), the switch button,
    // the AM or PM label, or nothing.
    static constexpr int kNone = -1;
    static constexpr int kMinute = 100;
    static constexpr int kSwitch = 200;
    static constexpr int kAmPm = 300;

    explicit CTimePickCtrl(QWidget* parent = nullptr, bool popup = false);

    void GetTime(int& hour, int& minute) const;
    // Limits hour to 0-23 and minute to 0-59; fine steps exactly when the minute is not a
    // multiple of 5; resizes to the ideal size and repaints.
    void SetTime(int hour, int minute);
    bool IsFine() const { return m_bFine; }
    QSize IdealSize() const;

    QRect HourArea() const { return m_rcHours; }
    QRect MinuteArea() const { return m_rcMinutes; }
    QRect SwitchButton() const { return m_rcSwitch; }
    // The cell of a target (an hour, a minute or kAmPm + 0/1), empty when it is not shown.
    QRect CellOf(int target) const;
    int TargetAt(QPoint point) const;
    QString HourLabel(int hour) const;
    // "LESS" with fine steps, "MORE" with coarse ones.
    QString SwitchText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void LayOut();
    void FitToIdealSize();
    int HourColumns() const;
    int MinuteRows() const { return m_bFine ? 10 : 2; }

    int m_nHour = 0;
    int m_nMinute = 0;
    bool m_bFine = false;
    bool m_bPopup = false;
    int m_nHover = kNone;
    int m_nPressed = kNone;
    QFont m_fontSwitch;
    QRect m_rcHours;
    QRect m_rcMinutes;
    QRect m_rcSwitch;
};
