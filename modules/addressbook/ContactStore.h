#pragma once
// The user's contacts and groups on disk: one SQLite file per user in the data folder,
// shared by every process of the user (write-ahead log, busy time-out). Entries keep the
// order in which they were added; a group's members keep their order and may be groups.
// Every entry has a 16-byte random identifier that stays the same across sessions.
//
// A file that cannot be read (damaged, locked for longer than the time-out, not a store)
// is reported and left as it is: it is never replaced by an empty store.
#include "platform/HResult.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

struct sqlite3;

constexpr int kContactType = 6; // a person with an address
constexpr int kGroupType = 8;   // a named list of entries
// Adding a contact that the book already holds (same name and address, ignoring case).
constexpr HRESULT MAPI_E_COLLISION = MakeHResult(0x80040604u);
constexpr HRESULT MAPI_E_NOT_FOUND = MakeHResult(0x8004010Fu);

struct StoredEntry {
    QByteArray id;
    int type = kContactType;
    QString name;
    QString address;
};

class ContactStore {
public:
    static constexpr int kIdSize = 16;

    // "AddressBook.db" in the user's data folder.
    static QString DefaultPath();

    explicit ContactStore(QString path);
    ~ContactStore();
    ContactStore(const ContactStore&) = delete;
    ContactStore& operator=(const ContactStore&) = delete;

    // Opens the file, creating an empty store only where no file is. S_OK, or E_FAIL with
    // the reason in LastError().
    HRESULT Open();
    bool IsOpen() const { return m_db != nullptr; }
    const QString& LastError() const { return m_error; }
    const QString& Path() const { return m_path; }

    // Every entry in book order.
    HRESULT List(std::vector<StoredEntry>& entries);
    // The group's members in their order; MAPI_E_NOT_FOUND for an unknown group.
    HRESULT Members(const QByteArray& groupId, std::vector<StoredEntry>& members);
    HRESULT Get(const QByteArray& id, StoredEntry& entry);

    // MAPI_E_COLLISION when a contact of that name and address exists.
    HRESULT AddContact(const QString& name, const QString& address, QByteArray& id);
    HRESULT UpdateContact(const QByteArray& id, const QString& name, const QString& address);
    // Members that are not entries of the book are left out.
    HRESULT AddGroup(const QString& name, const std::vector<QByteArray>& members, QByteArray& id);
    HRESULT UpdateGroup(const QByteArray& id, const QString& name, const std::vector<QByteArray>& members);
    // The entry and its places in groups.
    HRESULT Delete(const QByteArray& id);

private:
    HRESULT Fail(int sqliteResult, const char* what);
    HRESULT Exec(const char* sql);
    HRESULT NewId(QByteArray& id);
    // A new entry at the end of the book, with a new identifier in id.
    HRESULT InsertEntry(int type, const QString& name, const QString& address, QByteArray& id);
    // MAPI_E_COLLISION when another contact (not except) has that name and address.
    HRESULT CheckNotDuplicate(const QString& name, const QString& address, const QByteArray& except);
    HRESULT WriteMembers(const QByteArray& groupId, const std::vector<QByteArray>& members);
    HRESULT InTransaction(const std::function<HRESULT()>& work);

    QString m_path;
    sqlite3* m_db = nullptr;
    QString m_error;
};
