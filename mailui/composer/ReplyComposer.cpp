/*
 * Builds a composer window for answering or forwarding a message and shows it already filled in.
 * The overload that takes a list position checks it, copies the message and hands the copy to the
 * other overload, which sets account, recipients and subject, and has the body prepared before the
 * window appears. The subject rule is one pointer shared by the whole program.
 */
#include "mailui/composer/ReplyComposer.h"

#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "mail/accounts/MAILDETAILS.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/sending/CEmailReplyBody.h"
#include "modules/clients/CWrapper_IMailAddressBook.h"

#include <QFile>

#include <mutex>

namespace {
// While this is null, OpenReplyComposer uses the message's subject unchanged.
QString (*g_subjectRule)(const QString&, int) = nullptr;
} // namespace

void SetReplySubjectRule(QString (*rule)(const QString& subject, int mode))
{
    g_subjectRule = rule;
}

CSendEmailDlg* OpenReplyComposer(QWidget* parent, MAILDETAILS& message, int account, int mode, bool replyAll)
{
    EmailAccountSettings settings;
    TheAccountList().GetAccount(account, settings);
    auto* composer = new CSendEmailDlg(mode, parent, TRUE);
    composer->m_nAccount = account;
    // Only a reply gets recipients here; in other modes the address fields are left as the
    // composer made them.
    if (mode == CSendEmailDlg::REPLY) {
        // A Reply-To address takes precedence over the sender.
        const QString replyAddress = message.sReplyTo.isEmpty() ? message.sFrom : message.sReplyTo;
        if (replyAll) {
            // Copies are passed on, so the message's own To and Cc stay as they are whatever the
            // address book does with the lists.
            QString to = message.sTo;
            QString cc = message.sCc;
            CWrapper_IMailAddressBook book;
            book.PrepareReplyToAll(to, cc, settings.sUserName, settings.sEmail, replyAddress);
            composer->m_strTo = to;
            composer->m_strCc = cc;
        } else {
            composer->m_strTo = replyAddress;
        }
    }
    // The rule receives 1 for a forward and 0 for any other mode, not the composer's own mode
    // constant.
    composer->m_strSubject = g_subjectRule ? g_subjectRule(message.sSubject, mode == CSendEmailDlg::FORWARD ? 1 : 0)
                                           : message.sSubject;
    // The page of the answer takes the place of the composer's own empty page.
    QFile::remove(composer->m_strTempHtmlPath);
    CEmailReplyBody body;
    body.PrepareBody(composer->m_strTempHtmlPath, composer->m_arrAttachments, composer->m_strTempFolder,
                     composer->m_strCharset, composer->m_strBody, settings.sEmail, message, mode);
    composer->show();
    return composer;
}

CSendEmailDlg* OpenReplyComposer(QWidget* parent, EMAILDATA& messages, int account, int index, int mode,
                                 bool replyAll)
{
    if (account < 0 || account >= EMAILDATA::kLists)
        return nullptr;
    MAILDETAILS message;
    {
        std::lock_guard<CCriticalSection> lock(messages.Lock());
        const auto& list = messages.lists[size_t(account)];
        if (index < 0 || size_t(index) >= list.size())
            return nullptr;
        // Copying lets the lock go at the end of this block, so it is not held while the composer
        // is built and shown, and later changes to the list cannot affect the answer.
        message = list[size_t(index)];
    }
    return OpenReplyComposer(parent, message, account, mode, replyAll);
}
