/*
 * Turns a class id into a live object of an in-process module. CoCreateInstance asks
 * CoGetClassObject for the class factory; that reads the library path from the registry, has
 * CoGetModuleExport load the library and calls the export it finds. Loaded handles sit in one
 * table that all threads share under a mutex. The per-thread count of CoInitialize stands apart:
 * the creating functions do not consult it.
 */
#include "platform/ComRuntime.h"

#include "platform/Registry.h"

#include <dlfcn.h>

#include <QString>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {
thread_local int t_initCount = 0;

struct LoadedModules {
    std::mutex lock;
    std::map<std::string, void*> byPath;
};

LoadedModules& Modules()
{
    static LoadedModules modules;
    return modules;
}

std::string ToUtf8(LPCWSTR text)
{
    return QString::fromUtf16(text).toStdString();
}

// The InprocServer32 path of a class, or an empty text when it is not registered.
std::u16string InprocServerPath(REFCLSID clsid)
{
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters, and the terminator makes 39.
    WCHAR id[39];
    StringFromGUID2(clsid, id, 39);
    const std::u16string keyPath = u"CLSID\\" + std::u16string(id) + u"\\InprocServer32";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    std::u16string path;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, u"", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ
        && size >= sizeof(WCHAR)) {
        // The first query gave the size in bytes, while the buffer counts WCHARs: 20 bytes give 10
        // + 1 elements. The extra zero ends the text even when the stored value has no terminator.
        std::vector<WCHAR> buffer(size / sizeof(WCHAR) + 1, 0);
        if (RegQueryValueExW(key, u"", nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size)
            == ERROR_SUCCESS)
            path = buffer.data();
    }
    RegCloseKey(key);
    return path;
}
} // namespace

HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(void*, DWORD)
{
    return t_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (t_initCount > 0)
        --t_initCount;
}

HRESULT CoGetModuleExport(LPCWSTR modulePath, const char* exportName, void** function)
{
    if (!modulePath || !*modulePath || !exportName || !function)
        return E_INVALIDARG;
    *function = nullptr;
    const std::string path = ToUtf8(modulePath);
    LoadedModules& modules = Modules();
    // Held across dlopen, so two threads asking for one path cannot both load it. Code that runs
    // while a library loads must not call back into this function, as the mutex is not recursive.
    std::lock_guard guard(modules.lock);
    auto found = modules.byPath.find(path);
    const bool loadedBefore = found != modules.byPath.end();
    void* handle = loadedBefore ? found->second : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return CO_E_DLLNOTFOUND;
    dlerror();
    void* symbol = dlsym(handle, exportName);
    if (!symbol) {
        // Only a handle opened by this very call is closed; one from the table backs function
        // pointers already given out.
        if (!loadedBefore)
            dlclose(handle);
        return CO_E_ERRORINDLL;
    }
    if (!loadedBefore)
        modules.byPath.emplace(path, handle);
    *function = symbol;
    return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    const std::u16string path = InprocServerPath(clsid);
    if (path.empty())
        return REGDB_E_CLASSNOTREG;
    void* symbol = nullptr;
    const HRESULT hr = CoGetModuleExport(path.c_str(), "DllGetClassObject", &symbol);
    if (FAILED(hr))
        return hr;
    return reinterpret_cast<DllGetClassObjectFunction>(symbol)(clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(nullptr, iid, object);
    factory->Release();
    return hr;
}
