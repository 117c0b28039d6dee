/*
 * Collects the data of a new mail account and saves it under the number after the last loaded one.
 * OnInitDialog fills in the starting values and then takes the snapshot, so these defaults are
 * part of the unchanged state. OnApply runs OnAddAccount, which validates, stops a running mail
 * check, joins the page's fields with the sheet's values in one record, saves it and reloads the
 * list. The request word is set only after a successful save.
 */
#include "settings/CSetupDodajKonto.h"

#include "foundation/CBusyCursor.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EmailAccountList.h"
#include "platform/DialogService.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr AccountFieldIds kIds{CSetupDodajKonto::ID_ENABLE,   CSetupDodajKonto::ID_SHORT_NAME,
                               CSetupDodajKonto::ID_INTERVAL, CSetupDodajKonto::ID_USER_NAME,
                               CSetupDodajKonto::ID_EMAIL,    CSetupDodajKonto::ID_LOGIN,
                               CSetupDodajKonto::ID_PASSWORD, CSetupDodajKonto::ID_PROMPT,
                               CSetupDodajKonto::ID_POP3,     CSetupDodajKonto::ID_SMTP};
constexpr int kLangWarning = 46;
constexpr int kLangError = 45;
constexpr int kLangNotSaved = 9060;
constexpr int kLangTooMany = 9061;
} // namespace

// The account number is accepted for the sake of a common signature and ignored.
CSetupDodajKonto::CSetupDodajKonto(DWORD* request, int, QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
    , m_pAccountTabRequest(request)
{
    setObjectName(QStringLiteral("CSetupDodajKonto"));
    SetApplyButton(ID_ADD);

    QWidget* caption = BuildCaption(this, QStringLiteral("$98 Add new e-mail account"));

    QWidget* fields = BuildAccountFields(this, kIds);
    // BuildAccountFields fills both id arrays, so this call has to come after it.
    SetTrackedControls(m_trackedChecks, int(std::size(m_trackedChecks)), m_trackedTexts, int(std::size(m_trackedTexts)));
    auto* add = new QPushButton(QStringLiteral("$98 Add new e-mail account"), this);
    add->setObjectName(QString::number(ID_ADD));
    add->setEnabled(false);
    add->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(fields, 1);
    layout->addWidget(add);
}

void CSetupDodajKonto::OnInitDialog()
{
    m_userName->setText(GetRegString(u"_Setup_Email_last_user_name", EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER));
    m_enable->setChecked(true);
    m_interval->setText(QString::number(kDefaultInterval));
    // A new account starts silent, with bodies downloaded, in the next default colour.
    m_sheet.m_basic.nSoundKind = CSetupEmailMoreSounds::SOUND_NONE;
    m_sheet.m_basic.sWavePath.clear();
    m_sheet.m_basic.bDownloadBodies = 1;
    // The count is also the number the new account will get: with three accounts loaded, it takes
    // the default colour for number 3.
    m_sheet.m_colors.crBackground = DefaultAccountColor(TheAccountList().GetCount());
    m_sheet.m_colors.crText = kNewTextColour;
    DrawExampleIcons(true);
    m_rules->UpdateEnabling();
    TakeSnapshot();
}

QString CSetupDodajKonto::GetExtraState() const
{
    return GetMoreSettingsState();
}

void CSetupDodajKonto::OnCommand(int id)
{
    // The sheet is modal, so its values are final before the base class gets the same command.
    if (id == ID_MORE_SETTINGS || id == ID_CHANGE_COLORS)
        RunSheet(id == ID_CHANGE_COLORS ? CSetupEmailMoreSettings::PAGE_COLORS : CSetupEmailMoreSettings::PAGE_BASIC);
    CSetupModalPage::OnCommand(id);
}

BOOL CSetupDodajKonto::OnApply()
{
    return OnAddAccount();
}

BOOL CSetupDodajKonto::OnAddAccount()
{
    if (!ValidateFields())
        return FALSE;
    // Numbers start at 0, so the count is the first free one, and a count equal to
    // MAX_EMAIL_ACCOUNTS means that no number is left.
    const int index = TheAccountList().GetCount();
    // An account numbered past the last that is loaded would be saved and never seen again.
    if (index >= MAX_EMAIL_ACCOUNTS) {
        DialogService::MessageBox(LangLine(kLangTooMany), LangLine(kLangError), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    StopRunningMailCheck();
    CBusyCursor busy(this, QCursor(Qt::WaitCursor), true);
    RememberUserName();
    EmailAccountSettings account;
    // The two calls fill different parts of the record: the fields on the page, then the 15 values
    // of the sheet. Leaving one out would save defaults in its place.
    FillAccount(account);
    StoreMoreSettings(account);
    // A fresh profile has no accounts key yet.
    CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY);
    if (!account.SaveAccountSettings(index)) {
        // Whatever part was written is removed, so no half account is loaded later; the
        // typed account stays on the page.
        account.DeleteAccountSettings(index);
        // The normal cursor comes back before the message box waits for the user.
        busy.Restore();
        DialogService::MessageBox(LangLine(kLangNotSaved), LangLine(kLangWarning), MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    // The list is reloaded before the request is set, so the window finds the new account when it
    // acts on it.
    ReloadAccountList(TRUE);
    if (m_pAccountTabRequest != nullptr)
        *m_pAccountTabRequest = 1;
    return TRUE;
}

BOOL CSetupDodajKonto::ApplyOnOk()
{
    return PostApplyCommand();
}
