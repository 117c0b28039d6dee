#include "upgrade/wizard/CNiceStatic.h"

#include "foundation/controls/CTrackLookButton.h"

#include <QPainter>
#include <QStyleOptionToolButton>

namespace LiveUpdate {

CNiceStatic::CNiceStatic(QWidget* parent)
    : QLabel(parent)
{
}

void CNiceStatic::paintEvent(QPaintEvent* event)
{
    if (!CTrackLookButton::UsesVisualStyles()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    QStyleOptionToolButton face;
    face.initFrom(this);
    face.rect = rect();
    face.state |= QStyle::State_Raised | QStyle::State_MouseOver | QStyle::State_AutoRaise | QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_PanelButtonTool, &face, &painter, this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect().adjusted(0, TEXT_TOP, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     text().left(MAX_TEXT));
}

} // namespace LiveUpdate
