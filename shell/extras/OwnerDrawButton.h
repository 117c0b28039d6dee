#pragma once
// A push button that its owner draws: the painter function gets the button's rectangle and
// whether it is pressed.
#include <QPushButton>

#include <functional>

class OwnerDrawButton : public QPushButton {
public:
    using Painter = std::function<void(QPainter& painter, const QRect& rect, bool pressed)>;

    explicit OwnerDrawButton(Painter painter, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter m_painter;
};
