/*
 * Every method takes the same recursive lock, so a caller can hold Mutex() across several calls.
 */
#include "modules/addressbook/ContainerTables.h"

ContainerTables& ContainerTables::Instance()
{
    static ContainerTables tables;
    return tables;
}

int ContainerTables::NextContainerId()
{
    std::lock_guard lock(m_mutex);
    // With no selections entered and book 0 open, the count starts at 0 and the loop moves on to
    // 1.
    int id = int(m_to.size());
    while (Book(id))
        ++id;
    return id;
}

CWabSession* ContainerTables::Book(int id) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_books.find(id);
    return found == m_books.end() ? nullptr : found->second.get();
}

void ContainerTables::SetBook(int id, std::unique_ptr<CWabSession> book)
{
    std::lock_guard lock(m_mutex);
    m_books[id] = std::move(book);
}

void ContainerTables::CloseBook(int id)
{
    std::lock_guard lock(m_mutex);
    m_books[id].reset();
}

Selection& ContainerTables::SelectionOf(int id, AddressField field)
{
    std::lock_guard lock(m_mutex);
    // The To entry is made for Cc and Bcc too, because NextContainerId counts that table. Map
    // references stay valid when other ids are added.
    Selection& to = m_to[id];
    switch (field) {
    case AddressField::Cc:
        return m_cc[id];
    case AddressField::Bcc:
        return m_bcc[id];
    default:
        return to;
    }
}

CWabEntry* ContainerTables::FindEntryById(int id, const QByteArray& entryId) const
{
    CWabSession* book = Book(id);
    return book ? book->GetAt(book->IndexOf(entryId)) : nullptr;
}
