/*
 * Asks for the address, friendly name and message length limit of one mobile device. The members
 * m_strEmail, m_nMaxChars and m_strFriendlyName carry the values both ways: OnInitDialog copies
 * them into the fields, and OnOK copies the fields back once they pass its checks. Cancel leaves
 * the members as they were.
 */
#include "settings/rules/CSetupAddEditExtraMobileDevice.h"

#include "foundation/controls/CTrackLookButton.h"
#include "foundation/LangLine.h"
#include "foundation/Utilities.h"
#include "platform/DialogService.h"
#include "settings/general/PageControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int kLangCaption = 1208;
constexpr int kLangWrongAddress = 490;
constexpr int kLangError = 45;
} // namespace

CSetupAddEditExtraMobileDevice::CSetupAddEditExtraMobileDevice(QWidget* parent)
    : CResizableDialog(parent)
{
    m_email = NewLineEdit(this, ID_EMAIL);
    m_maxChars = NewLineEdit(this, ID_MAX_CHARS, true);
    // Nine digits give at most 999999999, which fits a 32-bit int; with ten digits the conversion
    // in OnOK could overflow and fail.
    m_maxChars->setMaxLength(9);
    m_friendlyName = NewLineEdit(this, ID_FRIENDLY_NAME);
    QPushButton* ok = NewButton(this, IDOK, "$50 &OK");
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    QPushButton* cancel = NewButton(this, IDCANCEL, "$51 &Cancel");
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    const auto addRow = [&](int row, const char* labelRef, QLineEdit* field) {
        QLabel* label = NewLabel(this, 0, labelRef);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
    };
    addRow(0, "$493 Email address of your mobile device:", m_email);
    addRow(1, "$497 Friendly name of this device:", m_friendlyName);
    addRow(2, "$496 Maximum length of message (in characters) 0 - no limit:", m_maxChars);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(460);
}

void CSetupAddEditExtraMobileDevice::OnInitDialog()
{
    setWindowTitle(LangLine(kLangCaption));
    m_email->setText(m_strEmail);
    m_maxChars->setText(QString::number(m_nMaxChars));
    m_friendlyName->setText(m_strFriendlyName);
}

void CSetupAddEditExtraMobileDevice::OnOK()
{
    // The test asks only for an @ somewhere in the text.
    if (!m_email->text().contains(u'@')) {
        DialogService::MessageBox(LangLine(kLangWrongAddress), LangLine(kLangError), MB_OK | MB_ICONERROR);
        m_email->setFocus();
        return;
    }
    if (m_friendlyName->text().isEmpty()) {
        PlayAlertBeep();
        m_friendlyName->setFocus();
        return;
    }
    bool number = false;
    // The flag is needed because a failed conversion, as with an empty field, also returns 0, and
    // 0 is a valid entry that stands for no limit.
    const int maxChars = m_maxChars->text().toInt(&number);
    if (!number) {
        DialogService::MessageBox(QStringLiteral("Please enter an integer."), QString(), MB_OK | MB_ICONWARNING);
        m_maxChars->setFocus();
        return;
    }
    // Reached only when all three checks have passed, so a refused entry never leaves the members
    // half updated.
    m_strEmail = m_email->text();
    m_nMaxChars = maxChars;
    m_strFriendlyName = m_friendlyName->text();
    CResizableDialog::OnOK();
}
