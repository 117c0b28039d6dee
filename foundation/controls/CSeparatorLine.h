#pragma once
// An etched (or, styled, a toolbar separator) line across the widget: vertical when the
// widget is narrower than it is high, else horizontal.
#include <QWidget>

class CSeparatorLine : public QWidget {
    Q_OBJECT
public:
    explicit CSeparatorLine(QWidget* parent = nullptr);

    void Draw(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
};
