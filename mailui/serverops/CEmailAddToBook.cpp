/*
 * After a message is sent, offers to add its unknown recipients to the address book.
 * ShowAddToBookAfterSend reads the stored choice and then asks through the dialog, adds silently
 * or does nothing. Recipients travel as one flat list of name and address pairs, the name at even
 * positions and the address after it. The dialog makes a check box for each unknown address, and
 * the number in the box's object name leads OnOK back to the pair.
 */
#include "mailui/serverops/CEmailAddToBook.h"

#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CMessageBox.h"
#include "foundation/controls/CTrackLookButton.h"
#include "mail/filters/WhiteList.h"
#include "modules/clients/CWrapper_IMailAddressBook.h"
#include "platform/DialogService.h"
#include "platform/MessageBoxRequest.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr LPCWSTR kChoiceValue = u"AFTER_SEND_AB";
constexpr int kFirstBoxId = 100;
// Indexed by the choice value, like the texts in the constructor, so the order must follow the
// choices from ASK to DO_NOT_ADD.
constexpr int kChoiceIds[] = {1015, 1016, 1019};

int StoredChoice()
{
    return ReadRegInt(kChoiceValue, CEmailAddToBook::ASK, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// The lookup uses the trimmed, lower-cased address, while contacts are stored trimmed but with
// their case kept.
bool IsKnown(const QString& address)
{
    return IsAddressInAddressBook(address.trimmed().toLower()) != FALSE;
}

CTrackLookButton* IconButton(const QString& text, const QString& id, UINT icon, QWidget* parent)
{
    auto* button = new CTrackLookButton(text, parent);
    button->setObjectName(id);
    button->SetIcon(icon, 16, 16);
    return button;
}

} // namespace

CEmailAddToBook::CEmailAddToBook(const QStringList& recipients, QWidget* parent)
    : CResizableDialog(parent)
    , m_recipients(recipients)
    , m_choice(StoredChoice())
{
    setObjectName(QStringLiteral("385"));
    setWindowTitle(QStringLiteral("$1278 Message sent"));
    auto* group = new QGroupBox(QStringLiteral("$553 Those e-mail addresses are not present in Address Book:"), this);
    group->setObjectName(QStringLiteral("1179"));
    m_boxArea = group;
    // OnInitDialog adds its check boxes through this layout, so it must exist before then.
    group->setLayout(new QVBoxLayout);

    auto* configuration = new QGroupBox(QStringLiteral("Configuration"), this);
    configuration->setObjectName(QStringLiteral("1515"));
    auto* choices = new QVBoxLayout(configuration);
    const QString choiceTexts[] = {QStringLiteral("Ask me what to do"), QStringLiteral("Add them without asking"),
                                   QStringLiteral("Do not add and do not ask")};
    for (int choice = ASK; choice <= DO_NOT_ADD; ++choice) {
        auto* radio = new QRadioButton(choiceTexts[choice], configuration);
        radio->setObjectName(QString::number(kChoiceIds[choice]));
        radio->setChecked(choice == m_choice);
        // The choice is saved at the click, so Cancel does not take it back.
        connect(radio, &QRadioButton::clicked, this, [this, choice] {
            m_choice = choice;
            WriteRegInt(kChoiceValue, choice, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
            OnCommand();
        });
        choices->addWidget(radio);
        m_choices.push_back(radio);
    }

    m_ok = IconButton(QStringLiteral("$50 OK"), QStringLiteral("1"), 173, this);
    auto* book = IconButton(QStringLiteral("$1418 Windows Address Book"), QStringLiteral("1388"), 297, this);
    auto* cancel = IconButton(QStringLiteral("$51 Cancel"), QStringLiteral("2"), 8007, this);
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // The addresses picked in the book are not used, and the check boxes are not rebuilt
    // afterwards.
    connect(book, &QPushButton::clicked, this, [this] {
        CWrapper_IMailAddressBook addressBook;
        QStringList to, cc, bcc;
        addressBook.DisplayAddressBook(LONG(winId()), to, cc, bcc, 0, 0);
        OnCommand();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(book);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(configuration);
    layout->addLayout(buttons);
}

void CEmailAddToBook::OnInitDialog()
{
    // Requiring at + 1 to be inside the list ignores a trailing name without an address.
    for (qsizetype at = 0; at + 1 < m_recipients.size(); at += 2) {
        const QString& name = m_recipients[at];
        const QString& address = m_recipients[at + 1];
        if (address.trimmed().isEmpty() || IsKnown(address))
            continue;
        // The name is left out when it is empty or merely repeats the address, so the address is
        // not shown twice.
        const QString text = name.isEmpty() || name.compare(address, Qt::CaseInsensitive) == 0
                                 ? address
                                 : QStringLiteral("\"%1\" <%2>").arg(name, address);
        auto* box = new QCheckBox(text, m_boxArea);
        // The number counts pairs in the recipient list, not boxes, so it stays right when known
        // addresses are skipped. The pair at position 4 gets 102, and OnOK computes (102 - 100) *
        // 2 = 4.
        box->setObjectName(QString::number(kFirstBoxId + at / 2));
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this, [this] { OnCommand(); });
        m_boxArea->layout()->addWidget(box);
        m_boxes.push_back(box);
    }
    // The size has to be settled with the new boxes in place before the dialog can be centred.
    adjustSize();
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    OnCommand();
}

// OK is enabled only while at least one box is checked; with no boxes at all it is disabled.
void CEmailAddToBook::OnCommand()
{
    m_ok->setEnabled(std::any_of(m_boxes.begin(), m_boxes.end(), [](QCheckBox* box) { return box->isChecked(); }));
}

void CEmailAddToBook::OnOK()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QCheckBox* box : m_boxes) {
        if (!box->isChecked())
            continue;
        const qsizetype at = (box->objectName().toInt() - kFirstBoxId) * 2;
        // Stored directly: the module would otherwise open each contact's properties.
        AddContactToAddressBook(m_recipients[at + 1].trimmed(), m_recipients[at], nullptr);
    }
    // Undoes the override cursor set above; Qt keeps these on a stack, so each set needs its
    // restore.
    QApplication::restoreOverrideCursor();
    EndDialog(IDOK);
}

void ShowAddToBookAfterSend(const QStringList& recipients, QWidget* parent)
{
    const int choice = StoredChoice();
    if (choice == CEmailAddToBook::ASK) {
        bool unknown = false;
        // Starts at 1 to visit the addresses only. The test is the same as in OnInitDialog, so the
        // dialog opens only when it has a box to show.
        for (qsizetype at = 1; at < recipients.size() && !unknown; at += 2)
            unknown = !recipients[at].trimmed().isEmpty() && !IsKnown(recipients[at]);
        if (unknown) {
            CEmailAddToBook dialog(recipients, parent);
            dialog.DoModal();
            return;
        }
        // With every recipient already known, a plain confirmation that the user can switch off
        // takes the dialog's place.
        MessageBoxRequest box;
        box.text = LangLine(1278);
        box.caption = LangLine(404);
        box.type = MB_OK | MB_ICONINFORMATION;
        box.dontShowText = LangLine(427);
        box.dontShowKey = QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY);
        box.dontShowValue = QStringLiteral("_send_email_confirm_close");
        DialogService::MessageBox(box);
        return;
    }
    // Unknown addresses are added without a box. DO_NOT_ADD matches neither branch, so nothing is
    // shown or stored.
    if (choice == CEmailAddToBook::ADD_ALL)
        for (qsizetype at = 0; at + 1 < recipients.size(); at += 2)
            if (!recipients[at + 1].trimmed().isEmpty() && !IsKnown(recipients[at + 1]))
                AddContactToAddressBook(recipients[at + 1].trimmed(), recipients[at], nullptr);
}
