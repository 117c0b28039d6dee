#pragma once
// The print preview's own window: the pages of one printable window, its print button
// (which prints without asking for options again) and "E&xit". Closing it brings back the
// window that was hidden for it.
#include <QMainWindow>

class CPrintableView;
class CCalendarPrintPreview;

class CPrintPreviewFrameWnd : public QMainWindow {
public:
    CPrintPreviewFrameWnd(CPrintableView* printable, QWidget* hidden);
    ~CPrintPreviewFrameWnd() override;

    CPrintableView* Printable() const { return m_printable; }
    CCalendarPrintPreview* View() const { return m_view; }
    QAction* PrintAction() const { return m_print; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CPrintableView* m_printable;
    CCalendarPrintPreview* m_view;
    QAction* m_print;
};
