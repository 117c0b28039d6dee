/*
 * Supplies page hooks that agree to every change; derived pages override what they need.
 */
#include "foundation/controls/CResizablePage.h"

CResizablePage::CResizablePage(const QString& caption, QWidget* parent)
    : QWidget(parent)
    , m_caption(caption)
{
}

BOOL CResizablePage::OnSetActive()
{
    return TRUE;
}

BOOL CResizablePage::OnKillActive()
{
    return TRUE;
}
