#pragma once
// One registry store: a SQLite file of keys and typed values, shared by every process of
// the user through one connection per process (WAL, busy time-out). Key and value names
// compare without regard to ASCII case. Results are Win32 error codes.
#include "platform/WideText.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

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
    LONG EnumKey(int64_t keyId, DWORD index, WideString* name);
    LONG EnumValue(int64_t keyId, DWORD index, WideString* name, DWORD* type, std::string* data);
    LONG CountChildren(int64_t keyId, DWORD* subKeys, DWORD* values);
    LONG Flush();

private:
    class Statement;
    LONG EnsureOpen();
    LONG Prepare(const char* sql, sqlite3_stmt** statement);
    LONG Fail(int sqliteResult, bool writing);
    LONG ChildKey(int64_t parent, WideStringView name, bool create, int64_t* keyId, bool* created);
    LONG Transaction(const char* sql);
    LONG DeleteKeyIds(const char* selectIds, int64_t keyId);
    // The row at index of a key's enumeration (?1 the key, ?2 the index).
    LONG EnumerationRow(const char* sql, int64_t keyId, DWORD index,
                        const std::function<void(const Statement&)>& read);
    void MapGeneration();
    // Drops what this process remembers when another process has changed the store.
    void SyncWithOtherProcesses();
    // After a write of this process: the caches stay when nobody else wrote meanwhile.
    void CountOwnWrite(bool keepCaches);
    static std::u16string CacheKey(int64_t id, WideStringView name);

    std::string m_path;
    bool m_writeAheadLog;
    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    bool m_unusable = false;
    bool m_reported = false;
    std::map<const char*, sqlite3_stmt*> m_statements;

    // Every process that writes the store counts the write up in a small shared file, so
    // the others know their remembered keys and values are stale without asking SQLite
    // (which costs file-lock calls on every statement).
    struct CachedValue {
        bool exists;
        DWORD type;
        std::string data;
    };
    std::atomic<uint64_t>* m_generation = nullptr;
    bool m_generationWritable = false;
    uint64_t m_cachedGeneration = 0;
    std::unordered_map<std::u16string, int64_t> m_pathCache;
    std::unordered_map<std::u16string, CachedValue> m_valueCache;
};
