#pragma once
// The background mail check: one thread for the life of the main program that checks the
// POP3 accounts one after another when they are due or asked for, keeps each account's
// message list in line with its server, fetches new messages, runs the filters and their
// actions, and announces new mail. It reports to the main window and the e-mail page only
// by posted messages, and asks the user only through the dialog service, never while a
// POP3 session waits on the server.
#include "mail/accounts/CPop3Connection.h"
#include "mail/accounts/MAILDETAILS.h"
#include "mail/worker/IMailCheckWorker.h"
#include "platform/MessageBoxRequest.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class CEmailHelperClient;

class CMailCheckWorker : public IMailCheckWorker {
public:
    CMailCheckWorker();
    ~CMailCheckWorker() override;

    void Start(HWND mainWindow) override;
    void Cancel() override;
    bool WaitForEnd(DWORD timeoutMs) override;
    // Shut-down: every wait and network call of the worker ends.
    void Stop();
    bool IsCheckRunning() const { return m_checkRunning.load() != 0; }

    // The tray menu's pause: no check starts while it is set.
    static void SetTrayPause(BOOL paused);

private:
    int MailCheckThreadProc(HWND mainWindow);
    bool IsStopping() const;
    // -1 stop, 1 a check-now request is pending, 0 one tick (150 ms) passed.
    int WaitOnCancelWindow();
    // An account number, -2 to pick again, -1 to end the thread.
    int PickNextAccountToCheck();
    int FindDueAccount(int& account, bool autoResponderOn, bool slowDown);
    // false when the thread must end.
    bool CheckAccount(int account);
    bool ConnectAccountForCheck(const EmailAccountSettings& settings);
    void ReportCheckError(int account, const EmailAccountSettings& settings);
    void DropVanishedMessages(int account);
    std::vector<std::string> CollectNewMessageNumbers(int account, int statSize, int& bytesToFetch);
    // 0 end the thread, 1 failure (reported), 2 go on.
    int DownloadMessage(const std::string& uid, int position, int count, int account,
                        const EmailAccountSettings& settings, bool bodies, bool rules, const QString& whiteList,
                        int& bytesToFetch);
    bool ApplyFiltersToList(int account, const EmailAccountSettings& settings, const QString& whiteList);
    // 1 when the message was deleted on the server.
    int ApplyFilterActions(MAILDETAILS& record, const QString& whiteList, int account,
                           const EmailAccountSettings& settings, const QString& label);
    void ApplyLogFlagsAndAppend(MAILDETAILS& record, int account);
    // Writes the message lists to the cache after a change to records already listed, so
    // that a check killed midway neither loses nor repeats it (new records go to the
    // cache's journal instead). Caller holds the lock.
    void SaveListsLocked();
    // Closes the session (committing deletions), asks, and opens it again; the server's
    // message numbers are found again by identifier afterwards.
    int AskWithSessionClosed(const MessageBoxRequest& request);
    bool ReopenSession();
    void EndCheck(int account);
    void PostStatus(int account, LPARAM what);
    void StatusLine(const QString& text);

    std::thread m_thread;
    bool m_started = false;
    std::atomic<int> m_stopping{0};
    std::atomic<int> m_checkRunning{0};
    std::atomic<int> m_ended{0};
    HWND m_mainWindow = 0;
    CPop3Connection* m_connection = nullptr; // the thread's own, alive while it runs
    std::mutex m_connectionLock;
    EmailAccountSettings m_session;          // the account whose session is open
    QString m_password;
    bool m_sessionLost = false;
    std::unique_ptr<CEmailHelperClient> m_helper;
};
