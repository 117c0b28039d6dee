/*
 * Edits one contact in one of three states, which the constructor picks from the identifier: new,
 * one-off or stored. OK adds a new contact, updates a stored one and merely closes on a one-off,
 * which has its own button for adding it to the book. Both ways of adding go through StoreNew,
 * which replaces the dialog's identifier with the stored one. When the store refuses, the reason
 * is reported and the dialog stays open with the fields as typed.
 */
#include "modules/addressbook/CContactDlg.h"

#include "modules/addressbook/CWabSession.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CContactDlg::CContactDlg(CWabSession& book, const QByteArray& id, QWidget* owner)
    : CMissivarDialog(owner)
    , m_book(book)
    , m_id(id)
{
    setObjectName(QStringLiteral("CContactDlg"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("name"));
    m_address = new QLineEdit;
    m_address->setObjectName(QStringLiteral("address"));
    m_addToBook = MakeButton(QStringLiteral("$9270 Add to address book"), QStringLiteral("addToBook"));
    auto* ok = MakeButton(QStringLiteral("$50 OK"), QStringLiteral("1"));
    auto* cancel = MakeButton(QStringLiteral("$51 Cancel"), QStringLiteral("2"));

    QString name;
    QString address;
    // The order of the tests matters: an empty identifier means a new contact, then the one-off
    // form is tried, and only what is left is looked up in the store.
    if (id.isEmpty()) {
        setWindowTitle(QStringLiteral("$1719 New contact"));
    } else if (CWabSession::ReadOneOffId(id, name, address)) {
        m_oneOff = true;
        setWindowTitle(QStringLiteral("$1721 Properities"));
    } else {
        StoredEntry stored;
        // The identifier of a stored group fails here as well, since the type must be a contact.
        // The window is still built in that case, so the caller has to ask IsValid before showing
        // it.
        m_valid = SUCCEEDED(book.Store().Get(id, stored)) && stored.type == kContactType;
        name = stored.name;
        address = stored.address;
        setWindowTitle(QStringLiteral("$1721 Properities"));
    }
    // A one-off stands for what was typed; adding it to the book is the only change.
    m_addToBook->setVisible(m_oneOff);
    m_name->setText(name);
    m_address->setText(address);

    auto* fields = new QFormLayout;
    fields->addRow(new QLabel(QStringLiteral("$1737 Name:")), m_name);
    fields->addRow(new QLabel(QStringLiteral("$1419 E-mail:")), m_address);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_addToBook);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(380, sizeHint().height());

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_addToBook, &QPushButton::clicked, this, [this] { OnAddToBook(); });
}

bool CContactDlg::StoreNew()
{
    // Trimming comes before the cut to kMaxStoredLength, so outer spaces don't use up the allowed
    // length: "  Ann " is stored as "Ann".
    const QString name = m_name->text().trimmed();
    const QString address = m_address->text().trimmed();
    QByteArray id;
    const HRESULT hr = m_book.Store().AddContact(name.left(CWabSession::kMaxStoredLength),
                                                 address.left(CWabSession::kMaxStoredLength), id);
    if (FAILED(hr)) {
        ReportRefusal(hr);
        return false;
    }
    // Set only on success. After a refusal a new contact still has an empty identifier, so the
    // next OK tries to add it again instead of updating.
    m_id = id;
    return true;
}

void CContactDlg::OnOK()
{
    // Edits made to a one-off's fields are dropped here, and StoredId still returns the one-off's
    // identifier.
    if (m_oneOff) {
        accept();
        return;
    }
    // One filled field is enough to go on; with both blank OK is ignored and the dialog stays
    // open.
    if (m_name->text().trimmed().isEmpty() && m_address->text().trimmed().isEmpty())
        return;
    if (m_id.isEmpty()) {
        if (StoreNew())
            accept();
        return;
    }
    const HRESULT hr = m_book.Store().UpdateContact(m_id, m_name->text().trimmed().left(CWabSession::kMaxStoredLength),
                                                    m_address->text().trimmed().left(CWabSession::kMaxStoredLength));
    if (FAILED(hr)) {
        ReportRefusal(hr);
        return;
    }
    accept();
}

void CContactDlg::OnAddToBook()
{
    if (!StoreNew())
        return;
    // The store already holds the contact at this point. The new record starts with just its
    // identifier and joins the loaded book only if RefreshEntry succeeds; the dialog is accepted
    // either way.
    auto record = std::make_unique<CWabEntry>();
    record->m_id = m_id;
    if (m_book.RefreshEntry(*record))
        m_book.Append(std::move(record));
    accept();
}
