#pragma once
// The services the send path and the reply bodies take from the server operations of the
// e-mail page. GetAccountPassword works on its own; the other two are provided by whoever
// builds them (SetServerOperationHooks) and are skipped while nobody has.
#include "mail/accounts/EmailAccountSettings.h"
#include "mail/worker/GetAccountPassword.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct ServerOperationHooks {
    // After a send: offers to add the name/address pairs of the recipients to the address
    // book (by "AFTER_SEND_AB").
    std::function<void(const QStringList& recipientPairs, QWidget* parent)> offerToAddRecipients;
    // The plain-text body of a forward (1), reply (2) or re-edit (3): the source body with
    // its header, quoted.
    std::function<QString(const QString& header, const QString& body, int mode, const QString& ownAddress,
                          const QString& dateText, const QString& subject)>
        buildQuotedPlainText;
};

void SetServerOperationHooks(ServerOperationHooks hooks);

void OfferToAddRecipients(const QStringList& recipientPairs, QWidget* parent);
// Empty while no quoting is provided.
QString BuildQuotedPlainText(const QString& header, const QString& body, int mode, const QString& ownAddress,
                             const QString& dateText, const QString& subject);
