/*
 * Holds the accounts in one vector under one lock and hands out copies, so callers work on their
 * own data and changes go back through the setters by account number. Reload replaces the vector;
 * the setters change only memory, and an invalid number is refused with FALSE.
 */
#include "mail/accounts/EmailAccountList.h"

int EmailAccountList::Reload()
{
    // Loading runs without the lock, so other threads keep using the old list while the registry
    // is read.
    std::vector<EmailAccountSettings> loaded;
    for (int account = 0; account < MAX_EMAIL_ACCOUNTS; ++account) {
        EmailAccountSettings record;
        if (!record.LoadAccountSettings(account))
            break;
        loaded.push_back(std::move(record));
    }
    std::lock_guard guard(m_lock);
    // State is carried over by position: if 3 accounts shrink to 2, numbers 0 and 1 keep theirs
    // and the third is gone. Doing this and the swap under one lock keeps a concurrent SetBusy
    // from being lost in between.
    for (size_t i = 0; i < loaded.size() && i < m_accounts.size(); ++i) {
        loaded[i].bBusy = m_accounts[i].bBusy;
        loaded[i].dtLastCheck = m_accounts[i].dtLastCheck;
    }
    m_accounts = std::move(loaded);
    return int(m_accounts.size());
}

int EmailAccountList::GetCount() const
{
    std::lock_guard guard(m_lock);
    return int(m_accounts.size());
}

BOOL EmailAccountList::GetAccount(int account, EmailAccountSettings& out) const
{
    std::lock_guard guard(m_lock);
    if (account < 0 || account >= int(m_accounts.size()))
        return FALSE;
    out = m_accounts[size_t(account)];
    return TRUE;
}

std::vector<EmailAccountSettings> EmailAccountList::Copy() const
{
    std::lock_guard guard(m_lock);
    return m_accounts;
}

BOOL EmailAccountList::SetEnabled(int account, BOOL enabled)
{
    std::lock_guard guard(m_lock);
    if (account < 0 || account >= int(m_accounts.size()))
        return FALSE;
    m_accounts[size_t(account)].bEnable = enabled;
    return TRUE;
}

BOOL EmailAccountList::SetBusy(int account, BOOL busy)
{
    std::lock_guard guard(m_lock);
    if (account < 0 || account >= int(m_accounts.size()))
        return FALSE;
    m_accounts[size_t(account)].bBusy = busy;
    return TRUE;
}

BOOL EmailAccountList::SetLastCheck(int account, double lastCheck)
{
    std::lock_guard guard(m_lock);
    if (account < 0 || account >= int(m_accounts.size()))
        return FALSE;
    m_accounts[size_t(account)].dtLastCheck = lastCheck;
    return TRUE;
}

void EmailAccountList::ClearLastCheckTimes()
{
    std::lock_guard guard(m_lock);
    for (EmailAccountSettings& account : m_accounts)
        account.dtLastCheck = 0;
}

EmailAccountList& TheAccountList()
{
    // Created on the first call; the language guarantees a single construction even when several
    // threads arrive together.
    static EmailAccountList list;
    return list;
}
