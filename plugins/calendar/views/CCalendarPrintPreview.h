#pragma once
// The pages in the preview window: drawn by the printable window's own print calls.
#include <QPrintPreviewWidget>

class CPrintableView;

class CCalendarPrintPreview : public QPrintPreviewWidget {
public:
    CCalendarPrintPreview(CPrintableView* printable, QWidget* hidden, QWidget* parent);

    // The preview ends: the hidden window is shown again and the printable is free. Once.
    void Finish();
    // The printable window goes away while its preview is open: nothing is handed back.
    void Abandon() { m_finished = true; }
    QPrinter& Printer() { return m_printer; }

private:
    QPrinter m_printer;
    CPrintableView* m_printable;
    QWidget* m_hidden;
    bool m_finished = false;
};
