#pragma once
// One open address book: the user's contact store and the list of its entries in memory
// (the entry list), in book order. One-off entries made for typed addresses join the list
// but are never stored; their identifiers carry the name and address themselves.
//
// Runs on the caller's thread; the dialogs it shows are modal over the owner given.
#include "modules/addressbook/CWabEntry.h"
#include "modules/addressbook/ContactStore.h"

#include <QStringList>

#include <memory>
#include <vector>

class QWidget;

class CWabSession {
public:
    static constexpr int kMaxStoredLength = 499;

    explicit CWabSession(QString storePath = ContactStore::DefaultPath());
    ~CWabSession();
    CWabSession(const CWabSession&) = delete;
    CWabSession& operator=(const CWabSession&) = delete;

    // Reads every contact and group. A store that cannot be read is reported in a box
    // (unless silent) and its error returned; the entry list then stays empty.
    HRESULT LoadEntries(bool silent = false);
    void ClearEntries();

    // Stores a contact without a dialog (name and address cut at 499 characters in the
    // store, kept whole in the record appended to the entry list). E_FAIL when the book
    // already holds it or the store refuses it.
    HRESULT CreateContact(const QString& name, const QString& address);
    // A record for an address that is not stored, appended to the entry list.
    HRESULT CreateOneOff(const QString& name, const QString& address, QByteArray* id = nullptr);
    // The new-contact or new-group dialog; the stored entry's record comes back (not yet in
    // the entry list). E_FAIL when cancelled or not stored.
    HRESULT NewEntryDialog(QWidget* owner, bool group, std::unique_ptr<CWabEntry>& entry);
    // Reads the record's entry again; TRUE when a contact or group was read.
    BOOL RefreshEntry(CWabEntry& entry);
    // Appends (name, address) of each member; with recurse, member groups are replaced by
    // their own members. A group met again inside itself is not expanded a second time.
    HRESULT ExpandGroup(const QByteArray& id, QStringList& list, bool recurse);
    HRESULT DeleteEntry(const QByteArray& id);
    // The properties dialog of the entry (a one-off offers to add it to the book).
    BOOL ShowDetails(QWidget* owner, const QByteArray& id);
    // The search window over the book.
    BOOL FindDialog(QWidget* owner);
    static BOOL SameEntry(const QByteArray& a, const QByteArray& b) { return a == b; }
    // Lets the user pick the entry meant by a typed name; TRUE with the identifier of the
    // matching record of the entry list.
    BOOL ResolveNameDialog(QWidget* owner, const QString& name, QByteArray& id);
    // The first record with that name and address, both compared after lower-casing.
    CWabEntry* FindByNameAndAddress(const QString& name, const QString& address);

    int GetCount() const { return int(m_entries.size()); }
    CWabEntry* GetAt(int index) const;
    void Append(std::unique_ptr<CWabEntry> entry) { m_entries.push_back(std::move(entry)); }
    void RemoveAt(int index);
    // Position of the first record naming the same entry, or -1.
    int IndexOf(const QByteArray& id) const;

    ContactStore& Store() { return m_store; }

    static QByteArray OneOffId(const QString& name, const QString& address);
    // TRUE with the name and address of a one-off identifier.
    static bool ReadOneOffId(const QByteArray& id, QString& name, QString& address);

private:
    QString BuildMembersText(const QByteArray& id);
    HRESULT ExpandInto(const QByteArray& id, QStringList& list, bool recurse, std::vector<QByteArray>& path);

    ContactStore m_store;
    std::vector<std::unique_ptr<CWabEntry>> m_entries;
};
