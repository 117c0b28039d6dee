#pragma once
// Creating objects of the in-process modules. A class id is found under
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 in the registry; that shared library is
// loaded and asked for the class through its DllGetClassObject. A loaded module stays
// loaded for the life of the process.
#include "platform/ClassFactory.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_ALL = 0x17;

constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_MULTITHREADED = 0x0;

// The four functions every module exports under these names.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();

// Counted per thread: S_OK for the first call on a thread, S_FALSE for the later ones;
// each successful call is matched by one CoUninitialize.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
void CoUninitialize();

// REGDB_E_CLASSNOTREG when the class has no InprocServer32 entry; CO_E_DLLNOTFOUND when
// the library does not load; CO_E_ERRORINDLL when it lacks DllGetClassObject;
// CLASS_E_NOAGGREGATION for an outer object; otherwise the module's own result.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID iid, void** object);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

// Loads the module file (once per process) and finds one of its exports. When the file
// loads but lacks the export and no earlier call had loaded it, it is unloaded again.
// CO_E_DLLNOTFOUND when the file does not load, CO_E_ERRORINDLL when the export is
// missing.
HRESULT CoGetModuleExport(LPCWSTR modulePath, const char* exportName, void** function);
