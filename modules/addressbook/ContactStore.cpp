/*
 * Keeps contacts, groups and group membership in an SQLite database. Open prepares the connection
 * and schema and must succeed first; until then the reading and changing methods return
 * E_UNEXPECTED. Reads run single queries, while changes run as a callback inside InTransaction, so
 * a failing step undoes the earlier ones. SQLite errors pass through Fail, which keeps a text for
 * LastError and returns an HRESULT; outcomes such as a duplicate or a missing entry are returned
 * directly and leave that text alone.
 */
#include "modules/addressbook/ContactStore.h"

#include "foundation/DataFolders.h"
#include "platform/CoCreateGuid.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {
// SQLite retries a locked database for up to five seconds before the call fails with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;

// The folded columns carry the case-blind duplicate rule, which SQLite's lower() (ASCII
// only) cannot.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries(id BLOB PRIMARY KEY, ordinal INTEGER NOT NULL, type INTEGER NOT NULL,"
    " name TEXT NOT NULL, address TEXT NOT NULL, addrtype TEXT NOT NULL DEFAULT 'SMTP',"
    " name_folded TEXT NOT NULL, address_folded TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS entries_order ON entries(ordinal);"
    "CREATE INDEX IF NOT EXISTS entries_folded ON entries(name_folded, address_folded);"
    "CREATE TABLE IF NOT EXISTS members(group_id BLOB NOT NULL, position INTEGER NOT NULL, member_id BLOB NOT NULL,"
    " PRIMARY KEY(group_id, position));"
    "CREATE INDEX IF NOT EXISTS members_of ON members(member_id);";

// Owns one prepared statement and finalizes it on every way out of a scope. Copying is barred
// because two owners would finalize the same handle. Bind positions count from 1, result columns
// from 0.
class Statement {
public:
    // A failed prepare leaves the handle null, and Step then returns an error instead of a row, so
    // callers that do not ask Prepared still end in their failure branch.
    Statement(sqlite3* db, const char* sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int Prepared() const { return m_rc; }
    void Bind(int index, const QString& text)
    {
        // The length is in bytes, two for each UTF-16 unit, so "Ann" passes 6. SQLITE_TRANSIENT
        // makes SQLite copy the text, which lets callers bind temporaries such as name.toLower().
        sqlite3_bind_text16(m_statement, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
    }
    void Bind(int index, const QByteArray& bytes)
    {
        sqlite3_bind_blob(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    void Bind(int index, int64_t value) { sqlite3_bind_int64(m_statement, index, value); }
    int Step() { return sqlite3_step(m_statement); }
    void Reset() { sqlite3_reset(m_statement); }
    QByteArray Blob(int column) const
    {
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                          sqlite3_column_bytes(m_statement, column));
    }
    QString Text(int column) const
    {
        // The text is fetched first because that call converts the value to UTF-16, and the byte
        // count must be of the converted form: 6 bytes give 3 units.
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(m_statement, column));
        return text ? QString::fromUtf16(text, sqlite3_column_bytes16(m_statement, column) / 2) : QString();
    }
    int Int(int column) const { return sqlite3_column_int(m_statement, column); }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_rc = SQLITE_OK;
};

// Relies on the column order id, type, name, address, which the queries in List, Members and Get
// must keep.
StoredEntry ReadEntry(const Statement& row)
{
    return {row.Blob(0), row.Int(1), row.Text(2), row.Text(3)};
}
} // namespace

QString ContactStore::DefaultPath()
{
    return QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/AddressBook.db");
}

ContactStore::ContactStore(QString path)
    : m_path(std::move(path))
{
}

ContactStore::~ContactStore()
{
    // Closing needs every statement finalized; they are locals of the methods, so none outlives
    // its call. A null handle is accepted.
    sqlite3_close(m_db);
}

HRESULT ContactStore::Fail(int sqliteResult, const char* what)
{
    m_error = QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(sqlite3_errstr(sqliteResult)));
    // The low byte is the primary result code, so extended codes fall into the same cases:
    // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
    switch (sqliteResult & 0xff) {
    case SQLITE_NOMEM:
        return E_OUTOFMEMORY;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return E_ACCESSDENIED;
    default:
        return E_FAIL;
    }
}

HRESULT ContactStore::Exec(const char* sql)
{
    // Several statements may be given in one string; SQLite stops at the first that fails.
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? S_OK : Fail(rc, sql);
}

// Calling it again on an open store does nothing. After a failure m_db is null again, so a later
// call starts afresh.
HRESULT ContactStore::Open()
{
    if (m_db)
        return S_OK;
    if (m_path.isEmpty())
        return m_error = QStringLiteral("no folder for the address book"), E_FAIL;
    sqlite3* db = nullptr;
    // SQLITE_OPEN_NOMUTEX leaves out the connection's own locking, so one store must not be used
    // by two threads at once.
    int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        m_error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // SQLite usually hands out a handle even when opening fails, and it must be closed. The
        // message is copied before that because it belongs to the handle.
        sqlite3_close(db);
        return E_FAIL;
    }
    // Exec and InTransaction work on m_db, so it is set before the setup is complete and taken
    // back below if a step fails.
    m_db = db;
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // Reading the schema first tells a damaged or foreign file apart before anything is
    // written to it; mapped reads would turn a file cut by someone else into SIGBUS.
    HRESULT hr = Exec("PRAGMA mmap_size=0; SELECT count(*) FROM sqlite_master;");
    // The change to WAL has to come before the schema transaction, since SQLite cannot switch to
    // that mode inside one.
    if (SUCCEEDED(hr))
        hr = Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    // The schema runs at each opening; IF NOT EXISTS leaves existing tables as they are, and the
    // transaction keeps a new file from ending up with only some of them.
    if (SUCCEEDED(hr))
        hr = InTransaction([this] { return Exec(kSchema); });
    if (FAILED(hr)) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    return hr;
}

// Commits when the work succeeds and rolls back when it returns any failure, including
// MAPI_E_COLLISION or MAPI_E_NOT_FOUND. Calls cannot be nested, because SQLite refuses a BEGIN
// inside a transaction.
HRESULT ContactStore::InTransaction(const std::function<HRESULT()>& work)
{
    // IMMEDIATE: the duplicate check and the insert see the same book in every process.
    HRESULT hr = Exec("BEGIN IMMEDIATE");
    if (FAILED(hr))
        return hr;
    hr = work();
    if (SUCCEEDED(hr))
        hr = Exec("COMMIT");
    // SQLite ends the transaction itself after some errors, and autocommit is then on again, so
    // there is nothing to roll back. The direct call, instead of Exec, keeps the error text of the
    // first failure.
    if (FAILED(hr) && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return hr;
}

// Rows read before an error stay in the vector, so the result must be checked before the entries
// are used.
HRESULT ContactStore::List(std::vector<StoredEntry>& entries)
{
    entries.clear();
    if (!m_db)
        return E_UNEXPECTED;
    Statement query(m_db, "SELECT id, type, name, address FROM entries ORDER BY ordinal");
    if (query.Prepared() != SQLITE_OK)
        return Fail(query.Prepared(), "list");
    int rc;
    while ((rc = query.Step()) == SQLITE_ROW)
        entries.push_back(ReadEntry(query));
    return rc == SQLITE_DONE ? S_OK : Fail(rc, "list");
}

HRESULT ContactStore::Members(const QByteArray& groupId, std::vector<StoredEntry>& members)
{
    members.clear();
    StoredEntry group;
    // Reading the group first tells an unknown identifier or a contact, both MAPI_E_NOT_FOUND,
    // from an empty group, which gives S_OK and no members.
    HRESULT hr = Get(groupId, group);
    if (FAILED(hr))
        return hr;
    if (group.type != kGroupType)
        return MAPI_E_NOT_FOUND;
    Statement query(m_db, "SELECT e.id, e.type, e.name, e.address FROM members m JOIN entries e ON e.id = m.member_id"
                          " WHERE m.group_id = ? ORDER BY m.position");
    query.Bind(1, groupId);
    int rc;
    while ((rc = query.Step()) == SQLITE_ROW)
        members.push_back(ReadEntry(query));
    return rc == SQLITE_DONE ? S_OK : Fail(rc, "members");
}

HRESULT ContactStore::Get(const QByteArray& id, StoredEntry& entry)
{
    if (!m_db)
        return E_UNEXPECTED;
    Statement query(m_db, "SELECT id, type, name, address FROM entries WHERE id = ?");
    query.Bind(1, id);
    const int rc = query.Step();
    if (rc == SQLITE_ROW) {
        entry = ReadEntry(query);
        return S_OK;
    }
    // The query ending without a row means the identifier is unknown. The caller's entry is
    // written only when a row was found.
    return rc == SQLITE_DONE ? MAPI_E_NOT_FOUND : Fail(rc, "read");
}

HRESULT ContactStore::NewId(QByteArray& id)
{
    GUID guid;
    const HRESULT hr = CoCreateGuid(&guid);
    if (FAILED(hr))
        return hr;
    // The identifier is the GUID's raw bytes, so the copied length must match the structure's
    // size.
    static_assert(sizeof(GUID) == kIdSize);
    id = QByteArray(reinterpret_cast<const char*>(&guid), kIdSize);
    return S_OK;
}

// Applies to contacts only, so groups may share a name. When a contact is changed, its own
// identifier is excepted; otherwise saving it unchanged, or turning "ann" into "Ann", would
// collide with itself. A new contact passes an empty identifier, which excludes no stored one. It
// must run in the same transaction as the write it guards.
HRESULT ContactStore::CheckNotDuplicate(const QString& name, const QString& address, const QByteArray& except)
{
    Statement query(m_db, "SELECT 1 FROM entries WHERE type = 6 AND name_folded = ? AND address_folded = ? AND id <> ?");
    query.Bind(1, name.toLower());
    query.Bind(2, address.toLower());
    query.Bind(3, except);
    const int rc = query.Step();
    if (rc == SQLITE_ROW)
        return MAPI_E_COLLISION;
    return rc == SQLITE_DONE ? S_OK : Fail(rc, "duplicate check");
}

// The identifier is set before the row is written, so callers may use it only when the whole
// operation succeeded.
HRESULT ContactStore::InsertEntry(int type, const QString& name, const QString& address, QByteArray& id)
{
    const HRESULT hr = NewId(id);
    if (FAILED(hr))
        return hr;
    // The new entry goes to the end of the book: the first gets 0 + 1 = 1, and after ordinals 1, 2
    // and 5 comes 6. The ordinal has no placeholder, so the second bound value is the type.
    Statement insert(m_db, "INSERT INTO entries(id, ordinal, type, name, address, name_folded, address_folded)"
                           " VALUES(?, (SELECT coalesce(max(ordinal), 0) + 1 FROM entries), ?, ?, ?, ?, ?)");
    insert.Bind(1, id);
    insert.Bind(2, int64_t(type));
    insert.Bind(3, name);
    insert.Bind(4, address);
    insert.Bind(5, name.toLower());
    insert.Bind(6, address.toLower());
    const int rc = insert.Step();
    return rc == SQLITE_DONE ? S_OK : Fail(rc, "add entry");
}

HRESULT ContactStore::AddContact(const QString& name, const QString& address, QByteArray& id)
{
    if (!m_db)
        return E_UNEXPECTED;
    return InTransaction([&]() -> HRESULT {
        const HRESULT hr = CheckNotDuplicate(name, address, {});
        if (FAILED(hr))
            return hr;
        return InsertEntry(kContactType, name, address, id);
    });
}

HRESULT ContactStore::UpdateContact(const QByteArray& id, const QString& name, const QString& address)
{
    if (!m_db)
        return E_UNEXPECTED;
    return InTransaction([&]() -> HRESULT {
        const HRESULT hr = CheckNotDuplicate(name, address, id);
        if (FAILED(hr))
            return hr;
        Statement update(m_db, "UPDATE entries SET name = ?, address = ?, name_folded = ?, address_folded = ?"
                               " WHERE id = ? AND type = 6");
        update.Bind(1, name);
        update.Bind(2, address);
        update.Bind(3, name.toLower());
        update.Bind(4, address.toLower());
        update.Bind(5, id);
        const int rc = update.Step();
        if (rc != SQLITE_DONE)
            return Fail(rc, "change contact");
        // SQLite counts a matched row even if its values stay the same, so zero means that no
        // contact has this identifier; a group's identifier ends here too.
        return sqlite3_changes(m_db) ? S_OK : MAPI_E_NOT_FOUND;
    });
}

// Replaces the whole member list. It must run inside a transaction, since a failure after the
// DELETE would otherwise leave the group with part of its members or none.
HRESULT ContactStore::WriteMembers(const QByteArray& groupId, const std::vector<QByteArray>& members)
{
    Statement clear(m_db, "DELETE FROM members WHERE group_id = ?");
    clear.Bind(1, groupId);
    int rc = clear.Step();
    if (rc != SQLITE_DONE)
        return Fail(rc, "group members");
    // Selecting from entries stores only members that exist; an identifier not in the book, such
    // as a one-off's, inserts no row and is no error.
    Statement insert(m_db, "INSERT INTO members(group_id, position, member_id)"
                           " SELECT ?, ?, id FROM entries WHERE id = ?");
    int64_t position = 0;
    for (const QByteArray& member : members) {
        insert.Bind(1, groupId);
        insert.Bind(2, position);
        insert.Bind(3, member);
        if ((rc = insert.Step()) != SQLITE_DONE)
            return Fail(rc, "group members");
        // Moves on only when a row was inserted, which keeps positions without gaps: for a known,
        // an unknown and another known member, the rows get 0 and 1.
        position += sqlite3_changes(m_db);
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        insert.Reset();
    }
    return S_OK;
}

// Groups are stored with an empty address and no duplicate check. If writing the members fails,
// the group's own row is rolled back as well.
HRESULT ContactStore::AddGroup(const QString& name, const std::vector<QByteArray>& members, QByteArray& id)
{
    if (!m_db)
        return E_UNEXPECTED;
    return InTransaction([&]() -> HRESULT {
        const HRESULT hr = InsertEntry(kGroupType, name, QString(), id);
        return FAILED(hr) ? hr : WriteMembers(id, members);
    });
}

HRESULT ContactStore::UpdateGroup(const QByteArray& id, const QString& name, const std::vector<QByteArray>& members)
{
    if (!m_db)
        return E_UNEXPECTED;
    return InTransaction([&]() -> HRESULT {
        Statement update(m_db, "UPDATE entries SET name = ?, name_folded = ? WHERE id = ? AND type = 8");
        update.Bind(1, name);
        update.Bind(2, name.toLower());
        update.Bind(3, id);
        const int rc = update.Step();
        if (rc != SQLITE_DONE)
            return Fail(rc, "change group");
        // The count belongs to the UPDATE and must be read before WriteMembers runs statements of
        // its own. Zero means no group has this identifier, and the member rows are then not
        // touched.
        return sqlite3_changes(m_db) ? WriteMembers(id, members) : MAPI_E_NOT_FOUND;
    });
}

HRESULT ContactStore::Delete(const QByteArray& id)
{
    if (!m_db)
        return E_UNEXPECTED;
    return InTransaction([&]() -> HRESULT {
        Statement entry(m_db, "DELETE FROM entries WHERE id = ?");
        entry.Bind(1, id);
        int rc = entry.Step();
        if (rc != SQLITE_DONE)
            return Fail(rc, "delete");
        // Read before the next DELETE replaces the count; without a deleted entry the transaction
        // is rolled back.
        if (!sqlite3_changes(m_db))
            return MAPI_E_NOT_FOUND;
        // The schema has no foreign keys, so membership is cleared here. The one bound value
        // serves both tests: the entry leaves the groups that hold it, and a deleted group loses
        // its own list while its members stay in the book. Gaps left in the positions do not
        // matter, since Members only sorts by them.
        Statement places(m_db, "DELETE FROM members WHERE member_id = ?1 OR group_id = ?1");
        places.Bind(1, id);
        rc = places.Step();
        return rc == SQLITE_DONE ? S_OK : Fail(rc, "delete");
    });
}
