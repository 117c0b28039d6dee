/*
 * Keeps a tree of keys with typed values in one SQLite file and answers in Win32 error codes. The
 * public calls that read or change keys take m_mutex, and nearly all go through Begin, which opens
 * the file on first use, checks its size and compares SQLite's data version. When that version
 * moves, the remembered paths, values and enumeration lists are dropped; changes made through this
 * connection correct or drop them by hand. Statements are prepared once and lent out through a
 * scope object. Once the store is marked damaged, calls fail until SetAside moves the files away.
 */
#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Serves twice: as SQLite's wait for a single lock, and in EnsureOpen as the time after which no
// further set-up attempt starts.
constexpr int kBusyTimeoutMs = 10000;
// Counted in UTF-16 units and applied to each part of a path, not to the path as a whole.
constexpr size_t kMaxKeyNameLength = 255;
// Remembered values are dropped wholesale past this many.
constexpr size_t kMaxCachedValues = 100000;

// Runs at every open, so each step must do nothing on a store that is already set up. The root is
// row 1 with parent 0, which is no key's id. AUTOINCREMENT keeps the id of a deleted key from
// being used again, so an old id held by some process can never come to mean another key. No
// foreign key ties values to keys, so code that deletes keys must delete their values too.
const char* const kSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS reg_keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL,"
    " name TEXT NOT NULL COLLATE NOCASE,"
    " UNIQUE(parent, name));"
    "CREATE TABLE IF NOT EXISTS reg_values("
    " key INTEGER NOT NULL,"
    " name TEXT NOT NULL COLLATE NOCASE,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " UNIQUE(key, name));"
    "INSERT OR IGNORE INTO reg_keys(id, parent, name) VALUES(1, 0, '');"
    "COMMIT;";

// Folds just A to Z, which is also what NOCASE does in the tables. If the two differed, the caches
// could treat names as equal that the database keeps apart, or the reverse. For example "ÄB"
// becomes "Äb".
std::u16string LowerAscii(WideStringView text)
{
    std::u16string lower(text);
    for (auto& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return lower;
}

} // namespace

// A cached prepared statement, reset and unbound when the scope ends.
class RegistryStore::Statement {
public:
    explicit Statement(sqlite3_stmt* statement) : m_statement(statement) {}
    // The statement goes back to the cache rather than being finalized. Without the reset, a
    // SELECT stopped after its first row would keep its read transaction open, and the next user
    // would find it half stepped.
    ~Statement()
    {
        if (m_statement) {
            sqlite3_reset(m_statement);
            sqlite3_clear_bindings(m_statement);
        }
    }
    sqlite3_stmt* operator*() const { return m_statement; }
    void Bind(int index, int64_t value) { sqlite3_bind_int64(m_statement, index, value); }
    void Bind(int index, WideStringView text)
    {
        // The length is in bytes, so five UTF-16 units are passed as 10. SQLITE_TRANSIENT makes
        // SQLite copy the text, so the view may end before the statement runs.
        sqlite3_bind_text16(m_statement, index, text.data(), int(text.size() * sizeof(char16_t)),
                            SQLITE_TRANSIENT);
    }
    void BindBlob(int index, const BYTE* data, DWORD size)
    {
        static const BYTE empty = 0;
        // SQLite binds a null pointer as NULL, which the NOT NULL data column refuses. A value of
        // size 0 may come with null data, so it is bound as a zero-length blob through a real
        // address.
        sqlite3_bind_blob(m_statement, index, size ? data : &empty, int(size), SQLITE_TRANSIENT);
    }
    int Step() { return sqlite3_step(m_statement); }
    int64_t Int(int column) const { return sqlite3_column_int64(m_statement, column); }
    bool IsNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    WideString Text(int column) const
    {
        // The text is fetched before its size because the fetch may convert it to UTF-16, and the
        // size must be that of the converted form. 10 bytes give a string of 5 units.
        auto text = static_cast<const char16_t*>(sqlite3_column_text16(m_statement, column));
        const int bytes = sqlite3_column_bytes16(m_statement, column);
        return text ? WideString(text, size_t(bytes) / sizeof(char16_t)) : WideString();
    }
    std::string Blob(int column) const
    {
        // SQLite returns a null pointer for a zero-length blob as well as for NULL; both become an
        // empty string here. Callers that must tell them apart use IsNull.
        auto data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        const int bytes = sqlite3_column_bytes(m_statement, column);
        return data ? std::string(data, size_t(bytes)) : std::string();
    }

private:
    sqlite3_stmt* m_statement;
};

// Touches no file: the store is opened by the first call that needs it, so a bad path shows up
// there and not here.
RegistryStore::RegistryStore(std::string path, bool writeAheadLog)
    : m_path(std::move(path)), m_writeAheadLog(writeAheadLog)
{
}

RegistryStore::~RegistryStore()
{
    Close(false);
}

void RegistryStore::Close(bool keepFiles)
{
    // Statements go first, since sqlite3_close refuses to close a connection that still has
    // unfinalized ones.
    for (auto& [sql, statement] : m_statements)
        sqlite3_finalize(statement);
    m_statements.clear();
    if (m_db) {
        if (keepFiles)
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    // Only after SQLite has let go of the file: closing a descriptor drops the process's locks.
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
    m_largestFileSize = 0;
    ForgetCaches();
}

// Leaves the connection open, because callers may still have a statement or a transaction to end
// on it. EnsureOpen tests m_damaged before anything else, so the mark holds until SetAside clears
// it. Returns the error code so that callers can pass it straight on.
LONG RegistryStore::MarkDamaged(const std::string& why)
{
    m_damaged = true;
    ForgetCaches();
    if (!m_reported) {
        m_reported = true;
        std::fprintf(stderr,
                     "calvoro: the settings store %s is damaged (%s); settings fall back to their defaults and "
                     "changes are not saved.\n",
                     m_path.c_str(), why.c_str());
    }
    return ERROR_REGISTRY_CORRUPT;
}

// Turns a failed SQLite result into a Win32 code; writing only decides the code for failures
// without a case of their own. The corrupt cases do more than translate: they mark the whole store
// as damaged.
LONG RegistryStore::Fail(int sqliteResult, bool writing)
{
    // The low byte is the primary code, the higher bits give detail. SQLITE_BUSY_SNAPSHOT, 517, is
    // 2 * 256 + 5 and so becomes 5, SQLITE_BUSY.
    const int primary = sqliteResult & 0xff;
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ERROR_TIMEOUT;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ERROR_ACCESS_DENIED;
    case SQLITE_FULL:
        return ERROR_HANDLE_DISK_FULL;
    case SQLITE_NOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return MarkDamaged(sqlite3_errstr(sqliteResult));
    default:
        return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    }
}

// Makes one attempt at opening and setting up, and returns the raw SQLite result so that
// EnsureOpen can decide whether to retry. Even on failure *db may hold a handle, which the caller
// must close.
int RegistryStore::OpenConnection(sqlite3** db)
{
    int rc = sqlite3_open_v2(m_path.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // A store of the installation may be readable only.
        sqlite3_close(*db);
        *db = nullptr;
        rc = sqlite3_open_v2(m_path.c_str(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_busy_timeout(*db, kBusyTimeoutMs);
    // The file is read, never memory-mapped: a file cut by someone else then gives an
    // error instead of killing the process with SIGBUS.
    const char* setup = m_writeAheadLog ? "PRAGMA mmap_size=0; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                                        : "PRAGMA mmap_size=0; PRAGMA synchronous=NORMAL;";
    rc = sqlite3_exec(*db, setup, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // sqlite3_exec stops at the first statement that fails, which can leave the BEGIN of the
        // schema open. The roll-back matters because a connection that turns out to be read-only
        // is still used afterwards, and a later BEGIN inside an open transaction would fail.
        rc = sqlite3_exec(*db, kSchema, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(*db))
            sqlite3_exec(*db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // A read-only store cannot run the set-up. It is accepted if its key table can be read, which
    // also shows that the set-up was done earlier by someone who could write.
    if ((rc & 0xff) == SQLITE_READONLY)
        rc = sqlite3_exec(*db, "SELECT count(*) FROM reg_keys", nullptr, nullptr, nullptr);
    return rc;
}

// Does the opening once and remembers how it ended. Damage is tested before m_db because a damaged
// store keeps its connection. A lock time-out sets no flag, so the next call tries again, while
// other open failures set m_unusable and are final until SetAside.
LONG RegistryStore::EnsureOpen()
{
    if (m_damaged)
        return ERROR_REGISTRY_CORRUPT;
    if (m_db)
        return ERROR_SUCCESS;
    if (m_unusable)
        return ERROR_CANTOPEN;
    if (m_path.empty()) {
        // An empty name would open a private temporary database that loses every write.
        m_unusable = true;
        m_reported = true;
        std::fprintf(stderr, "calvoro: there is no folder for the settings store; settings fall back to their "
                             "defaults.\n");
        return ERROR_CANTOPEN;
    }

    std::error_code ignored;
    const std::filesystem::path file(m_path);
    if (file.has_parent_path() && !std::filesystem::exists(file.parent_path(), ignored)) {
        std::filesystem::create_directories(file.parent_path(), ignored);
        ::chmod(file.parent_path().c_str(), 0700);
    }
    // Must be asked before the attempts below, which create the file. Only a file made here gets
    // its mode set; an existing one keeps the mode it has.
    const bool existed = std::filesystem::exists(file, ignored);

    // Several processes may make a new store at the same moment. SQLite answers some of
    // their lock conflicts at once instead of waiting (switching to WAL, a snapshot gone
    // stale), so the whole set-up is tried again until the busy time-out is spent.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    sqlite3* db = nullptr;
    int rc = SQLITE_OK;
    // The deadline is looked at between attempts only, and a single attempt can itself wait for
    // locks, so the call may last longer than kBusyTimeoutMs.
    for (int attempt = 1;; ++attempt) {
        rc = OpenConnection(&db);
        const int primary = rc & 0xff;
        if (rc == SQLITE_OK || (primary != SQLITE_BUSY && primary != SQLITE_LOCKED)
            || std::chrono::steady_clock::now() >= deadline)
            break;
        sqlite3_close(db);
        db = nullptr;
        // Waits 1 ms after the first attempt, 2 ms after the second, and 20 ms from the twentieth
        // on.
        sqlite3_sleep(std::min(attempt, 20));
    }
    if (rc != SQLITE_OK) {
        const int primary = rc & 0xff;
        if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED) {
            // Opening again will not help: say so once and let every caller take its default.
            m_unusable = true;
            if (!m_reported) {
                m_reported = true;
                std::fprintf(stderr,
                             "calvoro: the settings store %s cannot be opened (%s); settings fall "
                             "back to their defaults.\n",
                             m_path.c_str(), sqlite3_errstr(rc));
            }
        }
        // SQLite usually hands out a handle even when opening fails, and it has to be closed like
        // any other. Closing null does nothing.
        sqlite3_close(db);
        return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? ERROR_TIMEOUT : ERROR_CANTOPEN;
    }
    if (!existed)
        ::chmod(m_path.c_str(), 0600);
    m_db = db;
    // Opened after the set-up, so the first size noted is that of a file with its tables or its
    // WAL in place. If this open fails, the store still works and CheckFileSize simply has nothing
    // to check.
    m_file = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (m_file >= 0 && fstat(m_file, &info) == 0)
        m_largestFileSize = info.st_size;
    // Earlier versions counted writes in a side file; SQLite's data version does that now.
    ::unlink((m_path + "-generation").c_str());
    return ERROR_SUCCESS;
}

// Looks through the descriptor and not the path, so it still sees the original file after that was
// deleted or replaced by name. With 40960 bytes as the largest size seen, 45056 becomes the new
// mark and 8192 means damage. When the size cannot be read, the call goes on.
LONG RegistryStore::CheckFileSize()
{
    struct stat info {};
    if (m_file < 0 || fstat(m_file, &info) != 0)
        return ERROR_SUCCESS;
    if (info.st_nlink == 0)
        return MarkDamaged("the file was deleted");
    // Nothing this store does makes the file shorter (no vacuum); only an outside cut does.
    if (info.st_size < m_largestFileSize)
        return MarkDamaged("the file was cut from " + std::to_string(m_largestFileSize) + " to "
                           + std::to_string(info.st_size) + " bytes");
    m_largestFileSize = info.st_size;
    return ERROR_SUCCESS;
}

// Callers hold m_mutex and call this before trusting any cache. The order matters: the file is
// checked before SQLite reads it, and the version is compared before cached data is used.
LONG RegistryStore::Begin()
{
    if (LONG rc = EnsureOpen())
        return rc;
    if (LONG rc = CheckFileSize())
        return rc;
    sqlite3_stmt* raw = nullptr;
    if (LONG rc = Prepare("PRAGMA data_version", &raw))
        return rc;
    Statement version(raw);
    const int rc = version.Step();
    if (rc != SQLITE_ROW)
        return Fail(rc, false);
    NoteDataVersion(version.Int(0));
    return ERROR_SUCCESS;
}

// m_dataVersion starts at -1, so the first call takes over the version it gets. The size limit is
// tested here and not on insertion: with 100001 values remembered, the next call empties all
// caches.
void RegistryStore::NoteDataVersion(int64_t version)
{
    // The version moves with every commit of another connection, whoever made it and
    // whatever became of that process afterwards.
    if (version != m_dataVersion || m_valueCache.size() > kMaxCachedValues) {
        ForgetCaches();
        m_dataVersion = version;
    }
}

// Lends out a cached statement, so two live Statement objects must not share the same SQL. The map
// compares the pointers, not the text: sql has to be a string that lives as long as the store,
// such as a literal. SQL put together at run time must be prepared elsewhere, as DeleteKeyIds
// does.
LONG RegistryStore::Prepare(const char* sql, sqlite3_stmt** statement)
{
    if (LONG rc = EnsureOpen())
        return rc;
    auto found = m_statements.find(sql);
    if (found != m_statements.end()) {
        *statement = found->second;
        return ERROR_SUCCESS;
    }
    const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
    if (rc != SQLITE_OK)
        return Fail(rc, false);
    m_statements.emplace(sql, *statement);
    return ERROR_SUCCESS;
}

// Needs an open connection. A failed COMMIT may leave the transaction open, so the caller has to
// roll back.
LONG RegistryStore::Transaction(const char* sql)
{
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? ERROR_SUCCESS : Fail(rc, true);
}

// Key ids start at 1, so 0 in the two owner fields means that no list is held.
void RegistryStore::ForgetCaches()
{
    m_pathCache.clear();
    m_valueCache.clear();
    m_enumeratedKeysOf = 0;
    m_enumeratedKeys.clear();
    m_enumeratedValuesOf = 0;
    m_enumeratedValues.clear();
}

// The id ends at the first bar, so names that contain a bar cannot clash with another id. Id 12
// and "Size" give "12|size". OpenKey uses the same form with a whole path in place of the name.
std::u16string RegistryStore::CacheKey(int64_t id, WideStringView name)
{
    std::u16string key;
    for (char digit : std::to_string(id))
        key += char16_t(digit);
    key += u'|';
    key += LowerAscii(name);
    return key;
}

// Works without Begin and on a connection of its own, so it changes neither the caches nor the
// damaged and unusable marks. It does create the folder when that is missing.
RegStoreHealth RegistryStore::Examine(std::string* reason)
{
    std::lock_guard lock(m_mutex);
    reason->clear();
    if (m_path.empty()) {
        *reason = "there is no home folder for it";
        return RegStoreHealth::FolderNotWritable;
    }
    const std::filesystem::path folder = std::filesystem::path(m_path).parent_path();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        if (!std::filesystem::create_directories(folder, error)) {
            *reason = error ? error.message() : "it is not a folder";
            return RegStoreHealth::FolderNotWritable;
        }
        ::chmod(folder.c_str(), 0700);
    }
    // Making a real file tests what SQLite needs, since it creates its journal or WAL files beside
    // the store. Permission bits alone would not show a read-only file system, for instance.
    std::string probe = (folder / ".write-test-XXXXXX").string();
    const int probeFile = mkstemp(probe.data());
    if (probeFile < 0) {
        *reason = std::strerror(errno);
        return RegStoreHealth::FolderNotWritable;
    }
    ::close(probeFile);
    ::unlink(probe.c_str());

    if (!std::filesystem::exists(m_path, error))
        return RegStoreHealth::Usable;
    // Read-only, so that neither a check nor the closing touches what is there.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string found;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        rc = sqlite3_exec(db, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
    }
    sqlite3_stmt* check = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (rc == SQLITE_OK) {
        // quick_check answers with one row: "ok", or the first problem it found. That row counts
        // as a successful run, and its text is judged further down.
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const auto text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            found = text ? text : "";
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(check);
    sqlite3_close(db);
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return RegStoreHealth::Usable; // in use by another process, which found it sound
    if (rc != SQLITE_OK) {
        *reason = sqlite3_errstr(rc);
        return RegStoreHealth::Damaged;
    }
    if (found != "ok") {
        *reason = found;
        return RegStoreHealth::Damaged;
    }
    return RegStoreHealth::Usable;
}

// Holds the mutex throughout, so no other thread can reopen the store while its files are being
// renamed.
bool RegistryStore::SetAside(const std::string& stamp, std::string* movedTo, std::string* error)
{
    std::lock_guard lock(m_mutex);
    Close(true);
    std::string target = m_path + ".damaged-" + stamp;
    std::error_code ignored;
    for (int n = 2; std::filesystem::exists(target, ignored); ++n)
        target = m_path + ".damaged-" + stamp + "-" + std::to_string(n);
    // The main file goes first: if it cannot be renamed, nothing has moved yet. The WAL may hold
    // commits that the main file lacks, so it keeps its suffix after the new name, where SQLite
    // looks for it.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string from = m_path + suffix;
        if (!std::filesystem::exists(from, ignored))
            continue;
        if (std::rename(from.c_str(), (target + suffix).c_str()) != 0) {
            *error = std::strerror(errno);
            return false;
        }
    }
    // With the marks cleared, the next call opens a fresh store and new trouble is reported again.
    // Data versions are only comparable within one connection, so the old one is dropped as well.
    m_unusable = false;
    m_damaged = false;
    m_reported = false;
    m_dataVersion = -1;
    *movedTo = target;
    return true;
}

// Finds or adds one key directly below parent. With create, the caller must already hold the write
// transaction; otherwise another process could add the same name between the SELECT and the
// INSERT, which would then break UNIQUE(parent, name). *created is set only when a row is added,
// never cleared here.
LONG RegistryStore::ChildKey(int64_t parent, WideStringView name, bool create, int64_t* keyId,
                             bool* created)
{
    if (name.size() > kMaxKeyNameLength)
        return ERROR_INVALID_PARAMETER;
    sqlite3_stmt* raw = nullptr;
    if (LONG rc = Prepare("SELECT id FROM reg_keys WHERE parent = ?1 AND name = ?2", &raw))
        return rc;
    {
        // The inner scope resets the SELECT before the INSERT runs.
        Statement select(raw);
        select.Bind(1, parent);
        select.Bind(2, name);
        const int rc = select.Step();
        if (rc == SQLITE_ROW) {
            *keyId = select.Int(0);
            return ERROR_SUCCESS;
        }
        if (rc != SQLITE_DONE)
            return Fail(rc, false);
    }
    if (!create)
        return ERROR_FILE_NOT_FOUND;
    if (LONG rc = Prepare("INSERT INTO reg_keys(parent, name) VALUES(?1, ?2)", &raw))
        return rc;
    Statement insert(raw);
    insert.Bind(1, parent);
    insert.Bind(2, name);
    const int rc = insert.Step();
    if (rc != SQLITE_DONE)
        return Fail(rc, true);
    *keyId = sqlite3_last_insert_rowid(m_db);
    if (created)
        *created = true;
    return ERROR_SUCCESS;
}

LONG RegistryStore::OpenKey(int64_t parent, WideStringView path, bool create, int64_t* keyId,
                            bool* created)
{
    std::lock_guard lock(m_mutex);
    if (created)
        *created = false;
    if (LONG rc = Begin())
        return rc;
    std::u16string cacheKey = CacheKey(parent, path);
    // This also answers a call with create: the key is there, so no write lock is taken and
    // *created stays false.
    if (auto cached = m_pathCache.find(cacheKey); cached != m_pathCache.end()) {
        // Nobody has changed the store since the key was found.
        *keyId = cached->second;
        return ERROR_SUCCESS;
    }

    bool inTransaction = false;
    // The write lock is taken before the first look-up, so the whole walk sees one state and a
    // failure part of the way leaves no half-made path. Plain opening needs no transaction.
    if (create) {
        if (LONG rc = Transaction("BEGIN IMMEDIATE"))
            return rc;
        inTransaction = true;
    }
    int64_t current = parent;
    LONG result = ERROR_SUCCESS;
    size_t start = 0;
    // For "A\B", size 3, the parts are [0,1) and [2,3); start then becomes 4 and the loop ends.
    // Empty parts are skipped, so leading, doubled and trailing backslashes do not matter. An
    // empty path gives parent itself, without checking that it exists.
    while (start <= path.size() && result == ERROR_SUCCESS) {
        size_t end = path.find(u'\\', start);
        if (end == WideStringView::npos)
            end = path.size();
        const WideStringView part = path.substr(start, end - start);
        if (!part.empty())
            result = ChildKey(current, part, create, &current, created);
        start = end + 1;
    }
    if (inTransaction) {
        if (result == ERROR_SUCCESS)
            result = Transaction("COMMIT");
        if (result != ERROR_SUCCESS)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        else if (created && *created)
            m_enumeratedKeysOf = 0;
    }
    // Only successes are remembered. A key that was not found is looked up again next time.
    if (result == ERROR_SUCCESS) {
        *keyId = current;
        m_pathCache.emplace(std::move(cacheKey), current);
    }
    return result;
}

// Asks the database each time. As ids are not reused, a missing row means that this very key was
// deleted.
LONG RegistryStore::KeyExists(int64_t keyId)
{
    std::lock_guard lock(m_mutex);
    if (LONG rc = Begin())
        return rc;
    sqlite3_stmt* raw = nullptr;
    if (LONG rc = Prepare("SELECT 1 FROM reg_keys WHERE id = ?1", &raw))
        return rc;
    Statement check(raw);
    check.Bind(1, keyId);
    const int rc = check.Step();
    if (rc == SQLITE_ROW)
        return ERROR_SUCCESS;
    return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Fail(rc, false);
}

LONG RegistryStore::QueryValue(int64_t keyId, WideStringView name, DWORD* type, std::string* data)
{
    std::lock_guard lock(m_mutex);
    std::u16string cacheKey = CacheKey(keyId, name);
    // This first look only picks the route. Begin may empty the cache, so the entry has to be
    // found again before it is used.
    if (m_valueCache.count(cacheKey)) {
        if (LONG rc = Begin())
            return rc;
        if (auto cached = m_valueCache.find(cacheKey); cached != m_valueCache.end()) {
            if (!cached->second.exists)
                return ERROR_FILE_NOT_FOUND;
            *type = cached->second.type;
            *data = cached->second.data;
            return ERROR_SUCCESS;
        }
    }
    // On a miss Begin is left out, because the SELECT below brings the data version along and
    // saves a separate query.
    if (LONG rc = EnsureOpen())
        return rc;
    if (LONG rc = CheckFileSize())
        return rc;
    // The data version and the value in one read.
    sqlite3_stmt* raw = nullptr;
    if (LONG rc = Prepare("SELECT v.data_version, r.type, r.data FROM pragma_data_version AS v"
                          " LEFT JOIN reg_values AS r ON r.key = ?1 AND r.name = ?2",
                          &raw))
        return rc;
    Statement select(raw);
    select.Bind(1, keyId);
    select.Bind(2, name);
    const int rc = select.Step();
    if (rc != SQLITE_ROW)
        return Fail(rc, false);
    // Must come before the new entry is stored: a changed version empties the caches and would
    // take the fresh value with it.
    NoteDataVersion(select.Int(0));
    // The LEFT JOIN gives a row even when there is no such value. The type column is NOT NULL, so
    // a null type can only mean that the join found nothing. The absence is remembered too, which
    // spares repeated queries for unset values.
    if (select.IsNull(1)) {
        m_valueCache.emplace(std::move(cacheKey), CachedValue{false, REG_NONE, {}});
        return ERROR_FILE_NOT_FOUND;
    }
    *type = DWORD(select.Int(1));
    *data = select.Blob(2);
    m_valueCache.emplace(std::move(cacheKey), CachedValue{true, *type, *data});
    return ERROR_SUCCESS;
}

LONG RegistryStore::SetValue(int64_t keyId, WideStringView name, DWORD type, const BYTE* data,
                             DWORD cbData)
{
    std::lock_guard lock(m_mutex);
    if (LONG rc = Begin())
        return rc;
    sqlite3_stmt* raw = nullptr;
    // The key may have been deleted by another process since it was opened.
    if (LONG rc = Prepare("INSERT INTO reg_values(key, name, type, data)"
                          " SELECT ?1, ?2, ?3, ?4 WHERE EXISTS (SELECT 1 FROM reg_keys WHERE id = ?1)"
                          " ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data",
                          &raw))
        return rc;
    Statement upsert(raw);
    upsert.Bind(1, keyId);
    upsert.Bind(2, name);
    upsert.Bind(3, int64_t(type));
    upsert.BindBlob(4, data, cbData);
    const int rc = upsert.Step();
    if (rc != SQLITE_DONE)
        return Fail(rc, true);
    // The INSERT takes its row from a SELECT that is empty when the key is gone, so the statement
    // succeeds but changes nothing.
    if (sqlite3_changes(m_db) == 0)
        return ERROR_KEY_DELETED;
    // This connection's own commit leaves the data version as it is: what it remembers is
    // brought up to date here.
    if (m_enumeratedValuesOf == keyId)
        m_enumeratedValuesOf = 0;
    m_valueCache[CacheKey(keyId, name)] =
        CachedValue{true, type, cbData ? std::string(reinterpret_cast<const char*>(data), cbData) : std::string()};
    return ERROR_SUCCESS;
}

LONG RegistryStore::DeleteValue(int64_t keyId, WideStringView name)
{
    std::lock_guard lock(m_mutex);
    if (LONG rc = Begin())
        return rc;
    sqlite3_stmt* raw = nullptr;
    if (LONG rc = Prepare("DELETE FROM reg_values WHERE key = ?1 AND name = ?2", &raw))
        return rc;
    Statement remove(raw);
    remove.Bind(1, keyId);
    remove.Bind(2, name);
    const int rc = remove.Step();
    if (rc != SQLITE_DONE)
        return Fail(rc, true);
    // Deleting a value that is not there counts as an error and leaves the caches as they are.
    if (sqlite3_changes(m_db) == 0)
        return ERROR_FILE_NOT_FOUND;
    if (m_enumeratedValuesOf == keyId)
        m_enumeratedValuesOf = 0;
    // Stored as known to be absent rather than erased, so the next query needs no look-up in the
    // table.
    m_valueCache[CacheKey(keyId, name)] = CachedValue{false, REG_NONE, {}};
    return ERROR_SUCCESS;
}

namespace {
// Every key below the key ?1.
constexpr const char* kSubtreeIds = "WITH RECURSIVE tree(id) AS (SELECT id FROM reg_keys WHERE parent = ?1"
                                    " UNION ALL SELECT k.id FROM reg_keys k JOIN tree t ON k.parent = t.id)"
                                    " SELECT id FROM tree";
} // namespace

// selectIds is SQL for the ids to delete, with ?1 standing for keyId: either "?1" for the key
// alone or kSubtreeIds for everything below it. Callers run it inside a transaction, as two
// deletes belong together.
LONG RegistryStore::DeleteKeyIds(const char* selectIds, int64_t keyId)
{
    const std::string values = std::string("DELETE FROM reg_values WHERE key IN (") + selectIds + ")";
    const std::string keys = std::string("DELETE FROM reg_keys WHERE id IN (") + selectIds + ")";
    // Values must go first. kSubtreeIds reads reg_keys, so once the keys are deleted it would find
    // nothing and their values would stay behind.
    for (const std::string* sql : {&values, &keys}) {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql->c_str(), -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_int64(statement, 1, keyId);
            rc = sqlite3_step(statement);
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            return Fail(rc, true);
    }
    return ERROR_SUCCESS;
}

LONG RegistryStore::DeleteKey(int64_t parent, WideStringView path)
{
    // OpenKey locks m_mutex itself, and the mutex is not recursive, so the path is resolved before
    // the lock is taken here.
    int64_t keyId = 0;
    if (LONG rc = OpenKey(parent, path, false, &keyId, nullptr))
        return rc;
    std::lock_guard lock(m_mutex);
    if (LONG rc = Begin())
        return rc;
    if (keyId == kRootKey)
        return ERROR_ACCESS_DENIED;
    if (LONG rc = Transaction("BEGIN IMMEDIATE"))
        return rc;
    // The test for sub-keys runs under the write lock, so no other process can add one between the
    // test and the delete.
    sqlite3_stmt* raw = nullptr;
    LONG result = Prepare("SELECT 1 FROM reg_keys WHERE parent = ?1 LIMIT 1", &raw);
    if (result == ERROR_SUCCESS) {
        Statement children(raw);
        children.Bind(1, keyId);
        const int rc = children.Step();
        if (rc == SQLITE_ROW)
            result = ERROR_ACCESS_DENIED;
        else if (rc != SQLITE_DONE)
            result = Fail(rc, false);
    }
    if (result == ERROR_SUCCESS)
        result = DeleteKeyIds("?1", keyId);
    return EndTransaction(result);
}

LONG RegistryStore::DeleteTree(int64_t parent, WideStringView path)
{
    int64_t keyId = 0;
    if (LONG rc = OpenKey(parent, path, false, &keyId, nullptr))
        return rc;
    std::lock_guard lock(m_mutex);
    if (LONG rc = Begin())
        return rc;
    // The root always stays, whatever path led to it, since every other key hangs below it.
    const bool keepKey = path.empty() || keyId == kRootKey;
    if (LONG rc = Transaction("BEGIN IMMEDIATE"))
        return rc;
    LONG result = keepKey ? EmptyKey(keyId) : ERROR_SUCCESS;
    if (!keepKey) {
        // kSubtreeIds leaves out the key it starts from, so a second delete is needed for the key
        // itself.
        result = DeleteKeyIds(kSubtreeIds, keyId);
        if (result == ERROR_SUCCESS)
            result = DeleteKeyIds("?1", keyId);
    }
    return EndTransaction(result);
}

LONG RegistryStore::EndTransaction(LONG result)
{
    if (result == ERROR_SUCCESS)
        result = Transaction("COMMIT");
    if (result != ERROR_SUCCESS)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // SQLite's data version does not move for this connection's own commits, so Begin would not
    // notice the deletions. Dropping everything is simpler than finding each path, value and list
    // below a deleted key.
    ForgetCaches();
    return result;
}

LONG RegistryStore::EmptyKey(int64_t keyId)
{
    LONG result = DeleteKeyIds(kSubtreeIds, keyId);
    if (result != ERROR_SUCCESS)
        return result;
    sqlite3_stmt* raw = nullptr;
    result = Prepare("DELETE FROM reg_values WHERE key = ?1", &raw);
    if (result == ERROR_SUCCESS) {
        Statement values(raw);
        values.Bind(1, keyId);
        const int rc = values.Step();
        if (rc != SQLITE_DONE)
            result = Fail(rc, true);
    }
    return result;
}

// Removes the sub-keys as well as the old values. If any step fails, the roll-back brings all of
// them back.
LONG RegistryStore::ReplaceContents(int64_t keyId, const std::vector<RegValueRecord>& values)
{
    std::lock_guard lock(m_mutex);
    if (LONG rc = Begin())
        return rc;
    if (LONG rc = Transaction("BEGIN IMMEDIATE"))
        return rc;
    LONG result = EmptyKey(keyId);
    sqlite3_stmt* raw = nullptr;
    if (result == ERROR_SUCCESS)
        result = Prepare("INSERT INTO reg_values(key, name, type, data)"
                         " SELECT ?1, ?2, ?3, ?4 WHERE EXISTS (SELECT 1 FROM reg_keys WHERE id = ?1)"
                         " ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data",
                         &raw);
    // Each round has its own Statement, so the shared INSERT is reset before the next record is
    // bound. When two records have names that differ only in ASCII case, the later one wins
    // through ON CONFLICT.
    for (size_t i = 0; result == ERROR_SUCCESS && i < values.size(); ++i) {
        Statement insert(raw);
        insert.Bind(1, keyId);
        insert.Bind(2, WideStringView(values[i].name));
        insert.Bind(3, int64_t(values[i].type));
        insert.BindBlob(4, reinterpret_cast<const BYTE*>(values[i].data.data()), DWORD(values[i].data.size()));
        const int rc = insert.Step();
        if (rc != SQLITE_DONE)
            result = Fail(rc, true);
        else if (sqlite3_changes(m_db) == 0)
            result = ERROR_KEY_DELETED;
    }
    return EndTransaction(result);
}

LONG RegistryStore::EnumKey(int64_t keyId, DWORD index, WideString* name)
{
    std::lock_guard lock(m_mutex);
    if (LONG rc = Begin())
        return rc;
    if (m_enumeratedKeysOf != keyId) {
        sqlite3_stmt* raw = nullptr;
        if (LONG rc = Prepare("SELECT name FROM reg_keys WHERE parent = ?1 AND id <> ?1 ORDER BY name", &raw))
            return rc;
        Statement select(raw);
        select.Bind(1, keyId);
        // Filled apart from the member and moved in only after the last row, so a read that fails
        // halfway never leaves a short list to be served as complete.
        std::vector<WideString> names;
        int rc;
        while ((rc = select.Step()) == SQLITE_ROW)
            names.push_back(select.Text(0));
        if (rc != SQLITE_DONE)
            return Fail(rc, false);
        m_enumeratedKeys = std::move(names);
        m_enumeratedKeysOf = keyId;
    }
    if (index >= m_enumeratedKeys.size())
        return ERROR_NO_MORE_ITEMS;
    *name = m_enumeratedKeys[index];
    return ERROR_SUCCESS;
}

LONG RegistryStore::EnumValue(int64_t keyId, DWORD index, WideString* name, DWORD* type,
                              std::string* data)
{
    std::lock_guard lock(m_mutex);
    if (LONG rc = Begin())
        return rc;
    // Rows come in the order they were first added; overwriting a value keeps its rowid and so its
    // place. Setting or deleting a value of this key drops the list, so indexes shift while a
    // caller deletes: after index 0 is removed, the former index 1 is found at 0.
    if (m_enumeratedValuesOf != keyId) {
        sqlite3_stmt* raw = nullptr;
        if (LONG rc = Prepare("SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY rowid", &raw))
            return rc;
        Statement select(raw);
        select.Bind(1, keyId);
        std::vector<ValueRow> rows;
        int rc;
        while ((rc = select.Step()) == SQLITE_ROW)
            rows.push_back(ValueRow{select.Text(0), DWORD(select.Int(1)), select.Blob(2)});
        if (rc != SQLITE_DONE)
            return Fail(rc, false);
        m_enumeratedValues = std::move(rows);
        m_enumeratedValuesOf = keyId;
    }
    if (index >= m_enumeratedValues.size())
        return ERROR_NO_MORE_ITEMS;
    const ValueRow& row = m_enumeratedValues[index];
    *name = row.name;
    *type = row.type;
    *data = row.data;
    return ERROR_SUCCESS;
}

// Either pointer may be null when the caller does not want that count. Only direct sub-keys are
// counted.
LONG RegistryStore::CountChildren(int64_t keyId, DWORD* subKeys, DWORD* values)
{
    std::lock_guard lock(m_mutex);
    if (LONG rc = Begin())
        return rc;
    sqlite3_stmt* raw = nullptr;
    if (LONG rc = Prepare("SELECT (SELECT count(*) FROM reg_keys WHERE parent = ?1 AND id <> ?1),"
                          " (SELECT count(*) FROM reg_values WHERE key = ?1)",
                          &raw))
        return rc;
    Statement select(raw);
    select.Bind(1, keyId);
    const int rc = select.Step();
    if (rc != SQLITE_ROW)
        return Fail(rc, false);
    if (subKeys)
        *subKeys = DWORD(select.Int(0));
    if (values)
        *values = DWORD(select.Int(1));
    return ERROR_SUCCESS;
}

LONG RegistryStore::Flush()
{
    std::lock_guard lock(m_mutex);
    if (LONG rc = Begin())
        return rc;
    if (!m_writeAheadLog)
        return ERROR_SUCCESS;
    // A passive checkpoint copies what it can from the WAL without waiting for readers or writers.
    // Busy is accepted as success because the commits are already in the WAL and a later
    // checkpoint can copy them.
    const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY ? ERROR_SUCCESS : Fail(rc, true);
}
