/*
 * Tells real edits of the text from layout notices by comparing it with m_shownText, which
 * ShowText sets and OnContentsChange keeps current. keyPressEvent and insertFromMimeData set the
 * shared counter before the base class edits, because contentsChange, and with it Changed, fires
 * during that edit.
 */
#include "modules/spellcheck/CSpellSentenceEdit.h"

#include "modules/spellcheck/CSpellEditTarget.h"

#include <QKeyEvent>

CSpellSentenceEdit::CSpellSentenceEdit(QWidget* parent)
    : QPlainTextEdit(parent)
{
    connect(document(), &QTextDocument::contentsChange, this, &CSpellSentenceEdit::OnContentsChange);
}

int& CSpellSentenceEdit::SuppressionCounter()
{
    static int counter = 0;
    return counter;
}

void CSpellSentenceEdit::ShowText(const QString& text, int selectionStart, int selectionEnd)
{
    m_showing = true;
    setPlainText(text);
    m_showing = false;
    // Read back instead of copied from the argument, since Qt turns line ends such as CR LF into
    // single line breaks.
    m_shownText = toPlainText();
    SelectRange(selectionStart, selectionEnd);
}

void CSpellSentenceEdit::SelectRange(int start, int end)
{
    CSpellEditTarget(this).SetSel(start, end);
    ensureCursorVisible();
}

void CSpellSentenceEdit::ReplaceSelection(const QString& text)
{
    textCursor().insertText(text);
}

void CSpellSentenceEdit::OnContentsChange(int /*position*/, int removed, int added)
{
    // Layout and format updates are reported as changes too; only a changed text counts.
    const QString text = toPlainText();
    if (m_showing || text == m_shownText)
        return;
    m_shownText = text;
    if (removed > 0 && added > 0)
        emit Changed();
    emit Changed();
}

void CSpellSentenceEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Backspace (8) and Delete (127) over a selection only remove text and give one change, so
    // control characters leave the counter alone.
    if (!typed.isEmpty() && typed.at(0).unicode() >= 32 && typed.at(0).unicode() != 127 && textCursor().hasSelection())
        SuppressionCounter() = 1;
    QPlainTextEdit::keyPressEvent(event);
}

void CSpellSentenceEdit::insertFromMimeData(const QMimeData* source)
{
    if (textCursor().hasSelection())
        SuppressionCounter() = 1;
    QPlainTextEdit::insertFromMimeData(source);
}
