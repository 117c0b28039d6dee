/*
 * Checks how account settings go to the registry and come back: derived names, defaults, password
 * protection, the list of accounts and deletion. The tests write single values with Put, or a
 * whole record with SaveAccountSettings, then load them and compare both the record and the raw
 * values. All of them share one key under the current user, which SetUp empties before each test,
 * so no test depends on another's accounts. One test also redirects the configuration folder for a
 * while to give the protection a different key file.
 */
#include "mail/accounts/EmailAccountList.h"

#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "platform/DataProtection.h"
#include "platform/WideText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <map>

#include <unistd.h>

namespace {

class AccountSettingsTest : public testing::Test {
protected:
    // Deletes the whole key and creates it empty. The table test below also calls it directly,
    // once for each case.
    void SetUp() override
    {
        DeleteRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY);
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY));
    }
    static void Put(int account, const char* field, const QString& value)
    {
        ASSERT_TRUE(WriteRegString(Wide(EmailAccountSettings::ValueName(account, field)), value,
                                   EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER));
    }
    static QString Get(int account, const char* field)
    {
        return GetRegString(Wide(EmailAccountSettings::ValueName(account, field)), EMAIL_ACCOUNTS_KEY,
                            HKEY_CURRENT_USER);
    }
    // Tells a missing value from an empty one, which Get alone does not show; the test of a
    // cleared password needs the difference.
    static bool Has(int account, const char* field)
    {
        QString ignored;
        return ReadRegString(Wide(EmailAccountSettings::ValueName(account, field)), ignored, EMAIL_ACCOUNTS_KEY,
                             HKEY_CURRENT_USER);
    }
    // Writes the least that makes an account load: a login, a server and an interval other than 0.
    // The list test spoils one of these to end the list.
    static void PutUsable(int account)
    {
        Put(account, "sLogin", QStringLiteral("user%1").arg(account));
        Put(account, "sPOP3server", QStringLiteral("pop.example"));
        Put(account, "iCoIleSekund", QStringLiteral("60"));
    }
};

TEST_F(AccountSettingsTest, LoadDerivesNamesAndAppliesLoadDefaults)
{
    struct Case {
        const char* name;
        std::map<std::string, QString> values;
        bool usable;
        QString login, email;
    };
    const Case cases[] = {
        {"login from address", {{"sEmail", "anna@mail.example"}, {"sPOP3server", "pop.example"}, {"iCoIleSekund", "90"}},
         true, "anna", "anna@mail.example"},
        {"address from login and host", {{"sLogin", "bob"}, {"sPOP3server", "pop.example"}, {"iCoIleSekund", "90"}},
         true, "bob", "bob@pop.example"},
        {"one-letter login", {{"sLogin", "c"}, {"sPOP3server", "p"}, {"iCoIleSekund", "1"}}, true, "c", "c@p"},
        {"interval 0", {{"sLogin", "bob"}, {"sPOP3server", "pop.example"}, {"iCoIleSekund", "0"}}, false, "", ""},
        {"no server", {{"sLogin", "bob"}, {"iCoIleSekund", "90"}}, false, "", ""},
        {"address without at", {{"sEmail", "nobody"}, {"sPOP3server", "pop.example"}, {"iCoIleSekund", "90"}},
         false, "", ""},
    };
    for (const Case& c : cases) {
        // Without a fresh key, values of the case before would remain: "no server" would find the
        // server that "interval 0" wrote and load.
        SetUp();
        for (const auto& [field, value] : c.values)
            Put(3, field.c_str(), value);
        EmailAccountSettings record;
        // Set beforehand so that the 0 expected after loading proves that the load resets it.
        record.bBusy = 1;
        EXPECT_EQ(record.LoadAccountSettings(3), c.usable ? TRUE : FALSE) << c.name;
        if (!c.usable)
            continue;
        EXPECT_EQ(record.sLogin, c.login) << c.name;
        EXPECT_EQ(record.sEmail, c.email) << c.name;
        EXPECT_EQ(record.bBusy, 0);
        EXPECT_EQ(record.iPort, 0) << "a missing port loads as 0";
        EXPECT_EQ(record.bEnable, 0);
        EXPECT_EQ(record.bDloadBody, 0);
        EXPECT_EQ(record.POP3_keep_cache, 1);
        EXPECT_EQ(record.sTypeOfCustomSoundNotification, 1);
        EXPECT_EQ(record.iSMTPPort, 25);
        EXPECT_EQ(record.crColorOfText, 0xFFFFFFu);
        EXPECT_EQ(record.crColorOfBacground, DefaultAccountColor(3));
    }
    EXPECT_EQ(DefaultAccountColor(0), 0x0000FFu);
    EXPECT_EQ(DefaultAccountColor(7), 0x800080u);
    EXPECT_EQ(DefaultAccountColor(8), 0u);

    // A new record and a loaded one have different defaults: the port is 110 here but 0 when the
    // value is missing from the registry, and bEnable is 1 here but 0 there.
    const EmailAccountSettings fresh;
    EXPECT_EQ(fresh.iCoIleSekund, 120);
    EXPECT_EQ(fresh.iPort, 110);
    EXPECT_EQ(fresh.bEnable, 1);
}

TEST_F(AccountSettingsTest, SaveLoadRoundTripAndSmtpCredentialsFollowTheCustomSwitch)
{
    EmailAccountSettings record;
    record.sLogin = "anna";
    record.sEmail = "anna@example.org";
    record.sPOP3server = "pop.example.org";
    // The letter outside ASCII shows that the password survives protection as Unicode text.
    record.POP3_passwd = QStringLiteral("pöp secret");
    record.SMTPAuthentication_user = "smtp-anna";
    record.SMTP_passwd = "smtp secret";
    record.SMTPAuthentication_useCustom = 1;
    record.bUseSslForPop3 = POP3_SECURITY_STLS;
    record.crColorOfBacground = 0x123456;
    record.iPort = 995;
    ASSERT_TRUE(record.SaveAccountSettings(0));

    // The second check decodes the stored text, so a password that was merely put into Base64
    // would fail too.
    for (const char* field : {"POP3_passwd", "SMTP_passwd"}) {
        const QString stored = Get(0, field);
        EXPECT_FALSE(stored.isEmpty());
        EXPECT_FALSE(stored.contains("secret"));
        EXPECT_FALSE(QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1())).contains("secret"));
    }
    EmailAccountSettings loaded;
    ASSERT_TRUE(loaded.LoadAccountSettings(0));
    EXPECT_EQ(loaded.POP3_passwd, record.POP3_passwd);
    EXPECT_EQ(loaded.SMTP_passwd, "smtp secret");
    EXPECT_EQ(loaded.SMTPAuthentication_user, "smtp-anna");
    EXPECT_EQ(loaded.bUseSslForPop3, POP3_SECURITY_STLS);
    EXPECT_EQ(loaded.crColorOfBacground, 0x123456u);
    EXPECT_EQ(loaded.iPort, 995);

    // Only the switch changes; the SMTP values saved above stay in the registry. The load then
    // fills the SMTP login and password from the POP3 ones.
    Put(0, "SMTPAuthentication_useCustom", "0");
    ASSERT_TRUE(loaded.LoadAccountSettings(0));
    EXPECT_EQ(loaded.SMTP_passwd, record.POP3_passwd);
    EXPECT_EQ(loaded.SMTPAuthentication_user, "anna");

    // An empty password is saved as an existing, empty value, so the old protected text does not
    // stay behind.
    record.POP3_passwd.clear();
    ASSERT_TRUE(record.SaveAccountSettings(0));
    EXPECT_TRUE(Has(0, "POP3_passwd"));
    EXPECT_TRUE(Get(0, "POP3_passwd").isEmpty());
}

TEST_F(AccountSettingsTest, OlderPasswordFormLoadsAndIsProtectedAtOnce)
{
    PutUsable(1);
    // Base64 of the password in the system code page (1252: 0xE9 is e acute).
    Put(1, "POP3_passwd", QString::fromLatin1(QByteArray("caf\xe9-pw").toBase64()));
    EmailAccountSettings record;
    ASSERT_TRUE(record.LoadAccountSettings(1));
    EXPECT_EQ(record.POP3_passwd, QStringLiteral("café-pw"));
    QString secret;
    // Reads the registry rather than the record: it succeeds only if the load itself replaced the
    // older form with the protected one.
    ASSERT_TRUE(UnprotectSecretFromBase64(Get(1, "POP3_passwd"), secret));
    EXPECT_EQ(secret, QStringLiteral("café-pw"));

    // Text that cannot be decoded costs only the password; the account still loads.
    Put(1, "POP3_passwd", "%%% not Base64 %%%");
    ASSERT_TRUE(record.LoadAccountSettings(1));
    EXPECT_TRUE(record.POP3_passwd.isEmpty());
}

// A password that cannot be protected (the key file is open to others) fails the save and
// keeps the stored value.
TEST_F(AccountSettingsTest, SaveReportsAPasswordThatCannotBeProtected)
{
    EmailAccountSettings record;
    record.sLogin = "anna";
    record.sPOP3server = "pop";
    record.POP3_passwd = "first";
    ASSERT_TRUE(record.SaveAccountSettings(5));
    const QString stored = Get(5, "POP3_passwd");

    const std::string saved = std::getenv("XDG_CONFIG_HOME");
    // The process number keeps test runs at the same time out of each other's folder.
    const QString other = QDir::tempPath() + QStringLiteral("/account-key-%1").arg(getpid());
    ASSERT_TRUE(QDir().mkpath(other + "/Calvoro"));
    // From here the key path lies in the temporary folder, so the real key file keeps its
    // permissions.
    qputenv("XDG_CONFIG_HOME", other.toUtf8());
    QFile key(QString::fromStdString(DataProtectionKeyPath()));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write(QByteArray(32, 'k'));
    key.close();
    // ReadOther is the condition under test: with it the protection refuses the key, and the save
    // below returns FALSE.
    key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    record.POP3_passwd = "second";
    EXPECT_FALSE(record.SaveAccountSettings(5));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(saved));
    QDir(other).removeRecursively();
    // Compares the stored text itself, so an emptied value would show as well as a new password.
    EXPECT_EQ(Get(5, "POP3_passwd"), stored);
}

TEST_F(AccountSettingsTest, AccountListEndsAtTheFirstUnusableAccountAndHoldsAtMostOneHundred)
{
    // Makes accounts 0 to 100, one more than the list takes, so the last valid number is 99.
    for (int account = 0; account < 101; ++account)
        PutUsable(account);
    EXPECT_EQ(TheAccountList().Reload(), MAX_EMAIL_ACCOUNTS);
    EmailAccountSettings record;
    EXPECT_TRUE(TheAccountList().GetAccount(99, record));
    EXPECT_EQ(record.sLogin, "user99");
    EXPECT_FALSE(TheAccountList().GetAccount(100, record));

    // Accounts 3 to 100 are still usable, but reading stops at 2, which leaves accounts 0 and 1.
    Put(2, "iCoIleSekund", "0");
    EXPECT_EQ(TheAccountList().Reload(), 2);
    EXPECT_EQ(TheAccountList().Copy().size(), 2u);
}

TEST_F(AccountSettingsTest, DeleteRemovesTheSavedValuesAndKeepsThreeOwnedElsewhere)
{
    EmailAccountSettings record;
    record.sLogin = "anna";
    record.sPOP3server = "pop";
    record.POP3_passwd = "pw";
    ASSERT_TRUE(record.SaveAccountSettings(4));
    // Three values that are put in by hand after the save: the deletion has to remove UIDL and
    // leave the other two.
    Put(4, "UIDL", "x");
    Put(4, "bEnableAutoResponder", "1");
    Put(4, "Signature_Name", "sig");
    record.DeleteAccountSettings(4);
    for (const char* gone : {"sLogin", "sPOP3server", "POP3_passwd", "SMTP_passwd", "iPort", "UIDL",
                             "crColorOfText", "SMTPAuthentication_user", "bPromptForPassword"})
        EXPECT_FALSE(Has(4, gone)) << gone;
    // POP3_keep_cache was written by the save above and still has to outlive the deletion.
    for (const char* kept : {"bEnableAutoResponder", "Signature_Name", "POP3_keep_cache"})
        EXPECT_TRUE(Has(4, kept)) << kept;
    EXPECT_FALSE(record.LoadAccountSettings(4));
}

} // namespace
