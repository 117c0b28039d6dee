#pragma once
// The process's ordered list of mail accounts; a record's position is its account number.
// Every access takes the account-list lock, which is never held across network traffic or
// a dialog. When both are needed it is taken before the message-list lock.
#include "mail/EmailAccountSettings.h"

#include <mutex>
#include <vector>

constexpr int MAX_EMAIL_ACCOUNTS = 100;

class EmailAccountList {
public:
    // Clears the list and loads account 0, 1, ... up to the first that does not load, at
    // most MAX_EMAIL_ACCOUNTS. Returns the number loaded.
    int Reload();
    int GetCount() const;
    // A copy of the record; FALSE for a number outside the list.
    BOOL GetAccount(int account, EmailAccountSettings& out) const;
    std::vector<EmailAccountSettings> Copy() const;

private:
    mutable std::mutex m_lock;
    std::vector<EmailAccountSettings> m_accounts;
};

// The one account list of the process.
EmailAccountList& TheAccountList();
