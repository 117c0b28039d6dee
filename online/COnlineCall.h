#pragma once
// One export call of the online library: the caller's account, the owner of its windows
// and the caption of its boxes. Each call has its own, so calls running at the same time
// never see each other's account, and a call never keeps a pointer past its return.
#include "online/OnlineRecords.h"

#include <QString>

#include <string>

class COnlineCall {
public:
    // A null session is an empty account without an owner.
    explicit COnlineCall(const ONLINE_SESSION_INFO* session);

    // The start every export makes: takes the caption, and with withLogin asks the user to
    // log in when the account lacks a login or a password. FALSE when the user cancelled.
    BOOL StartOnlineCall(BOOL withLogin);

    // The account as 8-bit texts (empty for a missing one).
    std::string Login() const;
    std::string Password() const;
    // The caller's variables, for the log-in dialog to replace.
    BSTR* LoginVariable() const { return m_login; }
    BSTR* PasswordVariable() const { return m_password; }
    HWND Parent() const { return m_parent; }
    const QString& Caption() const { return m_caption; }

    bool IsLoggedIn() const { return m_loggedIn; }
    void SetLoggedIn(bool loggedIn) { m_loggedIn = loggedIn; }
    bool IsAccountActive() const { return m_accountActive; }
    void SetAccountActive(bool active) { m_accountActive = active; }

private:
    BSTR* m_login = nullptr;
    BSTR* m_password = nullptr;
    HWND m_parent = 0;
    bool m_loggedIn = false;
    bool m_accountActive = false;
    QString m_caption;
};
