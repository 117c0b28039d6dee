/*
 * Stands in for real dialogs: a call is written to a log as one line of text, and message boxes
 * and password prompts then take the next answer from their own queue. One mutex guards the
 * queues, log and flags, so a test can script and inspect from another thread. A held box runs a
 * nested event loop with the mutex released, which lets IsHoldingBox and CloseOpenDialogs get in
 * while ShowMessageBox has not yet returned.
 */
#include "testsupport/ScriptedDialogPresenter.h"

#include <QEventLoop>

#include <utility>

ScriptedDialogPresenter::ScriptedDialogPresenter()
    : m_thread(std::this_thread::get_id())
{
}

void ScriptedDialogPresenter::AnswerNextBox(int answer)
{
    std::lock_guard lock(m_mutex);
    m_boxAnswers.push_back(answer);
}

void ScriptedDialogPresenter::AnswerNextPassword(std::optional<QString> password)
{
    std::lock_guard lock(m_mutex);
    // A queued nullopt is a scripted cancel and is not counted as unscripted, unlike a prompt that
    // finds the queue empty.
    m_passwords.push_back(std::move(password));
}

void ScriptedDialogPresenter::CancelProgressAt(int percent)
{
    std::lock_guard lock(m_mutex);
    m_cancelAt = percent;
}

QStringList ScriptedDialogPresenter::Shown() const
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

int ScriptedDialogPresenter::Unscripted() const
{
    std::lock_guard lock(m_mutex);
    return m_unscripted;
}

bool ScriptedDialogPresenter::AllOnOwnThread() const
{
    std::lock_guard lock(m_mutex);
    return m_allOnOwnThread;
}

void ScriptedDialogPresenter::Record(const QString& line)
{
    // The caller must already hold m_mutex. It is not recursive, so locking it here as well would
    // deadlock.
    m_shown.append(line);
    if (std::this_thread::get_id() != m_thread)
        m_allOnOwnThread = false;
}

void ScriptedDialogPresenter::HoldNextBox()
{
    std::lock_guard lock(m_mutex);
    m_holdNext = true;
}

bool ScriptedDialogPresenter::IsHoldingBox() const
{
    std::lock_guard lock(m_mutex);
    return m_heldBox != nullptr;
}

int ScriptedDialogPresenter::ShowMessageBox(const MessageBoxRequest& request)
{
    std::unique_lock lock(m_mutex);
    QString line = QStringLiteral("box|%1|%2|%3").arg(request.caption, request.text).arg(request.type);
    if (!request.dontShowValue.isEmpty())
        line += QStringLiteral("|dontshow=%1\\%2%3")
                    .arg(request.dontShowKey, request.dontShowValue,
                         request.dontShowInverted ? QStringLiteral("!") : QString());
    if (request.autoCloseSeconds > 0)
        line += QStringLiteral("|autoclose=%1").arg(request.autoCloseSeconds);
    if (!request.linkText.isEmpty())
        line += QStringLiteral("|link=%1 %2").arg(request.linkText, request.linkTarget);
    Record(line);
    // The exchange clears the request, so one HoldNextBox holds one box. A held box returns before
    // the answer queue is reached and uses up no scripted answer.
    if (std::exchange(m_holdNext, false)) {
        QEventLoop loop;
        m_heldBox = &loop;
        // CloseOpenDialogs needs this mutex to reach the loop; keeping it during exec would leave
        // the box open for ever.
        lock.unlock();
        loop.exec();
        lock.lock();
        // The loop lives on this stack frame, so the pointer is cleared under the lock before the
        // loop is destroyed.
        m_heldBox = nullptr;
        return IDCANCEL;
    }
    if (m_boxAnswers.empty()) {
        ++m_unscripted;
        return IDCANCEL;
    }
    const int answer = m_boxAnswers.front();
    m_boxAnswers.pop_front();
    return answer;
}

bool ScriptedDialogPresenter::AskPassword(const QString& prompt, const QString& caption, QString& password)
{
    std::lock_guard lock(m_mutex);
    Record(QStringLiteral("password|%1|%2").arg(caption, prompt));
    if (m_passwords.empty()) {
        ++m_unscripted;
        return false;
    }
    const auto answer = m_passwords.front();
    m_passwords.pop_front();
    // On a scripted cancel the caller's password is left as it was.
    if (!answer)
        return false;
    password = *answer;
    return true;
}

int ScriptedDialogPresenter::OpenProgress(const QString& caption, const QString& text)
{
    std::lock_guard lock(m_mutex);
    Record(QStringLiteral("progress-open|%1|%2").arg(caption, text));
    // Ids start at 1 and are not reused.
    return ++m_lastProgressId;
}

bool ScriptedDialogPresenter::UpdateProgress(int id, const QString& text, int percent)
{
    std::lock_guard lock(m_mutex);
    Record(QStringLiteral("progress|%1|%2|%3").arg(id).arg(text).arg(percent));
    // True asks for a cancel. The initial limit of 101 lets 0 to 100 pass; after
    // CancelProgressAt(50), 49 returns false and 50 or more returns true.
    return percent >= m_cancelAt;
}

void ScriptedDialogPresenter::CloseProgress(int id)
{
    std::lock_guard lock(m_mutex);
    Record(QStringLiteral("progress-close|%1").arg(id));
}

void ScriptedDialogPresenter::CloseOpenDialogs()
{
    std::lock_guard lock(m_mutex);
    Record(QStringLiteral("close-all"));
    // This only asks the loop to end. ShowMessageBox resumes once the mutex is free, and clears
    // m_heldBox itself.
    if (m_heldBox)
        m_heldBox->quit();
}
