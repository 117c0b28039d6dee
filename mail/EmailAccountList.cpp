/*
 * Keeps the accounts in memory behind one mutex and hands out copies, so callers can work on a
 * record without holding the lock.
 */
#include "mail/EmailAccountList.h"

int EmailAccountList::Reload()
{
    // Loaded into a local vector without the lock; readers see the old list until the finished one
    // is moved in.
    std::vector<EmailAccountSettings> loaded;
    for (int account = 0; account < MAX_EMAIL_ACCOUNTS; ++account) {
        EmailAccountSettings record;
        // Numbers must be contiguous: if account 2 does not load, account 3 is not tried.
        if (!record.LoadAccountSettings(account))
            break;
        loaded.push_back(std::move(record));
    }
    std::lock_guard guard(m_lock);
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

EmailAccountList& TheAccountList()
{
    static EmailAccountList list;
    return list;
}
