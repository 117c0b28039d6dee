/*
 * Asks for one line of text. SetText stores it, OnInitDialog puts it into the edit field, and OnOK
 * copies the edited text back for GetText, so m_text is both the input and the result.
 */
#include "foundation/controls/CParamsDialog.h"
#include "foundation/controls/CTrackLookButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CParamsDialog::CParamsDialog(QWidget* parent)
    : CResizableDialog(parent)
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("1009"));
    m_edit->setMinimumWidth(300);
    auto* ok = new CTrackLookButton(QStringLiteral("$50 OK"), this);
    ok->SetIcon(CTrackLookButton::ICON_OK, 20, 10);
    m_ok = ok;
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    auto* cancel = new CTrackLookButton(QStringLiteral("$51 Cancel"), this);
    cancel->SetIcon(CTrackLookButton::ICON_CANCEL, 20, 16);
    m_cancel = cancel;
    m_cancel->setObjectName(QStringLiteral("2"));
    connect(m_ok, &QPushButton::clicked, this, &CParamsDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CParamsDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_edit);
    // The stretch between field and buttons takes the spare height, keeping the field at the top
    // and the buttons at the bottom.
    column->addStretch(1);
    column->addLayout(buttons);
}

void CParamsDialog::SetText(const QString& text)
{
    m_text = text;
}

void CParamsDialog::OnInitDialog()
{
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    m_edit->setText(m_text);
}

void CParamsDialog::OnOK()
{
    // Edits stay in the field until this copy, which is why Cancel leaves the caller's text
    // untouched.
    m_text = m_edit->text();
    CResizableDialog::OnOK();
}
