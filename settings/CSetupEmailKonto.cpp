/*
 * Edits, deletes or reorders one existing account, known by its number in the account list.
 * OnInitDialog loads the record into m_account, the sheet and the controls; applying builds a new
 * record from the controls and the sheet and saves it under the same number. Each successful
 * change is followed by ReloadAccountList, so the loaded list matches what was stored. Changes
 * that affect the tabs are reported through the request word, which may be null.
 */
#include "settings/CSetupEmailKonto.h"

#include "foundation/CBusyCursor.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"
#include "mail/accounts/AccountOrder.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EmailAccountList.h"
#include "platform/DialogService.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

namespace {
constexpr AccountFieldIds kIds{CSetupEmailKonto::ID_ENABLE,   CSetupEmailKonto::ID_SHORT_NAME,
                               CSetupEmailKonto::ID_INTERVAL, CSetupEmailKonto::ID_USER_NAME,
                               CSetupEmailKonto::ID_EMAIL,    CSetupEmailKonto::ID_LOGIN,
                               CSetupEmailKonto::ID_PASSWORD, CSetupEmailKonto::ID_PROMPT,
                               CSetupEmailKonto::ID_POP3,     CSetupEmailKonto::ID_SMTP};
constexpr int kLangSure = 26;
constexpr int kLangWarning = 46;
constexpr int kLangError = 45;
constexpr int kLangBusy = 1413;
constexpr int kLangNotSaved = 9060;
constexpr int kLangIntervalRange = 9063;

QPushButton* Button(int id, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}
} // namespace

CSetupEmailKonto::CSetupEmailKonto(DWORD* request, int account, QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
    , m_pAccountTabRequest(request)
    , m_nAccount(account)
{
    setObjectName(QStringLiteral("CSetupEmailKonto"));
    SetApplyButton(ID_APPLY);

    QWidget* caption = BuildCaption(this, QStringLiteral("$99 E-mail account - settings"));

    auto* order = new QGroupBox(QStringLiteral("$1410 Order of accounts:"), this);
    order->setObjectName(QStringLiteral("8043"));
    auto* orderRow = new QHBoxLayout(order);
    orderRow->addWidget(Button(ID_MOVE_LEFT, QStringLiteral("$1411 Move left"), order));
    orderRow->addWidget(Button(ID_MOVE_RIGHT, QStringLiteral("$1412 Move right"), order));

    QWidget* fields = BuildAccountFields(this, kIds);
    // Uses the id arrays that BuildAccountFields has just filled, so the two calls cannot be
    // swapped.
    SetTrackedControls(m_trackedChecks, int(std::size(m_trackedChecks)), m_trackedTexts, int(std::size(m_trackedTexts)));
    auto* apply = Button(ID_APPLY, QStringLiteral("$102 Apply changes"), this);
    apply->setEnabled(false);
    apply->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(apply, 1);
    bottom->addWidget(Button(ID_DELETE, QStringLiteral("$326 Delete this e-mail account"), this));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(order);
    layout->addWidget(fields, 1);
    layout->addLayout(bottom);
}

void CSetupEmailKonto::OnInitDialog()
{
    // This copy also serves as the basis for comparison when OnApplyAccount decides what has
    // changed.
    TheAccountList().GetAccount(m_nAccount, m_account);
    m_sheet.LoadFromAccount(m_account, FALSE);
    // Apply writes the shared switch back even when the sheet was never opened.
    m_sheet.m_colors.bShowOnlyNew =
        ReadRegInt(u"_Setup_Email_TRAY_ICON_SHOW_ONLY_NEW", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0 ? 1 : 0;
    ShowAccount(m_account);
    m_sOpenedShortName = m_account.sShortName;
    DrawExampleIcons(true);
    // Taken last, when controls and sheet both hold the loaded account; an earlier snapshot would
    // make the loading itself look like an edit.
    TakeSnapshot();
}

QString CSetupEmailKonto::GetExtraState() const
{
    return GetMoreSettingsState();
}

// Opening the sheet goes on to the base class afterwards. Delete and move are complete in
// themselves and return without passing the command on.
void CSetupEmailKonto::OnCommand(int id)
{
    switch (id) {
    case ID_MORE_SETTINGS:
    case ID_CHANGE_COLORS:
        RunSheet(id == ID_CHANGE_COLORS ? CSetupEmailMoreSettings::PAGE_COLORS : CSetupEmailMoreSettings::PAGE_BASIC);
        break;
    case ID_DELETE:
        OnDeleteAccount();
        return;
    case ID_MOVE_LEFT:
    case ID_MOVE_RIGHT:
        MoveAccount(id == ID_MOVE_RIGHT);
        return;
    default:
        break;
    }
    CSetupModalPage::OnCommand(id);
}

BOOL CSetupEmailKonto::OnApply()
{
    return OnApplyAccount();
}

BOOL CSetupEmailKonto::OnApplyAccount()
{
    bool number = false;
    // Read as 64 bits because the field takes ten digits: 9999999999 is read correctly and then
    // refused as above INT_MAX, while 2147483647 passes. This also ensures that the toInt in
    // FillAccount cannot overflow. An empty field fails the number test.
    const qlonglong interval = m_interval->text().toLongLong(&number);
    if (!number || interval < AccountFieldRules::kMinimumInterval || interval > INT_MAX) {
        DialogService::MessageBox(LangLine(kLangIntervalRange), LangLine(kLangError), MB_OK | MB_ICONERROR);
        m_interval->setFocus();
        m_interval->selectAll();
        return FALSE;
    }
    if (!ValidateFields())
        return FALSE;
    StopRunningMailCheck();
    CBusyCursor busy(this, QCursor(Qt::WaitCursor), true);
    WriteRegString(u"_Setup_Email_TRAY_ICON_SHOW_ONLY_NEW", m_sheet.m_colors.bShowOnlyNew ? QStringLiteral("1") : QStringLiteral("0"),
                   CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    RememberUserName();
    // Built from a new record, not from m_account, so both calls are needed to carry over the
    // page's and the sheet's values.
    EmailAccountSettings account;
    FillAccount(account);
    StoreMoreSettings(account);
    if (!account.SaveAccountSettings(m_nAccount)) {
        busy.Restore();
        DialogService::MessageBox(LangLine(kLangNotSaved), LangLine(kLangWarning), MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    // Only the short name, the background switch and the two colours count here. A new password or
    // server alone still reloads the list, but with FALSE.
    const bool changed = account.sShortName != m_account.sShortName || account.bEnable != m_account.bEnable ||
                         account.crColorOfBacground != m_account.crColorOfBacground ||
                         account.crColorOfText != m_account.crColorOfText;
    ReloadAccountList(changed ? TRUE : FALSE);
    // A new short name calls for new tabs; other edits leave the request word untouched.
    if (account.sShortName != m_sOpenedShortName && m_pAccountTabRequest != nullptr)
        *m_pAccountTabRequest = 1;
    return TRUE;
}

// Asks first, and any answer but Yes leaves everything as it was. The accounts are then
// renumbered, so after this call m_nAccount may stand for another account or for none, and the
// page must not go on using it.
void CSetupEmailKonto::OnDeleteAccount()
{
    if (DialogService::MessageBox(LangLine(kLangSure), QString(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    {
        CBusyCursor busy(this);
        DeleteAccountAndRenumber(m_nAccount);
        ReloadAccountList(TRUE);
    }
    // Resets the basis for comparison, so that edits typed for the deleted account no longer count
    // as pending changes.
    TakeSnapshot();
    if (m_pAccountTabRequest != nullptr)
        *m_pAccountTabRequest = 1;
}

// Swaps this account with its left or right neighbour. Only the two numbers are passed on, so text
// typed but not applied is not part of the exchange.
void CSetupEmailKonto::MoveAccount(BOOL right)
{
    const int count = TheAccountList().GetCount();
    // With three accounts, number 2 cannot move right and number 0 cannot move left; the user
    // hears a beep and nothing changes. This also keeps neighbour within the list.
    if ((right && m_nAccount >= count - 1) || (!right && m_nAccount < 1)) {
        PlayAlertBeep();
        return;
    }
    const int neighbour = right ? m_nAccount + 1 : m_nAccount - 1;
    EmailAccountSettings mine;
    EmailAccountSettings theirs;
    TheAccountList().GetAccount(m_nAccount, mine);
    TheAccountList().GetAccount(neighbour, theirs);
    // Both records are tested, because the exchange changes the number of each; if either is busy,
    // the move is refused.
    if (mine.bBusy || theirs.bBusy) {
        DialogService::MessageBox(LangLine(kLangBusy), QString(), MB_OK);
        return;
    }
    {
        CBusyCursor busy(this);
        ExchangeAccounts(m_nAccount, neighbour);
        ReloadAccountList(TRUE);
    }
    // The direction is passed on instead of a plain 1, so the window can tell where the account
    // went.
    if (m_pAccountTabRequest != nullptr)
        *m_pAccountTabRequest = right ? REQUEST_MOVED_RIGHT : REQUEST_MOVED_LEFT;
}

BOOL CSetupEmailKonto::ApplyOnOk()
{
    return PostApplyCommand();
}
