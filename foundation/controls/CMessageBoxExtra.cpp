/*
 * Builds and runs a Yes/No warning with an option check box. The setters store what to show,
 * OnInitDialog copies it into the controls, and OnOK takes the check state back, so the setters
 * belong before DoModal and GetCheck after it. KeepsState decides for loading and saving alike
 * whether the registry takes part.
 */
#include "foundation/controls/CMessageBoxExtra.h"

#include "foundation/CLang.h"
#include "foundation/controls/CMessageBox.h"
#include "foundation/controls/CTrackLookButton.h"
#include "foundation/RegistryAccess.h"
#include "platform/WideText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {
constexpr int kLangYes = 195;
constexpr int kLangNo = 196;
constexpr int kIconSize = 32;
} // namespace

CMessageBoxExtra::CMessageBoxExtra(QWidget* parent)
    : CResizableDialog(parent)
{
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("1208"));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kIconSize, kIconSize));
    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName(QStringLiteral("1205"));
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setWordWrap(true);
    m_textLabel->setMinimumWidth(320);
    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("1045"));
    auto* yes = new CTrackLookButton(this);
    yes->SetIcon(CTrackLookButton::ICON_OK, 20, 10);
    m_yes = yes;
    m_yes->setObjectName(QStringLiteral("1"));
    m_yes->setDefault(true);
    auto* no = new CTrackLookButton(this);
    no->SetIcon(CTrackLookButton::ICON_CANCEL, 20, 16);
    m_no = no;
    m_no->setObjectName(QStringLiteral("2"));
    connect(m_yes, &QPushButton::clicked, this, &CMessageBoxExtra::accept);
    connect(m_no, &QPushButton::clicked, this, &CMessageBoxExtra::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_yes);
    buttons->addWidget(m_no);
    buttons->addStretch(1);
    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0);
    grid->addWidget(m_textLabel, 0, 1);
    grid->addWidget(m_check, 1, 0, 1, 2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // Spare height goes to the text row, so the check box and buttons stay at the bottom when the
    // dialog grows.
    grid->setRowStretch(0, 1);
}

void CMessageBoxExtra::SetText(const QString& text)
{
    m_text = text;
}

void CMessageBoxExtra::SetCheckText(const QString& checkText)
{
    m_checkText = checkText;
}

void CMessageBoxExtra::SetValueName(const QString& valueName)
{
    m_valueName = valueName;
}

// Unlike the texts, the state reaches the check box at once; when KeepsState holds, OnInitDialog
// still replaces it with the stored one.
void CMessageBoxExtra::SetCheck(BOOL checked)
{
    m_checked = checked != FALSE;
    m_check->setChecked(m_checked);
}

void CMessageBoxExtra::SetFixedOption(BOOL fixed)
{
    m_fixed = fixed != FALSE;
}

BOOL CMessageBoxExtra::GetCheck() const
{
    return m_checked ? TRUE : FALSE;
}

// An empty name or a fixed option turns off both the read and the write, so a fixed option cannot
// overwrite an answer stored earlier.
bool CMessageBoxExtra::KeepsState() const
{
    return !m_valueName.isEmpty() && !m_fixed;
}

void CMessageBoxExtra::OnInitDialog()
{
    setWindowTitle(QGuiApplication::applicationDisplayName());
    m_textLabel->setText(m_text);
    m_check->setText(m_checkText);
    // Loading comes before the check box is set, as the stored value overrides SetCheck; any
    // nonzero number counts as checked.
    if (KeepsState())
        m_checked = GetRegInt(Wide(m_valueName), CMessageBox::CONFIRMATIONS_KEY,
                              HKEY_CURRENT_USER)
                    != 0;
    m_check->setChecked(m_checked);
    m_check->setEnabled(!m_fixed);
    m_yes->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    m_no->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
    m_yes->setText(QString::fromUtf16(GetLangText(kLangYes)));
    m_no->setText(QString::fromUtf16(GetLangText(kLangNo)));
}

void CMessageBoxExtra::OnOK()
{
    // Clicking the check box does not change m_checked by itself; it is taken over here, so after
    // No GetCheck still gives the state the box opened with.
    m_checked = m_check->isChecked();
    if (KeepsState())
        WriteRegInt(Wide(m_valueName), m_checked ? 1 : 0, CMessageBox::CONFIRMATIONS_KEY,
                    HKEY_CURRENT_USER);
    CResizableDialog::OnOK();
}
