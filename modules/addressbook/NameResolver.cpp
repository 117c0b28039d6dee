/*
 * Resolve takes the items in order, counts the matching records for each and picks a path by that
 * count: one match is taken, none goes to ResolveUnknown, several go to ResolveAmbiguous. Each
 * path adds to the output and may add an identifier to the selection. The selection from the
 * previous call is kept in m_earlier, both to repeat an earlier choice and to restore it after a
 * cancel.
 */
#include "modules/addressbook/NameResolver.h"

#include "modules/addressbook/CAmbiguousEntryDlg.h"
#include "modules/addressbook/MailHelperClient.h"
#include "modules/addressbook/RecipientText.h"

NameResolver::NameResolver(int containerId, CWabSession& book, Selection& selection, bool noDialogs, QWidget* owner,
                           bool expandGroups)
    : m_containerId(containerId)
    , m_book(book)
    , m_selection(selection)
    , m_noDialogs(noDialogs)
    , m_owner(owner)
    , m_expandGroups(expandGroups)
{
}

void NameResolver::CountMatches(const CWabSession& book, const QString& name, const QString& address, int& count,
                                int& index, MatchMode mode)
{
    // count and index are not reset, so the caller starts them at 0 and -1. With several matches
    // index is the last one, so it identifies a record only when count is 1.
    for (int i = 0; i < book.GetCount(); ++i) {
        const CWabEntry* entry = book.GetAt(i);
        // The name is compared first: folding addresses is the costly part on a big book.
        bool matches = mode == ByAddress || entry->m_name == name;
        if (matches && mode != ByName)
            matches = RecipientText::SameNoCase(entry->m_address, address);
        if (matches) {
            index = i;
            ++count;
        }
    }
}

void NameResolver::Take(const CWabEntry& entry, const QByteArray& id, QStringList& output)
{
    if (m_expandGroups && entry.IsGroup())
        m_book.ExpandGroup(entry.m_id, output, true);
    else
        output << entry.m_name << entry.m_address;
    // An expanded group still adds a single identifier, its own, however many pairs it put into
    // the output.
    m_selection.push_back(id);
}

bool NameResolver::ResolveAmbiguous(const QString& item, const QString& name, int position, QStringList& output)
{
    // An earlier choice is looked up by the item's place in the field and holds only if the entry
    // still bears exactly the typed name. Two people called "Ann" thus stay apart by position.
    if (size_t(position) < m_earlier.size()) {
        const QByteArray& earlierId = m_earlier[size_t(position)];
        // A choice that is gone counts as no choice: the item is asked for again rather
        // than dropped from the message.
        const int index = m_book.IndexOf(earlierId);
        if (index >= 0 && m_book.GetAt(index)->m_name == item) {
            const CWabEntry entry = *m_book.GetAt(index);
            Take(entry, earlierId, output);
            return true;
        }
    }
    if (m_noDialogs) {
        // Nobody can be asked, so the typed text stands as both name and address.
        output << item << item;
        return true;
    }
    CAmbiguousEntryDlg dialog(m_containerId, m_owner, name);
    if (dialog.DoModal() != IDOK)
        return false;
    const int index = m_book.IndexOf(dialog.ChosenId());
    if (index >= 0) {
        const CWabEntry entry = *m_book.GetAt(index);
        Take(entry, entry.m_id, output);
    }
    return true;
}

bool NameResolver::ResolveUnknown(const QString& item, const QString& name, const QString& address,
                                  QStringList& output)
{
    // An @ in first place does not count as an address. Otherwise a one-off entry is created, so
    // that the selection has an identifier for someone the book does not hold.
    if (item.indexOf(u'@') > 0) {
        output << (name.isEmpty() ? address : name) << address;
        QByteArray id;
        m_book.CreateOneOff(name, address, &id);
        m_selection.push_back(id);
        return true;
    }
    if (m_noDialogs) {
        output << item << item;
        return true;
    }
    QByteArray id;
    if (!m_book.ResolveNameDialog(m_owner, item, id))
        return false;
    m_selection.push_back(id);
    const int index = m_book.IndexOf(id);
    if (index >= 0) {
        const CWabEntry entry = *m_book.GetAt(index);
        if (m_expandGroups && entry.IsGroup())
            m_book.ExpandGroup(entry.m_id, output, true);
        else
            output << entry.m_name << entry.m_address;
    }
    return true;
}

HRESULT NameResolver::Resolve(const QStringList& items, QStringList& output)
{
    // Copied before clearing, as ResolveAmbiguous reads the old identifiers while the new
    // selection grows.
    m_earlier = m_selection;
    m_selection.clear();
    for (int position = 0; position < items.size(); ++position) {
        const QString& item = items.at(position);
        int count = 0;
        int index = -1;
        QString name = item;
        QString address = item;
        bool settled = false;
        if (item.contains(u'(') && !item.contains(u'@')) {
            // "Smith (work)" is a whole display name, not a From text.
            CountMatches(m_book, name, address, count, index, ByName);
        } else {
            MailHelperClient::ExtractMimeUserName(name);
            MailHelperClient::ExtractRawEmailAddress(address);
            CountMatches(m_book, name, address, count, index, ByNameAndAddress);
            if (count == 0) {
                CountMatches(m_book, name, address, count, index, ByName);
                if (count == 1 && address.isEmpty()) {
                    settled = true;
                } else if (count == 1 && address != name) {
                    // A known person typed with another address: kept apart from the contact.
                    name += QStringLiteral("[2]");
                    count = 0;
                    index = -1;
                }
            }
        }
        // Equal texts mean the item gave no separate name, so it may be a bare address. One shared
        // by several entries points to none of them and is treated as unknown.
        if (!settled && count == 0 && name == address) {
            CountMatches(m_book, name, address, count, index, ByAddress);
            if (count > 1)
                count = 0;
        }
        bool answered = true;
        if (settled || count == 1) {
            const CWabEntry entry = *m_book.GetAt(index);
            Take(entry, entry.m_id, output);
        } else if (count == 0) {
            answered = ResolveUnknown(item, name, address, output);
        } else {
            answered = ResolveAmbiguous(item, name, position, output);
        }
        if (!answered) {
            // A cancel undoes the items already settled too. Pairs added so far stay in output, so
            // the caller must ignore it on failure.
            m_selection = m_earlier;
            return E_UNEXPECTED;
        }
    }
    return S_OK;
}
