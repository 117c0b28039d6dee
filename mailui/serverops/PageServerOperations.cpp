/*
 * Deletes messages on a POP3 server and downloads missing bodies for the e-mail page, and hands a
 * message to an external reader. Selected records are copied under the list lock, the network work
 * runs on those copies through PageOperationProgress, and the lists are changed under the lock
 * again once the worker has ended. Each session takes the account's busy flag first and gives it
 * back on every way out. Rows may move meanwhile, so records are matched by UID or content before
 * anything is removed or overwritten.
 */
#include "mailui/serverops/PageServerOperations.h"

#include "foundation/DataFolders.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CMessageBox.h"
#include "mail/accounts/CPop3Connection.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/filters/FillMailDetails.h"
#include "mail/store/CEmailHelperClient.h"
#include "mail/store/FolderOperations.h"
#include "mail/store/MailFolders.h"
#include "mail/accounts/GetNetworkTimeoutMs.h"
#include "mail/worker/ShowNetworkError.h"
#include "mailui/CEmailPP.h"
#include "mailui/MessageRowKey.h"
#include "mailui/sending/ServerOperationHooks.h"
#include "mailui/serverops/PageOperationProgress.h"
#include "platform/DialogService.h"
#include "platform/MessageBoxRequest.h"
#include "platform/WinSock.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QDir>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace {

// These are line numbers for LangLine, which supplies the texts of the boxes and of the wait
// window.
constexpr int kLangCaption = 45;
constexpr int kLangWarning = 46;
constexpr int kLangDontShow = 427;
constexpr int kLangDontAskAgain = 429;
constexpr int kLangDeleteFailed = 435;
constexpr int kLangLastReply = 440;
constexpr int kLangConnectFailed = 441;
constexpr int kLangNoSuchMessage = 352;
constexpr int kLangDownloadQuestion = 353;
constexpr int kLangDownloadCaption = 354;
constexpr int kLangConnecting = 334;
constexpr int kLangDisconnecting = 340;
constexpr int kLangDeleteRunning = 357;
constexpr int kLangReadingBody = 358;
constexpr int kLangAccountBusy = 1254;
constexpr int kLangCommunicationError = 1603;
constexpr int kLangAuthorising = 1701;

const char kExternalReaderFile[] = "_CV_TEMP_MAIL_MESSAGE.EML";

// line 440 and the reply, when the server gave one.
QString LastReplyText(const CPop3Connection& connection)
{
    const QString reply = connection.GetServerReply();
    return reply.isEmpty() ? QString() : LangLine(kLangLastReply) + reply;
}

// Hides the wait window around the box. The Show at the end has no effect once the user has
// cancelled, so an error after a Cancel does not reopen the window.
void ErrorBox(PageOperationProgress& progress, const QString& text)
{
    progress.Hide();
    MessageBoxRequest box;
    box.text = text;
    box.caption = LangLine(kLangCaption);
    box.type = MB_OK | MB_ICONERROR;
    box.dontShowText = LangLine(kLangDontShow);
    DialogService::MessageBox(box);
    progress.Show();
}

// Needs no progress object, so it serves both the worker, through TakeAccount, and the window
// thread, in EnsureBodyDownloaded before a wait window exists.
void BusyWarning(const EmailAccountSettings& account)
{
    MessageBoxRequest box;
    box.text = LangLine(kLangAccountBusy).replace(QStringLiteral("%s"), account.sEmail);
    box.caption = LangLine(kLangWarning);
    box.type = MB_OK | MB_ICONWARNING;
    box.dontShowText = LangLine(kLangDontShow);
    DialogService::MessageBox(box);
}

// Takes the account's busy flag; FALSE (after the warning) when it was taken already.
BOOL TakeAccount(int account, EmailAccountSettings& settings)
{
    // An account that cannot be read fails without a warning. On success settings is filled as
    // well, and the caller must clear the busy flag when it is done.
    if (!TheAccountList().GetAccount(account, settings))
        return FALSE;
    if (settings.bBusy) {
        BusyWarning(settings);
        return FALSE;
    }
    TheAccountList().SetBusy(account, TRUE);
    return TRUE;
}

// The connection error of a page operation: shown unless the user cancelled.
void ConnectionError(PageOperationProgress& progress, CPop3Connection& connection, const EmailAccountSettings& account)
{
    if (progress.IsCancelled())
        return;
    // Read before anything else is called, because later calls may overwrite the thread's last
    // socket error.
    const int socketError = WSAGetLastError();
    progress.Hide();
    const QString reply = LastReplyText(connection);
    ShowNetworkError(QStringLiteral("%1 %2\n%3").arg(LangLine(kLangConnectFailed), account.sEmail, reply), socketError,
                     reply.isEmpty(), false);
    progress.Show();
}

// The account with the password to log in with; FALSE when the user cancelled the prompt.
BOOL WithPassword(EmailAccountSettings& account)
{
    QString password;
    if (!GetAccountPassword(account, password))
        return FALSE;
    // Only the caller's copy of the settings changes. The password is in place for the login and
    // the prompt flag is off, while the account list is not written here.
    account.POP3_passwd = password;
    account.bPromptForPassword = FALSE;
    return TRUE;
}

std::string UidOf(const MAILDETAILS& record)
{
    return record.sUid.toStdString();
}

// The copy of each selected row's record, with the row's key in nRunTimeMark's place.
struct SelectedMessage {
    LPARAM key;
    // A copy, so the worker can read the subject, body and flags without holding the list lock
    // during network waits.
    MAILDETAILS record;
};

// The record still at the key's place, unchanged since it was selected.
bool StillListed(EMAILDATA& messages, const SelectedMessage& selected)
{
    // The key names a position, not a message. If row 3 was removed, a key for row 5 now points at
    // the former row 6; the UID differs and the answer is false. A list that has become too short
    // gives false as well.
    std::lock_guard<CCriticalSection> lock(messages.Lock());
    const auto& list = messages.lists[size_t(MessageRowAccount(selected.key))];
    const size_t index = size_t(MessageRowIndex(selected.key));
    return index < list.size() && list[index].sUid == selected.record.sUid;
}

// Handles the rows of one account in one session. processed runs on across accounts, and deleted
// receives records only after the server accepted the QUIT. FALSE means the session did not get as
// far as that QUIT, and the caller then leaves the remaining accounts alone. A message that fails
// midway only ends the loop here: the messages marked before it are still committed and the result
// is TRUE.
BOOL DeleteOnServerForAccount(int account, int& processed, int selectedCount, std::vector<SelectedMessage>& selection,
                              std::vector<MAILDETAILS>& deleted, PageOperationProgress& progress, BOOL keepCopy,
                              EMAILDATA& messages, bool& stale)
{
    EmailAccountSettings settings;
    if (!TakeAccount(account, settings))
        return FALSE;
    CPop3Connection connection(GetNetworkTimeoutMs());
    progress.SetConnection(&connection);
    // Needed on every way out once the account is taken. The pointer is withdrawn before the local
    // connection is destroyed, and an account left busy would refuse later operations.
    const auto release = [&] {
        progress.SetConnection(nullptr);
        TheAccountList().SetBusy(account, FALSE);
    };
    if (!WithPassword(settings)) {
        release();
        return FALSE;
    }
    // Only the first account moves the bar through the connection steps; for a later one the bar
    // would jump back from, say, 57 to 10.
    if (!ConnectForPageOperation(progress, connection, settings, processed == 0 ? TRUE : FALSE)) {
        ConnectionError(progress, connection, settings);
        // A connection that only found the user cancelled still ends with QUIT.
        if (connection.IsConnected()) {
            connection.ResetCancel();
            connection.Disconnect(FALSE, FALSE);
        }
        release();
        return FALSE;
    }
    // From here Cancel is looked at between two messages, so the session still ends with
    // the QUIT that makes the deletions so far count.
    progress.SetConnection(nullptr);
    // DELE takes effect only at a QUIT the server accepts: the records join the deleted
    // list then, and a dialogue that broke off deletes nothing.
    std::vector<MAILDETAILS> markedDeleted;
    // The copies are flushed to the disk together, before the QUIT that makes the
    // deletions count.
    FolderSaveBatch copies;
    for (SelectedMessage& selected : selection) {
        // The selection holds the rows of all accounts; the others get their turn in their own
        // session.
        if (MessageRowAccount(selected.key) != account)
            continue;
        if (!StillListed(messages, selected)) {
            // The lists have changed under the selection, so the remaining keys cannot be relied
            // on. The flag also stops the caller's loop over the accounts, but what was marked
            // before still goes on to the QUIT.
            stale = true;
            break;
        }
        progress.SetTexts(QStringLiteral("%1/%2 - \"%3\"").arg(processed + 1).arg(selectedCount).arg(selected.record.sSubject),
                          settings.sShortName, LangLine(kLangDeleteRunning));
        if (!DeleteOneOnServer(connection, selected.record, progress, keepCopy ? &copies : nullptr, settings))
            break;
        ++processed;
        // The first 15 percent belong to connecting and logging in. With 4 messages selected, the
        // second gives 15 + 170 / 4 = 57 in whole numbers and the fourth gives 100.
        progress.SetProgress(15 + 85 * processed / selectedCount);
        MAILDETAILS copy = selected.record;
        // In this copy the field carries the account number, which RemoveDeletedRecords uses to
        // choose the list.
        copy.nRunTimeMark = account;
        markedDeleted.push_back(std::move(copy));
        // Looked at after the message has been recorded, so one that is already marked on the
        // server is not missing from the list.
        if (progress.IsCancelled())
            break;
    }
    progress.SetTexts(QStringLiteral("%1 %2").arg(LangLine(kLangDisconnecting), settings.sPOP3server),
                      settings.sShortName, LangLine(kLangDeleteRunning));
    // Clears an earlier cancel on the connection, so that the closing dialogue can still take
    // place.
    connection.ResetCancel();
    if (!FinishSavingToFolder(copies, QString::fromLatin1(kTrashFolder))) {
        // Copies that may not be on the disk: the session ends without QUIT, so the server
        // keeps every message.
        connection.Disconnect(FALSE, TRUE);
        ErrorBox(progress, LangLine(kLangDeleteFailed));
        release();
        return FALSE;
    }
    // Without an accepted QUIT the records are dropped here and stay in the page's lists, matching
    // a server that has deleted nothing.
    if (connection.Disconnect(TRUE, FALSE))
        std::move(markedDeleted.begin(), markedDeleted.end(), std::back_inserter(deleted));
    release();
    return TRUE;
}

} // namespace

// Connects and logs in as two steps so the window can name each. FALSE does not mean the
// connection is closed: a cancel noticed after a good login also gives FALSE, and the caller must
// then disconnect.
BOOL ConnectForPageOperation(PageOperationProgress& progress, CPop3Connection& connection,
                             const EmailAccountSettings& account, BOOL showSteps)
{
    progress.SetTexts(QStringLiteral("%1 %2").arg(LangLine(kLangConnecting), account.sPOP3server), account.sShortName,
                      LangLine(kLangDeleteRunning));
    if (!connection.ConnectAccount(account))
        return FALSE;
    if (showSteps)
        progress.SetProgress(10);
    progress.SetTexts(LangLine(kLangAuthorising), account.sShortName, LangLine(kLangDeleteRunning));
    if (!connection.LoginAccount(account))
        return FALSE;
    if (showSteps)
        progress.SetProgress(15);
    return progress.IsCancelled() ? FALSE : TRUE;
}

// Marks one message for deletion in an open, logged-in session, after saving a copy when copies is
// not null. The deletion counts only once the caller ends the session with QUIT. FALSE tells the
// caller to stop with this account.
BOOL DeleteOneOnServer(CPop3Connection& connection, MAILDETAILS& record, PageOperationProgress& progress,
                       FolderSaveBatch* copies, const EmailAccountSettings& account)
{
    // After a Cancel a broken dialogue is expected, so no error box is shown for it.
    const auto failed = [&] {
        if (!progress.IsCancelled())
            ErrorBox(progress, QStringLiteral("%1\n%2").arg(LangLine(kLangDeleteFailed), LastReplyText(connection)));
        return FALSE;
    };
    if (!connection.ListUids())
        return failed();
    if (progress.IsCancelled())
        return FALSE;
    // POP3 commands take a message number that holds for one session only, so the stored UID is
    // translated into this session's number. Zero means that the server no longer lists the
    // message.
    const int number = connection.FindMessageByUid(UidOf(record));
    if (number == 0) {
        ErrorBox(progress, LangLine(kLangNoSuchMessage));
        return FALSE;
    }
    if (copies) {
        std::string rawText;
        // A message whose body is already here is saved from memory; otherwise the whole text is
        // fetched first, since after the deletion it could not be had again.
        if (record.Body.HasText()) {
            rawText = record.GetRawMessage();
        } else {
            CEmailRawMessage raw;
            if (!connection.Retrieve(number, raw))
                return failed();
            rawText = raw.GetText();
        }
        // The copy must be stored before the message may go.
        if (SaveMessageToFolder(rawText, QString(), record.nRating, record.bSpam, record.bRead, record.bForwarded,
                                record.bReplied, record.bBounced, record.bBounceFailed, account.sEmail,
                                account.sShortName, QString::fromLatin1(kTrashFolder), 0, copies)
                .isEmpty())
            return FALSE;
    }
    if (!connection.Delete(number))
        return failed();
    return TRUE;
}

// Runs on the window thread and returns when the worker has ended. TRUE means the operation was
// run, not that every message was deleted; the refreshed list shows the outcome.
BOOL DeleteSelectedOnServer(CEmailPP& page, EMAILDATA& messages, const std::vector<LPARAM>& keys, BOOL keepCopy)
{
    if (keys.empty())
        return FALSE;
    std::vector<SelectedMessage> selection;
    std::vector<int> accounts;
    {
        std::lock_guard<CCriticalSection> lock(messages.Lock());
        for (LPARAM key : keys) {
            const int account = MessageRowAccount(key);
            const size_t index = size_t(MessageRowIndex(key));
            // A key whose row lies past the end of its list is skipped, as the list may have
            // become shorter since the row was selected.
            if (account >= EMAILDATA::kLists || index >= messages.lists[size_t(account)].size())
                continue;
            selection.push_back({key, messages.lists[size_t(account)][index]});
            // Each account is noted once, in order of first appearance, so it gets a single
            // session: rows from accounts 2, 0, 2 give the order 2, 0.
            if (std::find(accounts.begin(), accounts.end(), account) == accounts.end())
                accounts.push_back(account);
        }
    }
    if (QPushButton* deleteButton = page.Button(1054))
        deleteButton->setEnabled(false);
    std::vector<MAILDETAILS> deleted;
    bool stale = false;
    PageOperationProgress::Run(&page, [&](PageOperationProgress& progress) {
        int processed = 0;
        // Stops at the first account that fails or finds the lists changed. Sessions completed
        // before that keep their results in deleted.
        for (int account : accounts)
            if (!DeleteOnServerForAccount(account, processed, int(keys.size()), selection, deleted, progress, keepCopy,
                                          messages, stale) ||
                stale)
                break;
        return true;
    });
    // Done even after a failure or a Cancel, because deleted then still holds what earlier
    // sessions committed. The worker has been joined, so the vector is no longer shared.
    RemoveDeletedRecords(messages, deleted);
    page.RefreshMessageList(TRUE);
    if (QPushButton* deleteButton = page.Button(1054))
        deleteButton->setEnabled(true);
    page.OnUpdateMailButtons();
    return TRUE;
}

// Deletes a single message named by position and UID. Both must agree with the list as it is now,
// and an empty UID is refused. Unlike the deletion of a selection, TRUE here means that the server
// accepted the deletion.
BOOL DeleteListedMessageOnServer(QWidget* parent, EMAILDATA& messages, int account, int index, const QString& uidl,
                                 BOOL keepCopy)
{
    if (account < 0 || account >= EMAILDATA::kLists || index < 0)
        return FALSE;
    std::vector<SelectedMessage> selection;
    {
        std::lock_guard<CCriticalSection> lock(messages.Lock());
        const auto& list = messages.lists[size_t(account)];
        if (size_t(index) >= list.size() || uidl.isEmpty() || list[size_t(index)].sUid != uidl)
            return FALSE;
        selection.push_back({MakeMessageRowKey(account, index), list[size_t(index)]});
    }
    std::vector<MAILDETAILS> deleted;
    bool stale = false;
    PageOperationProgress::Run(parent, [&](PageOperationProgress& progress) {
        int processed = 0;
        // The return value is not needed: the deleted vector already tells whether the QUIT was
        // accepted.
        DeleteOnServerForAccount(account, processed, 1, selection, deleted, progress, keepCopy, messages, stale);
        return true;
    });
    RemoveDeletedRecords(messages, deleted);
    return deleted.empty() ? FALSE : TRUE;
}

// Expects the account number in nRunTimeMark of each record and skips those outside the lists.
// Records are found by content and not by index, because positions shift with each erase and the
// lists may have changed during the session.
void RemoveDeletedRecords(EMAILDATA& messages, std::vector<MAILDETAILS>& deleted)
{
    std::lock_guard<CCriticalSection> lock(messages.Lock());
    for (MAILDETAILS& gone : deleted) {
        if (gone.nRunTimeMark < 0 || gone.nRunTimeMark >= EMAILDATA::kLists)
            continue;
        auto& list = messages.lists[size_t(gone.nRunTimeMark)];
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](MAILDETAILS& record) { return IsSameServerMessage(record, gone) != FALSE; }),
                   list.end());
    }
}

// Body texts are compared only when both records have one. A record with a body and one without
// count as different, even if their UIDs agree.
BOOL IsSameServerMessage(MAILDETAILS& record, MAILDETAILS& other)
{
    return record.nSize == other.nSize && record.sUid == other.sUid && record.sSubjectRaw == other.sSubjectRaw &&
                   record.sDateText == other.sDateText && record.sFromRaw == other.sFromRaw &&
                   record.Body.HasText() == other.Body.HasText() &&
                   (!record.Body.HasText() || record.Body.GetText() == other.Body.GetText())
               ? TRUE
               : FALSE;
}

// Fills record in place from the worker thread. The caller waits inside Run, so the record must be
// one that no other thread uses, such as the copy made by EnsureBodyDownloaded.
BOOL DownloadMessageBody(QWidget* page, int account, MAILDETAILS& record)
{
    return PageOperationProgress::Run(page, [&](PageOperationProgress& progress) {
        EmailAccountSettings settings;
        // Read here just for the name in the window; TakeAccount reads the settings again together
        // with the busy state.
        TheAccountList().GetAccount(account, settings);
        progress.SetTexts(record.sSubject, settings.sShortName, LangLine(kLangReadingBody));
        progress.SetProgress(1);
        if (!TakeAccount(account, settings))
            return false;
        CPop3Connection connection(GetNetworkTimeoutMs());
        progress.SetConnection(&connection);
        // The single way out once the account is taken. The pointer is withdrawn first, so a late
        // Cancel cannot undo the ResetCancel that lets the session close properly. It passes its
        // argument through, so a caller can return it directly.
        const auto finish = [&](bool result) {
            progress.SetConnection(nullptr);
            if (connection.IsConnected()) {
                connection.ResetCancel();
                connection.Disconnect(FALSE, FALSE);
            }
            TheAccountList().SetBusy(account, FALSE);
            return result;
        };
        // Saves the socket error before other calls can change it. The window stays hidden
        // afterwards, because the operation ends here.
        const auto communicationError = [&] {
            if (!progress.IsCancelled()) {
                const int socketError = WSAGetLastError();
                progress.Hide();
                const QString reply = LastReplyText(connection);
                ShowNetworkError(QStringLiteral("%1\n%2").arg(LangLine(kLangCommunicationError), reply), socketError,
                                 reply.isEmpty(), false);
            }
            return finish(false);
        };
        if (!WithPassword(settings))
            return finish(false);
        if (!connection.ConnectAndLogin(settings)) {
            ConnectionError(progress, connection, settings);
            return finish(false);
        }
        progress.SetProgress(2);
        if (progress.IsCancelled())
            return finish(false);
        if (!connection.ListUids())
            return communicationError();
        if (progress.IsCancelled())
            return finish(false);
        const int number = connection.FindMessageByUid(UidOf(record));
        if (number == 0) {
            ErrorBox(progress, LangLine(kLangNoSuchMessage));
            return finish(false);
        }
        CEmailRawMessage raw;
        // The connection is still registered with progress, so a Cancel can end this wait in the
        // middle of a long message.
        if (!connection.Retrieve(number, raw))
            return communicationError();
        CEmailHelperClient helper;
        FillMailDetails(raw, record, TRUE, TRUE, helper);
        return finish(true);
    });
}

// Returns TRUE when the page may go on, which is not the same as having the body: a user who
// declines the download also gets TRUE. FALSE stands for a row that is gone, a busy account or a
// failed download.
BOOL EnsureBodyDownloaded(CEmailPP& page, EMAILDATA& messages, int account, int index)
{
    MAILDETAILS copy;
    {
        std::lock_guard<CCriticalSection> lock(messages.Lock());
        const auto& list = messages.lists[size_t(account)];
        if (size_t(index) >= list.size())
            return FALSE;
        if (list[size_t(index)].Body.HasText())
            return TRUE;
        // The copy lets the lock go before the question is shown; held across a box or a download,
        // it would block the other users of the lists.
        copy = list[size_t(index)];
    }
    MessageBoxRequest question;
    question.text = LangLine(kLangDownloadQuestion);
    question.caption = LangLine(kLangDownloadCaption);
    question.type = MB_YESNO | MB_ICONQUESTION;
    question.dontShowText = LangLine(kLangDontAskAgain);
    question.dontShowKey = QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY);
    question.dontShowValue = QStringLiteral("DONT_SHOW_email_dload_body");
    if (DialogService::MessageBox(question) != IDYES)
        return TRUE;
    EmailAccountSettings settings;
    // Asked before the page is disabled and the wait window opens. The worker still goes through
    // TakeAccount, as the account may have become busy in between.
    if (TheAccountList().GetAccount(account, settings) && settings.bBusy) {
        BusyWarning(settings);
        return FALSE;
    }
    page.setEnabled(false);
    const BOOL fetched = DownloadMessageBody(&page, account, copy);
    page.setEnabled(true);
    if (!fetched)
        return FALSE;
    {
        std::lock_guard<CCriticalSection> lock(messages.Lock());
        auto& list = messages.lists[size_t(account)];
        // The worker may have changed the list meanwhile: the record is found again.
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const MAILDETAILS& record) { return record.sUid == copy.sUid; });
        if (found == list.end())
            return FALSE;
        // The row may have moved: if one record was inserted above it, index 4 becomes 5, and the
        // cell to update is the one at the new place.
        index = int(found - list.begin());
        *found = copy;
    }
    page.UpdateAttachmentCell(account, index);
    return TRUE;
}

// Writes the message to a fixed name in the temporary folder and opens it with the desktop's
// handler for that file. A file that cannot be created or fully written is not opened, and the
// caller is not told.
void OpenInExternalReader(const std::string& rawHeader, const std::string& body)
{
    const QString folder = QString::fromUtf16(GetTempFilesFolder());
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kExternalReaderFile)));
    // A new file of the user's own: whatever stood there (a file, a link planted to make
    // the program write elsewhere) is removed, and the name is created exclusively.
    ::unlink(path.constData());
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // The header comes without its closing blank line, so the separator between header and body is
    // added here.
    const std::string text = rawHeader + "\r\n\r\n" + body;
    size_t written = 0;
    while (written < text.size()) {
        // write may take less than it was given. Of 10000 bytes a first call might take 4096; the
        // next then starts at offset 4096 with 5904 left.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
    ::close(fd);
    // Reached with fewer bytes when a write failed; a cut-off message is then not shown as if it
    // were whole.
    if (written == text.size())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(path)));
}
