/*
 * Puts test data where the program reads it: the language table, the account settings and a crash
 * file on disk. Failures are reported with EXPECT, so the helpers carry on and still return their
 * path.
 */
#include "ExtrasTestSupport.h"

#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace ExtrasTest {
QString LoadLanguage(const std::map<int, QString>& lines)
{
    // The counter outlives the call, so each load gets a file name of its own: extras-1.lan,
    // extras-2.lan and so on.
    static int files = 0;
    const QString path = QString::fromStdString(TestHome::Root()) + QStringLiteral("/extras-%1.lan").arg(++files);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (const auto& [number, text] : lines)
        file.write(QStringLiteral("%1:%2\r\n").arg(number, 4, 10, QLatin1Char('0')).arg(text).toUtf8());
    file.close();
    EXPECT_TRUE(GetAppLang().Load(path));
    return path;
}

void SaveAccount(int number, const QString& email, const QString& smtpServer, int smtpPort, bool authenticate)
{
    EXPECT_TRUE(CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY));
    EmailAccountSettings account;
    account.sPOP3server = QStringLiteral("pop.localhost");
    account.sLogin = QStringLiteral("user%1").arg(number);
    account.POP3_passwd = QStringLiteral("pop-secret");
    account.sEmail = email;
    account.sUserName = QStringLiteral("User %1").arg(number);
    account.sSMTPserver = smtpServer;
    account.iSMTPPort = smtpPort;
    account.SMTPAuthentication_enable = authenticate ? 1 : 0;
    account.SMTPAuthentication_useCustom = authenticate ? 1 : 0;
    account.SMTPAuthentication_user = QStringLiteral("sender");
    account.SMTP_passwd = QStringLiteral("smtp-secret");
    EXPECT_TRUE(account.SaveAccountSettings(number));
}

void RemoveAccounts()
{
    EmailAccountSettings account;
    // Clears slots 0 to 9; an account saved under a higher number would stay.
    for (int number = 0; number < 10; ++number)
        account.DeleteAccountSettings(number);
}

QString WriteCrashFile(const QByteArray& bytes)
{
    // A QTemporaryDir deletes its folder when destroyed. Keeping them in a static list leaves the
    // returned path valid until the process ends.
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    folders.push_back(std::make_unique<QTemporaryDir>());
    const QString path = folders.back()->filePath(QStringLiteral("Calvoro.exception"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}
} // namespace ExtrasTest
