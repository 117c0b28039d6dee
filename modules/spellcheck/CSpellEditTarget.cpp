/*
 * Carries the dialog's offsets and text over to a QPlainTextEdit that may be destroyed at any
 * time, which is why the public methods test m_edit first. SetSel and ScrollCaret act at once
 * unless m_batchDepth is above zero; then they leave a note that Flush carries out later.
 * ReplaceSel and SetText call Flush before they edit.
 */
#include "modules/spellcheck/CSpellEditTarget.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

CSpellEditTarget::BatchedSelection::BatchedSelection(CSpellEditTarget& target)
    : m_target(target)
{
    ++m_target.m_batchDepth;
}

CSpellEditTarget::BatchedSelection::~BatchedSelection()
{
    if (--m_target.m_batchDepth == 0)
        m_target.Flush();
}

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
    // A noted selection answers for the real one, ordered and clamped as the editor would report
    // it after ApplySelection.
    if (m_selectionNoted) {
        // characterCount includes the closing paragraph separator, so "abc" counts 4 and the last
        // valid position is 3.
        const int length = m_edit->document()->characterCount() - 1;
        start = std::clamp(std::min(m_notedStart, m_notedEnd), 0, length);
        end = std::clamp(std::max(m_notedStart, m_notedEnd), 0, length);
        return;
    }
    const QTextCursor cursor = m_edit->textCursor();
    start = cursor.selectionStart();
    end = cursor.selectionEnd();
}

void CSpellEditTarget::SetSel(int start, int end)
{
    if (!m_edit)
        return;
    if (m_batchDepth > 0) {
        m_selectionNoted = true;
        m_notedStart = start;
        m_notedEnd = end;
        return;
    }
    ApplySelection(start, end);
}

void CSpellEditTarget::ApplySelection(int start, int end)
{
    const int length = m_edit->document()->characterCount() - 1;
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(std::clamp(start, 0, length));
    cursor.setPosition(std::clamp(end, 0, length), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
}

void CSpellEditTarget::Flush()
{
    if (m_edit && m_selectionNoted)
        ApplySelection(m_notedStart, m_notedEnd);
    // Comes after the selection, since the view follows the cursor.
    if (m_edit && m_scrollNoted)
        m_edit->ensureCursorVisible();
    m_selectionNoted = m_scrollNoted = false;
}

void CSpellEditTarget::ReplaceSel(const QString& text)
{
    // insertText replaces what the real cursor selects, so a noted selection must reach the editor
    // first.
    Flush();
    if (m_edit)
        m_edit->textCursor().insertText(text);
}

void CSpellEditTarget::SetText(const QString& text)
{
    Flush();
    if (m_edit)
        m_edit->setPlainText(text);
}

void CSpellEditTarget::ScrollCaret()
{
    if (!m_edit)
        return;
    if (m_batchDepth > 0)
        m_scrollNoted = true;
    else
        m_edit->ensureCursorVisible();
}
