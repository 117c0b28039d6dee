/*
 * Asks for one password and writes it through the caller's pointer. The constructor builds the
 * controls, OnInitDialog empties the target and brings the window to the front, and OnOK stores
 * the typed text before it ends the dialog with IDOK. The pointer is kept but not owned, so the
 * string must outlive the dialog.
 */
#include "mailui/serverops/CEmailPasswordPromptDlg.h"

#include "foundation/controls/CGradientStatic.h"
#include "foundation/controls/CTrackLookButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr UINT kOkIcon = 173;
constexpr UINT kCancelIcon = 8007;

CTrackLookButton* Button(const QString& text, const char* id, UINT icon, QWidget* parent)
{
    auto* button = new CTrackLookButton(text, parent);
    button->setObjectName(QString::fromLatin1(id));
    button->SetIcon(icon, 16, 16);
    return button;
}
} // namespace

CEmailPasswordPromptDlg::CEmailPasswordPromptDlg(QString* password, const QString& prompt, QWidget* parent)
    : CResizableDialog(parent)
    , m_password(password)
    , m_prompt(prompt)
{
    setObjectName(QStringLiteral("340"));
    setWindowTitle(QStringLiteral("$23 E-mail checker"));
    m_caption = new CGradientStatic(this);
    m_caption->setObjectName(QStringLiteral("8041"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("1173"));
    m_edit->setEchoMode(QLineEdit::Password);
    auto* ok = Button(QStringLiteral("$50 OK"), "1", kOkIcon, this);
    auto* cancel = Button(QStringLiteral("$51 Cancel"), "2", kCancelIcon, this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
}

void CEmailPasswordPromptDlg::OnInitDialog()
{
    if (m_password == nullptr) {
        // Ending waits for the event loop's next turn, so the dialog is not ended in the middle of
        // its own initialisation.
        QTimer::singleShot(0, this, [this] { EndDialog(IDOK); });
        return;
    }
    // Emptied first, so a cancelled prompt leaves an empty string and not an earlier password.
    m_password->clear();
    m_caption->SetText(m_prompt);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // A window not shown yet reports a default size; the prompt takes its layout's.
    const QSize wanted = sizeHint();
    // 420 is a floor for the width: a hint of 300 gives 420, a hint of 500 stays 500.
    resize(std::max(wanted.width(), 420), wanted.height());
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
        m_edit->setFocus();
    });
}

void CEmailPasswordPromptDlg::OnOK()
{
    if (m_password)
        *m_password = m_edit->text();
    EndDialog(IDOK);
}
