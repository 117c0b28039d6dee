/*
 * Holds pointers to the caller's own login and password variables and turns them into 8-bit texts
 * when asked. StartOnlineCall comes first, as it sets the caption and may let the dialog fill the
 * account.
 */
#include "online/COnlineCall.h"

#include "foundation/BstrConversion.h"
#include "foundation/HostLanguageText.h"
#include "online/IOnlineUi.h"
#include "platform/CodePage.h"

namespace {
std::string AccountText(const BSTR* variable)
{
    return variable ? ToSystemCodePage(BstrToQString(*variable)) : std::string();
}

bool IsFilled(const BSTR* variable)
{
    return variable && SysStringLen(*variable) > 0;
}
} // namespace

COnlineCall::COnlineCall(const ONLINE_SESSION_INFO* session)
{
    if (session) {
        m_login = session->login;
        m_password = session->password;
        m_parent = session->parent;
    }
}

BOOL COnlineCall::StartOnlineCall(BOOL withLogin)
{
    m_caption = HostLanguageText::Get(1540);
    if (IsFilled(m_login) && IsFilled(m_password)) {
        m_loggedIn = true;
        return TRUE;
    }
    if (!withLogin)
        return TRUE;
    IOnlineUi* ui = IOnlineUi::Installed();
    // Without both variables the dialog would have nowhere to put its answer, so the call fails at
    // once.
    return ui && m_login && m_password ? ui->ShowLoginDialog(*this) : FALSE;
}

std::string COnlineCall::Login() const
{
    return AccountText(m_login);
}

std::string COnlineCall::Password() const
{
    return AccountText(m_password);
}
