/*
 * Supplies the behaviour the module's dialogs share: a modal run, one translation pass, and
 * helpers for lists, rows, buttons and refusals. DoModal runs the Qt event loop, and the first
 * show event replaces the text references in the controls. List headings do not wait for that
 * pass; they are looked up through CMissivarApp when the list is made.
 */
#include "modules/addressbook/CMissivarDialog.h"

#include "foundation/HostLanguageText.h"
#include "modules/addressbook/CMissivarApp.h"
#include "modules/addressbook/ContactStore.h"
#include "modules/addressbook/EntryIcons.h"
#include "platform/DialogService.h"
#include "platform/WindowMessages.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

CMissivarDialog::CMissivarDialog(QWidget* owner)
    : QDialog(owner)
{
}

int CMissivarDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CMissivarDialog::showEvent(QShowEvent* event)
{
    // A dialog can be shown again after being hidden, so the flag limits translation to the first
    // show. Controls added later do not get this pass.
    if (!m_translated) {
        m_translated = true;
        HostLanguageText::TranslateWindow(static_cast<QWidget*>(this));
    }
    QDialog::showEvent(event);
}

namespace {
constexpr int kColumnWidth = 190;
} // namespace

QTreeWidget* CMissivarDialog::MakeEntryList(const QString& id)
{
    auto* list = new QTreeWidget;
    list->setObjectName(id);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setSectionsClickable(false);
    list->setHeaderLabels({CMissivarApp::LineText(1737, QStringLiteral("Name:")),
                           CMissivarApp::LineText(1419, QStringLiteral("E-mail:"))});
    list->setColumnWidth(0, kColumnWidth);
    list->setColumnWidth(1, kColumnWidth);
    // Gives 2 * 190 + 20 = 400 pixels, so both columns fit with 20 to spare.
    list->setMinimumWidth(2 * kColumnWidth + 20);
    return list;
}

void CMissivarDialog::AddEntryRow(QTreeWidget* list, int type, const QString& name, const QString& address,
                                  const QVariant& data)
{
    // Passing the list as parent appends the row and makes the list its owner. The data goes into
    // column 0, so a reader must ask that column for Qt::UserRole.
    auto* row = new QTreeWidgetItem(list, {name, address});
    row->setIcon(0, EntryIcons::ForType(type));
    row->setData(0, Qt::UserRole, data);
}

QPushButton* CMissivarDialog::MakeButton(const QString& text, const QString& id)
{
    auto* button = new QPushButton(text);
    button->setObjectName(id);
    // OK is the default button of every dialog of the module.
    button->setDefault(id == QStringLiteral("1"));
    return button;
}

void CMissivarDialog::ReportRefusal(HRESULT hr)
{
    // Only a collision gets its own text; other failures, such as E_FAIL or E_ACCESSDENIED, share
    // the general one.
    const QString text = hr == MAPI_E_COLLISION
        ? CMissivarApp::LineText(9271, QStringLiteral("The address book already holds a contact with this name and address."))
        : CMissivarApp::LineText(9272, QStringLiteral("The address book could not store this entry."));
    DialogService::MessageBox(text, CMissivarApp::Name(), MB_OK | MB_ICONWARNING);
}
