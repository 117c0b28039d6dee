/*
 * Renumbers stored accounts by loading each record and saving it under another number, then shifts
 * or swaps the in-memory message lists to match. The registry work comes first; the lists are
 * touched afterwards, under the lock of EMAILDATA.
 */
#include "mail/accounts/AccountOrder.h"

#include "foundation/RegistryKey.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "platform/WideText.h"

#include <mutex>
#include <utility>

namespace {

// SaveAccountSettings leaves these two to the auto-responder and signature pages, so
// they are carried by hand.
bool WriteCarriedValues(CRegistryKey& key, int account, const EmailAccountSettings& record)
{
    return key.WriteInt(Wide(EmailAccountSettings::ValueName(account, "bEnableAutoResponder")),
                        record.bEnableAutoResponder) &&
           key.WriteString(Wide(EmailAccountSettings::ValueName(account, "Signature_Name")),
                           Wide(record.Signature_Name));
}

void DeleteLeftovers(CRegistryKey& key, int account)
{
    for (const char* field : {"bEnableAutoResponder", "Signature_Name", "POP3_keep_cache"})
        key.DeleteValue(Wide(EmailAccountSettings::ValueName(account, field)));
}

bool SaveWhole(CRegistryKey& key, int account, EmailAccountSettings& record)
{
    // The result is kept rather than returned at once, so the carried values are written even when
    // the main save fails.
    const bool saved = record.SaveAccountSettings(account) != FALSE;
    return WriteCarriedValues(key, account, record) && saved;
}

} // namespace

BOOL DeleteAccountAndRenumber(int account)
{
    EmailAccountSettings deleted;
    if (account < 0 || account >= MAX_EMAIL_ACCOUNTS || !deleted.LoadAccountSettings(account))
        return FALSE;
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY, KEY_ALL_ACCESS))
        return FALSE;
    deleted.DeleteAccountSettings(account);
    // The highest number vacated so far; it stays at the deleted account when nothing follows it.
    int lastMoved = account;
    bool ok = true;
    // With accounts 0 to 3 and 1 deleted, 2 is saved as 1 and 3 as 2; lastMoved ends at 3, whose
    // leftovers and list are then cleared.
    for (int next = account + 1; next < MAX_EMAIL_ACCOUNTS; ++next) {
        EmailAccountSettings record;
        if (!record.LoadAccountSettings(next))
            break;
        if (!SaveWhole(key, next - 1, record)) {
            ok = false;
            break;
        }
        // Deleted only after the copy under the lower number was written, so a failed save leaves
        // this account's stored values in place.
        record.DeleteAccountSettings(next);
        lastMoved = next;
    }
    DeleteLeftovers(key, lastMoved);

    EMAILDATA& data = TheEmailData();
    std::lock_guard guard(data.Lock());
    // Goes upwards so that each list is moved out before its slot is overwritten.
    for (int slot = account; slot < lastMoved; ++slot)
        data.lists[size_t(slot)] = std::move(data.lists[size_t(slot) + 1]);
    // Needed also when the last account was deleted, since the loop above then moves nothing.
    data.lists[size_t(lastMoved)].clear();
    return ok ? TRUE : FALSE;
}

BOOL ExchangeAccounts(int first, int second)
{
    EmailAccountSettings a;
    EmailAccountSettings b;
    // Equal numbers are refused as well, before anything is written.
    if (first < 0 || second < 0 || first >= MAX_EMAIL_ACCOUNTS || second >= MAX_EMAIL_ACCOUNTS || first == second ||
        !a.LoadAccountSettings(first) || !b.LoadAccountSettings(second))
        return FALSE;
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY, KEY_ALL_ACCESS))
        return FALSE;
    // Both records are already in memory, so overwriting the second account's values does not lose
    // them.
    const bool ok = SaveWhole(key, second, a) && SaveWhole(key, first, b);

    EMAILDATA& data = TheEmailData();
    std::lock_guard guard(data.Lock());
    std::swap(data.lists[size_t(first)], data.lists[size_t(second)]);
    return ok ? TRUE : FALSE;
}
