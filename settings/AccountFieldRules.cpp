/*
 * Ties an account page's fields together by watching the page's controls, which it finds by their
 * numeric ids. Clicks on the two switches enable or disable fields, and focus changes on three of
 * the edits trigger the corrections and proposals in eventFilter. The object is a child of the
 * page and keeps plain pointers to its controls, so the page must have created them all before
 * constructing it.
 */
#include "settings/AccountFieldRules.h"

#include "foundation/LangLine.h"
#include "foundation/controls/CMessageBox.h"
#include "settings/SmtpServerDetection.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>

namespace {
constexpr int kLangPromptHint = 153;
constexpr int kLangInfo = 404;
constexpr int kLangDontShowAgain = 427;

template <typename T>
T* Control(QWidget* page, int id)
{
    return page->findChild<T*>(QString::number(id));
}
} // namespace

AccountFieldRules::AccountFieldRules(QWidget* page, const AccountFieldIds& ids)
    : QObject(page)
    , m_page(page)
    , m_ids(ids)
    , m_enable(Control<QCheckBox>(page, ids.enable))
    , m_prompt(Control<QCheckBox>(page, ids.prompt))
    , m_interval(Control<QLineEdit>(page, ids.interval))
    , m_email(Control<QLineEdit>(page, ids.email))
    , m_login(Control<QLineEdit>(page, ids.login))
    , m_password(Control<QLineEdit>(page, ids.password))
{
    m_interval->installEventFilter(this);
    m_email->installEventFilter(this);
    m_login->installEventFilter(this);
    // clicked fires for the user's clicks but not for setChecked, so a page that sets the switches
    // from code has to call UpdateEnabling itself.
    connect(m_enable, &QCheckBox::clicked, this, &AccountFieldRules::UpdateEnabling);
    connect(m_prompt, &QCheckBox::clicked, this, &AccountFieldRules::OnPromptClicked);
}

QString AccountFieldRules::LoginFromAddress(const QString& address)
{
    const qsizetype at = address.indexOf(u'@');
    return at < 0 ? address : address.left(at);
}

void AccountFieldRules::UpdateEnabling()
{
    m_interval->setEnabled(m_enable->isChecked());
    m_password->setEnabled(!m_prompt->isChecked());
}

void AccountFieldRules::OnPromptClicked()
{
    UpdateEnabling();
    // The hint appears only if the prompt was just switched on while the background switch is on
    // too.
    if (!m_prompt->isChecked() || !m_enable->isChecked())
        return;
    CMessageBox box(m_page);
    box.SetMessageWithCheck(QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY),
                            QStringLiteral("DONT_SHOW_promp_fo_password_warning"), LangLine(kLangPromptHint),
                            LangLine(kLangInfo), CMessageBox::KIND_INFORMATION, CMessageBox::BUTTONS_OK,
                            LangLine(kLangDontShowAgain));
    box.DoModal();
}

bool AccountFieldRules::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == m_interval) {
        // toInt gives 0 for empty or non-numeric text, so that becomes 5 as well; "3" becomes 5
        // and "7" stays.
        if (m_interval->text().toInt() < kMinimumInterval)
            m_interval->setText(QString::number(kMinimumInterval));
    } else if (event->type() == QEvent::FocusOut && watched == m_email) {
        StartSmtpServerDetection(m_page, m_ids.email, m_ids.smtp);
    } else if (event->type() == QEvent::FocusIn && watched == m_login) {
        if (m_login->text().isEmpty() && !m_email->text().isEmpty())
            m_login->setText(LoginFromAddress(m_email->text()));
    }
    // The event is passed on, so the field still handles its focus change itself.
    return QObject::eventFilter(watched, event);
}
