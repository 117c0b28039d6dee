/*
 * Lists the book records whose name equals the given one exactly, case included, and hands back
 * the name, address and identifier of the record the user takes. The constructor fills the list
 * once and stores each record's index in the book on its row. OK and Properties then look the book
 * up again by container and turn the selected row's index back into a record. The chosen values
 * are written just before the dialog is accepted, so they stay empty when it is cancelled.
 */
#include "modules/addressbook/CAmbiguousEntryDlg.h"

#include "modules/addressbook/ContainerTables.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kRecordRole = Qt::UserRole;
} // namespace

CAmbiguousEntryDlg::CAmbiguousEntryDlg(int containerId, QWidget* owner, const QString& name)
    : CMissivarDialog(owner)
    , m_containerId(containerId)
{
    setObjectName(QStringLiteral("CAmbiguousEntryDlg"));
    setWindowTitle(QStringLiteral("$1735 Ambigious entry name"));
    auto* text = new QLabel(QStringLiteral("$1736 Address book contains more than one enty with the same display name "
                                           "you selected. Please specify the correct contact:"));
    text->setWordWrap(true);
    m_list = MakeEntryList(QStringLiteral("211"));
    auto* ok = MakeButton(QStringLiteral("$50 OK"), QStringLiteral("1"));
    auto* properties = MakeButton(QStringLiteral("$1721 Properities"), QStringLiteral("212"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(properties);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(420, 260);

    if (CWabSession* book = ContainerTables::Instance().Book(containerId)) {
        for (int i = 0; i < book->GetCount(); ++i) {
            const CWabEntry* entry = book->GetAt(i);
            if (entry->m_name != name)
                continue;
            // The row carries the record's index in the book, not its place in this list: matches
            // at records 2 and 5 become rows 0 and 1 holding 2 and 5.
            AddEntryRow(m_list, entry->m_type, entry->m_name, entry->m_address, i);
        }
    }
    // Selecting the first match lets OK work at once. With no match the list stays empty, and OK
    // does nothing.
    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_list->setFocus();
    }
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnOK(); });
    connect(properties, &QPushButton::clicked, this, [this] { OnProperties(); });
}

void CAmbiguousEntryDlg::OnOK()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    CWabSession* book = ContainerTables::Instance().Book(m_containerId);
    const CWabEntry* entry = book ? book->GetAt(selected.first()->data(0, kRecordRole).toInt()) : nullptr;
    // Without a book or a record the dialog ends as if cancelled, so the caller gets no
    // half-filled choice.
    if (!entry) {
        reject();
        return;
    }
    m_chosenName = entry->m_name;
    m_chosenAddress = entry->m_address;
    m_chosenId = entry->m_id;
    accept();
}

void CAmbiguousEntryDlg::OnProperties()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    CWabSession* book = ContainerTables::Instance().Book(m_containerId);
    if (selected.isEmpty() || !book)
        return;
    // The identifier is passed as its own copy, so it stays usable even if the record it came from
    // goes away while the details are shown.
    if (const CWabEntry* entry = book->GetAt(selected.first()->data(0, kRecordRole).toInt()))
        book->ShowDetails(this, QByteArray(entry->m_id));
}
