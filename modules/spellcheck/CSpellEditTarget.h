#pragma once
// The text the spelling dialog checks in a plain-text editor of the caller (the composer's
// body): its whole text, its selection, and one replaced range at a time. Offsets are
// UTF-16 positions of the editor's plain text.
#include <QPointer>
#include <QString>

class QPlainTextEdit;

class CSpellEditTarget {
public:
    explicit CSpellEditTarget(QPlainTextEdit* edit);

    bool IsAlive() const { return !m_edit.isNull(); }
    QString Text() const;
    void GetSel(int& start, int& end) const;
    void SetSel(int start, int end);
    // Replaces the selection, as one step of the editor's own undo.
    void ReplaceSel(const QString& text);
    void SetText(const QString& text);
    void ScrollCaret();

private:
    QPointer<QPlainTextEdit> m_edit;
};
