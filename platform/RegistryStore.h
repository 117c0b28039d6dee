#pragma once
// One registry store: a SQLite file of keys and typed values, shared by every process of
// the user through one connection per process (WAL, busy time-out). Key and value names
// compare without regard to ASCII case. Results are Win32 error codes.
#include "platform/Registry.h"
#include "platform/WideText.h"

#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class RegistryStore {
public:
    // The id of the store's root key.
    static constexpr int64_t kRootKey = 1;

    RegistryStore(std::string path, bool writeAheadLog);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    const std::string& Path() const { return m_path; }

    // Checks the folder and, when the file exists, every page of the store through a
    // read-only connection; *reason says what is wrong. Reports nothing on standard error.
    RegStoreHealth Examine(std::string* reason);
    // Closes the store and renames the file with its WAL and shared-memory files to
    // "<file>.damaged-<stamp>" (and "-wal", "-shm" after it); the next use makes a fresh
    // store. *movedTo is the new name of the store file.
    bool SetAside(const std::string& stamp, std::string* movedTo, std::string* error);

    // Walks a backslash-separated path below parent; with create, makes the missing keys
    // (*created tells whether the last one was new).
    LONG OpenKey(int64_t parent, WideStringView path, bool create, int64_t* keyId, bool* created);
    LONG KeyExists(int64_t keyId);
    LONG QueryValue(int64_t keyId, WideStringView name, DWORD* type, std::string* data);
    LONG SetValue(int64_t keyId, WideStringView name, DWORD type, const BYTE* data, DWORD cbData);
    LONG DeleteValue(int64_t keyId, WideStringView name);
    // Fails with ERROR_ACCESS_DENIED while the key has sub-keys.
    LONG DeleteKey(int64_t parent, WideStringView path);
    // With an empty path, empties the key itself but keeps it.
    LONG DeleteTree(int64_t parent, WideStringView path);
    // Empties the key and stores the values, in one transaction.
    LONG ReplaceContents(int64_t keyId, const std::vector<RegValueRecord>& values);
    // Enumeration reads a key's children once, in order, and serves the following indexes
    // from that list until the store changes.
    LONG EnumKey(int64_t keyId, DWORD index, WideString* name);
    LONG EnumValue(int64_t keyId, DWORD index, WideString* name, DWORD* type, std::string* data);
    LONG CountChildren(int64_t keyId, DWORD* subKeys, DWORD* values);
    LONG Flush();

private:
    class Statement;
    struct CachedValue {
        bool exists;
        DWORD type;
        std::string data;
    };
    struct ValueRow {
        WideString name;
        DWORD type;
        std::string data;
    };

    LONG EnsureOpen();
    int OpenConnection(sqlite3** db);
    // keepFiles: no checkpoint on closing, so the files stay exactly as they are.
    void Close(bool keepFiles);
    LONG Prepare(const char* sql, sqlite3_stmt** statement);
    LONG Fail(int sqliteResult, bool writing);
    // Every later call fails with ERROR_REGISTRY_CORRUPT; said once on standard error.
    LONG MarkDamaged(const std::string& why);
    LONG ChildKey(int64_t parent, WideStringView name, bool create, int64_t* keyId, bool* created);
    LONG Transaction(const char* sql);
    LONG DeleteKeyIds(const char* selectIds, int64_t keyId);
    // Commits a transaction that went well, else rolls it back; forgets what was cached.
    LONG EndTransaction(LONG result);
    // Inside a transaction: deletes the key's sub-keys and values, keeping the key.
    LONG EmptyKey(int64_t keyId);
    // Opens the store when needed, fails once it is known to be damaged, and drops what
    // this process remembers when another connection has committed a change since.
    LONG Begin();
    void NoteDataVersion(int64_t version);
    // A store file that got shorter was cut behind SQLite's back.
    LONG CheckFileSize();
    void ForgetCaches();
    static std::u16string CacheKey(int64_t id, WideStringView name);

    std::string m_path;
    bool m_writeAheadLog;
    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    bool m_unusable = false;
    bool m_damaged = false;
    bool m_reported = false;
    std::map<const char*, sqlite3_stmt*> m_statements;

    // The store file as this process found it: kept open for its size only (closing
    // another descriptor of the file would drop SQLite's locks on it).
    int m_file = -1;
    int64_t m_largestFileSize = 0;

    // What this process remembers of the store, valid while SQLite's data version (which
    // changes with every commit of another connection) stays the same.
    int64_t m_dataVersion = -1;
    std::unordered_map<std::u16string, int64_t> m_pathCache;
    std::unordered_map<std::u16string, CachedValue> m_valueCache;
    int64_t m_enumeratedKeysOf = 0;
    std::vector<WideString> m_enumeratedKeys;
    int64_t m_enumeratedValuesOf = 0;
    std::vector<ValueRow> m_enumeratedValues;
};
