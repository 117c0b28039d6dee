/*
 * Builds the configuration dialog, fills it from the current user's registry values and writes
 * them back on OK. DoModal reloads the controls before showing them, and UpdateEnabled greys out
 * the fields whose check box is off. The speed limit is also held in memory, in m_heldLimit and in
 * the current DownloadRun; the constructor sets both, so the stored limit applies even if the
 * dialog is never shown, and OnOK replaces both.
 */
#include "upgrade/wizard/CConfigureDialog.h"

#include "upgrade/DownloadRun.h"

#include "foundation/RegistryAccess.h"
#include "foundation/ResourceStore.h"
#include "foundation/controls/CTrackLookButton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace LiveUpdate {
namespace {
constexpr UINT kWindowIcon = 8046;

QString MainValue(LPCWSTR name)
{
    return GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

void SetMainValue(LPCWSTR name, const QString& value)
{
    WriteRegString(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// Gives a widget its control id as object name, 1009 becoming "1009", and returns it with its own
// type so that the call can wrap a new expression in an initializer.
template <typename Widget>
Widget* Named(Widget* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}
} // namespace

CConfigureDialog::CConfigureDialog(QWidget* parent)
    : CResizableDialog(parent)
    , m_backgroundCheck(Named(new QCheckBox(u"$1460 Enable background live auto-update of Calvoro."_qs, this),
                              ID_BACKGROUND_CHECK))
    , m_limitLabel(Named(new QLabel(u"$1461 When downloading updates in background limit bandwitch to kb/s (0 - no "
                                    u"limit):"_qs,
                                    this),
                         ID_LIMIT_LABEL))
    , m_limit(Named(new QSpinBox(this), ID_LIMIT))
    , m_useProxy(Named(new QCheckBox(u"$1128 Use a proxy server for HTTP connections:"_qs, this), ID_USE_PROXY))
    , m_proxyServer(Named(new QLineEdit(this), ID_PROXY_SERVER))
    , m_proxyPort(Named(new QLineEdit(this), ID_PROXY_PORT))
{
    setWindowTitle(u"$86 Configuration"_qs);
    setWindowIcon(QIcon(ResourcePath(kWindowIcon, u"ICON"_qs, QString::fromUtf16(kMainProgramResources))));
    // A spin box goes up to 99 by default and would cut a limit of 500 down to that.
    m_limit->setRange(0, INT_MAX);
    // A negative stored value becomes 0, which means no limit.
    m_heldLimit = std::max<LONG>(0, ReadRegInt(u"UPGRADE_Max_kbs", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    DownloadRun::Current().backgroundLimit = m_heldLimit;
    m_limitLabel->setWordWrap(true);
    m_proxyPort->setValidator(new QIntValidator(0, 65535, m_proxyPort));

    auto* proxy = Named(new QGroupBox(u"$1127 Proxy server"_qs, this), 1016);
    auto* proxyLayout = new QGridLayout(proxy);
    proxyLayout->addWidget(m_useProxy, 0, 0, 1, 2);
    proxyLayout->addWidget(Named(new QLabel(u"$1129 Address of proxy server:"_qs, proxy), 1005), 1, 0);
    proxyLayout->addWidget(Named(new QLabel(u"$1130 Port:"_qs, proxy), 8043), 1, 1);
    proxyLayout->addWidget(m_proxyServer, 2, 0);
    proxyLayout->addWidget(m_proxyPort, 2, 1);
    proxyLayout->setColumnStretch(0, 3);
    proxyLayout->setColumnStretch(1, 1);

    auto* ok = Named(new CTrackLookButton(u"$50 OK"_qs, this), IDOK);
    ok->SetIcon(CTrackLookButton::ICON_OK, 20, 10);
    ok->setDefault(true);
    auto* cancel = Named(new CTrackLookButton(u"$51 Cancel"_qs, this), IDCANCEL);
    cancel->SetIcon(CTrackLookButton::ICON_CANCEL, 20, 16);
    connect(ok, &QPushButton::clicked, this, &CConfigureDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CConfigureDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(m_limitLabel, 1);
    limitRow->addWidget(m_limit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_backgroundCheck);
    layout->addLayout(limitRow);
    layout->addWidget(proxy);
    layout->addLayout(buttons);
    connect(m_backgroundCheck, &QCheckBox::toggled, this, &CConfigureDialog::UpdateEnabled);
    connect(m_useProxy, &QCheckBox::toggled, this, &CConfigureDialog::UpdateEnabled);
}

int CConfigureDialog::DoModal()
{
    // Loading on each showing discards edits left in the controls by an earlier Cancel.
    Load();
    return CResizableDialog::DoModal();
}

void CConfigureDialog::Load()
{
    // Taken from memory, not from the registry, so the box shows the limit that was handed to the
    // downloads.
    m_limit->setValue(m_heldLimit);
    // The stored value is a negative: 0 checks the box and 1 clears it. Empty or non-numeric text
    // converts to 0, so the check is then on, whereas the same text leaves the proxy off.
    m_backgroundCheck->setChecked(MainValue(u"UPGRADE_DoNot_BACKGROUND_CHECK").toInt() == 0);
    m_useProxy->setChecked(MainValue(u"PROXY_USE").toInt() != 0);
    m_proxyServer->setText(MainValue(u"PROXY_SERVER"));
    m_proxyPort->setText(MainValue(u"PROXY_PORT"));
    // toggled fires on a change of state, so a box that already had the loaded value would leave
    // its fields as they were; hence the direct call.
    UpdateEnabled();
}

void CConfigureDialog::UpdateEnabled()
{
    const bool background = m_backgroundCheck->isChecked();
    m_limitLabel->setEnabled(background);
    m_limit->setEnabled(background);
    m_proxyServer->setEnabled(m_useProxy->isChecked());
    m_proxyPort->setEnabled(m_useProxy->isChecked());
}

void CConfigureDialog::OnOK()
{
    SetMainValue(u"UPGRADE_DoNot_BACKGROUND_CHECK", m_backgroundCheck->isChecked() ? u"0"_qs : u"1"_qs);
    SetMainValue(u"UPGRADE_Max_kbs", QString::number(m_limit->value()));
    SetMainValue(u"PROXY_USE", m_useProxy->isChecked() ? u"1"_qs : u"0"_qs);
    // Saved even while the proxy is off and the fields are disabled, so switching it on again
    // brings the address and port back.
    SetMainValue(u"PROXY_SERVER", m_proxyServer->text());
    SetMainValue(u"PROXY_PORT", m_proxyPort->text());
    // Later downloads of this run use the new limit.
    m_heldLimit = m_limit->value();
    DownloadRun::Current().backgroundLimit = m_heldLimit;
    CResizableDialog::OnOK();
}

} // namespace LiveUpdate
