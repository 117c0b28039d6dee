/*
 * Edits a group's name and members with two lists: the store's entries on the left and the members
 * on the right. Add and Remove change the right list alone, and nothing reaches the store until OK
 * sends the name and the whole member list in one call. Each row carries its entry's identifier,
 * from which OK builds that list. An empty identifier means a new group; it is replaced by the
 * stored one once the group has been added.
 */
#include "modules/addressbook/CGroupDlg.h"

#include "modules/addressbook/CWabSession.h"
#include "modules/addressbook/EntryIcons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kIdRole = Qt::UserRole;

QString RowText(const StoredEntry& entry)
{
    // An entry without an address, such as one with just a name, shows no empty brackets. The
    // two-argument arg fills both places in one pass, so a name that itself contains %2 is left as
    // it is.
    return entry.address.isEmpty() ? entry.name : QStringLiteral("%1 <%2>").arg(entry.name, entry.address);
}
} // namespace

CGroupDlg::CGroupDlg(CWabSession& book, const QByteArray& id, QWidget* owner)
    : CMissivarDialog(owner)
    , m_book(book)
    , m_id(id)
{
    setObjectName(QStringLiteral("CGroupDlg"));
    setWindowTitle(id.isEmpty() ? QStringLiteral("$1720 New group") : QStringLiteral("$1721 Properities"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("name"));
    m_entries = new QListWidget;
    m_entries->setObjectName(QStringLiteral("entries"));
    m_entries->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_members = new QListWidget;
    m_members->setObjectName(QStringLiteral("members"));
    m_members->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* add = MakeButton(QStringLiteral("$9273 Add ->"), QStringLiteral("add"));
    auto* remove = MakeButton(QStringLiteral("$1717 <- Remove"), QStringLiteral("remove"));
    auto* ok = MakeButton(QStringLiteral("$50 OK"), QStringLiteral("1"));
    auto* cancel = MakeButton(QStringLiteral("$51 Cancel"), QStringLiteral("2"));

    std::vector<StoredEntry> entries;
    book.Store().List(entries);
    for (const StoredEntry& entry : entries) {
        // The group being edited is left out of the entries on offer, so it can't be picked as its
        // own member here.
        if (entry.id != id)
            AddRow(m_entries, entry);
    }
    if (!id.isEmpty()) {
        StoredEntry group;
        if (SUCCEEDED(book.Store().Get(id, group)))
            m_name->setText(group.name);
        // The present members are loaded into the right list because OK sends that list as the
        // full membership; starting from an empty list would lose them on the next save.
        std::vector<StoredEntry> members;
        book.Store().Members(id, members);
        for (const StoredEntry& member : members)
            AddRow(m_members, member);
    }

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("$1737 Name:")));
    nameRow->addWidget(m_name);
    auto* pick = new QVBoxLayout;
    pick->addStretch();
    pick->addWidget(add);
    pick->addWidget(remove);
    pick->addStretch();
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("$1711 Contacts:")), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("$1738 Members:")), 0, 2);
    lists->addWidget(m_entries, 1, 0);
    lists->addLayout(pick, 1, 1);
    lists->addWidget(m_members, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    resize(560, 360);

    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_entries, &QListWidget::itemDoubleClicked, this, [this] { OnAdd(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CGroupDlg::AddRow(QListWidget* list, const StoredEntry& entry)
{
    // Passing the list as parent appends the row and gives the list ownership, so the pointer
    // needs no delete here.
    auto* row = new QListWidgetItem(EntryIcons::ForType(entry.type), RowText(entry), list);
    row->setData(kIdRole, entry.id);
}

void CGroupDlg::OnAdd()
{
    // Rows are copied rather than moved, so the left list keeps offering the entry after it was
    // added. The copy takes the identifier along, since OK knows a member by nothing else.
    for (QListWidgetItem* row : m_entries->selectedItems()) {
        auto* member = new QListWidgetItem(row->icon(), row->text(), m_members);
        member->setData(kIdRole, row->data(kIdRole));
    }
}

void CGroupDlg::OnRemove()
{
    // Deleting a list item also takes it out of its widget. selectedItems returns a separate list
    // of pointers, so the deletions don't disturb the walk over it.
    qDeleteAll(m_members->selectedItems());
}

void CGroupDlg::OnOK()
{
    const QString name = m_name->text().trimmed();
    // A blank name is ignored and leaves the dialog open. An empty member list isn't checked here
    // and goes to the store as it is.
    if (name.isEmpty())
        return;
    std::vector<QByteArray> members;
    for (int i = 0; i < m_members->count(); ++i)
        members.push_back(m_members->item(i)->data(kIdRole).toByteArray());
    // The store writes a new group's identifier into this local copy, and m_id takes it over only
    // after success. A refused new group therefore keeps its empty m_id, and the next OK calls
    // AddGroup again rather than UpdateGroup. For an existing group the copy already equals m_id,
    // so the later assignment changes nothing.
    QByteArray id = m_id;
    const HRESULT hr = m_id.isEmpty() ? m_book.Store().AddGroup(name, members, id)
                                      : m_book.Store().UpdateGroup(m_id, name, members);
    if (FAILED(hr)) {
        ReportRefusal(hr);
        return;
    }
    m_id = id;
    accept();
}
