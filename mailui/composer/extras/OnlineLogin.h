#pragma once
// The program's one login to the online service, shared by every call into the online
// library ("CVOnline.dll"): the login and password texts, which the library's own login
// dialog may replace through the session record.
#include "online/OnlineRecords.h"
#include "platform/Bstr.h"
#include "platform/WinTypes.h"

class OnlineLogin {
public:
    // With "CVON_RemberLoginData" set, the stored "CVON_Login" and "CVON_Passw" (the
    // password unprotected for this user; a value that does not unprotect is an older
    // plain-text one and is used as it stands); else both empty.
    OnlineLogin();
    ~OnlineLogin();
    OnlineLogin(const OnlineLogin&) = delete;
    OnlineLogin& operator=(const OnlineLogin&) = delete;

    BOOL HasCredentials() const;
    // The session record over this login, for the given owner window (0 for none).
    ONLINE_SESSION_INFO Session(HWND parent);

private:
    BSTR m_login;
    BSTR m_password;
};

// The login object of the process.
OnlineLogin& TheOnlineLogin();
