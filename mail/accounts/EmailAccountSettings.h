#pragma once
// One POP3/SMTP mail account as stored under the EmailAccounts key, one group of
// "_Setup_Email_Konto<n>_<field>" values per account number. Passwords are plain in memory
// only; in the registry they are kept in the per-user protected form.
#include "platform/WinTypes.h"

#include <QString>

// The key under HKEY_CURRENT_USER that holds every account's values.
#define EMAIL_ACCOUNTS_KEY u"Software\\VelmoHarnellSoft\\Calvoro\\EmailAccounts"

// bUseSslForPop3 is a flag: non-zero means TLS. The value 2 asks for the plain start
// upgraded with STLS instead of TLS from the first byte.
constexpr int POP3_SECURITY_NONE = 0;
constexpr int POP3_SECURITY_TLS = 1;
constexpr int POP3_SECURITY_STLS = 2;

class EmailAccountSettings {
public:
    EmailAccountSettings();

    BOOL LoadAccountSettings(int account);
    // FALSE when any value could not be written (a password that cannot be protected keeps
    // its stored value).
    BOOL SaveAccountSettings(int account);
    void DeleteAccountSettings(int account);

    // The registry value name of one field of an account.
    static QString ValueName(int account, const char* field);

    BOOL bBusy = 0;
    double dtLastCheck = 0.0;
    COLORREF crColorOfText = 0;
    COLORREF crColorOfBacground = 0;
    QString sShortName;
    BOOL bPromptForPassword = 0;
    BOOL bEnableAutoResponder = 0;
    QString sLogin;
    QString POP3_passwd;
    QString sPOP3server;
    int iCoIleSekund = 120;
    int iPort = 110;
    BOOL bEnable = 1;
    BOOL bDloadBody = 1;
    BOOL POP3_keep_cache = 1;
    int sTypeOfCustomSoundNotification = 0;
    QString sPathToCustomSound;
    int iSMTPPort = 25;
    BOOL bSMTPUseCRAM_MD5_OK = 0;
    BOOL SMTPAuthentication_enable = 0;
    QString sSMTPserver;
    QString SMTP_passwd;
    QString SMTPAuthentication_user;
    BOOL SMTPAuthentication_useCustom = 0;
    QString sUserName;
    QString sEmail;
    BOOL bUseSslForPop3 = 0;
    BOOL bUseSslForSmtp = 0;
    QString Signature_Name;
};

// The default icon background of the account with that number (COLORREF, low byte red).
COLORREF DefaultAccountColor(int account);
