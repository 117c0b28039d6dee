/*
 * Passes two requests on to functions that another part of the program registers, and does nothing
 * or gives an empty text while none is set.
 */
#include "mailui/sending/ServerOperationHooks.h"

namespace {
ServerOperationHooks& Hooks()
{
    // Built on first use, so hooks can be set even while other static objects are being
    // constructed.
    static ServerOperationHooks hooks;
    return hooks;
}
} // namespace

void SetServerOperationHooks(ServerOperationHooks hooks)
{
    Hooks() = std::move(hooks);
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
