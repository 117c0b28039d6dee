#pragma once
// The process's ordered list of mail accounts; a record's position is its account number.
// Every access takes the account-list lock, which is never held across network traffic or
// a dialog. When both are needed it is taken before the message-list lock.
#include "mail/accounts/EmailAccountSettings.h"

#include <mutex>
#include <vector>

constexpr int MAX_EMAIL_ACCOUNTS = 100;

class EmailAccountList {
public:
    // Clears the list and loads account 0, 1, ... up to the first that does not load, at
    // most MAX_EMAIL_ACCOUNTS. An account number that stays keeps its busy flag and last
    // check time, so a reload during a check does not start a second one. Returns the
    // number loaded.
    int Reload();
    int GetCount() const;
    // A copy of the record; FALSE for a number outside the list.
    BOOL GetAccount(int account, EmailAccountSettings& out) const;
    std::vector<EmailAccountSettings> Copy() const;
    // The run-time state of an account that the mail check keeps; FALSE for a number
    // outside the list.
    BOOL SetBusy(int account, BOOL busy);
    // Background checking of the account on or off (the stored value is the caller's).
    BOOL SetEnabled(int account, BOOL enabled);
    BOOL SetLastCheck(int account, double lastCheck);
    // Every account becomes due (check all now).
    void ClearLastCheckTimes();

private:
    mutable std::mutex m_lock;
    std::vector<EmailAccountSettings> m_accounts;
};

// The one account list of the process.
EmailAccountList& TheAccountList();
