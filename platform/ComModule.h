#pragma once
// What a module needs to serve its classes: the class table, the four exports and its
// registration. A module defines one ComModule with its tables and puts
// CALVORO_COM_MODULE_EXPORTS(thatModule) in one source file.
//
// Registration writes, under HKEY_CLASSES_ROOT:
//   CLSID\{clsid} = description, with ProgID, VersionIndependentProgID,
//     InprocServer32 = the module's own file (found from its loaded image) and
//     ThreadingModel, an empty Programmable key and TypeLib = {libid};
//   {progId} = description with CLSID; {versionIndependentProgId} with CLSID and CurVer;
//   TypeLib\{libid}\{version} = help string, with FLAGS and HELPDIR;
//   Interface\{iid} = interface name, with TypeLib = {libid} and its Version.
// Unregistration removes those keys.
#include "platform/ClassFactory.h"

#include <atomic>
#include <span>

class ComModule;

struct ComClassInfo {
    const CLSID* clsid;
    HRESULT (*create)(ComModule& module, REFIID iid, void** object);
    LPCWSTR description;
    LPCWSTR progId;
    LPCWSTR versionIndependentProgId;
    LPCWSTR threadingModel; // null: no ThreadingModel value
};

struct ComInterfaceInfo {
    const IID* iid;
    LPCWSTR name;
};

struct ComTypeLibInfo {
    const GUID* libid;
    LPCWSTR version;
    LPCWSTR helpString;
};

class ComModule {
public:
    ComModule(std::span<const ComClassInfo> classes, std::span<const ComInterfaceInfo> interfaces,
              ComTypeLibInfo typeLib);
    ComModule(const ComModule&) = delete;
    ComModule& operator=(const ComModule&) = delete;

    // The class factory of one class; CLASS_E_CLASSNOTAVAILABLE for a class it does not
    // serve.
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object);
    // S_OK when no object or lock of the module is alive, else S_FALSE.
    HRESULT CanUnloadNow() const;
    // addressInModule is any address inside the module's image (its own export), from
    // which the module's file is found. SELFREG_E_CLASS when a key cannot be written.
    HRESULT RegisterServer(const void* addressInModule);
    HRESULT UnregisterServer();

    // Objects and server locks count against the module while they live.
    void Lock();
    void Unlock();

private:
    std::span<const ComClassInfo> m_classes;
    std::span<const ComInterfaceInfo> m_interfaces;
    ComTypeLibInfo m_typeLib;
    std::atomic<long> m_locks{0};
};

#define CALVORO_COM_EXPORT extern "C" __attribute__((visibility("default")))
#define CALVORO_COM_MODULE_EXPORTS(module)                                                          \
    CALVORO_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)         \
    {                                                                                               \
        return (module).GetClassObject(clsid, iid, object);                                         \
    }                                                                                               \
    CALVORO_COM_EXPORT HRESULT DllCanUnloadNow() { return (module).CanUnloadNow(); }                \
    CALVORO_COM_EXPORT HRESULT DllRegisterServer()                                                  \
    {                                                                                               \
        return (module).RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));          \
    }                                                                                               \
    CALVORO_COM_EXPORT HRESULT DllUnregisterServer() { return (module).UnregisterServer(); }
