/*
 * Shows the store's entries that match the search text and filters them again at each change of
 * that text. The mode decides what taking a row means: in Find a double click shows its properties
 * and OK merely closes, while in Resolve both take the row as the choice. Rows carry the entry's
 * identifier, which SelectedId reads back for the choice and for the properties.
 */
#include "modules/addressbook/CEntryPickerDlg.h"

#include "modules/addressbook/CWabSession.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kIdRole = Qt::UserRole;
} // namespace

CEntryPickerDlg::CEntryPickerDlg(CWabSession& book, Mode mode, const QString& search, QWidget* owner)
    : CMissivarDialog(owner)
    , m_book(book)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("CEntryPickerDlg"));
    setWindowTitle(mode == Find ? QStringLiteral("$741 Find") : QStringLiteral("$1723 Personal address book"));
    m_search = new QLineEdit(search);
    m_search->setObjectName(QStringLiteral("search"));
    m_list = MakeEntryList(QStringLiteral("entries"));
    auto* properties = MakeButton(QStringLiteral("$1721 Properities"), QStringLiteral("212"));
    auto* ok = MakeButton(mode == Find ? QStringLiteral("$52 Cl&ose") : QStringLiteral("$50 OK"), QStringLiteral("1"));
    auto* cancel = MakeButton(QStringLiteral("$51 Cancel"), QStringLiteral("2"));
    cancel->setVisible(mode == Resolve);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("$9274 Search for:")));
    searchRow->addWidget(m_search);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(properties);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(440, 340);
    // Fill reads the search field and writes to the list, so both must exist by now. Running it
    // before the signal is connected applies the initial search text once.
    Fill();

    connect(m_search, &QLineEdit::textChanged, this, [this] { Fill(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { m_mode == Find ? OnProperties() : OnOK(); });
    connect(properties, &QPushButton::clicked, this, [this] { OnProperties(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CEntryPickerDlg::Fill()
{
    m_list->clear();
    const QString search = m_search->text().trimmed();
    std::vector<StoredEntry> entries;
    // The store is read anew on each call, so a change made through the properties shows up at the
    // next fill.
    m_book.Store().List(entries);
    for (const StoredEntry& entry : entries) {
        // An entry is dropped only if neither its name nor its address contains the text: "ann"
        // keeps an entry named Joanna. An empty text, or one of spaces alone, keeps all entries.
        if (!search.isEmpty() && !entry.name.contains(search, Qt::CaseInsensitive)
            && !entry.address.contains(search, Qt::CaseInsensitive))
            continue;
        AddEntryRow(m_list, entry.type, entry.name, entry.address, entry.id);
    }
    // Each fill moves the selection to the first match, so OK right after typing takes that one.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

QByteArray CEntryPickerDlg::SelectedId() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // An empty identifier means that no row is selected; both callers test for it.
    return selected.isEmpty() ? QByteArray() : selected.first()->data(0, kIdRole).toByteArray();
}

void CEntryPickerDlg::OnOK()
{
    // Find leaves the chosen identifier empty, so closing the search window never reports a
    // choice.
    if (m_mode == Find) {
        accept();
        return;
    }
    m_chosenId = SelectedId();
    if (!m_chosenId.isEmpty())
        accept();
}

void CEntryPickerDlg::OnProperties()
{
    const QByteArray id = SelectedId();
    if (id.isEmpty())
        return;
    // Filling again afterwards shows the new values and drops the entry if it no longer matches
    // the search.
    m_book.ShowDetails(this, id);
    Fill();
}
