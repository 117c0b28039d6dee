#pragma once
// Runs one server operation of the e-mail page on a worker thread while the page's wait
// window (CWaitForEmail with Cancel) is shown modally, so the window thread keeps painting
// and the Cancel button ends a socket wait at once. The operation reaches the window only
// through this object (queued to the window thread) and asks for boxes and password
// prompts through the dialog service.
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

class CPop3Connection;
class CWaitForEmail;
class QWidget;

class PageOperationProgress {
public:
    // Any thread: texts of the window (detail, main, caption; see CWaitForEmail::SetTexts).
    void SetTexts(const QString& detail, const QString& main, const QString& caption);
    void SetProgress(int percent);
    // Before a box: the box is not hidden behind the wait window.
    void Hide();
    void Show();
    bool IsCancelled() const { return m_cancelled.load(); }
    // The connection whose waits a Cancel ends; null while none is open.
    void SetConnection(CPop3Connection* connection);

    // The window thread: shows the wait window over parent, runs operation on a worker
    // thread and returns its result once it has ended.
    static bool Run(QWidget* parent, const std::function<bool(PageOperationProgress&)>& operation);

private:
    explicit PageOperationProgress(CWaitForEmail& window)
        : m_window(window)
    {
    }
    void Cancel();

    CWaitForEmail& m_window;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_connectionLock;
    CPop3Connection* m_connection = nullptr;
};
