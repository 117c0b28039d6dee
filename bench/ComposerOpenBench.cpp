// Opens the composer with the engine warm, until its editor is ready for typing: once with
// 10,000 address-book contacts and a full recipient history, once loading a prepared 5 MB
// HTML body. The fastest of a few rounds counts.
#include "bench/WebEngineBench.h"
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "foundation/DataFolders.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "modules/addressbook/ContactStore.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
// The address book, the recipient history and one account are prepared first, then one composer is
// opened untimed to warm the engine. Fastest repeats OpenUntilReady for each case, and a callback
// puts that case's content into the composer between construction and show. A negative time means
// the editor never became ready; it passes up through Fastest and ends in exit code 1.
constexpr int kContacts = 10000;
constexpr int kHistory = 1000;
constexpr int kRounds = 3;

// Stops at the first contact that cannot be added, so true means that all 10,000 are stored. The
// id handed back for each contact is not used.
bool FillAddressBook()
{
    ContactStore store(QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/AddressBook.db"));
    if (FAILED(store.Open()))
        return false;
    for (int i = 0; i < kContacts; ++i) {
        QByteArray id;
        if (FAILED(store.AddContact(QStringLiteral("Person %1").arg(i), QStringLiteral("person%1@example.org").arg(i), id)))
            return false;
    }
    return true;
}

bool FillSettings()
{
    const QString historyKey = QStringLiteral("Software\\VelmoHarnellSoft\\Calvoro\\SendMail");
    // The keys are created before any value is written under them, and a failure on one ends the
    // preparation.
    if (!CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY) || !CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY)
        || !CreateRegKey(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(historyKey.utf16())))
        return false;
    // The temporary strings behind the utf16() pointers live until the whole call ends, so they
    // may be passed inline. Keeping such a pointer beyond the statement would leave it dangling.
    for (int i = 0; i < kHistory; ++i)
        WriteRegString(reinterpret_cast<LPCWSTR>(QStringLiteral("History_%1").arg(i).utf16()),
                       QStringLiteral("recipient%1@example.net").arg(i), reinterpret_cast<LPCWSTR>(historyKey.utf16()),
                       HKEY_CURRENT_USER);
    WriteRegInt(u"_Setup_Email_dont_check_for_cv_def_sender", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"SEND_MAIL_IN_PLAIN_TEXT", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    EmailAccountSettings account;
    account.sShortName = QStringLiteral("Bench");
    account.sEmail = QStringLiteral("bench@example.org");
    account.sSMTPserver = QStringLiteral("smtp.example.org");
    account.sPOP3server = QStringLiteral("pop.example.org");
    // The list is reloaded only after the save succeeded, and it must then hold exactly the one
    // account.
    return account.SaveAccountSettings(0) && TheAccountList().Reload() == 1;
}

// Adds whole paragraphs until size is reached, so the result runs over by up to one paragraph and
// the closing tags. The size is in bytes, not letters: in UTF-8 each of the accented letters takes
// two.
QByteArray LargeHtml(qsizetype size)
{
    QByteArray html = "<html><head><meta charset=\"utf-8\"></head><body>";
    for (int n = 0; html.size() < size; ++n)
        html += "<p>Paragraph " + QByteArray::number(n) + " of a long letter, <b>with bold</b>, <i>italics</i> and "
                "<a href=\"https://example.org/" + QByteArray::number(n) + "\">a link</a> &mdash; Zażółć gęślą jaźń.</p>\n";
    return html + "</body></html>";
}

// Milliseconds from construction until the editor is ready; negative when it never was.
double OpenUntilReady(const std::function<void(CSendEmailDlg&)>& prepare)
{
    QElapsedTimer clock;
    clock.start();
    auto* composer = new CSendEmailDlg(CSendEmailDlg::NEW_MESSAGE, nullptr, FALSE);
    // The content is set after construction, when members such as the temporary file's path can be
    // used, and before show. Its cost is part of the measured time.
    prepare(*composer);
    composer->show();
    // Events are handled in short batches, so readiness and the limit of 60 seconds are checked
    // again every few milliseconds.
    while (!composer->IsEditorReady() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The time is taken before the composer is torn down, so closing it does not count.
    const double elapsed = composer->IsEditorReady() ? double(clock.nsecsElapsed()) / 1e6 : -1.0;
    // Makes the original body equal to the current one, so the composer is deleted with no
    // difference between the two.
    composer->m_strOriginalBody = composer->CurrentBody();
    delete composer;
    return elapsed;
}

// The minimum drops rounds slowed by other work on the machine: 900, 780 and 810 give 780. One
// round that never gets ready makes the whole result -1, whatever the others took.
double Fastest(const std::function<void(CSendEmailDlg&)>& prepare)
{
    double best = 1e12;
    for (int round = 0; round < kRounds; ++round) {
        const double elapsed = OpenUntilReady(prepare);
        if (elapsed < 0)
            return -1;
        best = std::min(best, elapsed);
    }
    return best;
}
} // namespace

int main(int argc, char** argv)
{
    // The private home must be in place before anything below writes settings or contacts.
    TestHome::Enter();
    PrepareWebEngineBench();
    QApplication app(argc, argv);
    if (!FillAddressBook() || !FillSettings() || !RegisterComModule(TRUE, QStringLiteral(MISSIVAR_MODULE))
        || !RegisterComModule(TRUE, QStringLiteral(CORVANE_MODULE)) || !RegisterComModule(TRUE, QStringLiteral(TESSELIN_MODULE))) {
        std::fprintf(stderr, "bench composer: cannot prepare the address book and settings\n");
        return 1;
    }
    // The engine warms up once, as it is in a running program.
    if (OpenUntilReady([](CSendEmailDlg&) {}) < 0) {
        std::fprintf(stderr, "bench composer: the editor never became ready\n");
        return 1;
    }
    const double contacts = Fastest([](CSendEmailDlg& composer) { composer.m_strBody = QStringLiteral("Hello"); });
    const QByteArray body = LargeHtml(5 * 1024 * 1024);
    const double large = Fastest([&body](CSendEmailDlg& composer) {
        // Opening with WriteOnly empties an existing file, and the QFile closes when the callback
        // returns, so the whole body is on disk before the composer is shown.
        QFile file(composer.m_strTempHtmlPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(body);
    });
    std::printf("bench composer_open_10k_contacts: %.0f ms (target <= 800)\n", contacts);
    std::printf("bench composer_open_5mb_body: %.0f ms (target <= 2000)\n", large);
    // A case that failed is printed as -1 ms, and the exit code tells the caller of it.
    return contacts < 0 || large < 0 ? 1 : 0;
}
