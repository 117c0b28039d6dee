#pragma once
// The accounts a mail-check test runs with.
#include "mail/accounts/EmailAccountSettings.h"

#include <vector>

namespace MailCheckTestAccounts {
// Stores exactly these accounts in this order, reloads the account list, makes each due at
// once whatever an earlier test's checks left, and empties their message lists.
void Save(std::vector<EmailAccountSettings> accounts);
} // namespace MailCheckTestAccounts
