#include "foundation/controls/CResizableSheetNonModal.h"

#include <QSizeGrip>
#include <QTabWidget>

CResizableSheetNonModal::CResizableSheetNonModal(const QString& caption, QWidget* parent, int firstPage)
    : CResizableSheet(caption, parent)
    , m_grip(new QSizeGrip(this))
{
    // A child of its owner, not a window: it takes the owner's place for its frame.
    setWindowFlags(Qt::Widget);
    SetActivePage(firstPage);
    m_grip->show();
}

void CResizableSheetNonModal::resizeEvent(QResizeEvent* event)
{
    CResizableSheet::resizeEvent(event);
    m_grip->move(width() - m_grip->width(), height() - m_grip->height());
    m_grip->raise();
    m_grip->show();
}
