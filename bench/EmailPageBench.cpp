// The e-mail page with 100,000 listed messages over ten accounts (one of 70,000), shown
// offscreen: a full refresh of the all-accounts tab, the sort by each column (the slowest
// counts), one message added on the big account's tab, each until painted; and how many
// refreshes 200 "message added" reports spread over one second cause.
#include "foundation/CLang.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CResizableSheetNonModal.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mailui/CEmailPP.h"
#include "platform/Messaging.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>

namespace {

// Accounts are saved and reloaded, their message lists filled directly in the shared EMAILDATA,
// and only then is the page built over that data. Each timed step runs inside MillisecondsOf and
// ends with a forced repaint, so drawing is included. For arriving messages the code appends to a
// list under the data's lock and then reports it to the page with WM_ACCOUNT_STATUS. The waits
// between steps keep refreshes caused by one step out of the next one's figures.
constexpr int kAccounts = 10;
constexpr int kBigAccount = 0;
constexpr int kBigMessages = 70000;
// 30000 / 9 + 1 is 3334, rounded up so that the nine accounts together reach at least 30,000. The
// fill loop's cap of 100,000 trims the excess, leaving the last account 3328.
constexpr int kOtherMessages = 30000 / (kAccounts - 1) + 1;

double MillisecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Values are drawn from small ranges so that sorting meets many equal keys as well as different
// ones. Ratings run from -100 to 99, and days stop at 28 so that the date is valid in every month.
MAILDETAILS Record(std::mt19937& random, int n)
{
    MAILDETAILS record;
    record.sSubject = QStringLiteral("Subject %1 about %2").arg(random() % 50000).arg(n % 13);
    record.sSenderName = QStringLiteral("Sender %1").arg(random() % 3000);
    record.sFrom = record.sSenderName;
    record.sFromRaw = QStringLiteral("Sender <s%1@example.org>").arg(random() % 3000);
    record.nSize = int(random() % 2000000);
    record.nAttachments = int(random() % 4);
    record.nRating = int(random() % 200) - 100;
    record.bRead = random() % 3 != 0;
    record.bSpam = random() % 17 == 0;
    record.dtDate = COleDateTime(2020 + int(random() % 6), 1 + int(random() % 12), 1 + int(random() % 28),
                                 int(random() % 24), int(random() % 60), 0);
    record.sDateText = QStringLiteral("date %1").arg(n);
    return record;
}

void Paint(CEmailPP& page)
{
    // repaint draws before it returns, whereas update would only queue the drawing and leave it
    // outside the timed span. The list is asked for on each call, so it follows a change of tab.
    page.CurrentList()->viewport()->repaint();
}

} // namespace

int main(int argc, char** argv)
{
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and home then
    // holds the real folder name.
    std::string home = (std::filesystem::temp_directory_path() / "calvoro-bench-XXXXXX").string();
    if (!mkdtemp(home.data()))
        return 1;
    // The folders are redirected before the application object and the first settings call, so the
    // user's own data is not touched.
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    // The last argument of 0 keeps a platform already set in the environment, so the run can be
    // watched on a real screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    GetAppLang().Load(QStringLiteral(LANGUAGE_FILE));
    CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY);
    CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY);
    for (int account = 0; account < kAccounts; ++account) {
        EmailAccountSettings settings;
        settings.sShortName = QStringLiteral("Account %1").arg(account);
        settings.crColorOfBacground = DefaultAccountColor(account);
        settings.sEmail = QStringLiteral("user%1@example.org").arg(account);
        settings.sPOP3server = QStringLiteral("localhost");
        settings.SaveAccountSettings(account);
    }
    TheAccountList().Reload();
    EMAILDATA& data = TheEmailData();
    // A fixed seed, so that runs sort and show the same messages.
    std::mt19937 random(20261217);
    int total = 0;
    for (int account = 0; account < kAccounts; ++account) {
        const int count = account == kBigAccount ? kBigMessages : kOtherMessages;
        for (int n = 0; n < count && total < 100000; ++n, ++total)
            data.lists[size_t(account)].push_back(Record(random, total));
    }

    CEmailPP page(data);
    page.resize(1000, 700);
    page.show();
    page.OnSetActive();
    // Handles the events left from showing and activating the page, so that they do not fall into
    // the first measurement.
    app.processEvents();
    const double refresh = MillisecondsOf([&] {
        page.RefreshMessageList(TRUE);
        Paint(page);
    });

    double slowestSort = 0;
    CListCtrlViewRich* list = page.CurrentList();
    for (int column = 0; column < list->GetColumnCount(); ++column)
        slowestSort = std::max(slowestSort, MillisecondsOf([&] {
                                   list->SortByColumn(column);
                                   Paint(page);
                               }));

    // Page 0 is the tab of all accounts, so an account's tab is its index plus one.
    page.Sheet()->SetActivePage(1 + kBigAccount);
    app.processEvents();
    {
        // The guard has its own block, so the lock is released before the report is sent and the
        // page's handler does not run under it.
        std::lock_guard<CCriticalSection> lock(data.Lock());
        data.lists[kBigAccount].push_back(Record(random, total));
    }
    // Past the merge window, so the report refreshes at once.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 350)
        app.processEvents(QEventLoop::AllEvents, 20);
    const double append = MillisecondsOf([&] {
        // SendMessage returns only after the handler has run, so its work is inside the measured
        // time; a posted message would still be waiting.
        SendMessage(page.Handle(), WM_ACCOUNT_STATUS, kBigAccount, CEmailPP::STATUS_MESSAGE_ADDED);
        Paint(page);
    });

    // 200 reports for a small account's shown tab.
    page.Sheet()->SetActivePage(2);
    app.processEvents();
    // The same wait as above lets the refreshes from the change of tab finish before the counter
    // is read.
    settle.restart();
    while (settle.elapsed() < 350)
        app.processEvents(QEventLoop::AllEvents, 20);
    const int refreshesBefore = page.RefreshCount();
    int sent = 0;
    // Ten reports every 50 ms: 200 within one second.
    QTimer burst;
    burst.setInterval(50);
    // The callback runs on this thread from processEvents, so sent and random need no guarding of
    // their own.
    QObject::connect(&burst, &QTimer::timeout, [&] {
        for (int i = 0; i < 10; ++i) {
            {
                std::lock_guard<CCriticalSection> lock(data.Lock());
                data.lists[1].push_back(Record(random, total + sent));
            }
            // Posted, not sent: the reports queue up and reach the page through the event loop,
            // which gives it the chance to merge them.
            PostMessage(page.Handle(), WM_ACCOUNT_STATUS, 1, CEmailPP::STATUS_MESSAGE_ADDED);
            ++sent;
        }
        if (sent >= 200)
            burst.stop();
    });
    burst.start();
    settle.restart();
    // Both conditions must be met. The last report goes out after about 1000 ms, so the remaining
    // 400 ms let a delayed, merged refresh still run and be counted.
    while (sent < 200 || settle.elapsed() < 1400)
        app.processEvents(QEventLoop::AllEvents, 20);
    const int refreshes = page.RefreshCount() - refreshesBefore;

    std::printf("bench email_page_refresh_100k: %.0f ms (target <= 1500)\n", refresh);
    std::printf("bench email_page_sort_100k: %.0f ms (target <= 1000)\n", slowestSort);
    std::printf("bench email_page_append_one: %.1f ms (target <= 20)\n", append);
    std::printf("bench email_page_burst_refreshes: %d refreshes (target <= 5)\n", refreshes);
    page.close();
    std::filesystem::remove_all(home);
    return 0;
}
