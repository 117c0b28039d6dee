/*
 * Shows the SMTP login fields in controls and reads them back, with the enabled state of the
 * controls derived from the check box, the radio buttons and bOwnLoginForced. The caller fills the
 * public fields, calls ShowValues, and calls StoreValues to take over what the user entered.
 * UpdateEnabling runs after each click and at the end of ShowValues, because setting a button from
 * code emits no clicked signal.
 */
#include "settings/CSetupEmailMorePassword.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

CSetupEmailMorePassword::CSetupEmailMorePassword(QWidget* parent)
    : QWidget(parent)
{
    m_authentication = new QCheckBox(
        QStringLiteral("$1427 My SMTP server requires password authentication to send e-mails."), this);
    m_authentication->setObjectName(QString::number(ID_AUTHENTICATION));
    // Both radio buttons have the page as parent, which makes them one exclusive group without a
    // QButtonGroup.
    m_sameLogin = new QRadioButton(
        QStringLiteral("$1428 Use user name and password same as defined for POP3 account."), this);
    m_sameLogin->setObjectName(QString::number(ID_SAME_LOGIN));
    m_ownLogin = new QRadioButton(QStringLiteral("$1429 Use those settings:"), this);
    m_ownLogin->setObjectName(QString::number(ID_OWN_LOGIN));
    m_userLabel = new QLabel(QStringLiteral("$943 User name:"), this);
    m_userLabel->setObjectName(QStringLiteral("1394"));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QString::number(ID_USER));
    m_passwordLabel = new QLabel(QStringLiteral("$122 Password:"), this);
    m_passwordLabel->setObjectName(QStringLiteral("1395"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QString::number(ID_PASSWORD));
    // Masks the display only; text() still returns the real password for StoreValues.
    m_password->setEchoMode(QLineEdit::Password);
    m_cramMd5 = new QCheckBox(QStringLiteral("$1430 Use secure CRAM-MD5 authentication if available."), this);
    m_cramMd5->setObjectName(QString::number(ID_CRAM_MD5));

    auto* login = new QGridLayout;
    // The left margin of 24 indents the fields under the radio button they depend on.
    login->setContentsMargins(24, 0, 0, 0);
    login->addWidget(m_userLabel, 0, 0);
    login->addWidget(m_user, 0, 1);
    login->addWidget(m_passwordLabel, 1, 0);
    login->addWidget(m_password, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_authentication);
    layout->addWidget(m_sameLogin);
    layout->addWidget(m_ownLogin);
    layout->addLayout(login);
    layout->addWidget(m_cramMd5);
    layout->addStretch(1);

    connect(m_authentication, &QCheckBox::clicked, this, &CSetupEmailMorePassword::UpdateEnabling);
    connect(m_sameLogin, &QRadioButton::clicked, this, &CSetupEmailMorePassword::UpdateEnabling);
    connect(m_ownLogin, &QRadioButton::clicked, this, &CSetupEmailMorePassword::UpdateEnabling);
}

void CSetupEmailMorePassword::ShowValues()
{
    // Has to precede the radio buttons below, which are set from bOwnLogin. The forced value is
    // written to the field itself, not just shown.
    if (bOwnLoginForced)
        bOwnLogin = 1;
    m_authentication->setChecked(bAuthentication != 0);
    // Qt ignores unchecking the checked button of an exclusive group; checking the other one
    // clears it. Going from own to same login, this call does nothing and the next one switches
    // both.
    m_ownLogin->setChecked(bOwnLogin != 0);
    m_sameLogin->setChecked(bOwnLogin == 0);
    m_user->setText(sUser);
    m_password->setText(sPassword);
    m_cramMd5->setChecked(bCramMd5 != 0);
    UpdateEnabling();
}

void CSetupEmailMorePassword::StoreValues()
{
    bAuthentication = m_authentication->isChecked() ? 1 : 0;
    bOwnLogin = m_ownLogin->isChecked() ? 1 : 0;
    sUser = m_user->text();
    sPassword = m_password->text();
    bCramMd5 = m_cramMd5->isChecked() ? 1 : 0;
}

// Fields that do not apply are disabled but keep their contents, which are stored too.
void CSetupEmailMorePassword::UpdateEnabling()
{
    const bool on = m_authentication->isChecked();
    m_cramMd5->setEnabled(on);
    // With a forced own login the radio buttons stay disabled, but authentication itself can still
    // be switched off.
    m_sameLogin->setEnabled(on && !bOwnLoginForced);
    m_ownLogin->setEnabled(on && !bOwnLoginForced);
    // isChecked does not depend on the enabled state, so with a forced own login the name and
    // password fields are usable although their radio button is disabled.
    const bool own = on && m_ownLogin->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(m_userLabel), static_cast<QWidget*>(m_user),
                             static_cast<QWidget*>(m_passwordLabel), static_cast<QWidget*>(m_password)})
        control->setEnabled(own);
}
