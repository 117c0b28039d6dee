/*
 * Shows and stores the auto-responder's ignore list and six check boxes. A table ties each box to
 * a registry value, to one of two keys and to a direction, and both loading and applying walk that
 * table. The boxes are not kept in members but looked up by object name, so the table and the
 * constructor have to agree on the ids.
 */
#include "settings/rules/CSetupEmailAutoResponderMore.h"

#include "foundation/controls/CTrackLookButton.h"
#include "foundation/CBusyCursor.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/controls/CMessageBox.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "platform/WideText.h"
#include "settings/general/PageControls.h"

#include <QPushButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// Repeats the ids of kSwitches; a new option has to be entered in both, and needs a box in the
// constructor.
constexpr int kTrackedChecks[] = {
    CSetupEmailAutoResponderMore::ID_ASK_FIRST,      CSetupEmailAutoResponderMore::ID_REPORT_SUCCESS,
    CSetupEmailAutoResponderMore::ID_SHOW_ERRORS,    CSetupEmailAutoResponderMore::ID_SLOWER_CHECKS,
    CSetupEmailAutoResponderMore::ID_DOWNLOAD_BODIES, CSetupEmailAutoResponderMore::ID_ONE_PER_SENDER};
constexpr int kTrackedTexts[] = {CSetupEmailAutoResponderMore::ID_IGNORE_LIST};
} // namespace

// Inverted entries store the opposite of what the box shows, because their values name the
// unwanted behaviour. As a value that is not there is read as 0, those five boxes start checked
// and only ID_DOWNLOAD_BODIES starts unchecked.
const CSetupEmailAutoResponderMore::Switch CSetupEmailAutoResponderMore::kSwitches[] = {
    {ID_ASK_FIRST, true, u"DONT_SHOW_auto_response_ask_if_cancel", true},
    {ID_REPORT_SUCCESS, true, u"DONT_SHOW_auto_response_succes_message", true},
    {ID_SHOW_ERRORS, true, u"_Setup_mobile_DONOT_ShowErrors", true},
    {ID_SLOWER_CHECKS, false, u"AUTO_RESPONDER_DONT_DECREASE_FREQUENCY_OF_MAIL_CHECK", true},
    {ID_DOWNLOAD_BODIES, false, u"AUTO_RESPONDER_DOWNLOAD_BODY_OF_MESSAGES", false},
    {ID_ONE_PER_SENDER, false, u"AUTO_RESPONDER_send_mul_resp_to_one_sender", true},
};

CSetupEmailAutoResponderMore::CSetupEmailAutoResponderMore(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), kTrackedTexts, int(std::size(kTrackedTexts)));
    SetApplyButton(ID_APPLY);
    QWidget* caption = AddPageCaption(QStringLiteral("$103 Additional settings"));
    QLabel* label = NewLabel(this, 1261,
                             "$994 Enter list of e-mail addresses that auto-responder should ignore. Please "
                             "separate emails with semicolons (\";\") , commas (\",\") or spaces(\" \").");
    // The untitled group only frames the edit field; the explaining label stands above it and
    // passes its focus on as the field's buddy.
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("8041"));
    m_ignoreList = new QPlainTextEdit(group);
    m_ignoreList->setObjectName(QString::number(ID_IGNORE_LIST));
    label->setBuddy(m_ignoreList);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_ignoreList);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(label);
    layout->addWidget(group, 1);
    layout->addWidget(NewCheckBox(this, ID_ONE_PER_SENDER,
                                  "$985 Send only one auto-response to each sender (even if this person send you "
                                  "more e-mails)."));
    layout->addWidget(NewCheckBox(this, ID_SLOWER_CHECKS,
                                  "$995 Decrease 10 times frequency of mail check when auto-responder is active."));
    layout->addWidget(NewCheckBox(this, ID_DOWNLOAD_BODIES,
                                  "$996 Download bodies of e-mail messages when auto-reponder is active."));
    layout->addWidget(NewCheckBox(this, ID_ASK_FIRST,
                                  "$991 Show a confirmation dialog when auto-responder is going to reply for an "
                                  "e-mail."));
    layout->addWidget(NewCheckBox(this, ID_REPORT_SUCCESS,
                                  "$992 Show information that auto-responder was successful in sending reply "
                                  "message."));
    layout->addWidget(NewCheckBox(this, ID_SHOW_ERRORS,
                                  "$183 Show network errors when checking for new mail in background."));
    layout->addWidget(AddApplyButton());
}

void CSetupEmailAutoResponderMore::OnInitDialog()
{
    // Both keys stay open through the loop, since the options switch between them from entry to
    // entry.
    CRegistryKey accounts;
    accounts.Open(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY, KEY_QUERY_VALUE);
    CRegistryKey confirmations;
    confirmations.Open(HKEY_CURRENT_USER, CMessageBox::CONFIRMATIONS_KEY, KEY_QUERY_VALUE);
    for (const Switch& option : kSwitches) {
        CRegistryKey& key = option.confirmations ? confirmations : accounts;
        // Comparing with "inverted" flips the value only where needed: a stored 1 gives (true !=
        // true), unchecked, for an inverted option, and (true != false), checked, for a plain one.
        // The lookup result is used untested, so each table id must have its box.
        findChild<QCheckBox*>(QString::number(option.id))->setChecked((key.GetInt(option.value, 0) != 0) != option.inverted);
    }
    // Read whole: a list cut here would be written back cut at the next Apply.
    m_ignoreList->setPlainText(GetRegString(u"AUTO_RESPONDER_IGONORE_LIST", EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER));
    // Taken once all controls hold their loaded values, so that the snapshot stands for the stored
    // state.
    TakeSnapshot();
    UpdateApplyButton(ID_APPLY);
}

BOOL CSetupEmailAutoResponderMore::OnApply()
{
    CBusyCursor busy(this);
    // Comes before the opening so that the confirmations key exists when it is asked for with
    // write access.
    CreateRegKey(HKEY_CURRENT_USER, CMessageBox::CONFIRMATIONS_KEY);
    CRegistryKey accounts;
    CRegistryKey confirmations;
    // The chain stops at the first failure, so the ignore list is written only when both keys are
    // open.
    bool saved = confirmations.Open(HKEY_CURRENT_USER, CMessageBox::CONFIRMATIONS_KEY, KEY_SET_VALUE) &&
                 accounts.Open(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY, KEY_SET_VALUE) &&
                 accounts.WriteString(u"AUTO_RESPONDER_IGONORE_LIST", Wide(m_ignoreList->toPlainText()));
    for (const Switch& option : kSwitches) {
        CRegistryKey& key = option.confirmations ? confirmations : accounts;
        const bool checked = findChild<QCheckBox*>(QString::number(option.id))->isChecked();
        // The same comparison as in OnInitDialog, run backwards: a checked inverted box gives
        // (true != true) and stores "0", an unchecked one stores "1". After one failed write the
        // remaining options are passed over.
        saved = saved && key.WriteString(option.value, checked != option.inverted ? u"1" : u"0");
    }
    busy.Restore();
    return ReportSaved(saved);
}
