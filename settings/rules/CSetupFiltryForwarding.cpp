/*
 * Shows the forwarding choices held in the registry as check boxes and text fields, and writes
 * them back on Apply. Two tables pair each check box with its registry value, and loading and
 * saving run through the same tables with the same inversion rule, so both directions stay in
 * step. OnInitDialog fills the controls, sets what is enabled and only then takes the snapshot.
 * OnCommand renews the enabling when one of the two governing boxes is clicked. OnApply writes the
 * page's own values under the main key and the three confirmation boxes under a second key, and
 * reports one result for both.
 */
#include "settings/rules/CSetupFiltryForwarding.h"

#include "foundation/controls/CTrackLookButton.h"
#include "foundation/CBusyCursor.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/controls/CMessageBox.h"
#include "platform/WideText.h"
#include "settings/general/PageControls.h"

#include <QPushButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Number of the language line proposed as subject while the registry holds no subject at all.
constexpr int kLangDefaultSubject = 573;
// These are the ids of both option tables together, seven from kOptions and three from
// kConfirmations. A box added to a table belongs here too, as the base class is told of the page's
// boxes through this list alone.
constexpr int kTrackedChecks[] = {
    CSetupFiltryForwarding::ID_RELAY,         CSetupFiltryForwarding::ID_INCLUDE_DATE,
    CSetupFiltryForwarding::ID_INCLUDE_SUBJECT, CSetupFiltryForwarding::ID_INCLUDE_FROM,
    CSetupFiltryForwarding::ID_KEEP_SHORT,    CSetupFiltryForwarding::ID_REMOVE_SPACES,
    CSetupFiltryForwarding::ID_PARSE_BODY,    CSetupFiltryForwarding::ID_ASK_FIRST,
    CSetupFiltryForwarding::ID_REPORT_SUCCESS, CSetupFiltryForwarding::ID_SHOW_ERRORS};
// The two tags and the subject have no row in the option tables; OnInitDialog and OnApply handle
// them by name.
constexpr int kTrackedTexts[] = {CSetupFiltryForwarding::ID_OPENING_TAG, CSetupFiltryForwarding::ID_CLOSING_TAG,
                                 CSetupFiltryForwarding::ID_SUBJECT};
} // namespace

// Values under the main key. An absent value reads as 0, so on a fresh profile the four inverted
// rows show ticked and the other three unticked.
const CSetupFiltryForwarding::Option CSetupFiltryForwarding::kOptions[] = {
    {ID_RELAY, u"_SETUP_FILTERS_FORWARDING_DONT_USE_RELAY", true},
    {ID_INCLUDE_DATE, u"_SETUP_FILTERS_FORWARDING_DONT_INCLUDE_DATE", true},
    {ID_INCLUDE_SUBJECT, u"_SETUP_FILTERS_FORWARDING_DONT_INCLUDE_SUBJECT", true},
    {ID_INCLUDE_FROM, u"_SETUP_FILTERS_FORWARDING_DONT_INCLUDE_FROM", true},
    {ID_KEEP_SHORT, u"_SETUP_FILTERS_FORWARDING_KEEP_SHORT", false},
    {ID_REMOVE_SPACES, u"_SETUP_FILTERS_FORWARDING_REMOVE_SPACES", false},
    {ID_PARSE_BODY, u"_SETUP_FILTERS_FORWARDING_PARSE_BODY", false},
};

// These rows work like those of kOptions but live under CMessageBox::CONFIRMATIONS_KEY. All three
// are inverted, so a question or notice that was never switched off shows as ticked.
const CSetupFiltryForwarding::Option CSetupFiltryForwarding::kConfirmations[] = {
    {ID_SHOW_ERRORS, u"_Setup_mobile_DONOT_ShowErrors", true},
    {ID_ASK_FIRST, u"DONT_SHOW_reminders_forwarding_ask_if_cancel", true},
    {ID_REPORT_SUCCESS, u"DONT_SHOW_reminders_forwarding_succes_message", true},
};

// Builds the controls only; their values come in OnInitDialog. Each box must be created with the
// id its table row uses, because Check() finds it again by that number.
CSetupFiltryForwarding::CSetupFiltryForwarding(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), kTrackedTexts, int(std::size(kTrackedTexts)));
    SetApplyButton(ID_APPLY);
    QWidget* caption = AddPageCaption(QStringLiteral("$1167 Forwarding to mobile device."));

    auto* relayGroup = new QGroupBox(QStringLiteral("$1177 Select how to relay E-MAIL messages to mobile devices:"), this);
    relayGroup->setObjectName(QStringLiteral("1386"));
    auto* relay = new QVBoxLayout(relayGroup);
    relay->addWidget(NewCheckBox(relayGroup, ID_RELAY,
                                 "$1175 Relay messages: the forward keeps the subject of the original message, and "
                                 "replies to it go to the sender of the original message."));
    relay->addWidget(NewCheckBox(relayGroup, ID_INCLUDE_DATE, "$1169 Include date and time of original message."));
    relay->addWidget(NewCheckBox(relayGroup, ID_INCLUDE_SUBJECT, "$1170 Include subject of original message."));
    relay->addWidget(NewCheckBox(relayGroup, ID_INCLUDE_FROM, "$1171 Include from field of original message."));
    relay->addWidget(NewCheckBox(relayGroup, ID_KEEP_SHORT,
                                 "$1172 Keep message short. Don't add a description to fields like date, subject, "
                                 "from."));
    relay->addWidget(NewCheckBox(relayGroup, ID_REMOVE_SPACES, "$1173 Remove duplicated enters and spaces."));
    relay->addWidget(NewCheckBox(relayGroup, ID_PARSE_BODY,
                                 "$1174 Parse message and delete all content between those tags (case sensitive!):"));
    // Both tag fields share one row with equal stretch, so they stay the same width on either side
    // of the joining word.
    auto* tags = new QHBoxLayout;
    m_openingTag = NewLineEdit(relayGroup, ID_OPENING_TAG);
    m_closingTag = NewLineEdit(relayGroup, ID_CLOSING_TAG);
    tags->addWidget(m_openingTag, 1);
    tags->addWidget(NewLabel(relayGroup, 0, "$247 and"));
    tags->addWidget(m_closingTag, 1);
    relay->addLayout(tags);
    auto* subject = new QHBoxLayout;
    m_subject = NewLineEdit(relayGroup, ID_SUBJECT);
    QLabel* subjectLabel = NewLabel(relayGroup, 0, "$1176 Subject of message:");
    subjectLabel->setBuddy(m_subject);
    subjectLabel->setWordWrap(false);
    subject->addWidget(subjectLabel);
    subject->addWidget(m_subject, 1);
    relay->addLayout(subject);

    auto* generalGroup = new QGroupBox(QStringLiteral("$1178 General settings of mobile devices:"), this);
    generalGroup->setObjectName(QStringLiteral("1483"));
    auto* general = new QVBoxLayout(generalGroup);
    general->addWidget(NewCheckBox(generalGroup, ID_SHOW_ERRORS,
                                   "$491 Show network errors while trying to forward messages. Recommended for "
                                   "debugging."));
    general->addWidget(NewCheckBox(generalGroup, ID_ASK_FIRST,
                                   "$515 Show a confirmation dialog when CV is going to send messages to your mobile "
                                   "device."));
    general->addWidget(NewCheckBox(generalGroup, ID_REPORT_SUCCESS,
                                   "$516 Show information that CV was successful in sending messages to your mobile "
                                   "device."));

    QPushButton* apply = AddApplyButton();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(relayGroup);
    layout->addWidget(generalGroup);
    layout->addStretch(1);
    layout->addWidget(apply);
}

// Looks the box up by its object name, the id in decimal. The result is null for an id without a
// box, and the callers use it untested, so pass only ids of boxes the constructor has made.
QCheckBox* CSetupFiltryForwarding::Check(int id) const
{
    return findChild<QCheckBox*>(QString::number(id));
}

void CSetupFiltryForwarding::OnInitDialog()
{
    CRegistryKey key;
    key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_QUERY_VALUE);
    // A box is ticked when "value is not 0" differs from "inverted". A stored 1 in the inverted
    // date row gives true != true, so the box is clear; a stored 1 in the plain keep-short row
    // gives true != false, so it is ticked.
    for (const Option& option : kOptions)
        Check(option.id)->setChecked((key.GetInt(option.value, 0) != 0) != option.inverted);
    m_openingTag->setText(key.GetString(u"_SETUP_FILTERS_FORWARDING_PARSE_BODY_TAG1"));
    m_closingTag->setText(key.GetString(u"_SETUP_FILTERS_FORWARDING_PARSE_BODY_TAG2"));
    QString subject;
    // The default comes in only when the value can't be read, so a subject that was read is shown
    // as it stands.
    if (!key.ReadString(u"_SETUP_FILTERS_FORWARDING_SUBJECT_OF_MESSAGE", subject))
        subject = LangLine(kLangDefaultSubject);
    m_subject->setText(subject);
    CRegistryKey confirmations;
    confirmations.Open(HKEY_CURRENT_USER, CMessageBox::CONFIRMATIONS_KEY, KEY_QUERY_VALUE);
    for (const Option& option : kConfirmations)
        Check(option.id)->setChecked((confirmations.GetInt(option.value, 0) != 0) != option.inverted);
    // Enabling depends on the boxes just loaded, and the snapshot must follow the last change to a
    // control, or the loading itself would count as an edit by the user.
    UpdateEnabling();
    TakeSnapshot();
    UpdateApplyButton(ID_APPLY);
}

// Derives the enabled state afresh from the two governing boxes, so it can be called at any time.
// Disabled controls keep their text and ticks, and OnApply still stores them, so switching relay
// mode off again brings the earlier choices back.
void CSetupFiltryForwarding::UpdateEnabling()
{
    const bool parse = Check(ID_PARSE_BODY)->isChecked();
    m_openingTag->setEnabled(parse);
    m_closingTag->setEnabled(parse);
    // In relay mode the subject and the sender travel in the forward's own header.
    const bool relay = Check(ID_RELAY)->isChecked();
    m_subject->setEnabled(!relay);
    Check(ID_INCLUDE_SUBJECT)->setEnabled(!relay);
    Check(ID_INCLUDE_FROM)->setEnabled(!relay);
}

// The enabling is renewed before the base class handles the command. Each id is passed on,
// including the two treated here.
void CSetupFiltryForwarding::OnCommand(int id)
{
    if (id == ID_PARSE_BODY || id == ID_RELAY)
        UpdateEnabling();
    CSetupModalPage::OnCommand(id);
}

// Saves the whole page, whether or not a single control has changed, and returns what ReportSaved
// makes of the outcome.
BOOL CSetupFiltryForwarding::OnApply()
{
    CBusyCursor busy(this);
    CRegistryKey key;
    // Without the main key nothing is written, not even the confirmations. The busy cursor is
    // taken back before the result is reported.
    if (!key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_SET_VALUE)) {
        busy.Restore();
        return ReportSaved(false);
    }
    bool saved = true;
    // The write stands to the left of "&& saved", so it is tried even after an earlier one failed;
    // the other way round, one failure would skip the rest. The inversion mirrors the loading: a
    // ticked box in an inverted row gives true != true and stores 0.
    for (const Option& option : kOptions)
        saved = key.WriteString(option.value, Check(option.id)->isChecked() != option.inverted ? u"1" : u"0") && saved;
    saved = key.WriteString(u"_SETUP_FILTERS_FORWARDING_PARSE_BODY_TAG1", Wide(m_openingTag->text())) && saved;
    saved = key.WriteString(u"_SETUP_FILTERS_FORWARDING_PARSE_BODY_TAG2", Wide(m_closingTag->text())) && saved;
    saved = key.WriteString(u"_SETUP_FILTERS_FORWARDING_SUBJECT_OF_MESSAGE", Wide(m_subject->text())) && saved;
    // Opening for writing needs an existing key, and this one may be absent until a confirmation
    // has been stored, so it is created first.
    CreateRegKey(HKEY_CURRENT_USER, CMessageBox::CONFIRMATIONS_KEY);
    CRegistryKey confirmations;
    // A failure here joins the failures of the main key, so one flag covers both.
    saved = confirmations.Open(HKEY_CURRENT_USER, CMessageBox::CONFIRMATIONS_KEY, KEY_SET_VALUE) && saved;
    for (const Option& option : kConfirmations)
        saved = confirmations.WriteString(option.value, Check(option.id)->isChecked() != option.inverted ? u"1" : u"0") &&
                saved;
    busy.Restore();
    return ReportSaved(saved);
}
