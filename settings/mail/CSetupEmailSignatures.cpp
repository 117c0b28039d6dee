/*
 * Shows the stored signatures in a list and keeps two switches for adding them automatically. The
 * two halves are saved differently: adding, editing or deleting writes the whole list at once
 * through Save and then reads it back with FillList, while the switches wait for OnApply. List
 * rows and m_signatures run in parallel, so a row number is also the index of its signature. OnAdd
 * and OnEdit lend a signature to the editor dialog, which changes it only when closed with OK.
 */
#include "settings/mail/CSetupEmailSignatures.h"

#include "foundation/CBusyCursor.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"
#include "foundation/controls/CTrackLookButton.h"
#include "platform/DialogService.h"
#include "settings/general/PageControls.h"
#include "settings/mail/CSetupEmailSignatureAdd.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Only the switches are tracked for the Apply button. The list is left out because its changes are
// already saved when its commands return.
constexpr int kTrackedChecks[] = {CSetupEmailSignatures::ID_ADD_TO_ALL, CSetupEmailSignatures::ID_IN_REPLIES};
constexpr int kLangAreYouSure = 26;
constexpr int kLangError = 45;
const char16_t* const kAddToAllValue = u"_Setup_email_signatures_add_to_all_outgoing";
// Holds the opposite of the check box: 1 means no signature in replies. The spelling is part of
// the stored name, so changing it would lose the saved setting.
const char16_t* const kSkipRepliesValue = u"_Setup_email_signatures_skip_repiles";
} // namespace

CSetupEmailSignatures::CSetupEmailSignatures(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), nullptr, 0);
    SetApplyButton(ID_APPLY);
    QWidget* caption = AddPageCaption(QStringLiteral("$751 Mail signatures"));

    auto* listGroup = new QGroupBox(this);
    listGroup->setObjectName(QStringLiteral("8041"));
    m_list = new QListWidget(listGroup);
    m_list->setObjectName(QString::number(ID_LIST));
    CTrackLookButton* add = NewIconButton(listGroup, ID_ADD, "$199 Add new", 269, 20, 16);
    CTrackLookButton* edit = NewIconButton(listGroup, ID_EDIT, "$200 Edit selected", 270, 20, 16);
    CTrackLookButton* remove = NewIconButton(listGroup, ID_DELETE, "$201 Delete selected", 8007, 20, 16);
    auto* listLayout = new QGridLayout(listGroup);
    listLayout->addWidget(m_list, 0, 0, 1, 4);
    listLayout->setColumnStretch(0, 1);
    listLayout->addWidget(add, 1, 1);
    listLayout->addWidget(edit, 1, 2);
    listLayout->addWidget(remove, 1, 3);

    auto* switches = new QGroupBox(this);
    switches->setObjectName(QStringLiteral("8042"));
    m_addToAll = NewCheckBox(switches, ID_ADD_TO_ALL,
                             "$752 If mail account has assigned signature - auto add it to all outgoing messages");
    m_inReplies = NewCheckBox(switches, ID_IN_REPLIES, "$753 Add signatures when forwarding or replying for messages");
    auto* switchesLayout = new QVBoxLayout(switches);
    switchesLayout->addWidget(m_addToAll);
    switchesLayout->addWidget(m_inReplies);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(listGroup, 1);
    layout->addWidget(switches);
    layout->addWidget(AddApplyButton());

    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnEdit(); });
}

void CSetupEmailSignatures::OnInitDialog()
{
    FillList();
    m_addToAll->setChecked(ReadRegInt(kAddToAllValue, 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0);
    // A missing value reads as 1 and leaves the box clear; a stored 0 ticks it. The snapshot below
    // must come after both boxes are set, so that it holds the loaded state.
    m_inReplies->setChecked(ReadRegInt(kSkipRepliesValue, 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) == 0);
    m_inReplies->setEnabled(m_addToAll->isChecked());
    TakeSnapshot();
    UpdateApplyButton(ID_APPLY);
}

// Rebuilds both the list and m_signatures from storage, so a change that was not saved disappears
// again. This destroys the signature objects held so far; pointers to them must not be used
// afterwards.
void CSetupEmailSignatures::FillList()
{
    m_list->clear();
    m_signatures.clear();
    LoadEmailSignatures(m_signatures);
    for (const auto& signature : m_signatures)
        m_list->addItem(signature->name);
}

bool CSetupEmailSignatures::Save()
{
    if (SaveEmailSignatures(m_signatures))
        return true;
    DialogService::MessageBox(
        QStringLiteral("The signatures could not be saved. At most %1 signatures can be kept.")
            .arg(EmailSignature::MAX_SIGNATURES),
        LangLine(kLangError), MB_OK | MB_ICONWARNING);
    return false;
}

void CSetupEmailSignatures::OnCommand(int id)
{
    switch (id) {
    case ID_ADD: OnAdd(); break;
    case ID_EDIT: OnEdit(); break;
    case ID_DELETE: OnDelete(); break;
    case ID_ADD_TO_ALL: m_inReplies->setEnabled(m_addToAll->isChecked()); break;
    default: break;
    }
    // The base class gets each id, including those handled above.
    CSetupModalPage::OnCommand(id);
}

void CSetupEmailSignatures::OnAdd()
{
    auto signature = std::make_unique<EmailSignature>();
    signature->kind = EmailSignature::KIND_HTML;
    CSetupEmailSignatureAdd editor(signature.get(), this);
    if (editor.DoModal() != IDOK)
        return;
    m_signatures.push_back(std::move(signature));
    Save();
    // A signature that could not be saved is not shown as if it were.
    FillList();
}

int CSetupEmailSignatures::SelectedRow()
{
    const int row = m_list->currentRow();
    // A current row is not enough: a list can have a current item that is not selected, for
    // instance when it has just received the focus.
    if (row < 0 || row >= int(m_signatures.size()) || m_list->selectedItems().isEmpty()) {
        PlayAlertBeep();
        return -1;
    }
    return row;
}

void CSetupEmailSignatures::OnEdit()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // The editor works on the stored object itself, not on a copy. Cancel needs no undoing, since
    // the object is written only in the editor's OnOK.
    CSetupEmailSignatureAdd editor(m_signatures[size_t(row)].get(), this);
    if (editor.DoModal() != IDOK)
        return;
    Save();
    FillList();
}

void CSetupEmailSignatures::OnDelete()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    if (DialogService::MessageBox(LangLine(kLangAreYouSure), QString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_signatures.erase(m_signatures.begin() + row);
    Save();
    FillList();
}

BOOL CSetupEmailSignatures::OnApply()
{
    CBusyCursor busy(this);
    // The second value is written only if the first write succeeded. The second switch is stored
    // inverted, matching OnInitDialog, and is written even while its box is disabled.
    const bool saved = WriteRegInt(kAddToAllValue, m_addToAll->isChecked() ? 1 : 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) &&
                       WriteRegInt(kSkipRepliesValue, m_inReplies->isChecked() ? 0 : 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    busy.Restore();
    return ReportSaved(saved);
}
