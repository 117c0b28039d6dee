/*
 * Loads and saves the default mobile device: its address, length limit, SMTP server and login.
 * Most values sit in fields of the page, but the login sits in m_sheet, a settings sheet reduced
 * to its SMTP page and opened by the authentication button. GetExtraState adds that login to the
 * page's state, because the tracked controls don't include it. OnApply checks the port first, then
 * protects the password, and writes the values one after another until one fails.
 */
#include "settings/rules/CSetupReminderMobileDevice.h"

#include "foundation/CBusyCursor.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/controls/CTrackLookButton.h"
#include "platform/DataProtection.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "platform/WideText.h"
#include "settings/general/PageControls.h"

#include <QPushButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int kLangWrongAddress = 490;
constexpr int kLangError = 45;
constexpr int kLangPortRange = 9062;
constexpr int kLangMoreSettings = 505;
// TLS is the one check box of the page itself; the authentication switch is in the sheet and
// counts through GetExtraState.
constexpr int kTrackedChecks[] = {CSetupReminderMobileDevice::ID_TLS};
constexpr int kTrackedTexts[] = {CSetupReminderMobileDevice::ID_TO, CSetupReminderMobileDevice::ID_MAX_LENGTH,
                                 CSetupReminderMobileDevice::ID_FROM, CSetupReminderMobileDevice::ID_SERVER,
                                 CSetupReminderMobileDevice::ID_PORT};
// Examples shown in empty fields; they are never stored.
const QString kExampleServer = QStringLiteral("smtp.example.com");
const QString kExampleSender = QStringLiteral("your.name@example.com");
} // namespace

// Lays out the page and puts the sheet into its one-page form. Values come later, in OnInitDialog.
CSetupReminderMobileDevice::CSetupReminderMobileDevice(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), kTrackedTexts, int(std::size(kTrackedTexts)));
    SetApplyButton(ID_APPLY);
    QWidget* caption = AddPageCaption(QStringLiteral("$485 Details of your mobile device."));

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("8041"));
    m_to = NewLineEdit(group, ID_TO);
    m_maxLength = NewLineEdit(group, ID_MAX_LENGTH, true);
    m_from = NewLineEdit(group, ID_FROM);
    // A placeholder is not part of text(), so an empty field is saved as empty and not as the
    // example.
    m_from->setPlaceholderText(kExampleSender);
    m_server = NewLineEdit(group, ID_SERVER);
    m_server->setPlaceholderText(kExampleServer);
    m_port = NewLineEdit(group, ID_PORT, true);
    // Five digits are enough for 65535 but also let 99999 through, so OnApply still checks the
    // range.
    m_port->setMaxLength(5);
    m_tls = NewCheckBox(group, ID_TLS, "$159 Use secure SSL/TLS connection");
    CTrackLookButton* authentication =
        NewIconButton(group, ID_AUTHENTICATION, "$1426 SMTP authentication", 8025, 20, 16);

    auto* grid = new QGridLayout(group);
    // Places a label in column 0 and its field in column 1, and makes the field the label's buddy.
    // The rows must stay below 5, where the TLS box and the button begin.
    const auto addRow = [&](int row, const char* labelRef, QWidget* field) {
        QLabel* label = NewLabel(group, 0, labelRef);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
    };
    addRow(0, "$493 Email address of your mobile device:", m_to);
    addRow(1, "$496 Maximum length of message (in characters) 0 - no limit:", m_maxLength);
    addRow(2, "$494 Your email address:", m_from);
    addRow(3, "$495 SMTP server of your email account:", m_server);
    addRow(4, "$155 SMTP port (default 25):", m_port);
    grid->addWidget(m_tls, 5, 0, 1, 2);
    grid->addWidget(authentication, 6, 0, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(7, 1);

    QPushButton* apply = AddApplyButton();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(group, 1);
    layout->addWidget(apply);

    // The sheet is limited to the SMTP page and its own login is forced, since a mobile device has
    // no POP3 login that could be shared.
    m_sheet.SetSmtpOnly();
    m_sheet.m_password.bOwnLoginForced = 1;
}

// Fills the fields and the sheet's login from the registry. Both must be complete before the
// snapshot, as the login is part of the compared state.
void CSetupReminderMobileDevice::OnInitDialog()
{
    CRegistryKey key;
    key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_QUERY_VALUE);
    m_to->setText(key.GetString(u"_FORWARD_TO_MOBILE_to"));
    m_maxLength->setText(key.GetString(u"_FORWARD_TO_MOBILE_max_message_lenght"));
    m_from->setText(key.GetString(u"_FORWARD_TO_MOBILE_from"));
    m_server->setText(key.GetString(u"_FORWARD_TO_MOBILE_SMTPserver"));
    // The port and the TLS switch are numbers in the registry, while the length limit is kept as
    // text; OnApply writes them in the same forms. An absent port shows as 25.
    m_port->setText(QString::number(key.GetDword(u"_FORWARD_TO_MOBILE_SMTPport", 25)));
    m_tls->setChecked(key.GetDword(u"_FORWARD_TO_MOBILE_SMTPssl", 0) != 0);
    CSetupEmailMorePassword& login = m_sheet.m_password;
    // Brings any stored number other than 0 down to 1, so GetExtraState and the sheet see just two
    // values.
    login.bAuthentication = key.GetInt(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH", 0) != 0 ? 1 : 0;
    login.bOwnLogin = 1;
    login.sUser = key.GetString(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_user");
    const QString stored = key.GetString(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_password");
    // A value that does not unprotect was written in plain text by an older version; the
    // next Apply stores it protected.
    if (!UnprotectSecretFromBase64(stored, login.sPassword))
        login.sPassword = stored;
    m_sheet.setWindowTitle(LangLine(kLangMoreSettings));
    TakeSnapshot();
    UpdateApplyButton(ID_APPLY);
}

// Joins the login into one text, the switch first: user "ann" with password "x" and authentication
// on gives "1annx". The text holds the password in clear, so it must not be logged or stored.
QString CSetupReminderMobileDevice::GetExtraState() const
{
    const CSetupEmailMorePassword& login = m_sheet.m_password;
    return (login.bAuthentication ? u"1"_qs : u"0"_qs) + login.sUser + login.sPassword;
}

void CSetupReminderMobileDevice::OnCommand(int id)
{
    if (id == ID_AUTHENTICATION) {
        // DoModal returns once the sheet is closed. Its result is not looked at, so the notice
        // below is posted after Cancel as well as after OK.
        m_sheet.DoModal();
        PostMessage(GetSafeHwnd(), WM_SETTINGS_CHANGED, ID_APPLY, 0);
    }
    CSetupModalPage::OnCommand(id);
}

BOOL CSetupReminderMobileDevice::OnApply()
{
    // toInt clears the flag for an empty or non-numeric field, and 0 or 65536 fails the range. The
    // refusal comes before anything is written and leaves the focus on the port.
    bool portValid = false;
    const int port = m_port->text().toInt(&portValid);
    if (!portValid || port < 1 || port > 65535) {
        DialogService::MessageBox(LangLine(kLangPortRange), LangLine(kLangError), MB_OK | MB_ICONERROR);
        m_port->setFocus();
        return FALSE;
    }
    // This is a warning only: after the box is closed, saving goes on with the address as typed.
    if (!m_to->text().contains(u'@'))
        DialogService::MessageBox(LangLine(kLangWrongAddress), LangLine(kLangError), MB_OK | MB_ICONERROR);
    const CSetupEmailMorePassword& login = m_sheet.m_password;
    const QString password = ProtectSecretToBase64(login.sPassword);
    // A password that could not be protected is not stored at all, never in clear.
    const bool passwordProtected = login.sPassword.isEmpty() || !password.isEmpty();
    CBusyCursor busy(this);
    CRegistryKey key;
    // The chain stops at the first failure, and values written before it stay. The password comes
    // last, behind passwordProtected: if protecting failed, the old password stays in the
    // registry, the other fields are already updated, and the result is reported as not saved.
    const bool saved =
        key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_SET_VALUE) &&
        key.WriteString(u"_FORWARD_TO_MOBILE_to", Wide(m_to->text())) &&
        key.WriteString(u"_FORWARD_TO_MOBILE_SMTPserver", Wide(m_server->text())) &&
        key.WriteDword(u"_FORWARD_TO_MOBILE_SMTPport", DWORD(port)) &&
        key.WriteDword(u"_FORWARD_TO_MOBILE_SMTPssl", m_tls->isChecked() ? 1 : 0) &&
        key.WriteString(u"_FORWARD_TO_MOBILE_from", Wide(m_from->text())) &&
        key.WriteString(u"_FORWARD_TO_MOBILE_max_message_lenght", Wide(m_maxLength->text())) &&
        key.WriteString(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH", login.bAuthentication ? u"1" : u"0") &&
        key.WriteString(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_user", Wide(login.sUser)) && passwordProtected &&
        key.WriteString(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_password", Wide(password));
    busy.Restore();
    return ReportSaved(saved);
}
