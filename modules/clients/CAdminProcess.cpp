/*
 * Supplies the pipe base class with the helper's path from the registry and sends registration
 * requests through its Transact.
 */
#include "modules/clients/CAdminProcess.h"

#include "foundation/RegistryAccess.h"

CAdminProcess::CAdminProcess()
{
    QString folder;
    // Without a usable value m_programPath stays empty, and Start then returns FALSE.
    if (ReadRegString(u"PATH", folder, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) && !folder.isEmpty())
        m_programPath = folder + u"/CalvoroAdmin"_qs;
}

BOOL CAdminProcess::RegisterComDll(const QString& dllPath)
{
    AdminRequest request{};
    if (!SetAdminRequestText(request.textA, dllPath))
        return FALSE;
    request.command = ADMIN_REGISTER_DLL;
    request.arg = 1;
    return Transact(request) == 0 ? TRUE : FALSE;
}
