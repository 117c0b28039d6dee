/*
 * Runs the POP3 mail checks on a thread of its own, one account at a time. The thread alternates
 * between PickNextAccountToCheck, which waits for a due account or a request, and CheckAccount,
 * which logs in, drops vanished records, filters the listed ones and fetches the new ones. The
 * connection lives on that thread's stack, and m_connectionLock guards the pointer through which
 * Cancel reaches it from other threads. Passes over the shared message lists hold the lock of
 * TheEmailData, while filters and boxes run outside it. Stop asks for the end, and WaitForEnd
 * waits for it.
 */
#include "mail/worker/CMailCheckWorker.h"

#include "mail/worker/GetAccountPassword.h"
#include "mail/accounts/GetNetworkTimeoutMs.h"

#include "foundation/CLogFile.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "foundation/SystemFunctions.h"
#include "foundation/Utilities.h"
#include "mail/store/CEmailHelperClient.h"
#include "mail/filters/CSpamFilterCollection.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/filters/EvaluateRules.h"
#include "mail/filters/FillMailDetails.h"
#include "mail/filters/FilterActionSender.h"
#include "mail/store/FolderOperations.h"
#include "mail/worker/IMailCheckHost.h"
#include "mail/store/MessageLog.h"
#include "mail/worker/NewMailNotification.h"
#include "mail/worker/ShowNetworkError.h"
#include "mail/smtp/SmtpSession.h"
#include "mail/filters/WhiteList.h"
#include "platform/COleDateTime.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "platform/WinSock.h"
#include "foundation/CrashHandler.h"
#include "foundation/LangLine.h"
#include "mail/accounts/ApplicationServices.h"
#include "platform/WideText.h"

#include <algorithm>
#include <set>

namespace {

// One flag for the whole program, not one per worker. It is atomic because the thread polls it
// while SetTrayPause writes it.
std::atomic<int> g_trayPause{0};

constexpr int kLogLimit = 50000;
// Longest single wait in milliseconds. FindDueAccount works out the due times again after each
// one.
constexpr DWORD kTickMs = 150;
constexpr LPARAM kBusyChanged = 201;
constexpr LPARAM kListChanged = 111;
constexpr LPARAM kMessageAdded = 112;

LONG ProductInt(LPCWSTR name, LONG defaultValue)
{
    return ReadRegInt(name, defaultValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

LONG AccountsInt(LPCWSTR name)
{
    return ReadRegInt(name, 0, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
}

MessageBoxRequest Box(const QString& text, const QString& caption, UINT type)
{
    MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.type = type;
    return request;
}

constexpr LPCWSTR kConfirmDeletions = u"_Setup_Email_Filters_Confirm_Deletions";

// Asking is the default. The question's check box reads a missing value as "don't ask",
// so the default is written out before the first question.
bool ConfirmDeletions()
{
    QString stored;
    if (!ReadRegString(kConfirmDeletions, stored, CALVORO_MAIN_KEY, HKEY_CURRENT_USER)) {
        WriteRegString(kConfirmDeletions, QStringLiteral("1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        return true;
    }
    return ProductInt(kConfirmDeletions, 1) != 0;
}

// Equal as the list compares records: size, identifier, raw subject, date, raw sender, body.
bool SameRecord(MAILDETAILS& a, MAILDETAILS& b)
{
    // The cheap comparisons come first, so the body texts are built only when all the rest agrees.
    return a.nSize == b.nSize && a.sUid == b.sUid && a.sSubjectRaw == b.sSubjectRaw && a.sDateText == b.sDateText &&
           a.sFromRaw == b.sFromRaw && a.Body.GetText() == b.Body.GetText();
}

} // namespace

CMailCheckWorker::CMailCheckWorker() = default;

CMailCheckWorker::~CMailCheckWorker()
{
    Stop();
    // WaitForEnd leaves nothing to join here, whether it joined the thread or detached it.
    if (m_thread.joinable())
        m_thread.join();
}

void CMailCheckWorker::SetTrayPause(BOOL paused)
{
    g_trayPause = paused ? 1 : 0;
}

void CMailCheckWorker::Start(HWND mainWindow)
{
    m_mainWindow = mainWindow;
    m_started = true;
    m_thread = std::thread([this, mainWindow] {
        MailCheckThreadProc(mainWindow);
        // Set only after the thread procedure has returned, since WaitForEnd takes it as the sign
        // that a join will not block for long.
        m_ended = 1;
    });
}

void CMailCheckWorker::Cancel()
{
    // The connection is a local variable of the thread. Holding the lock across the test and the
    // call keeps it from being destroyed in between.
    std::lock_guard lock(m_connectionLock);
    if (m_connection)
        m_connection->Cancel();
}

void CMailCheckWorker::Stop()
{
    // The flag goes up before the cancel: CheckAccount clears old cancels and then looks at the
    // flag, so a stop is not lost. It also lets the failed network call be recognised as a stop,
    // which shows no error box.
    m_stopping = 1;
    Cancel();
}

// Returns true when the thread has ended or was never started, and false when it is still running
// after timeoutMs.
bool CMailCheckWorker::WaitForEnd(DWORD timeoutMs)
{
    if (!m_started)
        return true;
    // The worker may be sending to a window of the waiting thread (a box, a log line): the
    // wait answers those sends, or the two would wait for each other.
    const BOOL ended = WaitAnsweringSends(
        [this] { return m_ended.load() != 0; }, timeoutMs);
    // The detached thread goes on using this object, so after a false result the object has to
    // stay alive.
    if (!ended) {
        if (m_thread.joinable())
            m_thread.detach();
        return false;
    }
    if (m_thread.joinable())
        m_thread.join();
    return true;
}

bool CMailCheckWorker::IsStopping() const
{
    return m_stopping.load() != 0 || IsShuttingDown();
}

// Returns -1 when stopping, 1 when a check request is pending and 0 when the tick ran out. The
// request is only looked at, not taken: PickNextAccountToCheck clears it.
int CMailCheckWorker::WaitOnCancelWindow()
{
    if (IsStopping())
        return -1;
    EMAILDATA& data = TheEmailData();
    const BOOL request = WaitAnsweringSends([&] { return IsStopping() || data.nCheckRequest.load() != 0; }, kTickMs);
    if (IsStopping())
        return -1;
    return request ? 1 : 0;
}

int CMailCheckWorker::MailCheckThreadProc(HWND mainWindow)
{
    m_checkRunning = 0;
    InstallTerminateHandler();
    CPop3Connection connection;
    {
        std::lock_guard lock(m_connectionLock);
        m_connection = &connection;
    }
    // A Stop that came before the pointer was set found no connection to cancel, so the cancel is
    // made up for here.
    if (m_stopping.load())
        connection.Cancel();
    m_mainWindow = mainWindow;
    for (;;) {
        const int account = PickNextAccountToCheck();
        // -2 means nothing to check this time, so the pick starts over with fresh settings.
        if (account == -2)
            continue;
        if (account == -1 || !CheckAccount(account))
            break;
    }
    // The helper was made on this thread by CheckAccount and is released on it too.
    m_helper.reset();
    // The pointer is cleared while the connection still exists. The lock is declared later than
    // the connection and so is released first: a Cancel never waits for the QUIT in the
    // destructor.
    std::lock_guard lock(m_connectionLock);
    m_connection = nullptr;
    // The connection's destructor sends QUIT when a session is still open.
    return 0;
}

// Returns the index of the account to check, -1 to end the thread, or -2 to be called again. Waits
// in order for an account to exist, for the pauses to end and for an account to fall due; a
// pending request cuts short the first and the last of these and the tray pause, but not the
// settings window's pause.
int CMailCheckWorker::PickNextAccountToCheck()
{
    EMAILDATA& data = TheEmailData();
    const bool autoResponderOn = AccountsInt(u"_AUTO_RESPONDER_ENABLED") != 0;
    const bool slowDown = AccountsInt(u"AUTO_RESPONDER_DONT_DECREASE_FREQUENCY_OF_MAIL_CHECK") == 0;
    while (TheAccountList().GetCount() == 0) {
        const int wait = WaitOnCancelWindow();
        if (wait == -1)
            return -1;
        if (wait == 1)
            break;
    }
    while (g_trayPause.load() || data.bPauseChecks.load()) {
        if (data.bPauseChecks.load()) {
            // The settings window's pause holds a check asked for meanwhile too, until the
            // window closes; a pending request must not wake the wait at once, or the
            // thread would spin.
            WaitAnsweringSends([&] { return IsStopping() || data.bPauseChecks.load() == 0; }, kTickMs);
            if (IsStopping())
                return -1;
            // Both pauses are looked at again, as the tray pause may still hold after the window
            // closes.
            continue;
        }
        const int wait = WaitOnCancelWindow();
        if (wait == -1)
            return -1;
        if (wait == 1)
            break;
    }
    int due = -1;
    if (FindDueAccount(due, autoResponderOn, slowDown) < 0)
        return -1;
    // The settings window may have opened during the wait for a due account. Leaving before the
    // exchange below keeps a pending request for the next round.
    if (data.bPauseChecks.load())
        return -2;
    const std::vector<EmailAccountSettings> accounts = TheAccountList().Copy();
    const bool anyEnabled =
        std::any_of(accounts.begin(), accounts.end(), [](const EmailAccountSettings& a) { return a.bEnable != 0; });
    // Read and cleared in one step, so a request is served once and one made just afterwards is
    // kept. Requests count from 1 because 0 means none: a value of 3 returns index 2. A request
    // wins over the due account.
    const int request = data.nCheckRequest.exchange(0);
    if (request > 0)
        return request - 1;
    if (anyEnabled)
        return due >= 0 ? due : -2;
    // The list may have changed since the due account was found. With none enabled, this wait of a
    // tick keeps the thread from spinning.
    return WaitOnCancelWindow() == -1 ? -1 : -2;
}

// Sets account to the first enabled account whose interval has passed, and waits a tick at a time
// while there is none. Returns -1 when stopping, else 0; with 0, account is still -1 if a request
// ended the wait.
int CMailCheckWorker::FindDueAccount(int& account, bool autoResponderOn, bool slowDown)
{
    account = -1;
    for (;;) {
        const double now = COleDateTime::GetCurrentTime();
        const std::vector<EmailAccountSettings> accounts = TheAccountList().Copy();
        for (size_t i = 0; i < accounts.size(); ++i) {
            const EmailAccountSettings& a = accounts[i];
            if (!a.bEnable)
                continue;
            // Times are in days, so the seconds are divided by 86400. An interval of 3600 seconds
            // is about 0.0417 days, one hour; with the factor of 10 for an account with the
            // auto-responder on, the next check comes after ten hours.
            const int factor = autoResponderOn && slowDown && a.bEnableAutoResponder ? 10 : 1;
            if (a.dtLastCheck + double(factor) * a.iCoIleSekund / 86400.0 < now) {
                account = int(i);
                return 0;
            }
        }
        const int wait = WaitOnCancelWindow();
        if (wait == -1)
            return -1;
        if (wait == 1)
            return 0;
    }
}

void CMailCheckWorker::StatusLine(const QString& text)
{
    AddActivityLogLine(Wide(text));
}

void CMailCheckWorker::PostStatus(int account, LPARAM what)
{
    // Posted, not sent, so the worker does not wait for the page. Without a page the news is
    // dropped.
    if (HWND page = GetEmailPageWindow())
        PostMessage(page, WM_ACCOUNT_STATUS, WPARAM(account), what);
}

// Closes a check, whether it succeeded, failed or was skipped. The time is set in each case, so a
// failing account waits its full interval before the next try. Checks broken off by a stop do not
// come through here.
void CMailCheckWorker::EndCheck(int account)
{
    // The records the check journaled, and what else it changed, go into the cache once.
    {
        EMAILDATA& data = TheEmailData();
        std::lock_guard lock(data.Lock());
        if (data.HasChanged())
            SaveListsLocked();
    }
    TheAccountList().SetLastCheck(account, COleDateTime::GetCurrentTime());
    NotifyMailProgress(0);
    PostMessage(m_mainWindow, WM_MAILCHECK_PROGRESS, WPARAM(-1), 0);
}

// Returns false only when the worker is stopping, which ends the thread's loop. A failed or
// skipped check returns true after EndCheck, so the other accounts still get their turn.
bool CMailCheckWorker::CheckAccount(int account)
{
    EmailAccountSettings settings;
    if (!TheAccountList().GetAccount(account, settings)) {
        EndCheck(account);
        return true;
    }
    // True when auto-responses are on both globally and for this account and the setting to fetch
    // bodies for them is off. Then only headers are fetched, even if bDloadBody is set.
    const bool responder = AccountsInt(u"_AUTO_RESPONDER_ENABLED") && settings.bEnableAutoResponder &&
                           !AccountsInt(u"AUTO_RESPONDER_DOWNLOAD_BODY_OF_MESSAGES");
    const bool bodies = settings.bDloadBody && !responder;
    const bool rules = ProductInt(u"_Setup_Email_Filters_bEnable", 1) != 0;
    const QString whiteList = GetRegString(u"_Setup_EMAIL_FILTRY_WHITE_LIST", CALVORO_MAIN_KEY, HKEY_CURRENT_USER).toLower();

    // The password stays in m_password for the whole check, since ReopenSession logs in with it
    // again.
    if (!GetAccountPassword(settings, m_password)) {
        PostStatus(account, kBusyChanged);
        EndCheck(account);
        return true;
    }
    // The busy mark was not set by this check, so it is left alone here.
    if (settings.bBusy) {
        StatusLine(QString::fromUtf16(GetLangText(1255)).replace(QStringLiteral("%s"), settings.sEmail));
        PostStatus(account, kBusyChanged);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EndCheck(account);
        return true;
    }
    IMailCheckHost* host = GetMailCheckHost();
    // A disabled account gets this far through a request, and is checked only while the e-mail
    // page is visible. No host counts as not visible.
    if (!settings.bEnable && !(host && host->IsEmailPageVisible())) {
        TheAccountList().SetBusy(account, FALSE);
        m_checkRunning = 0;
        EndCheck(account);
        return true;
    }
    // Made at the first check: it may have to ask about a module that does not load, which
    // a program without accounts never needs.
    if (!m_helper)
        m_helper = std::make_unique<CEmailHelperClient>();
    StatusLine(QString());
    TheAccountList().SetBusy(account, TRUE);
    // A cancel of the last check ends there; one from now on (the user sees the check
    // running) ends this one. A stop that came meanwhile stands.
    m_connection->ResetCancel();
    if (IsStopping())
        m_connection->Cancel();
    m_checkRunning = 1;
    TheEmailData().bCheckRunning = 1;
    PostStatus(account, kBusyChanged);
    m_connection->SetTimeout(GetNetworkTimeoutMs());
    PostMessage(m_mainWindow, WM_MAILCHECK_PROGRESS, WPARAM(-3), 0);

    // Releases what was marked busy above. ReportCheckError does the same itself, so after it only
    // EndCheck is called.
    auto finish = [&] {
        m_checkRunning = 0;
        TheEmailData().bCheckRunning = 0;
        TheAccountList().SetBusy(account, FALSE);
        PostStatus(account, kBusyChanged);
    };
    // The failure has already been shown by ConnectAccountForCheck, so only the marks are released
    // here.
    if (!ConnectAccountForCheck(settings)) {
        if (IsStopping())
            return false;
        finish();
        EndCheck(account);
        return true;
    }
    if (IsStopping())
        return false;
    StatusLine(QStringLiteral("%1   %2").arg(LangLine(335), settings.sEmail));
    int count = 0;
    int size = 0;
    // Both calls must succeed before the lists are touched: DropVanishedMessages removes the
    // records whose identifier the session does not find, so going on without the server's list
    // could empty ours.
    if (!m_connection->Stat(&count, &size) || !m_connection->ListUids()) {
        if (IsStopping())
            return false;
        ReportCheckError(account, settings);
        EndCheck(account);
        return true;
    }
    DropVanishedMessages(account);
    if (IsStopping())
        return false;
    int bytesToFetch = 0;
    // Holds identifiers, not numbers. A question asked by a filter reopens the session, and
    // message numbers are valid in one session only.
    const std::vector<std::string> fresh = CollectNewMessageNumbers(account, size, bytesToFetch);
    if (rules && ApplyFiltersToList(account, settings, whiteList))
        PostStatus(account, kListChanged);
    // A filter asked something and the session could not be reopened afterwards, so there is no
    // connection left to fetch with.
    if (m_sessionLost) {
        ReportCheckError(account, settings);
        EndCheck(account);
        return true;
    }
    // The main window tells the phases apart by WPARAM: -3 as the check begins, -2 with the bytes
    // to fetch, -1 from EndCheck.
    PostMessage(m_mainWindow, WM_MAILCHECK_PROGRESS, WPARAM(-2), LPARAM(bytesToFetch));
    m_connection->SetProgressWindow(m_mainWindow, WM_MAILCHECK_PROGRESS);
    for (size_t i = 0; i < fresh.size(); ++i) {
        const int result = DownloadMessage(fresh[i], int(i), int(fresh.size()), account, settings, bodies, rules,
                                           whiteList, bytesToFetch);
        // 0 means stopping, 1 an error already reported, and 2 goes on with the next message.
        if (result == 0)
            return false;
        if (result == 1) {
            EndCheck(account);
            return true;
        }
    }
    if (IsStopping())
        return false;
    // The session ends before anything waits for the user, so the server commits the
    // deletions and never times the session out while a box is open.
    StatusLine(QStringLiteral("%1   %2").arg(LangLine(340), settings.sEmail));
    NotifyMailProgress(100);
    m_connection->Disconnect(TRUE, FALSE);
    // The account is released before the new mail is announced, so it does not stay busy during
    // the notice.
    finish();
    if (MarkNotified(account) > 0)
        NotifyNewMail(m_mainWindow, account);
    if (IsStopping())
        return false;
    EndCheck(account);
    return true;
}

// Connects and logs in, and shows the error itself when that fails. During a stop the result may
// be true, so the caller has to test IsStopping as well.
bool CMailCheckWorker::ConnectAccountForCheck(const EmailAccountSettings& settings)
{
    StatusLine(QStringLiteral("%1 %2").arg(LangLine(334), settings.sPOP3server));
    NotifyMailProgress(0);
    // Kept for ReopenSession, which has no settings passed to it. This is also the only place
    // where m_sessionLost is cleared.
    m_session = settings;
    m_sessionLost = false;
    BOOL ok = m_connection->ConnectAccount(settings);
    if (ok && !IsStopping()) {
        StatusLine(LangLine(1701));
        ok = m_connection->Login(settings.sLogin, m_password);
    }
    if (ok || IsStopping())
        return ok;
    StatusLine(QStringLiteral("%1   %2").arg(LangLine(339), settings.sEmail));
    // Reply and error are read before Disconnect, whose own socket calls can replace them.
    const QString reply = m_connection->GetServerReply();
    const int error = WSAGetLastError();
    m_connection->Disconnect(TRUE, FALSE);
    // WSAEINTR stands for an interrupted call, which is no failure to tell the user about.
    if (error != WSAEINTR) {
        QString text = QStringLiteral("%1 %2").arg(LangLine(441), settings.sEmail);
        if (!reply.isEmpty())
            text = QStringLiteral("%1\n%2").arg(text, LangLine(440) + reply);
        // A refused login names itself even when the server's reply says little.
        ShowNetworkError(text, error, reply.isEmpty() || error == ERROR_USER_EXISTS, true);
    }
    return false;
}

// Closes the session, releases the account and then shows the error. EndCheck is left to the
// caller, so the end of the check is announced only after the box has closed.
void CMailCheckWorker::ReportCheckError(int account, const EmailAccountSettings& settings)
{
    // Taken first, because later calls can change the thread's last error.
    const int error = WSAGetLastError();
    const QString reply = m_connection->GetServerReply();
    StatusLine(LangLine(339));
    // QUIT first: the box may stay up for a minute.
    m_connection->Disconnect(TRUE, FALSE);
    m_checkRunning = 0;
    TheEmailData().bCheckRunning = 0;
    TheAccountList().SetBusy(account, FALSE);
    PostStatus(account, kBusyChanged);
    if (error != WSAEINTR && !IsStopping()) {
        QString text = QStringLiteral("%1 %2").arg(LangLine(442), settings.sEmail);
        if (!reply.isEmpty())
            text = QStringLiteral("%1\n%2").arg(text, LangLine(440) + reply);
        ShowNetworkError(text, error, true, true);
    }
}

// Removes the records of messages that are no longer on the server. It relies on the identifiers
// read by ListUids in this session.
void CMailCheckWorker::DropVanishedMessages(int account)
{
    EMAILDATA& data = TheEmailData();
    bool shrank = false;
    {
        std::lock_guard lock(data.Lock());
        auto& list = data.lists[size_t(account)];
        const size_t before = list.size();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const MAILDETAILS& r) {
                                      return m_connection->FindMessageByUid(r.sUid.toStdString()) == 0;
                                  }),
                   list.end());
        shrank = list.size() != before;
        if (shrank)
            SaveListsLocked();
    }
    if (shrank)
        PostStatus(account, kListChanged);
}

// Returns the identifiers on the server that have no record yet, in the server's order, and
// estimates in bytesToFetch how much they weigh.
std::vector<std::string> CMailCheckWorker::CollectNewMessageNumbers(int account, int statSize, int& bytesToFetch)
{
    EMAILDATA& data = TheEmailData();
    std::set<std::string> known;
    std::map<std::string, int> knownSizes;
    {
        std::lock_guard lock(data.Lock());
        for (const MAILDETAILS& record : data.lists[size_t(account)])
            knownSizes[record.sUid.toStdString()] = record.nSize;
    }
    std::vector<std::string> fresh;
    int knownTotal = 0;
    // POP3 numbers messages from 1, so the count itself is a valid number.
    for (int n = 1; n <= m_connection->GetMessageCount(); ++n) {
        std::string uid;
        if (m_connection->GetMessageUid(n, uid) != 1)
            continue;
        // Only an empty identifier never matches a record: one character is a valid one.
        auto it = uid.empty() ? knownSizes.end() : knownSizes.find(uid);
        if (it == knownSizes.end())
            fresh.push_back(uid);
        else
            knownTotal += it->second;
    }
    // With 10000 bytes on the server and listed messages of 3000 and 2500 bytes, 4500 remain to be
    // fetched.
    bytesToFetch = statSize - knownTotal;
    return fresh;
}

// Fetches one message, runs the filters on it and lists it unless a filter deleted it. Returns 0
// when stopping, 1 when the check has to end after a reported error, and 2 to go on.
int CMailCheckWorker::DownloadMessage(const std::string& uid, int position, int count, int account,
                                      const EmailAccountSettings& settings, bool bodies, bool rules,
                                      const QString& whiteList, int& bytesToFetch)
{
    NotifyMailProgress(0);
    // Looked up for each message anew, since a question during the previous one may have opened
    // another session with other numbers.
    const int number = m_connection->FindMessageByUid(uid);
    MAILDETAILS record;
    int size = 0;
    if (number == 0 || m_connection->GetMessageSize(number, &size) != 1) {
        ReportCheckError(account, settings);
        return 1;
    }
    record.nSize = size;
    record.sUid = QString::fromStdString(uid);
    CEmailRawMessage raw;
    BOOL fetched;
    const QString where = QStringLiteral("%1/%2.   %3").arg(position + 1).arg(count).arg(settings.sEmail);
    if (bodies) {
        StatusLine(QStringLiteral("%1 %2").arg(LangLine(336), where));
        fetched = m_connection->Retrieve(number, raw);
        if (fetched)
            m_connection->PostProgress(record.nSize);
    } else {
        StatusLine(QStringLiteral("%1 %2").arg(LangLine(333), where));
        fetched = m_connection->TopHeader(number, raw) == 1;
    }
    if (!fetched) {
        if (IsStopping())
            return 0;
        ReportCheckError(account, settings);
        return 1;
    }
    FillMailDetails(raw, record, bodies, bodies, *m_helper);
    if (IsStopping())
        return 0;
    if (rules) {
        // Marks the message as seen by the current filters, so that ApplyFiltersToList passes over
        // it until the stamp changes.
        record.nFilterStamp = CSpamFilterCollection::Global().GetChangeStamp();
        const QString label = QStringLiteral("%1/%2").arg(position + 1).arg(count);
        // The message is gone from the server, so it gets no record.
        if (ApplyFilterActions(record, whiteList, account, settings, label) == 1) {
            bytesToFetch -= record.nSize;
            return 2;
        }
        // The message has no record yet, so the next check finds it new again.
        if (m_sessionLost) {
            ReportCheckError(account, settings);
            return 1;
        }
    }
    ApplyLogFlagsAndAppend(record, account);
    PostStatus(account, kMessageAdded);
    return 2;
}

// Runs the filters on listed messages not yet seen by the current set of filters. Returns true
// when messages were deleted, which tells the caller to refresh the list.
bool CMailCheckWorker::ApplyFiltersToList(int account, const EmailAccountSettings& settings, const QString& whiteList)
{
    EMAILDATA& data = TheEmailData();
    const int stamp = CSpamFilterCollection::Global().GetChangeStamp();
    std::vector<MAILDETAILS> work;
    {
        std::lock_guard lock(data.Lock());
        for (MAILDETAILS& record : data.lists[size_t(account)]) {
            // Records that are up to date, or whose message the server no longer has, need no
            // work.
            if (record.nFilterStamp == stamp || m_connection->FindMessageByUid(record.sUid.toStdString()) == 0)
                continue;
            record.nFilterStamp = stamp;
            work.push_back(record);
        }
        // Stamped before any action runs: a reply or forward never goes out twice, even
        // when the program ends in the middle of the pass.
        if (!work.empty())
            SaveListsLocked();
    }
    // The filters run on copies, outside the list lock: they may send mail or ask.
    qint64 lastNoop = Clock::TickMs();
    std::vector<MAILDETAILS> removed;
    for (MAILDETAILS& record : work) {
        // ApplyFilterActions overwrites record with the matches' copies. The untouched copy is
        // what SameRecord can find in the list.
        MAILDETAILS before = record;
        if (ApplyFilterActions(record, whiteList, account, settings, QStringLiteral("\"%1\"").arg(record.sSubject)) == 1)
            removed.push_back(before);
        else if (Clock::TickMs() - lastNoop > 1500) {
            // Keeps the server from timing out the session during slow filter work. If 2000 ms
            // have passed since the last one, a NOOP goes out; after 300 ms none does.
            m_connection->Noop();
            lastNoop = Clock::TickMs();
        }
        if (m_sessionLost || IsStopping())
            break;
    }
    // The list may have changed while it was unlocked, so records are found again by content or
    // identifier, not by position.
    std::lock_guard lock(data.Lock());
    auto& list = data.lists[size_t(account)];
    for (MAILDETAILS& gone : removed)
        list.erase(std::remove_if(list.begin(), list.end(), [&](MAILDETAILS& r) { return SameRecord(r, gone); }),
                   list.end());
    // What the actions changed (spam mark, rating) goes back into the listed records.
    for (MAILDETAILS& changed : work)
        for (MAILDETAILS& r : list)
            if (r.sUid == changed.sUid) {
                r.bSpam = changed.bSpam;
                r.nRating = changed.nRating;
            }
    if (!work.empty())
        SaveListsLocked();
    return !removed.empty();
}

// Runs the actions of the matching filters in turn. Returns 1 when the message was deleted from
// the server, else 0. The caller must also test m_sessionLost, since each question closes the
// session and reopening it can fail.
int CMailCheckWorker::ApplyFilterActions(MAILDETAILS& record, const QString& whiteList, int account,
                                         const EmailAccountSettings& settings, const QString& label)
{
    std::vector<FILTER_MATCH> matches;
    EvaluateRules(record, matches, 1, 0, account);
    // The white list is consulted only when there is a match to overrule.
    const bool whiteListed = !matches.empty() && IsSenderWhiteListed(record, &whiteList, FALSE);
    CSpamFilterCollection& filters = CSpamFilterCollection::Global();
    int result = 0;
    bool ignoredOrDeleted = false;
    for (FILTER_MATCH& match : matches) {
        // Each match carries its own copy of the message. It replaces record, so the caller gets
        // the copy of the last action.
        record = match.Message;
        const int kind = match.nKind;
        // The white list shields from being ignored or deleted only; replies, forwards and ratings
        // still run. A skipped match also leaves ignoredOrDeleted false, so an auto-response
        // remains possible.
        if ((kind == FILTER_MATCH::KindIgnore || kind == FILTER_MATCH::KindDelete) && whiteListed)
            continue;
        switch (kind) {
        case FILTER_MATCH::KindIgnore:
            ignoredOrDeleted = true;
            filters.RecordFilterUse(match);
            record.bSpam = 1;
            break;
        case FILTER_MATCH::KindForward:
            if (ForwardFilteredMessage(record, *m_helper))
                filters.RecordFilterUse(match);
            break;
        case FILTER_MATCH::KindReply:
            // A nonzero nReserved7 makes the reply wait for a yes. Any other answer leaves only
            // the switch, and the remaining matches still run.
            if (record.nReserved7 &&
                AskWithSessionClosed(Box(QStringLiteral("%1 %2\n%3 %4\n\n%5?")
                                             .arg(LangLine(208), record.sFrom, LangLine(109), record.sSubject,
                                                  LangLine(1189)),
                                         LangLine(211), MB_YESNO | MB_ICONQUESTION)) != IDYES)
                break;
            if (ReplyToFilteredMessage(record, settings, *m_helper)) {
                filters.RecordFilterUse(match);
                if (record.nReserved8)
                    StatusLine(QStringLiteral("%1: %2").arg(LangLine(1189), GetSenderAddress(record, *m_helper)));
            }
            break;
        case FILTER_MATCH::KindRating:
            filters.RecordFilterUse(match);
            break;
        case FILTER_MATCH::KindDelete: {
            // Set before the question: even when the user keeps the message, it gets no
            // auto-response.
            ignoredOrDeleted = true;
            filters.RecordFilterUse(match);
            if (ConfirmDeletions()) {
                // The box's check box answers yes from now on by writing 0 to the value.
                MessageBoxRequest question = Box(QStringLiteral("%1 %2\n%3 %4\n%5")
                                                     .arg(LangLine(208), record.sFrom, LangLine(109), record.sSubject,
                                                          LangLine(209)),
                                                 QString(), MB_YESNO | MB_ICONQUESTION);
                question.dontShowText = LangLine(429);
                question.dontShowKey = QString::fromUtf16(CALVORO_MAIN_KEY);
                question.dontShowValue = QString::fromUtf16(kConfirmDeletions);
                question.dontShowInverted = true;
                if (AskWithSessionClosed(question) != IDYES)
                    break;
                // Without a session nothing can be deleted. The result is still 0 here, so the
                // message is not taken for deleted.
                if (m_sessionLost)
                    return result;
            }
            StatusLine(QStringLiteral("%1 %2.   %3").arg(LangLine(337), label, settings.sEmail));
            // Looked up only after the question, because the reopened session has its own
            // numbering.
            const int number = m_connection->FindMessageByUid(record.sUid.toStdString());
            // The kept copy is stored before the server is told to delete: a copy that could
            // not be stored leaves the message on the server. Headers only when the body
            // was not fetched: the copy holds what the check has.
            const bool kept = number > 0
                && (!ProductInt(u"_Setup_Email_Filters_Keep_copy_of_spam", 1)
                    || !SaveMessageToFolder(record.GetRawMessage(), QString(), record.nRating, TRUE, record.bRead,
                                            FALSE, FALSE, FALSE, FALSE, settings.sEmail, settings.sShortName,
                                            QStringLiteral("CV_spam"), 0)
                            .isEmpty());
            if (kept && m_connection->Delete(number)) {
                // 1 beeps, 2 plays the chosen file without waiting for it, and other values are
                // silent.
                const LONG sound = ProductInt(u"_Setup_Email_Filters_PlaySound", 0);
                if (sound == 1)
                    PlayAlertBeep();
                else if (sound == 2)
                    PlaySoundDyn(Wide(GetRegString(u"_Setup_Email_Filters_PlaySound_path", CALVORO_MAIN_KEY,
                                                HKEY_CURRENT_USER)),
                                 nullptr, SND_FILENAME | SND_ASYNC);
                // The deletion counts from here on, whether or not the log below can be opened.
                result = 1;
                const QString logPath = GetRegString(u"_Setup_Email_Filters_log_path", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
                if (ProductInt(u"_Setup_Email_Filters_Enable_log", 0) && !logPath.isEmpty()) {
                    CLogFile log;
                    if (log.Open(Wide(logPath), TRUE)) {
                        for (const QString& line :
                             {QStringLiteral("\r\n%1 %2,(%3)").arg(LangLine(327), settings.sShortName, settings.sEmail),
                              LangLine(108) + record.sFrom, LangLine(109) + record.sSubject,
                              LangLine(110) + record.sDateText, QStringLiteral("----------------------------------------")})
                            log.Write(Wide(line), TRUE);
                    }
                }
            } else if (!IsStopping()) {
                const QString text = QStringLiteral("%1\n\n%2 %3%4")
                                         .arg(LangLine(435), LangLine(108), record.sFrom,
                                              QStringLiteral("\n%1 %2\n%3 %4")
                                                  .arg(LangLine(109), record.sSubject, LangLine(110), record.sDateText));
                AskWithSessionClosed(Box(text, LangLine(45), MB_OK | MB_ICONERROR));
            }
            break;
        }
        default: break;
        }
        // After a deletion there is nothing left to act on, and without a session the check has to
        // end.
        if (m_sessionLost || result == 1)
            break;
    }
    // Queued once per message, after all matches, and only if no ignore or delete filter applied
    // to it.
    if (!ignoredOrDeleted && settings.bEnableAutoResponder) {
        if (IMailCheckHost* host = GetMailCheckHost())
            host->QueueAutoResponse(record, account);
    }
    return result;
}

// Fills in the flags from the message logs, so a message that has to be fetched again keeps its
// read, forwarded and replied marks. Then it lists the record.
void CMailCheckWorker::ApplyLogFlagsAndAppend(MAILDETAILS& record, int account)
{
    const QString key = MessageLogKeyOf(record);
    auto inLog = [&key](const char* name) {
        return UpdateMessageLog(key, MessageLogTest, QString::fromLatin1(name), kLogLimit) ? 1 : 0;
    };
    record.bRead = inLog("__read_messages.log");
    record.bForwarded = inLog("__forwarded_messages.log");
    record.bReplied = inLog("__replied_messages.log");
    record.bBounced = inLog("__bounced_messages.log");
    record.bBounceFailed = inLog("__bounced_err_messages.log");
    // Spam counts as already notified, without a look at the log.
    record.bNotified = record.bSpam ? 1 : inLog("__notified_messages.log");
    record.dtDate = m_helper->ParseDate(record.sDateText);
    // Listed and journaled in one step: a check killed after this fetches it no more.
    TheEmailData().AppendRecord(account, record);
}

// The caller must hold the lock of TheEmailData, as EndCheck, DropVanishedMessages and
// ApplyFiltersToList do.
void CMailCheckWorker::SaveListsLocked()
{
    // From shut-down on the main window saves; a worker left running keeps off the file.
    if (!IsShuttingDown())
        TheEmailData().Save(FALSE);
}

// Shows a box with the POP3 session closed, so that the server cannot time it out meanwhile. The
// QUIT also makes the server carry out the deletions so far. Message numbers taken before the call
// are void afterwards.
int CMailCheckWorker::AskWithSessionClosed(const MessageBoxRequest& request)
{
    m_connection->Disconnect(TRUE, FALSE);
    const int answer = DialogService::MessageBox(request);
    // A stop makes ReopenSession fail as well, so the flag also ends the filter loops then.
    if (!ReopenSession())
        m_sessionLost = true;
    return answer;
}

// Logs in again with the settings and password kept from the start of the check. The identifiers
// are listed again, because FindMessageByUid has to answer with the numbers of the new session.
bool CMailCheckWorker::ReopenSession()
{
    if (IsStopping())
        return false;
    int count = 0;
    int size = 0;
    return m_connection->ConnectAccount(m_session) && m_connection->Login(m_session.sLogin, m_password) &&
           m_connection->Stat(&count, &size) && m_connection->ListUids();
}
