/*
 * Answers the tray icon's questions about a slot from the shared message lists and the account
 * list, with a fallback for slots without an account.
 */
#include "shell/EmailDataMailCounts.h"

#include "foundation/CSafeCriticalSection.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"

#include <algorithm>

int EmailDataMailCounts::SlotMessages(int slot, bool unreadOnly)
{
    // An out-of-range slot counts as empty, which also guards the index below.
    if (slot < 0 || slot >= EMAILDATA::kLists)
        return 0;
    EMAILDATA& data = TheEmailData();
    // Held until return, so the list can't change under the count by code that takes the same
    // lock.
    CSafeCriticalSection guard(data.Lock());
    const std::vector<MAILDETAILS>& list = data.lists[size_t(slot)];
    if (!unreadOnly)
        return int(list.size());
    return int(std::count_if(list.begin(), list.end(), [](const MAILDETAILS& m) { return !m.bRead; }));
}

bool EmailDataMailCounts::IsSlotChecking(int slot)
{
    EmailAccountSettings account;
    // A slot without an account is never reported as checking.
    return TheAccountList().GetAccount(slot, account) && account.bBusy;
}

COLORREF EmailDataMailCounts::SlotBackground(int slot)
{
    EmailAccountSettings account;
    return TheAccountList().GetAccount(slot, account) ? account.crColorOfBacground : DefaultAccountColor(slot);
}

COLORREF EmailDataMailCounts::SlotText(int slot)
{
    EmailAccountSettings account;
    return TheAccountList().GetAccount(slot, account) ? account.crColorOfText : 0;
}
