#pragma once
// The modal spelling dialog over the text of a plain-text editor: it walks the text (or
// the selection) sentence by sentence, stops at each word the engine does not accept,
// offers suggestions and writes every correction straight back into the editor, one
// sentence at a time, so that Cancel keeps what was changed. The text stays Unicode; only
// single words go to the engine in its code page.
#include "foundation/CResizableDialog.h"
#include "modules/spellcheck/CSpellEditTarget.h"
#include "platform/WinTypes.h"

#include <QList>
#include <QPair>
#include <QString>

#include <array>

class CSpellEngine;
class CSpellSentenceEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class CSpellCheckDlg : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr int kUndoDepth = 256;

    CSpellCheckDlg(CSpellEngine& engine, QPlainTextEdit* target, QWidget* owner);
    ~CSpellCheckDlg() override;

    // Searches first; a text without mistakes closes at once (IDOK, after line 1834) and the
    // dialog never shows.
    int DoModal() override;

    virtual void UpdateCloseButton();
    // The first Change All pair whose misspelling equals the word, both trimmed and
    // upper-cased; null when there is none.
    virtual const QPair<QString, QString>* FindChangeAllPair(const QString& word) const;
    virtual void ApplySentence();
    virtual void AddChangeAllPair(const QString& misspelling, const QString& replacement);
    virtual void ContinueFrom(int position);
    virtual void ShowSuggestions();
    // 0 when a word that the engine does not accept follows from; 1 otherwise.
    virtual int FindMisspelledWord(const QString& sentence, int from);
    virtual BOOL GetSentence(int n, int* start, QString& sentence);
    virtual BOOL FindNextMisspelling();
    virtual void PrepareSelection();
    virtual void RestoreSelection();
    virtual void ScrollToSentence();

    // The undo history is module-wide: one dialog at a time uses it.
    static int UndoPosition();

protected:
    // The checked text as a whole (what Undo puts back), the sentence written into the
    // target in place of the current one, and a whole text put back.
    virtual QString WholeText() const;
    virtual void WriteSentence(const QString& text);
    virtual void RestoreWholeText(const QString& text);

    struct UndoRecord {
        QString sentenceCopy;
        int sentenceIndex = 0;
        int sentenceStart = 0;
        int sentenceLength = 0;
        int wordStart = -1;
        int wordEnd = -1;
        QString currentWord;
        QString foundWord;
        QString wholeText;
    };
    // Where a sentence scan of the text stood after a sentence ended: the next character,
    // the sentences ended so far, whether an address was open, and where the scan began.
    struct SentenceScan {
        int position = 0;
        int ended = 0;
        bool address = false;
        int from = -1;
    };
    static std::array<UndoRecord, kUndoDepth>& UndoHistory();
    static int& UndoPositionRef();

    void StartChecking();
    // Asks line 1835 after a checked selection; Yes searches the whole text.
    void AfterSelectionChecked();
    void FinishComplete();
    void Close(int result);
    int Box(const QString& text, UINT type, bool withLanguage);
    QString SelectedSuggestion(bool& usable);
    void ShowWordInBox(const QString& sentence);
    void ReplaceWordInBox(const QString& replacement);
    bool IsDelimiter(QChar c) const;
    bool IsUpper(QChar c) const;

    void OnIgnore();
    void OnIgnoreAll();
    void OnAdd();
    void OnChange();
    void OnChangeAll();
    void OnConfiguration();
    void OnUndo();

    CSpellEditTarget m_target;
    CSpellEngine& m_engine;
    int m_sentenceIndex = 0;
    int m_sentenceStart = 0;
    int m_sentenceLength = 0;
    int m_wordStart = -1;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    bool m_selectionMode = false;
    QString m_currentWord;
    QString m_foundWord;
    QString m_sentenceCopy;
    bool m_initialised = false;
    bool m_closed = false;
    int m_result = IDCANCEL;
    QList<QPair<QString, QString>> m_changeAll;
    SentenceScan m_lastScan;
    QString m_lastScanText;

    CSpellSentenceEdit* m_sentenceBox;
    QListWidget* m_suggestions;
    QPushButton* m_undo;
    QPushButton* m_cancel;
};

// Builds the dialog over the editor, owned by the window owner (none for 0), and runs it.
int RunSpellCheckOnEdit(CSpellEngine& engine, QPlainTextEdit* edit, HWND owner);
