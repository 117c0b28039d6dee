/*
 * Binds the server operations to the e-mail page and the composer as callbacks.
 * AddServerOperations fills three commands whose lambdas hold references to the page and the
 * message data, so both must live as long as the commands can be called. InstallComposerServices
 * registers its callbacks through setters and keeps no state of its own.
 */
#include "mailui/serverops/InstallServerOperations.h"

#include "mail/accounts/CEmailRawMessage.h"
#include "mailui/CEmailPP.h"
#include "mailui/composer/ReplyComposer.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/sending/ServerOperationHooks.h"
#include "mailui/serverops/BounceMessage.h"
#include "mailui/serverops/BuildQuotedPlainText.h"
#include "mailui/serverops/CEmailAddToBook.h"
#include "mailui/serverops/BuildReplySubject.h"
#include "mailui/serverops/PageServerOperations.h"
#include "platform/CodePage.h"

void AddServerOperations(EmailPageCommands& commands, CEmailPP& page, EMAILDATA& messages)
{
    commands.deleteOnServer = [&page, &messages](const std::vector<LPARAM>& keys, bool keepCopy) {
        DeleteSelectedOnServer(page, messages, keys, keepCopy ? TRUE : FALSE);
    };
    commands.ensureBodyDownloaded = [&page, &messages](int account, int index) {
        return EnsureBodyDownloaded(page, messages, account, index) != FALSE;
    };
    commands.bounce = [&page, &messages](const std::vector<LPARAM>& keys) { BounceSelectedMessages(page, messages, keys); };
}

void InstallComposerServices()
{
    SetReplySubjectRule(
        [](const QString& subject, int mode) { return BuildReplySubject(subject, mode == CSendEmailDlg::FORWARD); });
    ServerOperationHooks hooks;
    hooks.buildQuotedPlainText = [](const QString& header, const QString& body, int mode, const QString& ownAddress,
                                    const QString& dateText, const QString& subject) {
        CEmailRawMessage raw;
        // The blank line closes the header block, so the text can be read as a message with an
        // empty body, just to get its sender and recipient.
        raw.Attach(ToSystemCodePage(header) + "\r\n\r\n");
        // A header without a To address is quoted as if sent to ownAddress.
        const QString recipient = raw.GetTo().isEmpty() ? ownAddress : raw.GetTo();
        return BuildQuotedPlainText(body, header, mode, raw.GetFrom(), recipient, dateText, subject);
    };
    hooks.offerToAddRecipients = ShowAddToBookAfterSend;
    SetServerOperationHooks(std::move(hooks));
}
