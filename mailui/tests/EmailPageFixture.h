#pragma once
// Accounts and message lists for the e-mail page tests.
#include "mail/accounts/MAILDETAILS.h"

#include <QString>

#include <string>
#include <vector>

namespace EmailPageFixture {

// Loads the program's English language file after the dialog-test preparation.
void Prepare();
// Stores the accounts (an empty short name gives an account without a tab) and reloads
// the account list; every message list is emptied.
void SetAccounts(const std::vector<QString>& shortNames);
MAILDETAILS Message(const QString& subject, bool read, int size = 2048, int day = 1);
void AddMessages(int account, const std::vector<MAILDETAILS>& records);
// The texts of the messages kept in the trash folder, in the folder's file order.
std::vector<std::string> TrashTexts();

} // namespace EmailPageFixture
