#include "modules/spellcheck/CSpellEditTarget.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

CSpellEditTarget::CSpellEditTarget(QPlainTextEdit* edit)
    : m_edit(edit)
{
}

QString CSpellEditTarget::Text() const
{
    return m_edit ? m_edit->toPlainText() : QString();
}

void CSpellEditTarget::GetSel(int& start, int& end) const
{
    start = end = 0;
    if (!m_edit)
        return;
    const QTextCursor cursor = m_edit->textCursor();
    start = cursor.selectionStart();
    end = cursor.selectionEnd();
}

void CSpellEditTarget::SetSel(int start, int end)
{
    if (!m_edit)
        return;
    const int length = m_edit->document()->characterCount() - 1;
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(std::clamp(start, 0, length));
    cursor.setPosition(std::clamp(end, 0, length), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
}

void CSpellEditTarget::ReplaceSel(const QString& text)
{
    if (m_edit)
        m_edit->textCursor().insertText(text);
}

void CSpellEditTarget::SetText(const QString& text)
{
    if (m_edit)
        m_edit->setPlainText(text);
}

void CSpellEditTarget::ScrollCaret()
{
    if (m_edit)
        m_edit->ensureCursorVisible();
}
