/*
 * Passes paint requests to the printable window until Finish or Abandon sets m_finished.
 */
#include "plugins/calendar/views/CCalendarPrintPreview.h"

#include "plugins/calendar/views/CPrintableView.h"

CCalendarPrintPreview::CCalendarPrintPreview(CPrintableView* printable, QWidget* hidden, QWidget* parent)
    : QPrintPreviewWidget(&m_printer, parent)
    , m_printable(printable)
    , m_hidden(hidden)
{
    connect(this, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        if (!m_finished)
            m_printable->RenderPreview(*printer);
    });
}

void CCalendarPrintPreview::Finish()
{
    if (m_finished)
        return;
    // Set before the call, so a nested Finish returns at once and later paint requests are
    // ignored.
    m_finished = true;
    m_printable->PreviewClosed(m_hidden);
}
