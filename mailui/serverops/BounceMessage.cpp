/*
 * Sends a delivery report back for each selected message, through a mail exchanger of the sender's
 * domain. BounceSelectedMessages takes row keys, copies each record under the list lock, and hands
 * the copy to BounceMessage, which builds the report, looks up the exchangers and runs one
 * SmtpSession. The result goes to StoreOutcome, which finds the record again, sets its marks and
 * updates the logs. A skipped message leaves marks and logs as they were. The wait window is
 * shared by the whole run, while the session lives for one message only.
 */
#include "mailui/serverops/BounceMessage.h"

#include "foundation/LangLine.h"
#include "foundation/controls/CMessageBox.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/MAILDETAILS.h"
#include "mail/filters/FillMailDetails.h"
#include "mail/smtp/ShowSmtpError.h"
#include "mail/smtp/SmtpSession.h"
#include "mail/store/CEmailHelperClient.h"
#include "mail/store/MessageLog.h"
#include "mailui/CEmailPP.h"
#include "mailui/MessageRowKey.h"
#include "mailui/sending/ActiveSend.h"
#include "mailui/sending/BuildBounceReport.h"
#include "mailui/sending/CWaitForEmail.h"
#include "platform/DialogService.h"
#include "platform/MessageBoxRequest.h"

#include <mutex>

namespace {

constexpr int kLangFrom = 108;
constexpr int kLangSubject = 109;
constexpr int kLangError = 45;
constexpr int kLangWarning = 46;
constexpr int kLangConfirm = 689;
constexpr int kLangHelpTarget = 691;
constexpr int kLangHelpLink = 692;
constexpr int kLangFailed = 694;
constexpr int kLangNoExchanger = 695;
constexpr int kLangDontShowErrors = 696;
constexpr int kLangBouncedBefore = 698;
constexpr int kLangLookingUp = 700;

// Bounces go straight to the exchanger, as one mail server hands mail to another.
constexpr int kExchangerPort = 25;
const QString kErrorsValue = QStringLiteral("BOUNCE_ERR");

// The subject's CR and LF become spaces so that it stays on one line of the box. The
// multi-argument arg() fills all five places in one pass, so a "%1" inside a sender or subject is
// shown as it is.
bool AskToBounceAgain(const MAILDETAILS& record)
{
    QString subject = record.sSubject;
    subject.replace(u'\r', u' ').replace(u'\n', u' ');
    MessageBoxRequest box;
    box.text = QStringLiteral("%1 %2\n%3 %4\n\n%5")
                   .arg(LangLine(kLangFrom), record.sFrom, LangLine(kLangSubject), subject, LangLine(kLangBouncedBefore));
    box.caption = LangLine(kLangWarning);
    box.type = MB_YESNO | MB_ICONWARNING;
    return DialogService::MessageBox(box) == IDYES;
}

// Uses the same "don't show" value as the SMTP error in BounceMessage, so both boxes share one
// setting.
void NoExchangerError(const QString& recipient)
{
    MessageBoxRequest box;
    box.text = QStringLiteral("%1\n\n-----------\n%2\n( %3 )").arg(LangLine(kLangFailed), LangLine(kLangNoExchanger), recipient);
    box.caption = LangLine(kLangError);
    box.type = MB_OK | MB_ICONERROR;
    box.dontShowText = LangLine(kLangDontShowErrors);
    box.dontShowKey = QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY);
    box.dontShowValue = kErrorsValue;
    DialogService::MessageBox(box);
}

// Writes the bounce's outcome into the listed record (found again by its key, or by its
// unique identifier when the list changed meanwhile); the row to redraw, or -1.
int StoreOutcome(CEmailPP& page, EMAILDATA& messages, LPARAM key, const MAILDETAILS& bounced, int result)
{
    // The account indexes the lists unchecked here. The caller only gets this far with a key whose
    // account is below kLists.
    const int account = MessageRowAccount(key);
    int index = -1;
    {
        std::lock_guard<CCriticalSection> lock(messages.Lock());
        auto& list = messages.lists[size_t(account)];
        const size_t at = size_t(MessageRowIndex(key));
        // The list may have changed while the report was delivered without the lock, so the
        // position counts only if the identifier still matches. If the key says 5 and two earlier
        // records have gone meanwhile, position 5 fails the test and the search finds the record
        // at 3.
        if (at < list.size() && list[at].sUid == bounced.sUid) {
            index = int(at);
        } else {
            for (size_t n = 0; n < list.size() && index < 0; ++n)
                if (list[n].sUid == bounced.sUid)
                    index = int(n);
        }
        if (index >= 0) {
            MAILDETAILS& record = list[size_t(index)];
            // The two marks exclude each other. A skipped bounce does not reach this function, so
            // a result other than BounceSent means BounceFailed.
            record.bBounced = result == BounceSent ? 1 : 0;
            record.bBounceFailed = result == BounceSent ? 0 : 1;
        }
    }
    // The logs are files: written with the lock released, so the worker never waits on
    // the disk.
    const QString logKey = MessageLogKeyOf(bounced);
    // The logs are written even when the record has left the list, since the key comes from the
    // copy. A successful bounce also clears an earlier failure from the failed log.
    if (result == BounceSent) {
        UpdateMessageLog(logKey, MessageLogAdd, kBouncedMessagesLog, kMessageLogLength);
        UpdateMessageLog(logKey, MessageLogRemove, kBounceFailedMessagesLog, kMessageLogLength);
    } else {
        UpdateMessageLog(logKey, MessageLogAdd, kBounceFailedMessagesLog, kMessageLogLength);
    }
    return index < 0 ? -1 : page.RowOfMessage(account, index);
}

} // namespace

// An answer other than Yes counts as a refusal.
BOOL ConfirmBounce()
{
    MessageBoxRequest box;
    box.text = LangLine(kLangConfirm);
    box.type = MB_YESNO | MB_ICONWARNING;
    box.linkText = LangLine(kLangHelpLink);
    box.linkTarget = LangLine(kLangHelpTarget);
    return DialogService::MessageBox(box) == IDYES ? TRUE : FALSE;
}

int BounceMessage(const MAILDETAILS& record, CWaitForEmail& progress)
{
    // Asked before anything is built or looked up, so a No costs no network access and returns
    // BounceSkipped.
    if (record.bBounced) {
        progress.hide();
        const bool again = AskToBounceAgain(record);
        progress.show();
        if (!again)
            return BounceSkipped;
    }
    QString report;
    QString senderDomain;
    QStringList recipients;
    // Without a report or a recipient there is nothing to deliver. The check also makes the later
    // calls to recipients.first() valid.
    if (!BuildBounceReport(record, report, senderDomain, recipients) || recipients.isEmpty())
        return BounceSkipped;
    progress.SetSendingState(recipients.first());
    ReportSendProgress(progress.Handle(), LangLine(kLangLookingUp), 0);
    const QStringList exchangers = CEmailHelperClient().GetMxRecords(senderDomain);
    // Must come before exchangers.first(), which needs a non-empty list. A domain without an
    // exchanger counts as a failure, so the message gets the failed mark.
    if (exchangers.isEmpty()) {
        progress.hide();
        NoExchangerError(recipients.first());
        progress.show();
        return BounceFailed;
    }
    SmtpSession session;
    // Declared after the session, so it is destroyed first and does not outlive the session it was
    // given.
    const ActiveSend running(session);
    session.SetKeepAlive(TRUE);
    session.SetStatusWindow(progress.Handle());
    // The lambda holds a reference to the local session, while the wait window lives on for the
    // next message. The connection must therefore be cut after the delivery, before the session is
    // destroyed.
    const QMetaObject::Connection cancel =
        QObject::connect(&progress, &CWaitForEmail::CancelRequested, [&session] { session.Cancel(); });
    const int delivered = session.Deliver(report, recipients, EmailAddressPair(), exchangers.first(), progress.Handle(),
                                          FALSE, QString(), QString(), kExchangerPort, FALSE, FALSE);
    QObject::disconnect(cancel);
    // Success is tested before cancellation: a report that was delivered counts as sent even if
    // the user pressed Cancel at the last moment. A delivery that failed after Cancel is only
    // skipped, with no error box and no failed mark.
    if (delivered == 1)
        return BounceSent;
    if (progress.IsCancelled())
        return BounceSkipped;
    progress.hide();
    // Takes its details from the session, so it has to run before the session goes out of scope.
    ShowSmtpError(session, LangLine(kLangFailed), kErrorsValue, LangLine(kLangDontShowErrors), 0);
    progress.show();
    return BounceFailed;
}

void BounceSelectedMessages(CEmailPP& page, EMAILDATA& messages, const std::vector<LPARAM>& keys)
{
    // An empty selection returns before the question is asked.
    if (keys.empty() || !ConfirmBounce())
        return;
    // The wait window is modeless, so the page itself is disabled to keep the user from starting
    // other commands on it. Qt does not pass the disabled state on to child windows, so Cancel
    // still works.
    page.setEnabled(false);
    CWaitForEmail progress(TRUE, &page);
    progress.setModal(false);
    // Cancel before a delivery started closes the window at once; either way no further
    // message is bounced.
    bool closed = false;
    QObject::connect(&progress, &QDialog::finished, [&closed] { closed = true; });
    progress.show();
    for (LPARAM key : keys) {
        if (closed || progress.IsCancelled())
            break;
        // A full copy, because the list may change or move its records once the lock is released.
        MAILDETAILS copy;
        bool stale = false;
        if (MessageRowAccount(key) < EMAILDATA::kLists) {
            std::lock_guard<CCriticalSection> lock(messages.Lock());
            const auto& list = messages.lists[size_t(MessageRowAccount(key))];
            const size_t index = size_t(MessageRowIndex(key));
            // An index past the end means the list shrank since the keys were collected. The
            // remaining keys come from the same old list, so the command stops instead of trying
            // them.
            stale = index >= list.size();
            if (!stale)
                copy = list[index];
        } else {
            stale = true;
        }
        if (stale) {
            page.RefreshMessageList(TRUE);
            break;
        }
        // No lock is held while the report is delivered.
        const int result = BounceMessage(copy, progress);
        // If the skip came from Cancel, the test at the top of the loop ends the run on the next
        // pass.
        if (result == BounceSkipped)
            continue;
        const int row = StoreOutcome(page, messages, key, copy, result);
        if (row >= 0)
            page.UpdateMessageRow(row, false);
    }
    // Every way out of the loop is a break, so the page is enabled again however the run ends.
    page.setEnabled(true);
}
