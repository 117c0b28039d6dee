/*
 * Builds the state the e-mail page tests start from and reads back what they leave in the trash
 * folder. Prepare sets up the language and the registry key under which accounts are stored, so it
 * comes first. SetAccounts replaces the stored accounts and empties the message lists, so
 * AddMessages has to follow it. Both take TheEmailData's lock while they change the shared lists.
 */
#include "mailui/tests/EmailPageFixture.h"

#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/store/CEmailFile.h"
#include "mail/store/MailFolders.h"
#include "testsupport/DialogTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <mutex>

namespace EmailPageFixture {

void Prepare()
{
    DialogTest::Prepare();
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(LANGUAGE_FILE)));
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY));
}

void SetAccounts(const std::vector<QString>& shortNames)
{
    // Clears slots 0 to 9 first, so that accounts from an earlier test cannot survive when fewer
    // are stored now.
    for (int account = 0; account < 10; ++account)
        EmailAccountSettings().DeleteAccountSettings(account);
    for (size_t account = 0; account < shortNames.size(); ++account) {
        EmailAccountSettings settings;
        settings.sShortName = shortNames[account];
        settings.sEmail = QStringLiteral("user%1@example.org").arg(account);
        settings.sPOP3server = QStringLiteral("localhost");
        settings.crColorOfBacground = DefaultAccountColor(int(account));
        settings.crColorOfText = 0xFFFFFF;
        ASSERT_TRUE(settings.SaveAccountSettings(int(account)));
    }
    ASSERT_EQ(TheAccountList().Reload(), int(shortNames.size()));
    std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
    for (auto& list : TheEmailData().lists)
        list.clear();
}

// Sender and uid derive from the subject: "Hello" with day 5 gives "Sender of Hello", "uid-Hello"
// and "Mar 5 2024". Equal subjects therefore give equal uids. The day has to be valid for March.
MAILDETAILS Message(const QString& subject, bool read, int size, int day)
{
    MAILDETAILS record;
    record.sSubject = subject;
    record.sSubjectRaw = subject;
    record.sSenderName = QStringLiteral("Sender of ") + subject;
    record.sFrom = record.sSenderName;
    record.sFromRaw = QStringLiteral("Sender <sender@example.org>");
    record.bRead = read ? 1 : 0;
    record.nSize = size;
    record.nAttachments = 0;
    record.dtDate = COleDateTime(2024, 3, day, 10, 0, 0);
    record.sDateText = QStringLiteral("Mar %1 2024").arg(day);
    record.sUid = QStringLiteral("uid-") + subject;
    return record;
}

// Appends, so repeated calls add up. The account number is used directly as the index and must not
// be negative.
void AddMessages(int account, const std::vector<MAILDETAILS>& records)
{
    std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
    auto& list = TheEmailData().lists[size_t(account)];
    list.insert(list.end(), records.begin(), records.end());
}

std::vector<std::string> TrashTexts()
{
    std::vector<std::string> texts;
    const QDir trash(GetMailFolderPath(QString::fromLatin1(kTrashFolder)));
    for (const QString& name : trash.entryList({QStringLiteral("*.cv_mail")}, QDir::Files)) {
        CEmailFile file;
        // A failed read is recorded without stopping the loop, so the result still has one entry
        // per file.
        EXPECT_TRUE(file.ReadFile(trash.filePath(name)));
        texts.push_back(file.m_sText);
    }
    return texts;
}

} // namespace EmailPageFixture
