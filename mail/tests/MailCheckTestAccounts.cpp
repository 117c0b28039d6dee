/*
 * Brings the registry, the loaded account list and the shared message lists to one known state, in
 * that order, since Reload reads what the saves wrote.
 */
#include "mail/tests/MailCheckTestAccounts.h"

#include "foundation/RegistryAccess.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"

#include <gtest/gtest.h>

#include <mutex>

namespace MailCheckTestAccounts {
void Save(std::vector<EmailAccountSettings> accounts)
{
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY));
    // Slots left by an earlier test go first, or Reload would count them; with two accounts, slots
    // 2 and 3 are deleted.
    for (int i = int(accounts.size()); i < 4; ++i)
        EmailAccountSettings().DeleteAccountSettings(i);
    for (size_t i = 0; i < accounts.size(); ++i)
        ASSERT_TRUE(accounts[i].SaveAccountSettings(int(i)));
    ASSERT_EQ(TheAccountList().Reload(), int(accounts.size()));
    for (size_t i = 0; i < accounts.size(); ++i)
        TheAccountList().SetLastCheck(int(i), 0.0);
    EMAILDATA& data = TheEmailData();
    std::lock_guard lock(data.Lock());
    for (size_t i = 0; i < accounts.size(); ++i)
        data.lists[i].clear();
}
} // namespace MailCheckTestAccounts
