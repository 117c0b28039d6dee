/*
 * Holds the working parts common to two account pages: it builds the controls, moves values
 * between them and an account record, and runs the sheet with the further settings.
 * BuildAccountFields must come first, since the other methods use control pointers that start as
 * null. An account's values live in two places, the controls and m_sheet; FillAccount and
 * StoreMoreSettings each write one part of the record, and a complete save needs both.
 * GetMoreSettingsState covers the sheet's part for change detection, while the tracked id arrays
 * cover the controls.
 */
#include "settings/CSetupEmailAccountBase.h"

#include "foundation/CountIcons.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CGradientStatic.h"
#include "foundation/controls/CMessageBox.h"
#include "mail/accounts/EMAILDATA.h"
#include "platform/DialogService.h"
#include "settings/SettingsWindow.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QThread>
#include <QTime>

#include <algorithm>
#include <iterator>

namespace {
constexpr int kLangMissingFields = 325;
constexpr int kLangWarning = 46;
constexpr int kLangInvalidAddress = 1280;
constexpr int kLangError = 45;
constexpr int kLangDontShowAgain = 427;
constexpr int kStopWaitMs = 1000;

// The control id becomes the object name, so a control can be found by its number under the page;
// the parent owns the field.
QLineEdit* Edit(int id, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    return edit;
}
} // namespace

CSetupEmailAccountBase::CSetupEmailAccountBase() = default;
CSetupEmailAccountBase::~CSetupEmailAccountBase() = default;

// Copies the sheet's values as they stand, without checking them. A value added here also belongs
// in GetMoreSettingsState, or a change to it would not show in the state text.
void CSetupEmailAccountBase::StoreMoreSettings(EmailAccountSettings& account) const
{
    const CSetupEmailMoreSounds& basic = m_sheet.m_basic;
    const CSetupEmailMoreColors& colors = m_sheet.m_colors;
    const CSetupEmailMorePassword& smtp = m_sheet.m_password;
    account.iPort = basic.nPop3Port;
    account.iSMTPPort = basic.nSmtpPort;
    account.bUseSslForPop3 = basic.nPop3Security;
    account.bUseSslForSmtp = basic.bSmtpTls;
    account.bDloadBody = basic.bDownloadBodies;
    account.POP3_keep_cache = basic.bKeepCache;
    account.sTypeOfCustomSoundNotification = basic.nSoundKind;
    account.sPathToCustomSound = basic.sWavePath;
    account.crColorOfBacground = colors.crBackground;
    account.crColorOfText = colors.crText;
    account.SMTPAuthentication_enable = smtp.bAuthentication;
    account.SMTPAuthentication_useCustom = smtp.bOwnLogin;
    account.SMTPAuthentication_user = smtp.sUser;
    account.SMTP_passwd = smtp.sPassword;
    account.bSMTPUseCRAM_MD5_OK = smtp.bCramMd5;
}

// Numbers run together would make 110 and 25 read like 1102 and 5, so a change of one
// could cancel out in the text; each part is ended instead.
QString CSetupEmailAccountBase::GetMoreSettingsState() const
{
    const CSetupEmailMoreSounds& basic = m_sheet.m_basic;
    const CSetupEmailMoreColors& colors = m_sheet.m_colors;
    const CSetupEmailMorePassword& smtp = m_sheet.m_password;
    QString state;
    // Twelve numbers, each closed by a comma: ports 110 and 25 give "110,25,", while 1102 and 5
    // give "1102,5,".
    for (const int number : {int(basic.bDownloadBodies), basic.nPop3Port, basic.nSmtpPort, basic.nSoundKind,
                             int(colors.crBackground), int(colors.crText), int(smtp.bAuthentication),
                             int(smtp.bCramMd5), int(smtp.bOwnLogin), basic.nPop3Security, int(basic.bSmtpTls),
                             int(basic.bKeepCache)})
        state += QString::number(number) + u',';
    // A text may itself contain commas or colons, so its length goes in front instead of a mark at
    // its end: "ab" and "c" give "2:ab1:c", but "a" and "bc" give "1:a2:bc".
    for (const QString& text : {basic.sWavePath, smtp.sUser, smtp.sPassword})
        state += QString::number(text.size()) + u':' + text;
    return state;
}

// Creates the controls under one group box, lays them out row by row and keeps pointers to those
// read later. Qt's parent links own the widgets, so the pointers must not be used after the page
// is gone.
QWidget* CSetupEmailAccountBase::BuildAccountFields(QWidget* page, const AccountFieldIds& ids)
{
    m_page = page;
    m_ids = ids;
    m_trackedChecks[0] = ids.enable;
    m_trackedChecks[1] = ids.prompt;
    const int texts[] = {ids.shortName, ids.interval, ids.userName, ids.email, ids.login, ids.password, ids.pop3, ids.smtp};
    // The eight ids exactly fill m_trackedTexts. Another text field needs a larger array too,
    // because std::copy does not check the target's size.
    std::copy(std::begin(texts), std::end(texts), std::begin(m_trackedTexts));
    auto* group = new QGroupBox(page);
    group->setObjectName(QStringLiteral("8042"));
    m_enable = new QCheckBox(QStringLiteral("$119 Check this account in background."), group);
    m_enable->setObjectName(QString::number(ids.enable));
    m_shortName = Edit(ids.shortName, group);
    m_interval = Edit(ids.interval, group);
    // Digits only, ten at most, and an empty field is accepted as well; the numeric range is left
    // to the code that reads the field.
    m_interval->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), m_interval));
    m_userName = Edit(ids.userName, group);
    m_email = Edit(ids.email, group);
    m_login = Edit(ids.login, group);
    m_password = Edit(ids.password, group);
    m_password->setEchoMode(QLineEdit::Password);
    m_prompt = new QCheckBox(QStringLiteral("$152 Prompt for pasword each time"), group);
    m_prompt->setObjectName(QString::number(ids.prompt));
    m_pop3 = Edit(ids.pop3, group);
    m_smtp = Edit(ids.smtp, group);

    auto* fields = new QGridLayout(group);
    int row = 0;
    fields->addWidget(m_enable, row++, 0, 1, 2);
    // The order here is the order on the page. A null label marks a control that carries its own
    // text and so stands alone in the second column.
    const std::pair<const char*, QWidget*> labelled[] = {
        {"$328 Enter short name for this account:", m_shortName},
        {"$120 Check for new messages every (seconds):", m_interval},
        {"$151 Your name (added to outgoing messages):", m_userName},
        {"$494 Your email address:", m_email},
        {"$150 Login (user name):", m_login},
        {"$122 Password:", m_password},
        {nullptr, m_prompt},
        {"$123 POP3 server:", m_pop3},
        {"$126 SMTP server:", m_smtp}};
    for (const auto& [label, control] : labelled) {
        if (label != nullptr) {
            auto* text = new QLabel(QString::fromUtf8(label), group);
            text->setBuddy(control);
            fields->addWidget(text, row, 0);
            // The label and its control share a row, so row moves on only after the control is
            // placed.
            fields->addWidget(control, row++, 1);
        } else {
            fields->addWidget(control, row++, 1);
        }
    }
    fields->setColumnStretch(1, 1);

    auto* iconGroup = new QGroupBox(QStringLiteral("$1302 Example of new-mail icon:"), group);
    iconGroup->setObjectName(QStringLiteral("8041"));
    auto* iconRow = new QHBoxLayout(iconGroup);
    static constexpr int iconIds[3] = {ID_ICON_NOW, ID_ICON_TWO, ID_ICON_LARGE};
    for (int i = 0; i < 3; ++i) {
        m_icons[i] = new QLabel(iconGroup);
        m_icons[i]->setObjectName(QString::number(iconIds[i]));
        iconRow->addWidget(m_icons[i]);
    }
    auto* change = new QPushButton(QStringLiteral("$368 Change..."), iconGroup);
    change->setObjectName(QString::number(ID_CHANGE_COLORS));
    iconRow->addWidget(change);
    iconRow->addStretch(1);
    auto* more = new QPushButton(QStringLiteral("$505 More settings"), group);
    more->setObjectName(QString::number(ID_MORE_SETTINGS));
    fields->addWidget(iconGroup, row++, 0, 1, 2);
    fields->addWidget(more, row++, 1, Qt::AlignRight);
    // By now row is one past the last used row; this empty row takes the spare height and keeps
    // the fields together at the top.
    fields->setRowStretch(row, 1);

    // Created last, when the controls named in ids already exist under the page.
    m_rules = new AccountFieldRules(page, ids);
    return group;
}

QWidget* CSetupEmailAccountBase::BuildCaption(QWidget* page, const QString& text)
{
    auto* caption = new CGradientStatic(text, page);
    caption->setObjectName(QStringLiteral("1029"));
    QFont captionFont = caption->font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.2);
    caption->setFont(captionFont);
    caption->setMinimumHeight(24);
    return caption;
}

// Draws the sample numbers in the sheet's current colours. The first sample is the current second
// plus one, so it lies between 1 and 60 and varies from call to call; the others stay 2 and 102.
// With all false only the first label is redrawn.
void CSetupEmailAccountBase::DrawExampleIcons(bool all)
{
    const int numbers[3] = {QTime::currentTime().second() + 1, 2, 102};
    for (int i = 0; i < (all ? 3 : 1); ++i) {
        const HICON icon = MakeNumberIcon(m_sheet.m_colors.crBackground, m_sheet.m_colors.crText, numbers[i]);
        m_icons[i]->setPixmap(QPixmap::fromImage(GetIconImage(icon)));
        // The pixmap holds its own copy of the image, so the icon handle can be released here;
        // without this each redraw would leak one.
        DestroyIcon(icon);
    }
}

void CSetupEmailAccountBase::ShowAccount(const EmailAccountSettings& account)
{
    m_enable->setChecked(account.bEnable != 0);
    m_shortName->setText(account.sShortName);
    // A stored interval of 0 counts as not set and is shown as 120 seconds.
    m_interval->setText(QString::number(account.iCoIleSekund == 0 ? kDefaultInterval : account.iCoIleSekund));
    m_userName->setText(account.sUserName);
    m_email->setText(account.sEmail);
    m_login->setText(account.sLogin);
    m_password->setText(account.POP3_passwd);
    m_prompt->setChecked(account.bPromptForPassword != 0);
    m_pop3->setText(account.sPOP3server);
    m_smtp->setText(account.sSMTPserver);
    // Comes after all values are set, so that the enabling follows the account now shown.
    m_rules->UpdateEnabling();
}

void CSetupEmailAccountBase::FillAccount(EmailAccountSettings& account) const
{
    account.bEnable = m_enable->isChecked() ? 1 : 0;
    account.sShortName = m_shortName->text();
    // toInt gives 0 for an empty field, which ShowAccount later displays as the default interval.
    account.iCoIleSekund = m_interval->text().toInt();
    account.sUserName = m_userName->text();
    account.sEmail = m_email->text();
    account.sLogin = m_login->text();
    account.POP3_passwd = m_password->text();
    account.bPromptForPassword = m_prompt->isChecked() ? 1 : 0;
    account.sPOP3server = m_pop3->text();
    account.sSMTPserver = m_smtp->text();
}

// Address, short name and POP3 server are required; the remaining fields may be empty. The empty
// test comes first, so the message about the address appears only for one that was typed. The test
// for '@' looks for its presence and nothing more.
BOOL CSetupEmailAccountBase::ValidateFields()
{
    if (m_email->text().isEmpty() || m_shortName->text().isEmpty() || m_pop3->text().isEmpty()) {
        DialogService::MessageBox(LangLine(kLangMissingFields), LangLine(kLangWarning), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    if (!m_email->text().contains(u'@')) {
        CMessageBox box(m_page);
        box.SetMessage(LangLine(kLangInvalidAddress), LangLine(kLangError), CMessageBox::KIND_ERROR,
                       CMessageBox::BUTTONS_OK, LangLine(kLangDontShowAgain));
        box.DoModal();
        // The address is focused and selected, so typing replaces it at once.
        m_email->setFocus();
        m_email->selectAll();
        return FALSE;
    }
    return TRUE;
}

// Runs the member sheet itself, so confirmed values stay in m_sheet until StoreMoreSettings copies
// them into a record. Confirming the sheet saves nothing to the registry here; that waits for the
// page's apply step.
BOOL CSetupEmailAccountBase::RunSheet(int startPage)
{
    m_sheet.m_nStartPage = startPage;
    if (m_sheet.DoModal() != IDOK)
        return FALSE;
    DrawExampleIcons(startPage == CSetupEmailMoreSettings::PAGE_COLORS);
    return TRUE;
}

// Asks the check to stop, then polls its flag every 10 ms for up to 1000 ms. The wait blocks the
// calling thread and handles no window messages. It ends at the deadline even if the flag is still
// set, so a return does not prove that the check has ended.
void CSetupEmailAccountBase::StopRunningMailCheck()
{
    if (!TheEmailData().bCheckRunning)
        return;
    StopMailCheck();
    const QDeadlineTimer deadline(kStopWaitMs);
    while (TheEmailData().bCheckRunning && !deadline.hasExpired())
        QThread::msleep(10);
}

void CSetupEmailAccountBase::RememberUserName() const
{
    // An empty name leaves the stored one alone, so the add page still has a name to suggest.
    if (!m_userName->text().isEmpty())
        WriteRegString(u"_Setup_Email_last_user_name", m_userName->text(), EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
}
