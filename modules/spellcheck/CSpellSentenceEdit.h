#pragma once
// The sentence box of the spelling dialog. It reports changes of its text the way the
// dialog counts them: a replaced selection (by the program or by typing over it) as two
// changes, the removal and the insertion, any other edit as one, and a sentence shown
// with ShowText as none. Typing or pasting over a selection sets the suppression counter
// to 1, so that only the second of the two changes is written back.
#include <QPlainTextEdit>

class CSpellSentenceEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CSpellSentenceEdit(QWidget* parent = nullptr);

    // The number of coming change notices that are not to be written back; shared by every
    // spelling dialog of the module.
    static int& SuppressionCounter();

    // Shows the text with [selectionStart, selectionEnd) selected and in view.
    void ShowText(const QString& text, int selectionStart, int selectionEnd);
    void SelectRange(int start, int end);
    void ReplaceSelection(const QString& text);

signals:
    void Changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void OnContentsChange(int position, int removed, int added);

    QString m_shownText;
    bool m_showing = false;
};
