#include "shell/CAskForPasswordAgain.h"

#include "platform/DialogService.h"
#include "shell/LangLine.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kLangDifferent = 303;
constexpr int kLangWarning = 46;
} // namespace

CAskForPasswordAgain::CAskForPasswordAgain(const QString& firstEntry, QWidget* parent)
    : CResizableDialog(parent)
    , m_firstEntry(firstEntry)
{
    setWindowTitle(QStringLiteral("$302 Please enter your password once again (to confirm):"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("1009"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("$50 OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAskForPasswordAgain::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_password);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

void CAskForPasswordAgain::OnOK()
{
    if (m_password->text() == m_firstEntry) {
        EndDialog(IDOK);
        return;
    }
    DialogService::MessageBox(LangLine(kLangDifferent), LangLine(kLangWarning), MB_OK | MB_ICONWARNING);
    EndDialog(IDCANCEL);
}
