/*
 * Serves the classes listed in a module's tables and registers them. GetClassObject finds a class
 * by its identifier and hands out a factory for it; Lock and Unlock keep the count that
 * CanUnloadNow reads. RegisterServer writes the keys for classes, type library and interfaces
 * under HKEY_CLASSES_ROOT, and UnregisterServer deletes them by the same tables, so both must
 * follow any change of the key layout.
 */
#include "platform/ComModule.h"

#include "platform/ComClassFactory.h"
#include "platform/Registry.h"

#include <dlfcn.h>

#include <QFileInfo>
#include <QString>

#include <string>

namespace {
std::u16string GuidText(REFGUID guid)
{
    // A GUID in braces takes 38 characters, and the terminating zero makes 39.
    WCHAR text[39];
    StringFromGUID2(guid, text, 39);
    return text;
}

std::u16string Join(std::u16string_view a, std::u16string_view b)
{
    std::u16string path(a);
    path += u'\\';
    path += b;
    return path;
}

// Creates the key (and the keys above it) and, given a text, sets one value of it; an
// empty name is the key's default value.
bool WriteKey(const std::u16string& keyPath, LPCWSTR name, const std::u16string* text)
{
    HKEY key = nullptr;
    // An existing key is opened instead, so registering again overwrites the values.
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    bool ok = true;
    // The size is in bytes and includes the terminating zero: three characters give (3 + 1) * 2 =
    // 8.
    if (text)
        ok = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                            DWORD((text->size() + 1) * sizeof(WCHAR)))
            == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool SetKeyText(const std::u16string& keyPath, LPCWSTR name, std::u16string_view text)
{
    const std::u16string value(text);
    return WriteKey(keyPath, name, &value);
}

// The result is dropped, so a key that does not exist is no error.
void DeleteTree(const std::u16string& keyPath)
{
    RegDeleteTreeW(HKEY_CLASSES_ROOT, keyPath.c_str());
}

std::u16string ModuleFile(const void* addressInModule)
{
    // Finds the loaded library that contains the address; the text stays empty if there is none.
    Dl_info info{};
    if (!addressInModule || !dladdr(addressInModule, &info) || !info.dli_fname)
        return {};
    // The loader may report a relative path, which would be useless to a process with another
    // working directory.
    const QString path = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
    return path.toStdU16String();
}
} // namespace

ComModule::ComModule(std::span<const ComClassInfo> classes, std::span<const ComInterfaceInfo> interfaces,
                     ComTypeLibInfo typeLib)
    : m_classes(classes)
    , m_interfaces(interfaces)
    , m_typeLib(typeLib)
{
}

HRESULT ComModule::GetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    for (const ComClassInfo& info : m_classes) {
        if (*info.clsid != clsid)
            continue;
        // The factory keeps a reference to this table entry, so the entry must outlive it.
        auto* factory = new (std::nothrow) ComClassFactory(*this, info);
        if (!factory)
            return E_OUTOFMEMORY;
        // The caller gets its own reference here before Release gives up the one held by this
        // method. If the interface is refused, the pointer stays with what QueryInterface left in
        // it.
        const HRESULT hr = factory->QueryInterface(iid, object);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ComModule::CanUnloadNow() const
{
    // S_FALSE tells the host to keep the module loaded while locks remain.
    return m_locks.load() == 0 ? S_OK : S_FALSE;
}

void ComModule::Lock()
{
    ++m_locks;
}

void ComModule::Unlock()
{
    --m_locks;
}

HRESULT ComModule::RegisterServer(const void* addressInModule)
{
    const std::u16string file = ModuleFile(addressInModule);
    if (file.empty())
        return SELFREG_E_CLASS;
    const std::u16string libid = m_typeLib.libid ? GuidText(*m_typeLib.libid) : std::u16string();
    // Once a write fails, ok stays false and the rest are skipped; keys already written remain.
    bool ok = true;
    for (const ComClassInfo& info : m_classes) {
        const std::u16string clsid = GuidText(*info.clsid);
        const std::u16string classKey = Join(u"CLSID", clsid);
        ok = ok && SetKeyText(classKey, u"", info.description);
        ok = ok && SetKeyText(Join(classKey, u"ProgID"), u"", info.progId);
        ok = ok && SetKeyText(Join(classKey, u"VersionIndependentProgID"), u"", info.versionIndependentProgId);
        ok = ok && SetKeyText(Join(classKey, u"InprocServer32"), u"", file);
        // A class without a threading model lives in the main apartment: no value at all.
        if (info.threadingModel)
            ok = ok && SetKeyText(Join(classKey, u"InprocServer32"), u"ThreadingModel", info.threadingModel);
        // With no text, only the key itself is created.
        ok = ok && WriteKey(Join(classKey, u"Programmable"), nullptr, nullptr);
        if (!libid.empty())
            ok = ok && SetKeyText(Join(classKey, u"TypeLib"), u"", libid);
        // The class key names its ProgIDs, and these keys lead back from each name to the class.
        // CurVer links the version-independent name to the current one.
        ok = ok && SetKeyText(info.progId, u"", info.description);
        ok = ok && SetKeyText(Join(info.progId, u"CLSID"), u"", clsid);
        ok = ok && SetKeyText(info.versionIndependentProgId, u"", info.description);
        ok = ok && SetKeyText(Join(info.versionIndependentProgId, u"CLSID"), u"", clsid);
        ok = ok && SetKeyText(Join(info.versionIndependentProgId, u"CurVer"), u"", info.progId);
    }
    if (!libid.empty()) {
        // The type library sits one level deeper than the classes, under its identifier and then
        // its version.
        const std::u16string versionKey = Join(Join(u"TypeLib", libid), m_typeLib.version);
        const std::u16string folder = QFileInfo(QString::fromStdU16String(file)).absolutePath().toStdU16String();
        ok = ok && SetKeyText(versionKey, u"", m_typeLib.helpString);
        ok = ok && SetKeyText(Join(versionKey, u"FLAGS"), u"", u"0");
        ok = ok && SetKeyText(Join(versionKey, u"HELPDIR"), u"", folder);
    }
    for (const ComInterfaceInfo& info : m_interfaces) {
        const std::u16string interfaceKey = Join(u"Interface", GuidText(*info.iid));
        ok = ok && SetKeyText(interfaceKey, u"", info.name);
        if (!libid.empty()) {
            ok = ok && SetKeyText(Join(interfaceKey, u"TypeLib"), u"", libid);
            // The version goes beside the identifier, since together they name the library key
            // written above.
            ok = ok && SetKeyText(Join(interfaceKey, u"TypeLib"), u"Version", m_typeLib.version);
        }
    }
    return ok ? S_OK : SELFREG_E_CLASS;
}

// Removes whole trees and reports success even if nothing was registered.
HRESULT ComModule::UnregisterServer()
{
    for (const ComClassInfo& info : m_classes) {
        DeleteTree(Join(u"CLSID", GuidText(*info.clsid)));
        DeleteTree(info.progId);
        DeleteTree(info.versionIndependentProgId);
    }
    for (const ComInterfaceInfo& info : m_interfaces)
        DeleteTree(Join(u"Interface", GuidText(*info.iid)));
    // Deletes the identifier's key, one level above the version key that RegisterServer fills.
    if (m_typeLib.libid)
        DeleteTree(Join(u"TypeLib", GuidText(*m_typeLib.libid)));
    return S_OK;
}
