#include "upgrade/wizard/CListCtrlUpdate.h"

#include "foundation/LangLine.h"
#include "foundation/SystemColors.h"

#include <QHeaderView>
#include <QPainter>

namespace LiveUpdate {

CListCtrlUpdate::CListCtrlUpdate(QWidget* parent)
    : CListCtrlExtra(parent)
{
}

void CListCtrlUpdate::paintEvent(QPaintEvent* event)
{
    CListCtrlExtra::paintEvent(event);
    if (GetItemCount() != 0)
        return;
    // The viewport starts below the headings; the text keeps its distance from the
    // list's own top.
    QPainter painter(viewport());
    const int top = std::max(0, EMPTY_TEXT_TOP - viewport()->y());
    const QRect area = viewport()->rect().adjusted(0, top, 0, 0);
    painter.fillRect(area, ColorRefToQColor(GetSysColor(COLOR_WINDOW)));
    painter.setFont(m_titleFont);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, LangLine(1448));
}

} // namespace LiveUpdate
