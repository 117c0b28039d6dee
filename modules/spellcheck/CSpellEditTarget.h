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

    // While one is held, selections and scrolls of the target are only noted, and the last
    // of them is made when the last holder goes or before the text is changed. Setting a
    // selection lays its line out in the editor, which in a long paragraph costs more than
    // the whole check of the sentence; the dialog passes over many sentences between two
    // stops and only the one it stops at is ever seen.
    class BatchedSelection {
    public:
        explicit BatchedSelection(CSpellEditTarget& target);
        ~BatchedSelection();
        BatchedSelection(const BatchedSelection&) = delete;
        BatchedSelection& operator=(const BatchedSelection&) = delete;

    private:
        CSpellEditTarget& m_target;
    };

    bool IsAlive() const { return !m_edit.isNull(); }
    QString Text() const;
    void GetSel(int& start, int& end) const;
    void SetSel(int start, int end);
    // Replaces the selection, as one step of the editor's own undo.
    void ReplaceSel(const QString& text);
    void SetText(const QString& text);
    void ScrollCaret();

private:
    void ApplySelection(int start, int end);
    // Makes the noted selection and scroll.
    void Flush();

    QPointer<QPlainTextEdit> m_edit;
    int m_batchDepth = 0;
    bool m_selectionNoted = false;
    bool m_scrollNoted = false;
    int m_notedStart = 0;
    int m_notedEnd = 0;
};
