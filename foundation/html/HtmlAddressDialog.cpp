/*
 * Builds a one-field form that takes an address, worded for a link or for a picture by the kind
 * given to the constructor. The OK button follows the field: each change of the text decides
 * whether it can be pressed. An owner may fill the field with SetAddress first, and reads the
 * outcome with Address.
 */
#include "foundation/html/HtmlAddressDialog.h"

#include "foundation/CLang.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kLinkTitle = 9120;
constexpr int kLinkLabel = 9121;
constexpr int kPictureTitle = 9122;
constexpr int kPictureLabel = 9123;
} // namespace

HtmlAddressDialog::HtmlAddressDialog(Kind kind, QWidget* parent)
    : QDialog(parent)
    , m_address(new QLineEdit(this))
{
    const bool link = kind == Kind::Link;
    setObjectName(link ? u"HtmlLinkDialog"_qs : u"HtmlPictureDialog"_qs);
    setWindowTitle(GetAppLang().GetText(link ? kLinkTitle : kPictureTitle));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(GetAppLang().GetText(link ? kLinkLabel : kPictureLabel), this);
    label->setBuddy(m_address);
    m_address->setObjectName(u"address"_qs);
    m_address->setMinimumWidth(360);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // An empty address would make an empty link or a picture without a source.
    ok->setEnabled(false);
    // Blanks alone count as empty because Address trims as well: " a " enables OK and is handed
    // out as "a".
    connect(m_address, &QLineEdit::textChanged, ok, [ok](const QString& text) { ok->setEnabled(!text.trimmed().isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(m_address);
    layout->addWidget(buttons);
}

QString HtmlAddressDialog::Address() const
{
    return m_address->text().trimmed();
}

void HtmlAddressDialog::SetAddress(const QString& address)
{
    // A changed text emits textChanged, so a prefilled address enables OK without a keystroke.
    m_address->setText(address);
}
