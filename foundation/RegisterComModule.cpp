/*
 * Runs the module's register or unregister export between CoInitialize and CoUninitialize, which
 * is called only when the initialization succeeded, then flushes HKEY_CLASSES_ROOT whatever the
 * outcome.
 */
#include "foundation/RegisterComModule.h"

#include "platform/ComRuntime.h"
#include "platform/Registry.h"
#include "platform/WideText.h"

BOOL RegisterComModule(BOOL reg, const QString& dllPath)
{
    const HRESULT init = CoInitialize(nullptr);
    void* entry = nullptr;
    HRESULT hr = CoGetModuleExport(Wide(dllPath),
                                   reg ? "DllRegisterServer" : "DllUnregisterServer", &entry);
    if (SUCCEEDED(hr))
        hr = reinterpret_cast<DllRegisterServerFunction>(entry)();
    if (SUCCEEDED(init))
        CoUninitialize();
    RegFlushKey(HKEY_CLASSES_ROOT);
    return SUCCEEDED(hr) ? TRUE : FALSE;
}
