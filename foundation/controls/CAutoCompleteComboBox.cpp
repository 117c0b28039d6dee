/*
 * An event filter on the inner line edit sees each key before the edit does and records whether it
 * may complete. The textEdited signal that the key causes then reads that record and looks the
 * typed text up in the list.
 */
#include "foundation/controls/CAutoCompleteComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>

CAutoCompleteComboBox::CAutoCompleteComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The combo completes by itself; Qt's own completer would compete with it.
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CAutoCompleteComboBox::OnEditUpdate);
}

bool CAutoCompleteComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        m_complete = key != Qt::Key_Backspace && key != Qt::Key_Delete;
    }
    return QComboBox::eventFilter(watched, event);
}

void CAutoCompleteComboBox::OnEditUpdate(const QString& text)
{
    if (!m_complete)
        return;
    const QString typed = text.left(MAX_TYPED_LENGTH);
    if (typed.isEmpty())
        return;
    // The match ignores case, so the text set below may change the case of the typed letters to
    // the entry's.
    const int found = findText(typed, Qt::MatchStartsWith);
    if (found < 0)
        return;
    setCurrentIndex(found);
    const QString entry = itemText(found);
    // setText() does not emit textEdited, so this does not call the slot again.
    lineEdit()->setText(entry);
    // The negative length selects backwards and leaves the cursor behind the typed letters: "ab"
    // typed and "abcde" found give start 5 and length -3, which selects "cde".
    lineEdit()->setSelection(int(entry.size()), int(typed.size()) - int(entry.size()));
}
