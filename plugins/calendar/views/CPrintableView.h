#pragma once
// What a printable calendar window implements: its pages drawn on a printer, the options
// asked before printing, and the shared print loop and preview. A window prints one page
// unless its BeginPrinting sets another page count.
#include "platform/WinTypes.h"

class QPainter;
class QPrinter;
class QWidget;
class CPrintPreviewFrameWnd;

class CPrintableView {
public:
    virtual ~CPrintableView();

    // The options dialog, then the preview.
    virtual void PrintPreview() = 0;
    // With askOptions the options dialog first; the print dialog in any case.
    virtual void Print(BOOL askOptions) = 0;
    // Coordinates count from the paper's corner; the job has one page, the current page is 1.
    virtual void BeginPrinting(QPainter& painter, QPrinter& printer);
    virtual void EndPrinting(QPainter& painter, QPrinter& printer);
    virtual void PrintPage(QPainter& painter, QPrinter& printer);

    // The system print dialog, then the job on the chosen printer; FALSE when cancelled or
    // the job failed.
    BOOL DoPrint();
    // The print loop on a printer set up already: a page the printer fails aborts the job.
    BOOL PrintOn(QPrinter& printer);
    // The preview window, one at a time: while one is open a second request brings it to
    // the front. The window of the view is hidden meanwhile.
    void DoPrintPreview();
    // The open preview, or null.
    static CPrintPreviewFrameWnd* OpenPreview();

    bool IsBusy() const { return m_nBusy != 0; }
    // The window to hide while the preview is open.
    virtual QWidget* PrintedWindow() = 0;

    // The preview's end: the hidden window comes back.
    void PreviewClosed(QWidget* hidden);
    // The preview's pages.
    void RenderPreview(QPrinter& printer);

protected:
    // Non-zero while printed or previewed: the views then draw plainly.
    int m_nBusy = 0;
    // Set by BeginPrinting; the print loop moves the current page from 1 to the count.
    int m_nPageCount = 1;
    int m_nCurPage = 1;
};
