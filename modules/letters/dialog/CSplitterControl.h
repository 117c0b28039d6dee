#pragma once
// A vertical splitter bar: dragged with the mouse it moves within its range (the x
// positions, in its parent, its left edge may take) and reports each move's delta.
#include <QWidget>

class CSplitterControl : public QWidget {
    Q_OBJECT
public:
    explicit CSplitterControl(QWidget* parent = nullptr);

    void SetRange(int minimum, int maximum);
    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }
    // The move the bar would make to reach x, clamped to its range.
    int ClampedDelta(int x) const;

signals:
    void Moved(int delta);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_minimum = 0;
    int m_maximum = 0;
    int m_pressX = -1;
};
