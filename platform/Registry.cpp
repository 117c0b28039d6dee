/*
 * Puts the Win32 registry calls on top of two stores opened on first use, one for the user and one
 * for the machine. A typical call checks its arguments, resolves its root or open handle to a
 * store, key id and access rights, and passes the work to the store, whose error code goes back to
 * the caller unchanged. Handles are heap objects listed in a process-wide set; that set, the store
 * paths and the store pointers share one mutex, which is released before the work on a store
 * begins. An opened or created key must be given back through RegCloseKey.
 */
#include "platform/Registry.h"

#include "platform/Clock.h"
#include "platform/ConfigFolder.h"
#include "platform/RegistryStore.h"

#include <QDateTime>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_set>

// An open key: the store it lives in, its id there and the access it was opened with.
struct RegistryKeyHandle {
    // Not owned: the stores are never replaced or destroyed once made, so this outlasts the
    // handle.
    RegistryStore* store;
    int64_t keyId;
    REGSAM access;
};

namespace {

constexpr WideStringView kClassesPath = u"Software\\Classes";

struct Stores {
    std::mutex mutex;
    std::string userPath;
    std::string machinePath;
    std::unique_ptr<RegistryStore> user;
    std::unique_ptr<RegistryStore> machine;
    std::unordered_set<const RegistryKeyHandle*> openHandles;
};

Stores& TheStores()
{
    static Stores* stores = new Stores; // lives until exit: handles may be closed from atexit code
    return *stores;
}

// Empty when there is no such place: the store then gives every caller its default.
std::string DefaultUserStorePath()
{
    const std::string folder = UserConfigFolder();
    return folder.empty() ? std::string() : (std::filesystem::path(folder) / "registry.db").string();
}

std::string DefaultMachineStorePath()
{
    if (const char* path = std::getenv("CALVORO_MACHINE_REGISTRY"); path && *path)
        return path;
    // Beside the program only: the working folder may be anyone's.
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : (program.parent_path() / "machine-registry.db").string();
}

// Makes the store on first use and hands out the raw pointer after unlocking, which works because
// the unique_ptr is never reset. The path is fixed at that moment, hence a later RegSetStorePaths
// does not reach it.
RegistryStore* UserStore()
{
    Stores& stores = TheStores();
    std::lock_guard lock(stores.mutex);
    if (!stores.user)
        stores.user = std::make_unique<RegistryStore>(
            stores.userPath.empty() ? DefaultUserStorePath() : stores.userPath, true);
    return stores.user.get();
}

RegistryStore* MachineStore()
{
    Stores& stores = TheStores();
    std::lock_guard lock(stores.mutex);
    if (!stores.machine)
        stores.machine = std::make_unique<RegistryStore>(
            stores.machinePath.empty() ? DefaultMachineStorePath() : stores.machinePath, false);
    return stores.machine.get();
}

// Looks up the address without reading through it, so a stray value can be refused without being
// dereferenced.
bool IsOpenHandle(HKEY key)
{
    Stores& stores = TheStores();
    std::lock_guard lock(stores.mutex);
    return stores.openHandles.count(key) != 0;
}

// Finds the store and key id behind a root or an open handle.
LONG Resolve(HKEY key, RegistryStore** store, int64_t* keyId, REGSAM* access)
{
    *access = KEY_ALL_ACCESS;
    // The roots are constants, not entries in openHandles, and so are told apart before the handle
    // lookup; they carry full access.
    if (key == HKEY_CURRENT_USER) {
        *store = UserStore();
        *keyId = RegistryStore::kRootKey;
        return ERROR_SUCCESS;
    }
    if (key == HKEY_LOCAL_MACHINE) {
        *store = MachineStore();
        *keyId = RegistryStore::kRootKey;
        return ERROR_SUCCESS;
    }
    if (key == HKEY_CLASSES_ROOT) {
        *store = UserStore();
        // Classes live under a path of the user's store that is created here when absent, so even
        // a plain read through this root can create it, and the store's error is returned if that
        // fails.
        return (*store)->OpenKey(RegistryStore::kRootKey, kClassesPath, true, keyId, nullptr);
    }
    if (!key || !IsOpenHandle(key))
        return ERROR_INVALID_HANDLE;
    *store = key->store;
    *keyId = key->keyId;
    *access = key->access;
    return ERROR_SUCCESS;
}

LONG ResolveWithAccess(HKEY key, REGSAM needed, RegistryStore** store, int64_t* keyId)
{
    REGSAM access = 0;
    if (LONG rc = Resolve(key, store, keyId, &access))
        return rc;
    // Every needed bit must be present. A needed value of 0 passes with any rights, which is how
    // opening an existing key works.
    return (access & needed) == needed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

WideStringView ViewOf(LPCWSTR text)
{
    return text ? WideStringView(text) : WideStringView();
}

HKEY NewHandle(RegistryStore* store, int64_t keyId, REGSAM access)
{
    auto* handle = new RegistryKeyHandle{store, keyId, access};
    Stores& stores = TheStores();
    std::lock_guard lock(stores.mutex);
    stores.openHandles.insert(handle);
    return handle;
}

// The one path behind opening and creating. The parent needs KEY_CREATE_SUB_KEY only when create
// is set, and the new handle carries the access asked for, not the parent's. *result is cleared
// before the lookup, so it is null after a later failure.
LONG OpenOrCreate(HKEY root, LPCWSTR subKey, REGSAM access, bool create, PHKEY result, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    RegistryStore* store = nullptr;
    int64_t parent = 0;
    if (LONG rc = ResolveWithAccess(root, create ? KEY_CREATE_SUB_KEY : 0, &store, &parent))
        return rc;
    int64_t keyId = 0;
    bool created = false;
    if (LONG rc = store->OpenKey(parent, ViewOf(subKey), create, &keyId, &created))
        return rc;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(store, keyId, access);
    return ERROR_SUCCESS;
}

// Copies a fetched value into the caller's buffer with the platform's size rules.
LONG DeliverData(const std::string& bytes, LPBYTE data, LPDWORD cbData)
{
    // Without a size pointer there is no knowing how much data can hold, so a buffer is refused;
    // with neither, the call just confirms that the value exists.
    if (!cbData)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    const DWORD needed = DWORD(bytes.size());
    if (!data) {
        *cbData = needed;
        return ERROR_SUCCESS;
    }
    // For a 10-byte value and a 4-byte buffer nothing is copied: *cbData becomes 10 and the caller
    // can retry with that size.
    if (*cbData < needed) {
        *cbData = needed;
        return ERROR_MORE_DATA;
    }
    if (needed)
        std::memcpy(data, bytes.data(), needed);
    *cbData = needed;
    return ERROR_SUCCESS;
}

} // namespace

LONG RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    return OpenOrCreate(root, subKey, access, false, result, nullptr);
}

LONG RegCreateKeyExW(HKEY root, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, void*, PHKEY result,
                     LPDWORD disposition)
{
    return OpenOrCreate(root, subKey, access, true, result, disposition);
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT)
        return ERROR_SUCCESS;
    Stores& stores = TheStores();
    {
        std::lock_guard lock(stores.mutex);
        // Erasing and testing in one locked step lets just one of two threads closing the same
        // handle reach the delete.
        if (!key || !stores.openHandles.erase(key))
            return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD cbData)
{
    RegistryStore* store = nullptr;
    int64_t keyId = 0;
    if (LONG rc = ResolveWithAccess(key, KEY_QUERY_VALUE, &store, &keyId))
        return rc;
    DWORD storedType = REG_NONE;
    std::string bytes;
    if (LONG rc = store->QueryValue(keyId, ViewOf(valueName), &storedType, &bytes))
        return rc;
    // Written before the data is delivered, so the caller learns the type even when the buffer is
    // too small.
    if (type)
        *type = storedType;
    return DeliverData(bytes, data, cbData);
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD cbData)
{
    // Null data with size 0 is let through as an empty value.
    if (!data && cbData)
        return ERROR_INVALID_PARAMETER;
    RegistryStore* store = nullptr;
    int64_t keyId = 0;
    if (LONG rc = ResolveWithAccess(key, KEY_SET_VALUE, &store, &keyId))
        return rc;
    return store->SetValue(keyId, ViewOf(valueName), type, data, cbData);
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName)
{
    RegistryStore* store = nullptr;
    int64_t keyId = 0;
    if (LONG rc = ResolveWithAccess(key, KEY_SET_VALUE, &store, &keyId))
        return rc;
    return store->DeleteValue(keyId, ViewOf(valueName));
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    // The name is required: a null or empty one is refused rather than taken as the key itself,
    // unlike in RegDeleteTreeW.
    if (!subKey || !*subKey)
        return ERROR_INVALID_PARAMETER;
    RegistryStore* store = nullptr;
    int64_t keyId = 0;
    REGSAM access = 0;
    if (LONG rc = Resolve(key, &store, &keyId, &access))
        return rc;
    return store->DeleteKey(keyId, subKey);
}

LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey)
{
    RegistryStore* store = nullptr;
    int64_t keyId = 0;
    REGSAM access = 0;
    if (LONG rc = Resolve(key, &store, &keyId, &access))
        return rc;
    return store->DeleteTree(keyId, ViewOf(subKey));
}

LONG RegReplaceKeyContents(HKEY key, const std::vector<RegValueRecord>& values)
{
    RegistryStore* store = nullptr;
    int64_t keyId = 0;
    if (LONG rc = ResolveWithAccess(key, KEY_SET_VALUE, &store, &keyId))
        return rc;
    return store->ReplaceContents(keyId, values);
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD, LPWSTR, LPDWORD, void*)
{
    if (!name || !cchName)
        return ERROR_INVALID_PARAMETER;
    RegistryStore* store = nullptr;
    int64_t keyId = 0;
    if (LONG rc = ResolveWithAccess(key, KEY_ENUMERATE_SUB_KEYS, &store, &keyId))
        return rc;
    WideString found;
    if (LONG rc = store->EnumKey(keyId, index, &found))
        return rc;
    // A name of 3 characters needs room for 4 with the terminator: with *cchName at 3 the call
    // fails and sets 4, and on success it sets 3.
    if (*cchName <= found.size()) {
        *cchName = DWORD(found.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, found.c_str(), (found.size() + 1) * sizeof(WCHAR));
    *cchName = DWORD(found.size());
    return ERROR_SUCCESS;
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD cchValueName, LPDWORD, LPDWORD type,
                   LPBYTE data, LPDWORD cbData)
{
    if (!valueName || !cchValueName)
        return ERROR_INVALID_PARAMETER;
    RegistryStore* store = nullptr;
    int64_t keyId = 0;
    if (LONG rc = ResolveWithAccess(key, KEY_QUERY_VALUE, &store, &keyId))
        return rc;
    WideString name;
    DWORD storedType = REG_NONE;
    std::string bytes;
    if (LONG rc = store->EnumValue(keyId, index, &name, &storedType, &bytes))
        return rc;
    // Name first, then data: a short name buffer ends the call before type and data are touched,
    // while a short data buffer is reported after the name and type were written.
    if (*cchValueName <= name.size()) {
        *cchValueName = DWORD(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(valueName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    *cchValueName = DWORD(name.size());
    if (type)
        *type = storedType;
    return DeliverData(bytes, data, cbData);
}

LONG RegQueryInfoKeyW(HKEY key, LPDWORD subKeys, LPDWORD values)
{
    RegistryStore* store = nullptr;
    int64_t keyId = 0;
    REGSAM access = 0;
    if (LONG rc = Resolve(key, &store, &keyId, &access))
        return rc;
    return store->CountChildren(keyId, subKeys, values);
}

LONG RegFlushKey(HKEY key)
{
    RegistryStore* store = nullptr;
    int64_t keyId = 0;
    REGSAM access = 0;
    if (LONG rc = Resolve(key, &store, &keyId, &access))
        return rc;
    // Flushes the whole store the key lives in; the key only selects which one.
    return store->Flush();
}

void RegSetStorePaths(const char* userStorePath, const char* machineStorePath)
{
    Stores& stores = TheStores();
    std::lock_guard lock(stores.mutex);
    if (userStorePath)
        stores.userPath = userStorePath;
    if (machineStorePath)
        stores.machinePath = machineStorePath;
}

// Getting the store object here also fixes its path. The path argument must not be null, since it
// is written without a check.
RegStoreHealth RegExamineUserStore(std::string* path, std::string* reason)
{
    RegistryStore* store = UserStore();
    *path = store->Path();
    return store->Examine(reason);
}

bool RegSetAsideUserStore(std::string* movedTo, std::string* error)
{
    const QString stamp = QDateTime::fromMSecsSinceEpoch(Clock::NowMs()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The store object stays the same, so the store pointers held by open handles still point to
    // it after the file is moved.
    return UserStore()->SetAside(stamp.toStdString(), movedTo, error);
}
