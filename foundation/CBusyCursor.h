#pragma once
// Shows a busy cursor over one window for the length of an operation (one local object per
// operation). With keep-minimum a very short operation still shows it long enough to be
// seen.
#include <QCursor>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class CBusyCursor {
public:
    // Shows the cursor at once; a null window does nothing.
    CBusyCursor(QWidget* window, const QCursor& cursor = QCursor(Qt::WaitCursor), bool keepMinimum = false);
    ~CBusyCursor();
    CBusyCursor(const CBusyCursor&) = delete;
    CBusyCursor& operator=(const CBusyCursor&) = delete;

    // Puts the window's previous cursor back.
    void Restore();

private:
    QPointer<QWidget> m_window;
    QCursor m_previous;
    bool m_hadCursor = false;
    bool m_shown = false;
    bool m_keepMinimum = false;
    QElapsedTimer m_shownFor;
};
