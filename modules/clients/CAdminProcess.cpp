#include "modules/clients/CAdminProcess.h"

#include "foundation/RegistryAccess.h"
#include "platform/CodePage.h"

#include <cstring>

CAdminProcess::CAdminProcess()
{
    QString folder;
    if (ReadRegString(u"PATH", folder, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) && !folder.isEmpty())
        m_programPath = folder + u"/CalvoroAdmin"_qs;
}

BOOL CAdminProcess::RegisterComDll(const QString& dllPath)
{
    const WideStringView wide(reinterpret_cast<const WCHAR*>(dllPath.utf16()), size_t(dllPath.size()));
    const std::string path = WideToCodePage(wide);
    AdminRequest request{};
    // A cut path, or one with characters the code page cannot carry, would name another
    // file: refuse it instead.
    if (path.empty() || path.size() >= sizeof(request.textA) || path.find('\0') != std::string::npos
        || CodePageToWide(path) != wide)
        return FALSE;
    request.command = ADMIN_REGISTER_DLL;
    std::memcpy(request.textA, path.data(), path.size());
    request.arg = 1;
    return Transact(request) == 0 ? TRUE : FALSE;
}
