#include "foundation/CAutoSizeCheckBox.h"

#include <QEvent>
#include <QFontMetrics>

CAutoSizeCheckBox::CAutoSizeCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
}

CAutoSizeCheckBox::CAutoSizeCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
}

void CAutoSizeCheckBox::SetKeepCheckWhileDisabled(BOOL keep)
{
    m_remembered = keep ? 0 : -1;
}

bool CAutoSizeCheckBox::IsDisabledItself() const
{
    // A box inside a disabled dialog is not disabled by its own choice; only an explicit
    // disable counts, so disabling the whole window never clears the user's answer.
    return testAttribute(Qt::WA_ForceDisabled);
}

BOOL CAutoSizeCheckBox::EnableWindow(BOOL enable)
{
    const BOOL wasDisabled = IsDisabledItself() ? TRUE : FALSE;
    setEnabled(enable != FALSE);
    // Inside a disabled window no change event comes; the state follows all the same.
    FollowEnabledState();
    return wasDisabled;
}

void CAutoSizeCheckBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        FollowEnabledState();
    QCheckBox::changeEvent(event);
}

void CAutoSizeCheckBox::FollowEnabledState()
{
    if (IsDisabledItself() == m_wasDisabled)
        return;
    m_wasDisabled = IsDisabledItself();
    if (m_remembered < 0)
        return;
    if (m_wasDisabled && isChecked()) {
        setChecked(false);
        m_remembered = 1;
    } else if (!m_wasDisabled && m_remembered == 1) {
        setChecked(true);
        m_remembered = 0;
    }
}

int CAutoSizeCheckBox::GetCheck() const
{
    if (m_remembered >= 0 && IsDisabledItself())
        return m_remembered;
    return isChecked() ? 1 : 0;
}

void CAutoSizeCheckBox::SetCheck(int check)
{
    if (m_remembered >= 0 && IsDisabledItself())
        m_remembered = check ? 1 : 0;
    else
        setChecked(check != 0);
}

void CAutoSizeCheckBox::FitToText()
{
    QString caption = text();
    // The mnemonic marker is not drawn; a doubled one shows as one ampersand.
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    const int width = fontMetrics().horizontalAdvance(caption + QStringLiteral("www"));
    setFixedWidth(width);
}
