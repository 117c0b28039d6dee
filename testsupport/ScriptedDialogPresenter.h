#pragma once
// A dialog presenter for tests: answers from a script and records what it was asked to
// show, and on which thread. Install it with DialogService::SetPresenter on the thread that
// plays the GUI thread.
#include "platform/DialogPresenter.h"

#include <QStringList>

class QEventLoop;

#include <deque>
#include <mutex>
#include <optional>
#include <thread>

class ScriptedDialogPresenter : public IDialogPresenter {
public:
    ScriptedDialogPresenter();

    // The next box gets this answer. A box without a scripted answer gets IDCANCEL and is
    // counted as unscripted.
    void AnswerNextBox(int answer);
    // The next password prompt gets this password, or is cancelled with nullopt.
    void AnswerNextPassword(std::optional<QString> password);
    // Progress windows report a cancel once they reach this percentage.
    void CancelProgressAt(int percent);
    // The next box stays open, running the GUI thread's events as a modal box does, until
    // CloseOpenDialogs closes it with IDCANCEL.
    void HoldNextBox();
    bool IsHoldingBox() const;

    // "box|caption|text|type" (then "|dontshow=<key>\<value>" with a bound check box, "!"
    // after it when inverted, and "|autoclose=<seconds>" with a countdown, "|link=<text> <target>" with a link),
    // "password|caption|prompt", "progress-open|caption|text",
    // "progress|id|text|percent", "progress-close|id", "close-all", in the order they came.
    QStringList Shown() const;
    int Unscripted() const;
    // TRUE while every call came on the thread that made the presenter.
    bool AllOnOwnThread() const;

    int ShowMessageBox(const MessageBoxRequest& request) override;
    bool AskPassword(const QString& prompt, const QString& caption, QString& password) override;
    int OpenProgress(const QString& caption, const QString& text) override;
    bool UpdateProgress(int id, const QString& text, int percent) override;
    void CloseProgress(int id) override;
    void CloseOpenDialogs() override;

private:
    void Record(const QString& line);

    mutable std::mutex m_mutex;
    const std::thread::id m_thread;
    std::deque<int> m_boxAnswers;
    std::deque<std::optional<QString>> m_passwords;
    int m_cancelAt = 101;
    bool m_holdNext = false;
    QEventLoop* m_heldBox = nullptr;
    int m_lastProgressId = 0;
    QStringList m_shown;
    int m_unscripted = 0;
    bool m_allOnOwnThread = true;
};
