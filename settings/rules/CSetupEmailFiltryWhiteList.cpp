/*
 * Edits the senders whose messages the deleting filters must spare: a typed list and a switch for
 * the whole address book. Addresses picked from the book are resolved and added to the text, while
 * the switch only stores a flag and never copies contacts into the box. Both values reach the
 * registry in OnApply alone.
 */
#include "settings/rules/CSetupEmailFiltryWhiteList.h"

#include "foundation/CBusyCursor.h"
#include "foundation/RegistryKey.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CEditWindowHandle.h"
#include "foundation/controls/CTrackLookButton.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"
#include "settings/general/PageControls.h"

#include <QPushButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
constexpr int kTrackedChecks[] = {CSetupEmailFiltryWhiteList::ID_WHOLE_BOOK};
constexpr int kTrackedTexts[] = {CSetupEmailFiltryWhiteList::ID_LIST};
} // namespace

CSetupEmailFiltryWhiteList::CSetupEmailFiltryWhiteList(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), kTrackedTexts, int(std::size(kTrackedTexts)));
    SetApplyButton(ID_APPLY);
    QWidget* caption = AddPageCaption(QStringLiteral("$1434 White list of deleting mail filters"));

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("8041"));
    QLabel* explanation = NewLabel(group, 8042,
                                   "$1435 Mail filters never delete or ignore messages from the senders in this "
                                   "list. Separate the e-mail addresses with spaces.");
    m_list = new QPlainTextEdit(group);
    m_list->setObjectName(QString::number(ID_LIST));
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_fromBook = NewIconButton(group, ID_FROM_BOOK, "$134 Browse", 8025, 20, 13);
    m_wholeBook = NewCheckBox(group, ID_WHOLE_BOOK,
                              "$1438 Add all contacts of the address book to the white list (they are not shown in "
                              "the box above).");
    // Never visible and in no layout: it only carries the picked names to ResolveNames, which
    // takes its text through a window handle.
    m_resolveField = new QLineEdit(this);
    m_resolveField->setObjectName(QString::number(ID_RESOLVE_FIELD));
    m_resolveField->setGeometry(0, 0, 1, 1);
    m_resolveField->hide();

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(explanation);
    groupLayout->addWidget(m_list, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_wholeBook, 1);
    row->addWidget(m_fromBook);
    groupLayout->addLayout(row);

    QPushButton* apply = AddApplyButton();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(group, 1);
    layout->addWidget(apply);
}

void CSetupEmailFiltryWhiteList::OnInitDialog()
{
    CRegistryKey key;
    key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_QUERY_VALUE);
    m_list->setPlainText(GetRegString(u"_Setup_EMAIL_FILTRY_WHITE_LIST", CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    m_wholeBook->setChecked(key.GetInt(u"_Setup_EMAIL_FILTRY_WHITE_LIST_AddAB", 0) != 0);
    // Set directly and not through OnWholeBookClicked, which would query the address book each
    // time the page opens with the switch on.
    m_fromBook->setEnabled(!m_wholeBook->isChecked());
    TakeSnapshot();
    UpdateApplyButton(ID_APPLY);
}

void CSetupEmailFiltryWhiteList::OnCommand(int id)
{
    if (id == ID_FROM_BOOK)
        AddFromAddressBook();
    else if (id == ID_WHOLE_BOOK)
        OnWholeBookClicked();
    CSetupModalPage::OnCommand(id);
}

// Works in two stages: the dialog returns the picked entries, then ResolveNames turns them into
// addresses. Failure in either stage, or no address at the end, leaves the list untouched.
void CSetupEmailFiltryWhiteList::AddFromAddressBook()
{
    QStringList picked, unusedCc, unusedBcc;
    if (!m_addressBook.DisplayAddressBook(0, picked, unusedCc, unusedBcc, 1, 0))
        return;
    // Must be filled before ResolveNames is called, as that call gets the names only through this
    // field's handle.
    m_resolveField->setText(picked.join(QStringLiteral("; ")));
    CEditWindowHandle field(m_resolveField);
    QStringList pairs, addresses;
    if (!m_addressBook.ResolveNames(0, field.Handle(), pairs, addresses, 0, TRUE))
        return;
    if (addresses.isEmpty())
        return;
    m_list->setPlainText(m_list->toPlainText() + u' ' + addresses.join(u' '));
}

void CSetupEmailFiltryWhiteList::OnWholeBookClicked()
{
    if (m_wholeBook->isChecked()) {
        CWrapper_IMailAddressBook book;
        QStringList contacts;
        // Serves as a trial of whether the book can be read; the contacts themselves are dropped.
        if (!book.GetAllContacts(contacts)) {
            DialogService::MessageBox(QStringLiteral("Can't init address book!"), QString(), MB_OK | MB_ICONERROR);
            // Taken back before the line below runs, so picking single contacts stays possible
            // when the book cannot be read.
            m_wholeBook->setChecked(false);
        }
    }
    m_fromBook->setEnabled(!m_wholeBook->isChecked());
}

BOOL CSetupEmailFiltryWhiteList::OnApply()
{
    CBusyCursor busy(this);
    CRegistryKey key;
    // The flag is written only after the list was stored, and any failure makes the whole result
    // false.
    const bool saved =
        key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_SET_VALUE) &&
        key.WriteString(u"_Setup_EMAIL_FILTRY_WHITE_LIST", Wide(m_list->toPlainText())) &&
        key.WriteString(u"_Setup_EMAIL_FILTRY_WHITE_LIST_AddAB", m_wholeBook->isChecked() ? u"1" : u"0");
    // Ends the busy cursor before the outcome is reported.
    busy.Restore();
    return ReportSaved(saved);
}
