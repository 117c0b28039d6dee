/*
 * Builds a small form in code and carries its two values between the public members and the
 * controls. Callers fill the members, run exec() and read them back when it reports acceptance;
 * cancelling leaves them as they were.
 */
#include "plugins/calendar/views/CCalendarPrintOptions.h"

#include "foundation/HostLanguageText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CCalendarPrintOptions::CCalendarPrintOptions(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("516"));
    setWindowTitle(HostLanguageText::Get(2066));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("3073"));
    form->addRow(HostLanguageText::Get(2067), m_title);
    layout->addLayout(form);
    m_private = new QCheckBox(HostLanguageText::Get(2068), this);
    m_private->setObjectName(QStringLiteral("3074"));
    layout->addWidget(m_private);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(HostLanguageText::Get(50));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setText(HostLanguageText::Get(51));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    // QDialog::accept is virtual, so the OK button reaches the override below.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CCalendarPrintOptions::exec()
{
    // Reloading on each run drops text typed before an earlier cancel.
    m_title->setText(m_strTitle);
    m_private->setChecked(m_bPrintPrivate);
    return QDialog::exec();
}

void CCalendarPrintOptions::accept()
{
    // The members are written before the base call, which ends exec() and emits accepted, so
    // whoever reacts finds the new values.
    m_strTitle = m_title->text();
    m_bPrintPrivate = m_private->isChecked();
    QDialog::accept();
}
