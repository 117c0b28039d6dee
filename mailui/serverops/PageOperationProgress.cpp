/*
 * Keeps a modal wait window responsive while an operation runs on a second thread. Run starts the
 * worker and spins a local event loop; the calls the operation makes on the window are posted to
 * that thread, and the worker's last post ends the loop. Cancel and SetConnection share a mutex,
 * so a connection is not cancelled after it has been taken back.
 */
#include "mailui/serverops/PageOperationProgress.h"

#include "mail/accounts/CPop3Connection.h"
#include "mailui/sending/CWaitForEmail.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>

#include <thread>

void PageOperationProgress::SetTexts(const QString& detail, const QString& main, const QString& caption)
{
    QMetaObject::invokeMethod(
        &m_window, [window = &m_window, detail, main, caption] { window->SetTexts(detail, main, caption); },
        Qt::QueuedConnection);
}

void PageOperationProgress::SetProgress(int percent)
{
    QMetaObject::invokeMethod(
        &m_window, [window = &m_window, percent] { window->SetProgress(percent); }, Qt::QueuedConnection);
}

void PageOperationProgress::Hide()
{
    QMetaObject::invokeMethod(
        &m_window, [window = &m_window] { window->hide(); }, Qt::QueuedConnection);
}

void PageOperationProgress::Show()
{
    QMetaObject::invokeMethod(
        &m_window,
        [this] {
            // Tested when the queued call runs, not when it is posted, so a Cancel in between does
            // not bring the window back.
            if (!IsCancelled())
                m_window.show();
        },
        Qt::QueuedConnection);
}

void PageOperationProgress::SetConnection(CPop3Connection* connection)
{
    std::lock_guard guard(m_connectionLock);
    m_connection = connection;
    // Passes on a Cancel that came before the connection was registered. Cancel sets the flag
    // before it takes the lock, so neither order loses it.
    if (m_connection && m_cancelled.load())
        m_connection->Cancel();
}

void PageOperationProgress::Cancel()
{
    m_cancelled = true;
    std::lock_guard guard(m_connectionLock);
    if (m_connection)
        m_connection->Cancel();
}

bool PageOperationProgress::Run(QWidget* parent, const std::function<bool(PageOperationProgress&)>& operation)
{
    CWaitForEmail window(TRUE, parent);
    window.setWindowModality(Qt::ApplicationModal);
    PageOperationProgress progress(window);
    // Cancel closes the window before the operation has ended; the operation learns of it
    // here and its socket waits end.
    QObject::connect(&window, &QDialog::finished, &window, [&progress] { progress.Cancel(); });
    QObject::connect(&window, &CWaitForEmail::CancelRequested, &window, [&progress] { progress.Cancel(); });
    window.show();

    QEventLoop loop;
    std::atomic<bool> result{false};
    std::thread worker([&] {
        result = operation(progress);
        // Queued, so a quit posted before exec starts is still handled.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    window.hide();
    return result.load();
}
