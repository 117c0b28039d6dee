#include "mailui/sending/ServerOperationHooks.h"

#include "foundation/LangLine.h"
#include "platform/DialogService.h"

namespace {
constexpr int kLangPasswordCaption = 23;

ServerOperationHooks& Hooks()
{
    static ServerOperationHooks hooks;
    return hooks;
}
} // namespace

void SetServerOperationHooks(ServerOperationHooks hooks)
{
    Hooks() = std::move(hooks);
}

BOOL GetAccountPassword(const EmailAccountSettings& account, QString& password)
{
    password = account.POP3_passwd;
    if (!account.bPromptForPassword)
        return TRUE;
    return DialogService::AskPassword(account.sEmail, LangLine(kLangPasswordCaption), password) ? TRUE : FALSE;
}

void OfferToAddRecipients(const QStringList& recipientPairs, QWidget* parent)
{
    if (Hooks().offerToAddRecipients)
        Hooks().offerToAddRecipients(recipientPairs, parent);
}

QString BuildQuotedPlainText(const QString& header, const QString& body, int mode, const QString& ownAddress,
                             const QString& dateText, const QString& subject)
{
    if (!Hooks().buildQuotedPlainText)
        return QString();
    return Hooks().buildQuotedPlainText(header, body, mode, ownAddress, dateText, subject);
}
