/*
 * Holds the login and password texts for the online library, read from the registry when the
 * object is built and freed with it.
 */
#include "mailui/composer/extras/OnlineLogin.h"

#include "foundation/RegistryAccess.h"
#include "platform/DataProtection.h"
#include "platform/WideText.h"

OnlineLogin::OnlineLogin()
{
    QString login;
    QString password;
    if (ReadRegInt(u"CVON_RemberLoginData", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0) {
        login = GetRegString(u"CVON_Login", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        const QString stored = GetRegString(u"CVON_Passw", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        if (!UnprotectSecretFromBase64(stored, password))
            password = stored;
    }
    m_login = SysAllocString(Wide(login));
    m_password = SysAllocString(Wide(password));
}

OnlineLogin::~OnlineLogin()
{
    SysFreeString(m_login);
    SysFreeString(m_password);
}

BOOL OnlineLogin::HasCredentials() const
{
    return m_login && m_password && SysStringLen(m_login) > 0 && SysStringLen(m_password) > 0;
}

ONLINE_SESSION_INFO OnlineLogin::Session(HWND parent)
{
    // The record carries the addresses of the two members, so a text replaced through it is the
    // one the destructor frees.
    return {&m_login, &m_password, parent};
}

OnlineLogin& TheOnlineLogin()
{
    // Built at the first call, so registry changes after that are not picked up.
    static OnlineLogin login;
    return login;
}
