/*
 * Lets the user edit the character's phrases in a list and stores them in the registry, one value
 * per slot. OnInitDialog fills the list from the registry or from the default language lines, and
 * the selected row is copied into the edit field. ReplaceSelectedLine checks the edited text and
 * puts it back into the list; the registry changes only in OnApply. The list is therefore the
 * working copy, and GetExtraState turns it into text so that changes to it can be noticed.
 */
#include "settings/CSetupMicrosoftAgentTexts.h"

#include "foundation/CBusyCursor.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CTrackLookButton.h"
#include "platform/DialogService.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
// Only the check box is tracked by id; the phrases are covered by GetExtraState.
constexpr int kTrackedChecks[] = {CSetupMicrosoftAgentTexts::ID_USE_CUSTOM};
constexpr int kLangRefused = 1328;
constexpr int kLangTips = 1329;
constexpr int kLangWarning = 46;
constexpr int kLangInfo = 404;
// The default phrases, slot by slot.
constexpr int kPhraseLines[] = {1216, 1217, 1218, 1219, 1220, 1221, 1222, 1223, 1224, 1225};
// FillWithDefaults indexes the array up to PHRASE_COUNT, so a shorter array would be read past its
// end.
static_assert(std::size(kPhraseLines) == CSetupMicrosoftAgentTexts::PHRASE_COUNT);
constexpr LPCWSTR kUseCustomValue = u"_Setup_MS_AGENT_texts_USE_CUSTOM";

// Value names use the language line number, not the slot: slot 0 ends in 1216 and slot 9 in 1225.
// Changing FIRST_PHRASE_LINE would cut the page off from phrases already stored.
QString PhraseValueName(int slot)
{
    return QStringLiteral("_Setup_MS_AGENT_texts_%1").arg(CSetupMicrosoftAgentTexts::FIRST_PHRASE_LINE + slot);
}

} // namespace

CSetupMicrosoftAgentTexts::CSetupMicrosoftAgentTexts(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    // The edit field is deliberately not passed as a tracked text: what is typed there counts only
    // once it has been put into the list.
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), nullptr, 0);
    SetApplyButton(ID_APPLY);

    QWidget* caption = AddPageCaption(QStringLiteral("$1326 Change what characters say"));

    m_useCustom = new QCheckBox(QStringLiteral("$1327 Force MS Agent characters to say those phases (instead of default ones):"), this);
    m_useCustom->setObjectName(QString::number(ID_USE_CUSTOM));
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(ID_LIST));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(ID_EDIT));
    auto addButton = [this](int id, const QString& tip) {
        auto* button = new CTrackLookButton(this);
        button->setObjectName(QString::number(id));
        button->setText(tip);
        button->setToolTip(tip);
        return button;
    };
    m_replace = addButton(ID_REPLACE, QStringLiteral("$50 &OK"));
    m_moreInfo = addButton(ID_MORE_INFO, QStringLiteral("$1241 More info"));
    m_defaults = addButton(ID_DEFAULTS, QStringLiteral("$914 Default settings"));
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing the list reports row -1, for which there is no item to read. The edit field
        // then keeps its text.
        if (row >= 0)
            m_edit->setText(m_list->item(row)->text());
    });

    auto* editRow = new QHBoxLayout;
    editRow->addWidget(m_edit, 1);
    for (QPushButton* button : {m_replace, m_moreInfo, m_defaults})
        editRow->addWidget(button);

    QPushButton* apply = AddApplyButton();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(m_useCustom);
    layout->addWidget(m_list, 1);
    layout->addLayout(editRow);
    layout->addWidget(apply, 0, Qt::AlignRight);
}

void CSetupMicrosoftAgentTexts::OnInitDialog()
{
    QString useCustom;
    // The existence of the switch value, not its content, decides where the phrases come from. A
    // stored "0" still loads the user's phrases, shown disabled; only a missing value brings in
    // the defaults.
    if (ReadRegString(kUseCustomValue, useCustom, CALVORO_MAIN_KEY, HKEY_CURRENT_USER)) {
        m_useCustom->setChecked(useCustom.toInt() != 0);
        for (int slot = 0; slot < PHRASE_COUNT; ++slot) {
            // The name needs a variable of its own, because c_str points into it during the read.
            const std::u16string name = PhraseValueName(slot).toStdU16String();
            m_list->addItem(GetRegString(name.c_str(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
        }
    } else {
        m_useCustom->setChecked(false);
        FillWithDefaults();
    }
    EnableControls();
    TakeSnapshot();
}

// Also runs from the defaults button on a filled list, hence the clear. The check box is not
// changed, and nothing is stored until Apply.
void CSetupMicrosoftAgentTexts::FillWithDefaults()
{
    m_list->clear();
    for (int slot = 0; slot < PHRASE_COUNT; ++slot)
        m_list->addItem(LangLine(kPhraseLines[slot]));
}

void CSetupMicrosoftAgentTexts::EnableControls()
{
    const bool custom = m_useCustom->isChecked();
    // The list type is spelled out because the pointers have different classes, from which no
    // common type would be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{m_list, m_edit, m_replace, m_moreInfo, m_defaults})
        control->setEnabled(custom);
}

QString CSetupMicrosoftAgentTexts::GetExtraState() const
{
    QString state;
    // The line break keeps the rows apart: without it "ab", "c" and "a", "bc" would give the same
    // state.
    for (int row = 0; row < m_list->count(); ++row)
        state += m_list->item(row)->text() + u'\n';
    return state;
}

// "Hello|Hi" and "%d new messages" are accepted, "%d new messages|New mail" is refused. Only "%s"
// and "%d" count as placeholders.
BOOL CSetupMicrosoftAgentTexts::IsAcceptablePhrase(const QString& phrase)
{
    const bool placeholder = phrase.contains(QStringLiteral("%s")) || phrase.contains(QStringLiteral("%d"));
    return placeholder && phrase.contains(u'|') ? FALSE : TRUE;
}

void CSetupMicrosoftAgentTexts::ReplaceSelectedLine()
{
    const int row = m_list->currentRow();
    // With no row selected there is nothing to replace, and the typed text stays in the field.
    if (row < 0)
        return;
    const QString phrase = m_edit->text();
    // A refused phrase leaves both the list and the edit field as they are, so the user can
    // correct it.
    if (!IsAcceptablePhrase(phrase)) {
        DialogService::MessageBox(LangLine(kLangRefused), LangLine(kLangWarning), MB_OK | MB_ICONWARNING);
        return;
    }
    m_list->item(row)->setText(phrase);
    // The first line that begins with the new text, looking after the first line and then
    // from the top, as a list box selects by text.
    for (int step = 1; step <= m_list->count(); ++step) {
        // With ten rows the order is 1, 2 and so on to 9, then 0. The replaced row matches itself,
        // so a match is certain, but an earlier one wins: if row 4 becomes "Hi" and row 2 is "Hi
        // there", row 2 is selected and its text goes into the edit field.
        const int candidate = step % m_list->count();
        if (m_list->item(candidate)->text().startsWith(phrase, Qt::CaseInsensitive)) {
            m_list->setCurrentRow(candidate);
            break;
        }
    }
}

void CSetupMicrosoftAgentTexts::OnCommand(int id)
{
    switch (id) {
    case ID_USE_CUSTOM: EnableControls(); break;
    case ID_REPLACE: ReplaceSelectedLine(); break;
    case ID_DEFAULTS: FillWithDefaults(); break;
    case ID_MORE_INFO: DialogService::MessageBox(LangLine(kLangTips), LangLine(kLangInfo), MB_OK | MB_ICONINFORMATION); break;
    default: break;
    }
    // Called last, so the base class sees the list as the command left it.
    CSetupModalPage::OnCommand(id);
}

BOOL CSetupMicrosoftAgentTexts::OnApply()
{
    CBusyCursor busy(this);
    bool saved = true;
    // The phrases are stored whether or not the box is ticked, so they survive switching custom
    // phrases off.
    for (int slot = 0; slot < PHRASE_COUNT && slot < m_list->count(); ++slot) {
        const std::u16string name = PhraseValueName(slot).toStdU16String();
        saved = saved && WriteRegString(name.c_str(), m_list->item(slot)->text(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
    // Written last because OnInitDialog takes its existence as the sign that phrases are stored.
    // On a first save, a failed phrase write thus leaves the switch missing, and the page shows
    // the defaults next time.
    saved = saved && WriteRegString(kUseCustomValue, m_useCustom->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                                    CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    busy.Restore();
    return ReportSaved(saved);
}

// As on the character's basic page, OK posts the Apply command and does not save here itself.
BOOL CSetupMicrosoftAgentTexts::ApplyOnOk()
{
    return PostApplyCommand();
}
