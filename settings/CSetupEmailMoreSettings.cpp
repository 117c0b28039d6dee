/*
 * Runs the three settings pages in one dialog and decides when each page's controls are written
 * back to its fields. LoadFromAccount fills the fields, DoModal calls PrepareRun to rebuild the
 * tabs and show the fields, OnTabChanged stores the page being left, and OnOK stores the pages
 * that were shown. m_nCurrentTab and m_shown carry this state through a run and are reset by
 * PrepareRun. Results stay in the page members, where the caller reads them.
 */
#include "settings/CSetupEmailMoreSettings.h"

#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/EmailAccountSettings.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
constexpr int kLangCaption = 505;
constexpr int kLangBasic = 546;
constexpr int kLangColors = 1297;
constexpr int kLangSmtp = 1426;
} // namespace

CSetupEmailMoreSettings::CSetupEmailMoreSettings()
{
    setObjectName(QStringLiteral("CSetupEmailMoreSettings"));
    setWindowTitle(QStringLiteral("$505 More settings"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("12320"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetupEmailMoreSettings::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSetupEmailMoreSettings::reject);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CSetupEmailMoreSettings::OnTabChanged);
}

// Fills the fields only; the controls follow at the next PrepareRun. Called during a run, it would
// show nothing, and storing a page would overwrite its values.
void CSetupEmailMoreSettings::LoadFromAccount(const EmailAccountSettings& account, BOOL bImport)
{
    // A port of 0 counts as not set and becomes the default, 110 or 25; any other value is taken
    // as it is.
    m_basic.nPop3Port = account.iPort == 0 ? 110 : account.iPort;
    m_basic.nSmtpPort = account.iSMTPPort == 0 ? 25 : account.iSMTPPort;
    m_basic.bKeepCache = account.POP3_keep_cache;
    m_basic.nPop3Security = account.bUseSslForPop3;
    m_basic.bSmtpTls = account.bUseSslForSmtp;
    m_password.sUser = account.SMTPAuthentication_user;
    m_password.bAuthentication = account.SMTPAuthentication_enable;
    m_password.bOwnLogin = account.SMTPAuthentication_useCustom;
    // On import the fields below keep what the pages already held; they are not reset.
    if (bImport)
        return;
    m_basic.nSoundKind = account.sTypeOfCustomSoundNotification;
    m_basic.sWavePath = account.sPathToCustomSound;
    m_basic.bDownloadBodies = account.bDloadBody;
    m_colors.crBackground = account.crColorOfBacground;
    m_colors.crText = account.crColorOfText;
    m_password.sPassword = account.SMTP_passwd;
    m_password.bCramMd5 = account.bSMTPUseCRAM_MD5_OK;
}

void CSetupEmailMoreSettings::OnInitDialog()
{
    setWindowTitle(LangLine(kLangCaption));
}

void CSetupEmailMoreSettings::PrepareRun()
{
    // No page is open yet, so the OnTabChanged call at the end has none to store.
    m_nCurrentTab = -1;
    // Removing, adding and selecting tabs would emit currentChanged, and OnTabChanged could then
    // store pages or mark them as shown before the run begins.
    m_tabs->blockSignals(true);
    m_tabs->clear();
    if (m_bSmtpOnly) {
        // clear() takes pages out of the tabs without deleting them or changing their parent, so
        // the two unused ones are detached here.
        m_basic.setParent(nullptr);
        m_colors.setParent(nullptr);
        m_tabs->addTab(&m_password, LangLine(kLangSmtp));
    } else {
        m_tabs->addTab(&m_basic, LangLine(kLangBasic));
        m_tabs->addTab(&m_colors, LangLine(kLangColors));
        m_tabs->addTab(&m_password, LangLine(kLangSmtp));
    }
    // Shared by all accounts, so it is read from the registry for each run instead of from the
    // account, and before ShowValues puts it in the check box. A missing value counts as on.
    m_colors.bShowOnlyNew =
        ReadRegInt(u"_Setup_Email_TRAY_ICON_SHOW_ONLY_NEW", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0 ? 1 : 0;
    m_basic.ShowValues();
    m_colors.ShowValues();
    m_password.ShowValues();
    for (bool& shown : m_shown)
        shown = false;
    // An SMTP-only run has just tab 0, so a request for the colours page falls back to it.
    const int start = m_nStartPage == PAGE_COLORS && !m_bSmtpOnly ? PAGE_COLORS : 0;
    m_tabs->setCurrentIndex(start);
    m_tabs->blockSignals(false);
    // Called directly because the signal was blocked; this marks the start page as shown, without
    // which OnOK would skip it.
    OnTabChanged(start);
}

int CSetupEmailMoreSettings::DoModal()
{
    PrepareRun();
    return CResizableDialog::DoModal();
}

QWidget* CSetupEmailMoreSettings::PageAt(int tab) const
{
    // The argument is a position, not a fixed page number: tab 0 is m_password in an SMTP-only run
    // and m_basic otherwise. That is why callers compare page pointers.
    return tab >= 0 ? m_tabs->widget(tab) : nullptr;
}

BOOL CSetupEmailMoreSettings::StorePage(QWidget* page)
{
    // Only this page can refuse its input; the other two accept whatever they show.
    if (page == &m_basic)
        return m_basic.StoreValues();
    if (page == &m_colors)
        m_colors.StoreValues();
    else if (page == &m_password)
        m_password.StoreValues();
    return TRUE;
}

void CSetupEmailMoreSettings::OnTabChanged(int tab)
{
    // A page is left only when what it shows can be taken.
    if (m_nCurrentTab >= 0 && m_nCurrentTab != tab && !StorePage(PageAt(m_nCurrentTab))) {
        // m_nCurrentTab has not moved yet and still names the page to return to. Blocking the
        // signal keeps this step from entering the function again.
        m_tabs->blockSignals(true);
        m_tabs->setCurrentIndex(m_nCurrentTab);
        m_tabs->blockSignals(false);
        return;
    }
    m_nCurrentTab = tab;
    if (QWidget* page = PageAt(tab)) {
        const int index = page == &m_basic ? 0 : page == &m_colors ? 1 : 2;
        m_shown[index] = true;
    }
}

void CSetupEmailMoreSettings::OnOK()
{
    // The order must match the indexes that OnTabChanged uses for m_shown. Opened on the first
    // page and then switched to SMTP, OK stores pages 0 and 2 and skips the colours. The page that
    // can refuse comes first, so a refusal happens before this loop has stored any other page.
    const QWidget* pages[] = {&m_basic, &m_colors, &m_password};
    for (int i = 0; i < 3; ++i) {
        if (!m_shown[i])
            continue;
        if (!StorePage(const_cast<QWidget*>(pages[i]))) {
            m_tabs->setCurrentWidget(const_cast<QWidget*>(pages[i]));
            return;
        }
    }
    CResizableDialog::OnOK();
}
