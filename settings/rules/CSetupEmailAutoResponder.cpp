/*
 * Builds the auto-responder page, fills it from the account list and the registry, and writes it
 * back on Apply. Each list row carries an account index, which ties the selection to the numbered
 * registry values and to the message lists in memory. Applying depends on its order: the old
 * switch and the old account flags must be read before the new values are stored and the accounts
 * reloaded.
 */
#include "settings/rules/CSetupEmailAutoResponder.h"

#include "foundation/controls/CTrackLookButton.h"
#include "foundation/CBusyCursor.h"
#include "foundation/DataFolders.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"
#include "settings/general/PageControls.h"

#include <QPushButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <mutex>

namespace {
constexpr int kLangMoreInfo = 993;
constexpr int kLangInfo = 404;
constexpr int kLangDontShow = 427;
constexpr int kTrackedChecks[] = {CSetupEmailAutoResponder::ID_ENABLE};
constexpr int kTrackedTexts[] = {CSetupEmailAutoResponder::ID_MESSAGE};

// The index OnInitDialog stored in the item. Rows and indexes part as soon as an account is left
// out: with accounts 0, 1 and 2 and account 1 skipped, row 1 yields 2.
int AccountOf(const QListWidgetItem* item)
{
    return item->data(Qt::UserRole).toInt();
}
} // namespace

CSetupEmailAutoResponder::CSetupEmailAutoResponder(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), kTrackedTexts, int(std::size(kTrackedTexts)));
    SetApplyButton(ID_APPLY);
    QWidget* caption = AddPageCaption(QStringLiteral("$986 Auto-responder"), QStringLiteral("1182"));
    CTrackLookButton* moreInfo = NewIconButton(this, ID_MORE_INFO, "$1241 More info", 8009, 18, 16);
    m_enable = NewCheckBox(this, ID_ENABLE, "$987 Enable auto-responder on selected mail accounts.");
    QLabel* accountsLabel = NewLabel(this, 1261, "$988 Select accounts to enable auto-responder:");
    m_accounts = new QListWidget(this);
    m_accounts->setObjectName(QString::number(ID_ACCOUNTS));
    m_accounts->setSelectionMode(QAbstractItemView::MultiSelection);
    // The cap leaves the spare height to the message group, the one entry of the page layout with
    // a stretch.
    m_accounts->setMaximumHeight(110);
    accountsLabel->setBuddy(m_accounts);
    connect(m_accounts, &QListWidget::itemSelectionChanged, this, [this] { OnCommand(ID_ACCOUNTS); });

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("8041"));
    QLabel* messageLabel = NewLabel(group, 0, "$989 Enter auto-responder message:");
    m_message = new QPlainTextEdit(group);
    m_message->setObjectName(QString::number(ID_MESSAGE));
    messageLabel->setBuddy(m_message);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(messageLabel);
    groupLayout->addWidget(m_message, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(m_enable, 1);
    top->addWidget(moreInfo, 0, Qt::AlignTop);
    QPushButton* apply = AddApplyButton();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addLayout(top);
    layout->addWidget(accountsLabel);
    layout->addWidget(m_accounts);
    layout->addWidget(group, 1);
    layout->addWidget(apply);
}

void CSetupEmailAutoResponder::OnInitDialog()
{
    const std::vector<EmailAccountSettings> accounts = TheAccountList().Copy();
    for (size_t i = 0; i < accounts.size(); ++i) {
        const EmailAccountSettings& account = accounts[i];
        if (!account.bEnable || account.sSMTPserver.isEmpty())
            continue;
        auto* item = new QListWidgetItem(account.sShortName, m_accounts);
        item->setData(Qt::UserRole, int(i));
        // The item must already be in the list, because the view holds the selection. A change
        // made here raises the signal connected in the constructor, so OnCommand can run during
        // this loop.
        item->setSelected(account.bEnableAutoResponder != 0);
    }
    CRegistryKey key;
    key.Open(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY, KEY_QUERY_VALUE);
    m_enable->setChecked(key.GetInt(u"_AUTO_RESPONDER_ENABLED", 0) != 0);
    m_message->setPlainText(GetRegString(u"AutoResponserMessage", EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER));
    UpdateEnabling();
    TakeSnapshot();
    UpdateApplyButton(ID_APPLY);
}

// The tracked id arrays hold only the check box and the message, so the account selection is
// reported here. Three rows with the first and last selected give "101".
QString CSetupEmailAutoResponder::GetExtraState() const
{
    QString state;
    for (int row = 0; row < m_accounts->count(); ++row)
        state += m_accounts->item(row)->isSelected() ? u'1' : u'0';
    return state;
}

// Disabling the list keeps its selection, and OnApply stores that selection even with the switch
// off.
void CSetupEmailAutoResponder::UpdateEnabling()
{
    m_message->setEnabled(m_enable->isChecked());
    m_accounts->setEnabled(m_enable->isChecked());
}

void CSetupEmailAutoResponder::OnCommand(int id)
{
    if (id == ID_ENABLE) {
        UpdateEnabling();
    } else if (id == ID_MORE_INFO) {
        MessageBoxRequest box;
        box.text = LangLine(kLangMoreInfo);
        box.caption = LangLine(kLangInfo);
        box.type = MB_OK | MB_ICONINFORMATION;
        box.centered = true;
        box.dontShowText = LangLine(kLangDontShow);
        DialogService::MessageBox(box);
    }
    CSetupModalPage::OnCommand(id);
}

BOOL CSetupEmailAutoResponder::OnApply()
{
    CBusyCursor busy(this);
    // Every sender may be answered once more.
    QFile::remove(QDir(QString::fromUtf16(GetTempFilesFolder())).filePath(QStringLiteral("auto_responder_emails.log")));

    CRegistryKey key;
    bool saved = key.Open(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY, KEY_QUERY_VALUE | KEY_SET_VALUE);
    // Must be read before the new switch is written below, or a change from on to off could not be
    // noticed.
    const bool wasEnabled = key.GetInt(u"_AUTO_RESPONDER_ENABLED", 0) != 0;
    // Goes through the numbered registry slots, not the rows, and relies on a slot having the same
    // number as the account's index. A slot without a readable short name is skipped; a named
    // account with no row gets "0". With accounts 0 and 2 listed, 1 unlisted and only 2 selected,
    // the slots receive "0", "0" and "1".
    for (int account = 0; account < MAX_EMAIL_ACCOUNTS && saved; ++account) {
        QString shortName;
        if (!key.ReadString(Wide(EmailAccountSettings::ValueName(account, "sShortName")), shortName))
            continue;
        bool answered = false;
        for (int row = 0; row < m_accounts->count(); ++row) {
            const QListWidgetItem* item = m_accounts->item(row);
            answered = answered || (AccountOf(item) == account && item->isSelected());
        }
        saved = key.WriteString(Wide(EmailAccountSettings::ValueName(account, "bEnableAutoResponder")),
                                answered ? u"1" : u"0");
    }
    if (wasEnabled && !m_enable->isChecked()) {
        // The answered accounts' lists were read without bodies; the next check reads them
        // again from the server.
        const std::vector<EmailAccountSettings> before = TheAccountList().Copy();
        EMAILDATA& data = TheEmailData();
        // Held only to the end of this block, so it is released before the accounts are reloaded.
        std::lock_guard lock(data.Lock());
        for (int row = 0; row < m_accounts->count(); ++row) {
            const int account = AccountOf(m_accounts->item(row));
            // Tests the flag from before this Apply, so an account deselected just now is cleared
            // too. The size test covers an account list that has become shorter since the rows
            // were filled.
            if (account < int(before.size()) && before[size_t(account)].bEnableAutoResponder)
                data.lists[size_t(account)].clear();
        }
    }
    saved = saved && key.WriteString(u"_AUTO_RESPONDER_ENABLED", m_enable->isChecked() ? u"1" : u"0") &&
            key.WriteString(u"AutoResponserMessage", Wide(m_message->toPlainText()));
    // Runs after a failed write as well, since some account flags may already have been stored by
    // then.
    ReloadAccountList(TRUE);
    busy.Restore();
    return ReportSaved(saved);
}
