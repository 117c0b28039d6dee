// Reordering accounts: deleting account 0 of 100 (every later account is written a number
// down), and the longest time the message-list lock is held while a delete or a move
// shifts 100 lists of 5,000 cached messages each, as a second thread waiting for that lock
// sees it.
#include "foundation/RegistryAccess.h"
#include "mail/accounts/AccountOrder.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr int kAccounts = 100;
constexpr int kCachedMessages = 5000;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration elapsed)
{
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

void SaveAccounts(int count)
{
    for (int i = 0; i < count; ++i) {
        EmailAccountSettings account;
        account.sShortName = QStringLiteral("Account %1").arg(i);
        account.sEmail = QStringLiteral("user%1@example.test").arg(i);
        account.sLogin = QStringLiteral("user%1").arg(i);
        account.sPOP3server = QStringLiteral("pop.example.test");
        account.POP3_passwd = QStringLiteral("secret %1").arg(i);
        if (!account.SaveAccountSettings(i))
            std::abort();
    }
}

void FillLists()
{
    EMAILDATA& data = TheEmailData();
    std::lock_guard guard(data.Lock());
    for (int slot = 0; slot < kAccounts; ++slot) {
        data.lists[size_t(slot)].assign(size_t(kCachedMessages), MAILDETAILS());
        for (MAILDETAILS& record : data.lists[size_t(slot)])
            record.sSubject = QStringLiteral("a cached subject");
    }
}

// Runs work while another thread keeps taking the message-list lock; the longest wait it
// had is the longest hold by work.
double LongestLockWait(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    double longest = 0;
    std::thread watcher([&] {
        while (!done) {
            const auto asked = Clock::now();
            TheEmailData().Lock().lock();
            longest = std::max(longest, Ms(Clock::now() - asked));
            TheEmailData().Lock().unlock();
            std::this_thread::yield();
        }
    });
    work();
    done = true;
    watcher.join();
    return longest;
}

} // namespace

int main()
{
    std::string home = (std::filesystem::temp_directory_path() / "calvoro-bench-accounts-XXXXXX").string();
    if (!mkdtemp(home.data()))
        return 1;
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    if (!CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY) || !CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY))
        return 1;

    SaveAccounts(kAccounts);
    const auto start = Clock::now();
    if (!DeleteAccountAndRenumber(0))
        return 1;
    const double deleteMs = Ms(Clock::now() - start);
    if (TheAccountList().Reload() != kAccounts - 1)
        return 1;

    SaveAccounts(kAccounts);
    FillLists();
    const double hold = std::max(LongestLockWait([] { DeleteAccountAndRenumber(0); }),
                                 LongestLockWait([] { ExchangeAccounts(10, 11); }));

    std::printf("bench account_delete_renumber_100: %.1f ms (target <= 1000)\n", deleteMs);
    std::printf("bench account_lists_lock_hold: %.3f ms (target <= 5)\n", hold);
    std::filesystem::remove_all(home);
    return 0;
}
