#pragma once
// The registry: a hierarchical store of keys and typed values, kept in SQLite.
// HKEY_CURRENT_USER is one store per user under $XDG_CONFIG_HOME, HKEY_CLASSES_ROOT is
// that user's Software\Classes, and HKEY_LOCAL_MACHINE is a store of the installation.
// Several processes may use one store at once. Results are Win32 error codes.
#include "platform/WinTypes.h"

#include <string>
#include <vector>

LONG RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyExW(HKEY root, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                     REGSAM access, void* securityAttributes, PHKEY result, LPDWORD disposition);
LONG RegCloseKey(HKEY key);
// data may be null to ask for the size; a buffer that is too small gives ERROR_MORE_DATA
// and the needed size in *cbData.
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD cbData);
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD cbData);
LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Fails with ERROR_ACCESS_DENIED while the key has sub-keys.
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Deletes the key (or, with a null sub-key, the contents of the key) and all below it.
LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey);
// Sub-keys in name order; cchName counts characters with the terminator on input and
// without it on output.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD reserved,
                   LPWSTR keyClass, LPDWORD cchClass, void* lastWriteTime);
// Values in the order they were first written.
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD cchValueName, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD cbData);
LONG RegQueryInfoKeyW(HKEY key, LPDWORD subKeys, LPDWORD values);
// One value to store: its name, type and data bytes.
struct RegValueRecord {
    std::u16string name;
    DWORD type = REG_SZ;
    std::string data;
};
// Replaces everything below the open key (its sub-keys and values) by the values in one
// transaction: another process, or a stop half-way, sees either the old or the new content.
LONG RegReplaceKeyContents(HKEY key, const std::vector<RegValueRecord>& values);
LONG RegFlushKey(HKEY key);

// Where the stores live; normally from the environment (XDG_CONFIG_HOME, and
// CALVORO_MACHINE_REGISTRY or the folder of the running program for the machine store).
// Calls after the first use of a store have no effect on that store.
void RegSetStorePaths(const char* userStorePath, const char* machineStorePath);

// What a look at the user's store before its first use found.
enum class RegStoreHealth {
    Usable,            // sound, or not there yet (a fresh one will be made)
    Damaged,           // there, but not a sound store, or it cannot be opened
    FolderNotWritable, // its folder cannot be made or written to
};
// Checks the user's store (read-only) and whether its folder can be written; *path is the
// store file, *reason what is wrong.
RegStoreHealth RegExamineUserStore(std::string* path, std::string* reason);
// Moves the user's store with its WAL and shared-memory files aside to
// "<store>.damaged-<local time stamp>"; the next use makes a fresh store. Nothing is deleted.
bool RegSetAsideUserStore(std::string* movedTo, std::string* error);
