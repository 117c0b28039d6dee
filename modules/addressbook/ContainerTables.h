#pragma once
// The module-wide state behind every object: per container id, its book and its To, Cc
// and Bcc selections (the entries that stand for one address field's recipients, in
// order, the same entry possibly more than once). An id once entered stays entered.
#include "modules/addressbook/CWabSession.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

using Selection = std::vector<QByteArray>;

enum class AddressField { To, Cc, Bcc };

class ContainerTables {
public:
    static ContainerTables& Instance();

    // The lock of the tables; held while a container is torn down.
    std::recursive_mutex& Mutex() { return m_mutex; }

    // The number of ids the To table holds, moved past every id whose book is still open:
    // two callers never share one container.
    int NextContainerId();
    CWabSession* Book(int id) const;
    bool HasEverHeld(int id) const { return m_books.count(id) != 0; }
    void SetBook(int id, std::unique_ptr<CWabSession> book);
    // The id stays in the book table without a book.
    void CloseBook(int id);
    // Enters the id in the selection tables.
    Selection& SelectionOf(int id, AddressField field);
    // The container's book record naming the same entry, or null.
    CWabEntry* FindEntryById(int id, const QByteArray& entryId) const;

private:
    mutable std::recursive_mutex m_mutex;
    std::map<int, std::unique_ptr<CWabSession>> m_books;
    std::map<int, Selection> m_to;
    std::map<int, Selection> m_cc;
    std::map<int, Selection> m_bcc;
};
