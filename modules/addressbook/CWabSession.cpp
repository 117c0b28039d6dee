/*
 * Joins the contact store on disk to a list of records in memory, which callers address by
 * position or identifier. The store must be open before calls that reach it can succeed, and
 * LoadEntries opens it. New contacts go to the store first and join the list only once accepted,
 * while one-off records skip the store. Dialogs work on the session itself and hand back
 * identifiers, which are then looked up again in the store or the list.
 */
#include "modules/addressbook/CWabSession.h"

#include "modules/addressbook/CContactDlg.h"
#include "modules/addressbook/CEntryPickerDlg.h"
#include "modules/addressbook/CGroupDlg.h"
#include "modules/addressbook/CMissivarApp.h"
#include "platform/DialogService.h"

#include <algorithm>

namespace {
// Stored identifiers are 16 random bytes; a one-off's starts with this tag and is longer.
const QByteArray kOneOffTag = QByteArrayLiteral("\x01OFF");

const char16_t kStoreError[] =
    u"XXX Error!\nUnable to initialize Windows Address Book.\n\nReasons:\n- your system is old and need update OR\n"
    u"- Calvoro was not able to initialize address book.\n\nSolution:\nTry to run MS Outlook Express ONCE before "
    u"entering this dialog again.\nIf it will not help - make sure to install the most recent version of Internet "
    u"Explorer and MS Outlook Express. It can be done via 'Windows Update' button from start menu.\n\nAnother "
    u"solution: disable ussage of Address Book from Configuration menu of 'Send Email' dialog.\n\nSorry for your "
    u"incovenience!";
} // namespace

CWabSession::CWabSession(QString storePath)
    : m_store(std::move(storePath))
{
}

CWabSession::~CWabSession() = default;

HRESULT CWabSession::LoadEntries(bool silent)
{
    ClearEntries();
    std::vector<StoredEntry> stored;
    HRESULT hr = m_store.Open();
    if (SUCCEEDED(hr))
        hr = m_store.List(stored);
    if (FAILED(hr)) {
        std::fprintf(stderr, "calvoro: the address book %s cannot be read (%s); it is left as it is.\n",
                     qPrintable(m_store.Path()), qPrintable(m_store.LastError()));
        if (!silent)
            DialogService::MessageBox(QString::fromUtf16(kStoreError), CMissivarApp::Name(), MB_ICONERROR);
        return hr;
    }
    m_entries.reserve(stored.size());
    for (StoredEntry& entry : stored) {
        auto record = std::make_unique<CWabEntry>(std::move(entry.id), entry.type, std::move(entry.name),
                                                  std::move(entry.address));
        // The entry's identifier has been moved into the record by now, so the members text must
        // be built from record->m_id.
        if (record->IsGroup())
            record->m_members = BuildMembersText(record->m_id);
        m_entries.push_back(std::move(record));
    }
    return S_OK;
}

void CWabSession::ClearEntries()
{
    m_entries.clear();
}

// The expansion yields name and address in turn, so each second string is a name: members Ann and
// Bob come back as four strings and give "[02]: Ann; Bob". Without recursion a member group counts
// as one name. The number is padded to two digits but not cut, so 100 members give "[100]: ".
QString CWabSession::BuildMembersText(const QByteArray& id)
{
    QStringList pairs;
    ExpandGroup(id, pairs, false);
    QStringList names;
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        names << pairs.at(i);
    return QStringLiteral("[%1]: ").arg(names.size(), 2, 10, QLatin1Char('0')) + names.join(QStringLiteral("; "));
}

HRESULT CWabSession::ExpandGroup(const QByteArray& id, QStringList& list, bool recurse)
{
    std::vector<QByteArray> path;
    return ExpandInto(id, list, recurse, path);
}

// The path holds the groups between the starting group and this one, not every group seen. If A
// holds B, and B holds A and the contact C, the walk skips the inner A and appends only C. A group
// reached by two separate branches is expanded in both.
HRESULT CWabSession::ExpandInto(const QByteArray& id, QStringList& list, bool recurse, std::vector<QByteArray>& path)
{
    std::vector<StoredEntry> members;
    const HRESULT hr = m_store.Members(id, members);
    if (FAILED(hr))
        return hr;
    // Pushed only after the members were read, so the early return above leaves the path balanced
    // with the pop at the end.
    path.push_back(id);
    for (const StoredEntry& member : members) {
        if (member.type == kGroupType && recurse) {
            // A group inside itself (directly or further down) ends the walk there.
            if (std::find(path.begin(), path.end(), member.id) == path.end())
                ExpandInto(member.id, list, recurse, path);
            continue;
        }
        if (member.type == kContactType || member.type == kGroupType)
            list << member.name << member.address;
    }
    path.pop_back();
    return S_OK;
}

HRESULT CWabSession::CreateContact(const QString& name, const QString& address)
{
    QByteArray id;
    const HRESULT hr = m_store.AddContact(name.left(kMaxStoredLength), address.left(kMaxStoredLength), id);
    if (FAILED(hr))
        return E_FAIL;
    // The record keeps the whole text until RefreshEntry replaces it with the shortened text from
    // the store.
    m_entries.push_back(std::make_unique<CWabEntry>(id, kContactType, name, address));
    return S_OK;
}

QByteArray CWabSession::OneOffId(const QString& name, const QString& address)
{
    return kOneOffTag + name.toUtf8() + '\0' + address.toUtf8();
}

bool CWabSession::ReadOneOffId(const QByteArray& id, QString& name, QString& address)
{
    if (id.size() == ContactStore::kIdSize || !id.startsWith(kOneOffTag))
        return false;
    const QByteArray rest = id.mid(kOneOffTag.size());
    // The first zero byte after the tag ends the name, and the rest is the address. The outputs
    // are assigned only once it is found, so a refused identifier leaves the caller's strings as
    // they were.
    const qsizetype separator = rest.indexOf('\0');
    if (separator < 0)
        return false;
    name = QString::fromUtf8(rest.left(separator));
    address = QString::fromUtf8(rest.mid(separator + 1));
    return true;
}

// The identifier is derived from the text, so making the same one-off twice appends two records
// that SameEntry treats as one, and IndexOf finds the first. The identifier holds the shortened
// texts, the record the whole ones.
HRESULT CWabSession::CreateOneOff(const QString& name, const QString& address, QByteArray* id)
{
    auto record = std::make_unique<CWabEntry>(OneOffId(name.left(kMaxStoredLength), address.left(kMaxStoredLength)),
                                              kContactType, name, address);
    if (id)
        *id = record->m_id;
    m_entries.push_back(std::move(record));
    return S_OK;
}

HRESULT CWabSession::NewEntryDialog(QWidget* owner, bool group, std::unique_ptr<CWabEntry>& entry)
{
    QByteArray id;
    if (group) {
        CGroupDlg dialog(*this, {}, owner);
        if (dialog.DoModal() != IDOK)
            return E_FAIL;
        id = dialog.StoredId();
    } else {
        CContactDlg dialog(*this, {}, owner);
        if (dialog.DoModal() != IDOK)
            return E_FAIL;
        id = dialog.StoredId();
    }
    // The record is filled from the store, not from the dialog, so it shows what was really saved.
    // The caller's pointer is replaced only when that read succeeds.
    auto record = std::make_unique<CWabEntry>();
    record->m_id = id;
    if (!RefreshEntry(*record))
        return E_FAIL;
    entry = std::move(record);
    return S_OK;
}

// An identifier the store does not hold, such as a one-off's, gives FALSE and leaves the record
// unchanged.
BOOL CWabSession::RefreshEntry(CWabEntry& entry)
{
    StoredEntry stored;
    if (FAILED(m_store.Get(entry.m_id, stored)))
        return FALSE;
    entry.m_name = stored.name;
    entry.m_address = stored.address;
    entry.m_type = stored.type;
    entry.m_members = entry.IsGroup() ? BuildMembersText(entry.m_id) : QString();
    return TRUE;
}

// Changes the store only. The record stays in the entry list until RemoveAt or a new load takes it
// out.
HRESULT CWabSession::DeleteEntry(const QByteArray& id)
{
    return m_store.Delete(id);
}

BOOL CWabSession::ShowDetails(QWidget* owner, const QByteArray& id)
{
    StoredEntry stored;
    // A one-off or missing identifier fails the lookup and goes to the contact dialog, whose
    // IsValid then decides whether there is anything to show.
    if (SUCCEEDED(m_store.Get(id, stored)) && stored.type == kGroupType) {
        CGroupDlg dialog(*this, id, owner);
        dialog.DoModal();
    } else {
        CContactDlg dialog(*this, id, owner);
        if (!dialog.IsValid())
            return FALSE;
        dialog.DoModal();
    }
    // The records of the entry show what the dialog may have changed.
    for (auto& record : m_entries) {
        if (SameEntry(record->m_id, id))
            RefreshEntry(*record);
    }
    return TRUE;
}

BOOL CWabSession::FindDialog(QWidget* owner)
{
    CEntryPickerDlg dialog(*this, CEntryPickerDlg::Find, QString(), owner);
    dialog.DoModal();
    return TRUE;
}

BOOL CWabSession::ResolveNameDialog(QWidget* owner, const QString& name, QByteArray& id)
{
    CEntryPickerDlg dialog(*this, CEntryPickerDlg::Resolve, name, owner);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    // The choice must also be in the entry list; an identifier without a record there counts as no
    // choice, and the caller's id stays unchanged.
    const int index = IndexOf(dialog.ChosenId());
    if (index < 0)
        return FALSE;
    id = m_entries[size_t(index)]->m_id;
    return TRUE;
}

// Scans stored and one-off records alike, in list order, so an earlier one-off can be the match.
CWabEntry* CWabSession::FindByNameAndAddress(const QString& name, const QString& address)
{
    const QString foldedName = name.toLower();
    const QString foldedAddress = address.toLower();
    for (auto& record : m_entries) {
        if (record->m_name.toLower() == foldedName && record->m_address.toLower() == foldedAddress)
            return record.get();
    }
    return nullptr;
}

// The session keeps ownership. Appending does not move the record itself, but the pointer ends
// with RemoveAt, ClearEntries or a reload.
CWabEntry* CWabSession::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_entries[size_t(index)].get() : nullptr;
}

// Later records move down one position, so a caller removing several by index should go from the
// end.
void CWabSession::RemoveAt(int index)
{
    if (index >= 0 && index < GetCount())
        m_entries.erase(m_entries.begin() + index);
}

int CWabSession::IndexOf(const QByteArray& id) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (SameEntry(m_entries[i]->m_id, id))
            return int(i);
    }
    return -1;
}
