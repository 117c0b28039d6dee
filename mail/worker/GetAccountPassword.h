#pragma once
// An account's POP3 password: the stored one, or, for an account set to ask each time,
// what the user types into the password prompt (through the dialog service, so a worker
// thread may ask too).
#include "mail/accounts/EmailAccountSettings.h"
#include "platform/WinTypes.h"

#include <QString>

// FALSE when the prompt was cancelled; the password is then empty.
BOOL GetAccountPassword(const EmailAccountSettings& account, QString& password);
// The prompt's text: "Enter password for account:", the short name and the address.
QString AccountPasswordPrompt(const EmailAccountSettings& account);
