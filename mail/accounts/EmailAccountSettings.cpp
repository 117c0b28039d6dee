/*
 * Moves one account between memory and the registry. The accounts share a single key, and the
 * account number is part of each value name. Loading doubles as the test for whether an account
 * exists: a record lacking an interval, a POP3 server or a login is refused, and that is where
 * EmailAccountList::Reload stops. Passwords take a separate path through the helpers below, which
 * encode them for storage and convert an older form when it is read. The busy flag and the last
 * check time are not stored.
 */
#include "mail/accounts/EmailAccountSettings.h"

#include "foundation/RegistryKey.h"
#include "platform/CodePage.h"
#include "platform/DataProtection.h"
#include "platform/WideText.h"

#include <array>
#include <optional>

namespace {

// The stored form of a password; nothing when the key cannot be used.
std::optional<QString> ProtectedPassword(const QString& secret)
{
    // An empty result means failure only when the secret was not empty; an empty password is
    // stored as an empty value.
    QString stored = ProtectSecretToBase64(secret);
    if (stored.isEmpty() && !secret.isEmpty())
        return std::nullopt;
    return stored;
}

// When the key cannot be used the stored value is left as it is rather than replaced by
// an empty one, so a failed protection never loses a saved password.
bool WritePassword(CRegistryKey& key, int account, const char* field, const QString& secret)
{
    // False covers both a password that could not be protected, where nothing is written, and a
    // failed registry write.
    const std::optional<QString> stored = ProtectedPassword(secret);
    return stored && key.WriteString(Wide(EmailAccountSettings::ValueName(account, field)), Wide(*stored));
}

// A stored password: the protected form, else the older Base64 of the text in the system
// code page, which is replaced by the protected form at once; a value that is neither
// gives an empty password.
QString ReadPassword(CRegistryKey& key, int account, const char* field)
{
    const QString stored = key.GetString(Wide(EmailAccountSettings::ValueName(account, field)));
    // An absent or empty value returns this empty string at once and does not reach the older
    // form.
    QString secret;
    if (stored.isEmpty() || UnprotectSecretFromBase64(stored, secret))
        return secret;
    // Decoding stops at the first invalid character instead of skipping it, as Qt does by default.
    // Otherwise damaged text could decode to a wrong password and be written back as if it were
    // valid.
    const auto legacy = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!legacy)
        return QString();
    const WideString text = CodePageToWide(std::string_view(legacy.decoded.constData(), size_t(legacy.decoded.size())));
    secret = QString::fromStdU16String(text);
    WritePassword(key, account, field, secret); // on failure the old form stays for the next read
    return secret;
}

} // namespace

// COLORREF keeps red in the lowest byte, so account 0 gets pure red from 0x0000FF. Accounts from 8
// on, and negative numbers, get 0, which is black.
COLORREF DefaultAccountColor(int account)
{
    static constexpr std::array<COLORREF, 8> colors = {0x0000FF, 0x008000, 0xFF0000, 0x8080FF,
                                                       0x808000, 0x0080FF, 0x404080, 0x800080};
    return account >= 0 && account < int(colors.size()) ? colors[size_t(account)] : 0;
}

EmailAccountSettings::EmailAccountSettings() = default;

// Account 2 with field "iPort" gives "_Setup_Email_Konto2_iPort". Loading, saving and deleting all
// build names here, so changing the pattern would orphan stored accounts.
QString EmailAccountSettings::ValueName(int account, const char* field)
{
    return QStringLiteral("_Setup_Email_Konto%1_%2").arg(account).arg(QLatin1String(field));
}

// Fields are filled as they are read, so after FALSE the object may hold part of an account and
// should be discarded, as Reload does.
BOOL EmailAccountSettings::LoadAccountSettings(int account)
{
    CRegistryKey key;
    // Loading needs write access too, because ReadPassword may replace an older stored password.
    if (!key.Open(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY, KEY_ALL_ACCESS))
        return FALSE;
    auto getInt = [&](const char* field, int defaultValue) {
        return key.GetInt(Wide(ValueName(account, field)), defaultValue);
    };
    auto getText = [&](const char* field) { return key.GetString(Wide(ValueName(account, field))); };

    bUseSslForPop3 = getInt("bUseSslForPop3", 0);
    bUseSslForSmtp = getInt("bUseSslForSmtp", 0);
    sTypeOfCustomSoundNotification = getInt("sTypeOfCustomSoundNotification", 1);
    sPathToCustomSound = getText("sPathToCustomSound");
    bEnable = getInt("bEnable", 0);
    bDloadBody = getInt("bDloadBody", 0);
    iCoIleSekund = getInt("iCoIleSekund", 0);
    iPort = getInt("iPort", 0);
    sPOP3server = getText("sPOP3server");
    sSMTPserver = getText("sSMTPserver");
    sUserName = getText("sUserName");
    crColorOfText = COLORREF(getInt("crColorOfText", 0xFFFFFF));
    crColorOfBacground = COLORREF(getInt("crColorOfBacground", int(DefaultAccountColor(account))));
    sShortName = getText("sShortName");
    bEnableAutoResponder = getInt("bEnableAutoResponder", 0);
    sEmail = getText("sEmail");
    sLogin = getText("sLogin");

    // The login is derived from the address first, then the address from the login. With both
    // missing, the address becomes "@" plus the server, but the login stays empty and the test
    // below refuses the record.
    if (sLogin.isEmpty()) {
        const qsizetype at = sEmail.indexOf(u'@');
        if (at >= 0)
            sLogin = sEmail.left(at);
    }
    if (sEmail.isEmpty())
        sEmail = QStringLiteral("%1@%2").arg(sLogin, sPOP3server);

    // An unused account number has no interval, so the default 0 ends the load here, before any
    // password is read or converted.
    if (iCoIleSekund == 0 || sPOP3server.isEmpty() || sLogin.isEmpty())
        return FALSE;

    iSMTPPort = getInt("iSMTPPort", 25);
    POP3_passwd = ReadPassword(key, account, "POP3_passwd");
    bPromptForPassword = getInt("bPromptForPassword", 0);
    SMTPAuthentication_enable = getInt("SMTPAuthentication_enable", 0);
    bSMTPUseCRAM_MD5_OK = getInt("bSMTPUseCRAM_MD5_OK", 0);
    SMTPAuthentication_useCustom = getInt("SMTPAuthentication_useCustom", 0);
    // Without separate SMTP credentials the POP3 ones are used in memory. SaveAccountSettings
    // writes these copies out as well, but they are not read back while this flag is 0, so a
    // changed POP3 password carries over at the next load.
    if (SMTPAuthentication_useCustom) {
        SMTPAuthentication_user = getText("SMTPAuthentication_user");
        SMTP_passwd = ReadPassword(key, account, "SMTP_passwd");
    } else {
        SMTP_passwd = POP3_passwd;
        SMTPAuthentication_user = sLogin;
    }
    Signature_Name = getText("Signature_Name");
    // The default keeps the cache. A 0 makes EMAILDATA::DropUncached empty this account's message
    // list.
    POP3_keep_cache = getInt("POP3_keep_cache", 1);
    // A freshly loaded record is idle; Reload then restores the flag of an account number that was
    // already listed.
    bBusy = 0;
    return TRUE;
}

BOOL EmailAccountSettings::SaveAccountSettings(int account)
{
    // Both passwords are protected before anything is written, so a key that cannot be
    // used leaves the stored account as it was.
    const std::optional<QString> pop3Password = ProtectedPassword(POP3_passwd);
    const std::optional<QString> smtpPassword = ProtectedPassword(SMTP_passwd);
    if (!pop3Password || !smtpPassword)
        return FALSE;
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY, KEY_ALL_ACCESS))
        return FALSE;
    bool ok = true;
    // The write stands before "&& ok", so it runs even after an earlier failure. One failed value
    // makes the result FALSE, but the others are still stored and nothing is rolled back.
    auto putInt = [&](const char* field, int value) {
        ok = key.WriteInt(Wide(ValueName(account, field)), value) && ok;
    };
    auto putText = [&](const char* field, const QString& value) {
        ok = key.WriteString(Wide(ValueName(account, field)), Wide(value)) && ok;
    };
    putInt("bUseSslForPop3", bUseSslForPop3);
    putInt("bUseSslForSmtp", bUseSslForSmtp);
    putInt("bEnable", bEnable);
    putInt("bDloadBody", bDloadBody);
    putInt("iCoIleSekund", iCoIleSekund);
    putText("sShortName", sShortName);
    putText("sEmail", sEmail);
    putInt("sTypeOfCustomSoundNotification", sTypeOfCustomSoundNotification);
    putText("sPathToCustomSound", sPathToCustomSound);
    putInt("iPort", iPort);
    putInt("iSMTPPort", iSMTPPort);
    putText("sLogin", sLogin);
    putInt("crColorOfBacground", int(crColorOfBacground));
    putInt("crColorOfText", int(crColorOfText));
    // Writes the form protected at the start, not the plain member.
    putText("POP3_passwd", *pop3Password);
    putInt("bSMTPUseCRAM_MD5_OK", bSMTPUseCRAM_MD5_OK);
    putInt("SMTPAuthentication_enable", SMTPAuthentication_enable);
    putInt("SMTPAuthentication_useCustom", SMTPAuthentication_useCustom);
    putText("SMTPAuthentication_user", SMTPAuthentication_user);
    putText("SMTP_passwd", *smtpPassword);
    putText("sPOP3server", sPOP3server);
    putText("sSMTPserver", sSMTPserver);
    putText("sUserName", sUserName);
    putInt("bPromptForPassword", bPromptForPassword);
    putInt("POP3_keep_cache", POP3_keep_cache);
    return ok ? TRUE : FALSE;
}

// Higher accounts keep their numbers. After deleting account 1 of 0 to 2, Reload stops at the gap
// and loads only account 0, unless the caller moves account 2 down. If the key cannot be opened,
// nothing is deleted and the caller is not told.
void EmailAccountSettings::DeleteAccountSettings(int account)
{
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY, KEY_ALL_ACCESS))
        return;
    static constexpr const char* fields[] = {
        "bUseSslForPop3", "bUseSslForSmtp", "sTypeOfCustomSoundNotification", "sPathToCustomSound", "bEnable",
        "iCoIleSekund", "iPort", "iSMTPPort", "sLogin", "sUserName", "sPOP3server", "sSMTPserver", "sShortName",
        "sEmail", "bDloadBody", "crColorOfBacground", "crColorOfText", "POP3_passwd", "SMTP_passwd",
        "SMTPAuthentication_useCustom", "SMTPAuthentication_user", "SMTPAuthentication_enable",
        "bSMTPUseCRAM_MD5_OK", "bPromptForPassword", "UIDL"};
    for (const char* field : fields)
        key.DeleteValue(Wide(ValueName(account, field)));
}
