/*
 * Hands out the stored password as it is, or clears the caller's string and asks the user.
 */
#include "mail/worker/GetAccountPassword.h"

#include "foundation/LangLine.h"
#include "platform/DialogService.h"

namespace {
constexpr int kLangCaption = 23;
constexpr int kLangPrompt = 154;
} // namespace

QString AccountPasswordPrompt(const EmailAccountSettings& account)
{
    return QStringLiteral("%1 %2 [%3]").arg(LangLine(kLangPrompt), account.sShortName, account.sEmail);
}

BOOL GetAccountPassword(const EmailAccountSettings& account, QString& password)
{
    if (!account.bPromptForPassword) {
        password = account.POP3_passwd;
        return TRUE;
    }
    password.clear();
    // The prompt fills a local, so a cancelled one leaves the caller's string cleared.
    QString typed;
    if (!DialogService::AskPassword(AccountPasswordPrompt(account), LangLine(kLangCaption), typed))
        return FALSE;
    password = typed;
    return TRUE;
}
