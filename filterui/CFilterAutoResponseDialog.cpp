/*
 * Edits the reply text and its two options in members that the caller sets before opening and
 * reads afterwards. OnInitDialog copies them to the controls and OnOK copies them back, so a
 * cancel leaves them unchanged.
 */
#include "filterui/CFilterAutoResponseDialog.h"

#include "filterui/DialogButtons.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// The text field takes plain text only, so pasted formatting is dropped. Its group has the only
// stretch factor and takes the extra height when the dialog grows.
CFilterAutoResponseDialog::CFilterAutoResponseDialog(QWidget* parent) : CResizableDialog(parent)
{
    setWindowTitle(QStringLiteral("$103 Additional settings"));
    auto* group = new QGroupBox(QStringLiteral("$1192 Enter text that should be sent in response:"), this);
    group->setObjectName(QStringLiteral("1192"));
    m_text = new QPlainTextEdit(group);
    m_text->setObjectName(QStringLiteral("1009"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_text);
    m_ask = new QCheckBox(QStringLiteral("$1193 Ask for confirmation before sending auto-response."), this);
    m_ask->setObjectName(QStringLiteral("1045"));
    m_report = new QCheckBox(
        QStringLiteral("$1194 Show information if Calvoro was or not successful in sending response."), this);
    m_report->setObjectName(QStringLiteral("1046"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(m_ask);
    layout->addWidget(m_report);
    layout->addWidget(MakeOkCancelButtons(this));
}

void CFilterAutoResponseDialog::OnInitDialog()
{
    m_text->setPlainText(m_responseText);
    m_ask->setChecked(m_askFirst);
    m_report->setChecked(m_reportResult);
}

void CFilterAutoResponseDialog::OnOK()
{
    // The text is taken exactly as typed, without a check, so an empty answer is accepted and
    // stored as empty.
    m_responseText = m_text->toPlainText();
    m_askFirst = m_ask->isChecked();
    m_reportResult = m_report->isChecked();
    CResizableDialog::OnOK();
}
