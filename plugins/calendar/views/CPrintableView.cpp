/*
 * Runs the print jobs and the preview of a calendar window, while the drawing is left to the
 * virtual BeginPrinting, PrintPage and EndPrinting. DoPrint lets the user choose a printer and
 * hands it to PrintOn; RenderPreview walks the same sequence of pages for the preview. A static
 * pointer shared by all printable objects holds the one preview frame.
 */
#include "plugins/calendar/views/CPrintableView.h"

#include "plugins/calendar/views/CCalendarPrintPreview.h"
#include "plugins/calendar/views/CPrintPreviewFrameWnd.h"

#include "foundation/HostLanguageText.h"

#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace {
// A QPointer turns null by itself when the frame is deleted on closing, so later tests of it stay
// valid.
QPointer<CPrintPreviewFrameWnd>& Preview()
{
    static QPointer<CPrintPreviewFrameWnd> preview;
    return preview;
}
} // namespace

CPrintableView::~CPrintableView()
{
    // Only the object on show takes the preview down with it. Abandon comes before the delete,
    // because the frame's destructor still calls Finish on the view.
    if (Preview() && Preview()->Printable() == this) {
        Preview()->View()->Abandon();
        delete Preview();
    }
}

void CPrintableView::BeginPrinting(QPainter& painter, QPrinter& printer)
{
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // The painter starts at the corner of the printable area. With margins of 100 pixels this
    // shifts it by (-100, -100), which makes (0, 0) the paper's corner.
    painter.translate(paper.topLeft() - page.topLeft());
    // An override that calls this base version has to set its own page count afterwards, or it is
    // reset to 1.
    m_nPageCount = 1;
    m_nCurPage = 1;
}

void CPrintableView::EndPrinting(QPainter&, QPrinter&)
{
}

void CPrintableView::PrintPage(QPainter&, QPrinter&)
{
}

BOOL CPrintableView::DoPrint()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Calvoro: ") + HostLanguageText::Get(248));
    printer.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&printer, PrintedWindow());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    if (dialog.exec() != QDialog::Accepted)
        return FALSE;
    return PrintOn(printer);
}

BOOL CPrintableView::PrintOn(QPrinter& printer)
{
    if (printer.docName().isEmpty())
        printer.setDocName(QStringLiteral("Calvoro: ") + HostLanguageText::Get(248));
    QPainter painter;
    if (!painter.begin(&printer))
        return FALSE;
    m_nBusy = 1;
    BeginPrinting(painter, printer);
    bool healthy = true;
    for (int page = 1; page <= m_nPageCount && healthy; ++page) {
        // Starting the painter has already opened page 1, so three pages need two calls of
        // newPage.
        if (page > 1 && !printer.newPage()) {
            healthy = false;
            break;
        }
        m_nCurPage = page;
        PrintPage(painter, printer);
        healthy = printer.printerState() != QPrinter::Error;
    }
    // Runs after a failed page too, so each BeginPrinting is matched.
    EndPrinting(painter, printer);
    m_nBusy = 0;
    if (!healthy) {
        printer.abort();
        painter.end();
        return FALSE;
    }
    return painter.end() ? TRUE : FALSE;
}

void CPrintableView::DoPrintPreview()
{
    if (IsBusy() && Preview()) {
        Preview()->activateWindow();
        Preview()->raise();
        return;
    }
    QWidget* hidden = PrintedWindow();
    m_nBusy = 1;
    auto* frame = new CPrintPreviewFrameWnd(this, hidden);
    Preview() = frame;
    if (hidden)
        hidden->hide();
    frame->setWindowTitle(HostLanguageText::Get(2037));
    frame->showMaximized();
}

CPrintPreviewFrameWnd* CPrintableView::OpenPreview()
{
    return Preview();
}

void CPrintableView::PreviewClosed(QWidget* hidden)
{
    if (hidden)
        hidden->show();
    m_nBusy = 0;
}

void CPrintableView::RenderPreview(QPrinter& printer)
{
    QPainter painter(&printer);
    BeginPrinting(painter, printer);
    for (int page = 1; page <= m_nPageCount; ++page) {
        // A refused page ends the loop early, but EndPrinting still follows.
        if (page > 1 && !printer.newPage())
            break;
        m_nCurPage = page;
        PrintPage(painter, printer);
    }
    EndPrinting(painter, printer);
}
