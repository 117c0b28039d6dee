/*
 * Builds the proxy form in code and moves its three values between the controls and the user's
 * registry key. OnInitDialog loads them, sets which edits are enabled and takes the snapshot, in
 * that order. Ticking the box arrives through OnCommand and enables or greys the edits, and
 * OnApply writes the values back under the names they were loaded from.
 */
#include "settings/CSetupProxy.h"

#include "foundation/CBusyCursor.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "platform/WideText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
constexpr int kTrackedChecks[] = {CSetupProxy::ID_USE_PROXY};
constexpr int kTrackedTexts[] = {CSetupProxy::ID_SERVER, CSetupProxy::ID_PORT};
} // namespace

CSetupProxy::CSetupProxy(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), kTrackedTexts, int(std::size(kTrackedTexts)));
    SetApplyButton(ID_APPLY);

    QWidget* caption = AddPageCaption(QStringLiteral("$1127 Proxy server"), QStringLiteral("1182"));

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("8041"));
    m_useProxy = new QCheckBox(QStringLiteral("$1128 Use a proxy server for HTTP connections:"), group);
    m_useProxy->setObjectName(QString::number(ID_USE_PROXY));
    auto* serverLabel = new QLabel(QStringLiteral("$1129 Address of proxy server:"), group);
    serverLabel->setObjectName(QStringLiteral("8042"));
    m_server = new QLineEdit(group);
    m_server->setObjectName(QString::number(ID_SERVER));
    auto* portLabel = new QLabel(QStringLiteral("$1130 Port:"), group);
    portLabel->setObjectName(QStringLiteral("8043"));
    m_port = new QLineEdit(group);
    m_port->setObjectName(QString::number(ID_PORT));
    // The pattern accepts an empty field and digits of any length, so 99999 can be typed as well
    // as 8080; there is no range check here.
    m_port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_port));
    m_port->setMaximumWidth(90);
    serverLabel->setBuddy(m_server);
    portLabel->setBuddy(m_port);

    auto* fields = new QGridLayout(group);
    fields->addWidget(m_useProxy, 0, 0, 1, 2);
    fields->addWidget(serverLabel, 1, 0);
    fields->addWidget(m_server, 1, 1);
    fields->addWidget(portLabel, 2, 0);
    fields->addWidget(m_port, 2, 1, Qt::AlignLeft);
    fields->setColumnStretch(1, 1);
    fields->setRowStretch(3, 1);

    QPushButton* apply = AddApplyButton();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(group, 1);
    layout->addWidget(apply, 0, Qt::AlignRight);
}

void CSetupProxy::OnInitDialog()
{
    CRegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_QUERY_VALUE)) {
        // A missing value counts as 0 and leaves the box clear. OnApply stores the flag as the
        // text "1" or "0", which GetInt reads back as a number.
        m_useProxy->setChecked(key.GetInt(u"PROXY_USE", 0) != 0);
        m_server->setText(key.GetString(u"PROXY_SERVER"));
        m_port->setText(key.GetString(u"PROXY_PORT"));
    }
    // Called even when the key could not be opened, so the edits still match the box.
    EnableEdits();
    // Must follow the loading, so that the snapshot holds the stored values and not the blank
    // controls.
    TakeSnapshot();
}

// Greyed edits keep their text and OnApply still stores it, so switching the proxy off does not
// lose the server and port.
void CSetupProxy::EnableEdits()
{
    m_server->setEnabled(m_useProxy->isChecked());
    m_port->setEnabled(m_useProxy->isChecked());
}

void CSetupProxy::OnCommand(int id)
{
    if (id == ID_USE_PROXY)
        EnableEdits();
    CSetupModalPage::OnCommand(id);
}

BOOL CSetupProxy::OnApply()
{
    CBusyCursor busy(this);
    CRegistryKey key;
    // The chain stops at the first failure: saved is true only when the key opened and all three
    // writes succeeded.
    const bool saved = key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_SET_VALUE) &&
                       key.WriteString(u"PROXY_USE", m_useProxy->isChecked() ? u"1" : u"0") &&
                       key.WriteString(u"PROXY_SERVER", Wide(m_server->text())) &&
                       key.WriteString(u"PROXY_PORT", Wide(m_port->text()));
    // Ends the busy state before the result is reported instead of at the end of the scope.
    busy.Restore();
    return ReportSaved(saved);
}

BOOL CSetupProxy::ApplyOnOk()
{
    return PostApplyCommand();
}
