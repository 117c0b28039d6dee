#pragma once
// The round progress indicator of the mail-check button: a pie that fills clockwise from
// nine o'clock, with a shadow, optionally the percentage below. It repaints at most once
// per 2 % and clicks like a button.
#include "platform/WinTypes.h"

#include <QAbstractButton>

class CPieProgress : public QAbstractButton {
    Q_OBJECT
public:
    // Text styles: no text with 25 pixels kept free on the right; the position as
    // "%d%%" along the bottom; no text over the whole width.
    static constexpr int TEXT_NONE = 0;
    static constexpr int TEXT_PERCENT = 1;
    static constexpr int TEXT_NONE_WIDE = 2;

    explicit CPieProgress(QWidget* parent = nullptr);

    void SetRange(int lower, int upper);
    // FALSE (and no repaint) when the position is above the upper bound, which it becomes.
    BOOL SetPos(int position);
    BOOL OffsetPos(int delta);
    int GetPos() const { return m_position; }
    void SetTextStyle(int style);
    void SetShadow(BOOL shadow);
    void SetColours(COLORREF background, COLORREF pie);

    // position / upper x 50, truncated: the pie's repaint step.
    static int StepOf(int position, int upper);
    // The moving end of the pie for the fraction f in a rectangle from (0, 0) to
    // (right, bottom).
    static QPoint RadialPoint(double fraction, int right, int bottom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_textStyle = TEXT_NONE_WIDE;
    bool m_pressed = false;
    int m_lower = 0;
    int m_upper = 100;
    int m_position = 0;
    BOOL m_shadow = TRUE;
    COLORREF m_background;
    COLORREF m_pie;
};
