#include "foundation/CBusyCursor.h"

#include <QThread>

namespace {
// Shown for less than this, the cursor stays a while longer so that it can be seen.
constexpr qint64 kMinimumShownMs = 300;
constexpr unsigned long kExtraShownMs = 400;
} // namespace

CBusyCursor::CBusyCursor(QWidget* window, const QCursor& cursor, bool keepMinimum)
    : m_window(window)
    , m_keepMinimum(keepMinimum)
{
    if (m_window == nullptr)
        return;
    m_hadCursor = m_window->testAttribute(Qt::WA_SetCursor);
    m_previous = m_window->cursor();
    m_window->setCursor(cursor);
    m_shownFor.start();
    m_shown = true;
}

CBusyCursor::~CBusyCursor()
{
    Restore();
}

void CBusyCursor::Restore()
{
    if (!m_shown)
        return;
    m_shown = false;
    if (m_keepMinimum && m_shownFor.elapsed() < kMinimumShownMs)
        QThread::msleep(kExtraShownMs);
    if (m_window == nullptr)
        return;
    if (m_hadCursor)
        m_window->setCursor(m_previous);
    else
        m_window->unsetCursor();
}
