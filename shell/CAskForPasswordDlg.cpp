/*
 * Checks the access password and stays open until it is right or the user gives up. OnOK counts
 * the wrong entries, and at the third it shows the button that leads to the reminder question. A
 * right answer there ends this dialog with IDOK as well, so callers cannot tell the two ways
 * apart.
 */
#include "shell/CAskForPasswordDlg.h"

#include "platform/DialogService.h"
#include "shell/AccessDialogParts.h"
#include "shell/CAskForPasswordTip.h"
#include "foundation/LangLine.h"
#include "foundation/controls/CTrackLookButton.h"
#include "shell/SecurityPassword.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {
constexpr int kHintAfterFailures = 3;
constexpr int kLangInvalidPassword = 295;
constexpr int kLangWarning = 46;
constexpr UINT kForgotIcon = 267;
} // namespace

CAskForPasswordDlg::CAskForPasswordDlg(QWidget* parent)
    : CResizableDialog(parent)
{
    setWindowTitle(QStringLiteral("Calvoro"));
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    auto* prompt = new QLabel(QStringLiteral("$296 Enter password:"), this);
    prompt->setObjectName(QStringLiteral("1178"));
    m_password = AddAccessEntryField(this, true);
    QDialogButtonBox* buttons = AddAccessButtons(this, true);
    auto* forgot = new CTrackLookButton(QStringLiteral("$298 I forgot my password!"), this);
    forgot->SetIcon(kForgotIcon, 20, 16);
    m_forgot = forgot;
    m_forgot->setObjectName(QStringLiteral("3"));
    // Otherwise Enter could press this button instead of OK when it has the focus order's favour.
    m_forgot->setAutoDefault(false);
    connect(m_forgot, &QPushButton::clicked, this, &CAskForPasswordDlg::OnForgotPassword);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(prompt, 0, 1);
    layout->addWidget(m_password, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    layout->addWidget(m_forgot, 3, 0, 1, 2);
    // The window follows the layout's size hint, so hiding or showing the reminder button resizes
    // it without further code.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setSizeGripEnabled(false);
}

void CAskForPasswordDlg::OnInitDialog()
{
    // Counting starts anew each time the dialog is initialised, and the reminder button is hidden
    // again to match.
    m_failures = 0;
    FitWindowTitle(this);
    // The hint strip stays cut off until the third failure.
    m_forgot->hide();
    m_password->setFocus();
    raise();
    activateWindow();
}

void CAskForPasswordDlg::OnOK()
{
    if (CheckSecurityPassword(m_password->text())) {
        EndDialog(IDOK);
        return;
    }
    // The button is shown when the count reaches exactly 3 and is not hidden by later failures, so
    // it stays for the fourth and further attempts.
    ++m_failures;
    // The fixed-size layout grows the window by the strip of the hint button.
    if (m_failures == kHintAfterFailures)
        m_forgot->show();
    DialogService::MessageBox(LangLine(kLangInvalidPassword), LangLine(kLangWarning), MB_OK | MB_ICONERROR);
    m_password->setFocus();
}

void CAskForPasswordDlg::OnForgotPassword()
{
    CAskForPasswordTip tip(this);
    // Cancelling the question returns to the password entry; the failure count is unchanged.
    if (tip.DoModal() == IDOK)
        EndDialog(IDOK);
}
