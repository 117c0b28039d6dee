/*
 * Builds the preview window around a CCalendarPrintPreview, with menu and tool bar actions that go
 * straight to the view, the printable object or close(). Closing and destruction both call Finish
 * on the view, so either way of ending the preview reaches it.
 */
#include "plugins/calendar/views/CPrintPreviewFrameWnd.h"

#include "plugins/calendar/views/CCalendarPrintPreview.h"
#include "plugins/calendar/views/CPrintableView.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QToolBar>

CPrintPreviewFrameWnd::CPrintPreviewFrameWnd(CPrintableView* printable, QWidget* hidden)
    : m_printable(printable)
{
    // The frame deletes itself after a close, so a plain pointer to it must not be kept beyond
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    m_view = new CCalendarPrintPreview(printable, hidden, this);
    setCentralWidget(m_view);
    QAction* exit = menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    QToolBar* tools = addToolBar(QStringLiteral("preview"));
    m_print = tools->addAction(QStringLiteral("Print"));
    m_print->setObjectName(QStringLiteral("print"));
    connect(m_print, &QAction::triggered, this, [this] { m_printable->Print(FALSE); });
    QAction* zoomIn = tools->addAction(QStringLiteral("+"));
    connect(zoomIn, &QAction::triggered, m_view, [this] { m_view->zoomIn(); });
    QAction* zoomOut = tools->addAction(QStringLiteral("-"));
    connect(zoomOut, &QAction::triggered, m_view, [this] { m_view->zoomOut(); });
    QAction* close = tools->addAction(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QAction::triggered, this, &QWidget::close);
}

CPrintPreviewFrameWnd::~CPrintPreviewFrameWnd()
{
    // Covers a frame deleted without a close; after an ordinary close this is the second call of
    // Finish.
    m_view->Finish();
}

void CPrintPreviewFrameWnd::closeEvent(QCloseEvent* event)
{
    m_view->Finish();
    event->accept();
}
