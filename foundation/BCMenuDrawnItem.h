#pragma once
// A menu row that paints itself (the title row and the chevron row of the managed
// menus). Clicking an enabled row chooses its action.
#include "foundation/BCMenu.h"

#include <QWidget>

class BCMenuDrawnItem : public QWidget {
public:
    BCMenuDrawnItem(QAction* action, QSize size, BCMenu::PaintItem paint, QWidget* parent = nullptr);

    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QAction* m_action;
    QSize m_size;
    BCMenu::PaintItem m_paint;
    bool m_hover = false;
};
