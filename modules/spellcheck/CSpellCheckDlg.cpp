/*
 * Walks an editor's text sentence by sentence, stops at each word the engine rejects and writes
 * corrections back one sentence at a time. StartChecking fixes the range, and FindNextMisspelling
 * takes sentences from GetSentence and words from FindMisspelledWord until one needs the user.
 * Each button then acts on m_currentWord and calls ContinueFrom, which finishes the sentence in
 * the box before it moves on. ApplySentence is the path from the box to the text, and it stores an
 * undo record before it writes. The undo ring and the suppression counter are static, so the
 * constructor resets them. The functions that touch the text are virtual, so a subclass can check
 * another kind of document.
 */
#include "modules/spellcheck/CSpellCheckDlg.h"

#include "foundation/CBusyCursor.h"
#include "foundation/HostLanguageText.h"
#include "modules/spellcheck/COrthaneApp.h"
#include "modules/spellcheck/CSpellSentenceEdit.h"
#include "modules/spellcheck/core/CSpellEngine.h"
#include "modules/spellcheck/core/SpellText.h"
#include "modules/spellcheck/core/WordDistance.h"
#include "platform/Messaging.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A tab is not in this set, so a sentence can begin with one.
bool IsBlankOrBreak(QChar c)
{
    return c == u'\r' || c == u'\n' || c == u' ';
}

// ':' followed by "//" starts an address, whose dots end no sentence and no word.
bool StartsAddress(const QString& text, qsizetype at)
{
    // The index must lie inside the text; near the end mid() returns fewer than two characters and
    // the comparison simply fails.
    return text.at(at) == u':' && text.mid(at + 1, 2) == u"//"_qs;
}

QPushButton* MakeButton(const char* id, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(id));
    // Without this, a focused button would take over the Enter key from Ignore, the one button
    // made default.
    button->setAutoDefault(false);
    return button;
}
} // namespace

CSpellCheckDlg::CSpellCheckDlg(CSpellEngine& engine, QPlainTextEdit* target, QWidget* owner)
    : CResizableDialog(owner)
    , m_target(target)
    , m_engine(engine)
{
    setObjectName(u"131"_qs);
    setWindowTitle(u"$1806 Spelling"_qs);
    auto* notInDictionary = new QLabel(u"$1807 Not in dictionary:"_qs, this);
    m_sentenceBox = new CSpellSentenceEdit(this);
    m_sentenceBox->setObjectName(u"1012"_qs);
    auto* suggestionsLabel = new QLabel(u"$1808 Suggestions:"_qs, this);
    suggestionsLabel->setObjectName(u"206"_qs);
    m_suggestions = new QListWidget(this);
    m_suggestions->setObjectName(u"1023"_qs);
    QPushButton* ignore = MakeButton("1014", u"$1809 Ignore"_qs, this);
    ignore->setDefault(true);
    QPushButton* ignoreAll = MakeButton("1015", u"$1810 Ignore All"_qs, this);
    QPushButton* add = MakeButton("1016", u"$1811 Add"_qs, this);
    QPushButton* change = MakeButton("1017", u"$1814 Change"_qs, this);
    QPushButton* changeAll = MakeButton("1018", u"$1815 Change All"_qs, this);
    QPushButton* autoCorrect = MakeButton("1019", u"AutoCo&r&rect"_qs, this);
    autoCorrect->setEnabled(false);
    autoCorrect->hide();
    QPushButton* configuration = MakeButton("1020", u"$86 Configuration"_qs, this);
    m_undo = MakeButton("1021", u"$1816 Undo"_qs, this);
    m_cancel = MakeButton("1022", u"$51 &Cancel"_qs, this);
    auto* status = new QLabel(this);
    status->setObjectName(u"205"_qs);
    status->setEnabled(false);

    // Sentence and its buttons above, suggestions and theirs in the middle, the rest below.
    auto* grid = new QGridLayout(this);
    grid->addWidget(notInDictionary, 0, 0);
    // The box spans the three rows of the buttons beside it, as the suggestion list does with the
    // five rows from row 5; rows 1 and 5 take up the extra height.
    grid->addWidget(m_sentenceBox, 1, 0, 3, 1);
    grid->addWidget(ignore, 1, 1);
    grid->addWidget(ignoreAll, 2, 1);
    grid->addWidget(add, 3, 1);
    grid->addWidget(suggestionsLabel, 4, 0);
    grid->addWidget(m_suggestions, 5, 0, 5, 1);
    grid->addWidget(change, 5, 1);
    grid->addWidget(changeAll, 6, 1);
    grid->addWidget(autoCorrect, 7, 1);
    grid->addWidget(configuration, 8, 1, Qt::AlignBottom);
    grid->addWidget(m_undo, 9, 1);
    grid->addWidget(m_cancel, 10, 1);
    grid->addWidget(status, 10, 0);
    grid->setRowStretch(1, 1);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(0, 1);
    resize(644, 350);
    EnablePlacement(u"POS_SpellCheck"_qs);
    HostLanguageText::TranslateWindow(static_cast<QWidget*>(this));

    connect(ignore, &QPushButton::clicked, this, &CSpellCheckDlg::OnIgnore);
    connect(ignoreAll, &QPushButton::clicked, this, &CSpellCheckDlg::OnIgnoreAll);
    connect(add, &QPushButton::clicked, this, &CSpellCheckDlg::OnAdd);
    connect(change, &QPushButton::clicked, this, &CSpellCheckDlg::OnChange);
    connect(m_suggestions, &QListWidget::itemDoubleClicked, this, &CSpellCheckDlg::OnChange);
    connect(changeAll, &QPushButton::clicked, this, &CSpellCheckDlg::OnChangeAll);
    connect(configuration, &QPushButton::clicked, this, &CSpellCheckDlg::OnConfiguration);
    connect(m_undo, &QPushButton::clicked, this, &CSpellCheckDlg::OnUndo);
    connect(m_cancel, &QPushButton::clicked, this, [this] { EndDialog(IDCANCEL); });
    connect(m_sentenceBox, &CSpellSentenceEdit::Changed, this, &CSpellCheckDlg::ApplySentence);

    // This state outlives a dialog. Old records would let Undo put the text of an earlier run into
    // this editor, and a counter left above zero would swallow the first correction.
    CSpellSentenceEdit::SuppressionCounter() = 0;
    UndoHistory().fill(UndoRecord());
    UndoPositionRef() = 0;
    m_undo->setEnabled(false);
}

CSpellCheckDlg::~CSpellCheckDlg() = default;

std::array<CSpellCheckDlg::UndoRecord, CSpellCheckDlg::kUndoDepth>& CSpellCheckDlg::UndoHistory()
{
    static std::array<UndoRecord, kUndoDepth> history;
    return history;
}

// Index of the next free record. Zero also means that there is nothing to undo, which is what the
// Undo button's state follows.
int& CSpellCheckDlg::UndoPositionRef()
{
    static int position = 0;
    return position;
}

int CSpellCheckDlg::UndoPosition()
{
    return UndoPositionRef();
}

// The first search runs before the event loop. If it ends the check, Close has only stored the
// result, and that is returned here without the dialog ever being shown.
int CSpellCheckDlg::DoModal()
{
    {
        CBusyCursor busy(this);
        StartChecking();
    }
    m_initialised = true;
    if (m_closed)
        return m_result;
    return CResizableDialog::DoModal();
}

// Works both before and after the dialog is visible: m_closed and m_result serve DoModal when the
// first search ends the check, EndDialog serves a running dialog.
void CSpellCheckDlg::Close(int result)
{
    m_closed = true;
    m_result = result;
    if (isVisible())
        EndDialog(result);
}

int CSpellCheckDlg::Box(const QString& text, UINT type, bool withLanguage)
{
    // Before the dialog is up, its boxes stand alone: a clean text shows only the last one.
    return COrthaneApp::SpellMessageBox(0, text, type, withLanguage);
}

// Also called by OnConfiguration after a change of language, so it has to set up title, range and
// sentence counters from scratch.
void CSpellCheckDlg::StartChecking()
{
    QString language;
    if (const CFPSDictionary* main = m_engine.GetMainDictionary())
        language = QString::fromLatin1(main->m_strLanguage.c_str());
    setWindowTitle(u" %1  [%2]"_qs.arg(HostLanguageText::Get(1806), language));
    PrepareSelection();
    if (!FindNextMisspelling()) {
        // PrepareSelection leaves both ends at 0 when nothing is selected, so a positive end means
        // that only a part was checked and the rest must be offered.
        if (m_selectionStart > 0 || m_selectionEnd > 0)
            AfterSelectionChecked();
        else
            FinishComplete();
    }
    RestoreSelection();
    m_sentenceBox->setFocus();
}

// On Yes the range is cleared, which makes GetSentence cover the whole text, and the count starts
// again at sentence 0. Without that reset the old index would be applied to a differently counted
// text.
void CSpellCheckDlg::AfterSelectionChecked()
{
    if (Box(HostLanguageText::Get(1835), MB_YESNO | MB_ICONQUESTION, true) != IDYES) {
        RestoreSelection();
        Close(IDOK);
        return;
    }
    m_selectionMode = false;
    m_selectionStart = m_selectionEnd = 0;
    m_sentenceStart = m_sentenceIndex = 0;
    if (!FindNextMisspelling())
        FinishComplete();
}

void CSpellCheckDlg::FinishComplete()
{
    RestoreSelection();
    // The dialog is ended before the message appears, so the result is already fixed while the
    // user reads it.
    Close(IDOK);
    Box(HostLanguageText::Get(1834), MB_ICONINFORMATION, true);
}

void CSpellCheckDlg::PrepareSelection()
{
    int start = 0;
    int end = 0;
    m_target.GetSel(start, end);
    // A bare caret gives start == end and counts as no selection. Both ends then stay 0, which
    // GetSentence reads as "up to the end of the text".
    m_selectionMode = start < end && start >= 0 && end >= 0;
    m_selectionStart = m_selectionMode ? start : 0;
    m_selectionEnd = m_selectionMode ? end : 0;
    m_sentenceIndex = 0;
    m_sentenceStart = 0;
}

void CSpellCheckDlg::RestoreSelection()
{
    m_target.SetSel(m_selectionStart, m_selectionEnd);
    m_target.ScrollCaret();
}

void CSpellCheckDlg::ScrollToSentence()
{
    // An editor shows the sentence through its selection already.
}

void CSpellCheckDlg::UpdateCloseButton()
{
    m_cancel->setText(HostLanguageText::Get(52));
}

// Finds sentence n, counted from 0 at the start of the range, and selects it in the editor. In "Hi
// there. Bye." with n = 1, the dot at 8 ends the first sentence, the blank at 9 is skipped, and
// "Bye." is returned with start 10. A mark ends a sentence whatever follows it, so "3.5" is split
// after "3.".
BOOL CSpellCheckDlg::GetSentence(int n, int* start, QString& sentence)
{
    const QString text = m_target.Text();
    const qsizetype end = m_selectionEnd != 0 ? std::min<qsizetype>(m_selectionEnd, text.size()) : text.size();
    // The scan goes on where the one for an earlier sentence of the same text stopped.
    SentenceScan scan{m_selectionStart, 0, false};
    // Resuming saves a rescan from the range's start for each sentence. It is valid only for the
    // same start and identical text, since a correction shifts later positions, and only if the
    // stored scan has not gone past sentence n.
    if (m_lastScan.from == m_selectionStart && m_lastScan.ended <= n && m_lastScan.position <= end &&
        m_lastScanText == text)
        scan = m_lastScan;
    sentence.clear();
    qsizetype i = scan.position;
    for (; i < end && scan.ended < n + 1; ++i) {
        const QChar c = text.at(i);
        if (!(sentence.isEmpty() && IsBlankOrBreak(c))) {
            if (sentence.isEmpty())
                *start = int(i);
            sentence += c;
        }
        // A blank closes an open address. Until then its dots are ordinary characters, though '!'
        // and '?' still end the sentence.
        if (IsBlankOrBreak(c)) {
            scan.address = false;
        } else if (c == u'.' && scan.address) {
        } else if (c == u'.' || c == u'!' || c == u'?') {
            ++scan.ended;
            if (scan.ended != n + 1) {
                sentence.clear();
                // Stored only at the ends before sentence n, so the saved position is where
                // sentence n begins and the same n can be asked for again.
                m_lastScan = {int(i + 1), scan.ended, scan.address, m_selectionStart};
            }
        } else if (StartsAddress(text, i)) {
            scan.address = true;
        }
    }
    m_lastScanText = text;
    // The second case is a last sentence without an end mark: "Hi there" ends nothing, yet it is
    // sentence 0 because text was collected.
    const bool found = scan.ended == n + 1 || (scan.ended == n && !sentence.isEmpty());
    if (found) {
        m_target.SetSel(*start, *start + int(sentence.size()));
        m_target.ScrollCaret();
    }
    return found ? TRUE : FALSE;
}

// Asks in the engine's code page, so that words are cut where the engine would cut them. Only a
// character that converts to exactly one byte can be looked up there.
bool CSpellCheckDlg::IsDelimiter(QChar c) const
{
    std::string byte;
    if (m_engine.ToEnginePage(QString(c), byte) && byte.size() == 1)
        return IsWordDelimiter(static_cast<unsigned char>(byte[0]), m_engine.Page());
    // A character the engine's page lacks is a letter or a mark of its own.
    return !c.isLetterOrNumber();
}

bool CSpellCheckDlg::IsUpper(QChar c) const
{
    std::string byte;
    if (m_engine.ToEnginePage(QString(c), byte) && byte.size() == 1)
        return IsUpperChar(static_cast<unsigned char>(byte[0]), m_engine.Page());
    // A character without case equals its own upper-case form and therefore counts as upper case
    // here.
    return c.toUpper() == c;
}

// Collects characters into a word and asks the engine when the word ends. On 0, m_wordStart,
// m_currentWord and m_foundWord describe the rejected word; on 1, m_wordStart is -1. A start
// beyond the sentence, as after ignoring its last word, runs no step and gives 1.
int CSpellCheckDlg::FindMisspelledWord(const QString& sentence, int from)
{
    m_sentenceCopy = sentence;
    m_wordStart = -1;
    bool address = false;
    QString word;
    QStringList none;
    // Runs one step past the last character, so that a word reaching the end of the sentence is
    // checked too.
    for (qsizetype p = std::max(from, 0); p <= sentence.size(); ++p) {
        bool ends = p == sentence.size();
        if (!ends) {
            const QChar c = sentence.at(p);
            if (StartsAddress(sentence, p))
                address = true;
            else if (c.isNull() || c == u' ')
                ends = true;
            else
                ends = IsDelimiter(c) && !address;
            if (!ends) {
                if (m_wordStart == -1)
                    m_wordStart = int(p);
                word += c;
                continue;
            }
        }
        address = false;
        if (word.isEmpty())
            continue;
        bool reported;
        // A single character is reported only when it is lower case and the engine accepts its
        // capital but not the character itself, as with "i" where only "I" is known. Other single
        // letters pass, so initials and list marks do not stop the check.
        if (word.size() == 1)
            reported = !IsUpper(word.at(0)) && m_engine.CheckText(word.toUpper(), none, false) == 1 &&
                m_engine.CheckText(word, none, false) == 0;
        else
            reported = m_engine.CheckText(word, none, false) == 0;
        if (reported) {
            m_currentWord = m_foundWord = word;
            return 0;
        }
        word.clear();
        m_wordStart = -1;
    }
    return 1;
}

void CSpellCheckDlg::ShowWordInBox(const QString& sentence)
{
    m_sentenceBox->ShowText(sentence, m_wordStart, m_wordStart + int(m_currentWord.size()));
}

void CSpellCheckDlg::ReplaceWordInBox(const QString& replacement)
{
    // The box's Changed signal is connected to ApplySentence, which counts this down instead of
    // writing. Callers that want the new sentence in the text call ApplySentence themselves
    // afterwards.
    CSpellSentenceEdit::SuppressionCounter() = 2;
    m_sentenceBox->SelectRange(m_wordStart, m_wordStart + int(m_currentWord.size()));
    m_sentenceBox->ReplaceSelection(replacement);
}

// Goes through the sentences from m_sentenceIndex until a word has to wait for the user. Words
// with a Change All pair are replaced on the way without a stop. FALSE means the range is used up,
// and the caller decides how to finish.
BOOL CSpellCheckDlg::FindNextMisspelling()
{
    const CSpellEditTarget::BatchedSelection batch(m_target);
    for (;;) {
        int start = 0;
        QString sentence;
        if (!GetSentence(m_sentenceIndex, &start, sentence))
            return FALSE;
        m_sentenceStart = start;
        bool waiting = false;
        int from = 0;
        while (!waiting && FindMisspelledWord(sentence, from) == 0) {
            ScrollToSentence();
            // WriteSentence replaces exactly this many characters, so the length must be that of
            // the sentence as it still stands in the text.
            m_sentenceLength = int(sentence.size());
            ShowWordInBox(sentence);
            if (const QPair<QString, QString>* pair = FindChangeAllPair(m_currentWord)) {
                const QString replacement = pair->second;
                ReplaceWordInBox(replacement);
                sentence = m_sentenceBox->toPlainText();
                ApplySentence();
                // Skips the replacement and the character after it: a word at 4 replaced by five
                // letters fills 4 to 8, and the search goes on at 10. The replacement itself is
                // thus not checked again.
                from = m_wordStart + int(replacement.size()) + 1;
            } else {
                ShowSuggestions();
                waiting = true;
            }
        }
        // Moves on even when waiting, so while the user decides, the index names the next sentence
        // and the one in the box is index - 1. OnChangeAll relies on this.
        ++m_sentenceIndex;
        if (waiting)
            return TRUE;
    }
}

// Resumes after a decision, first in the rest of the box's sentence and then in the following
// ones. It reads the box instead of the stored copy, so edits typed there are checked too.
void CSpellCheckDlg::ContinueFrom(int position)
{
    m_sentenceBox->setFocus();
    QString sentence = m_sentenceBox->toPlainText();
    while (FindMisspelledWord(sentence, position) == 0) {
        ShowWordInBox(sentence);
        const QPair<QString, QString>* pair = FindChangeAllPair(m_currentWord);
        if (!pair) {
            ShowSuggestions();
            return;
        }
        const QString replacement = pair->second;
        ReplaceWordInBox(replacement);
        sentence = m_sentenceBox->toPlainText();
        ApplySentence();
        position = m_wordStart + int(replacement.size()) + 1;
    }
    if (FindNextMisspelling())
        return;
    if (m_selectionStart > 0 || m_selectionEnd > 0)
        AfterSelectionChecked();
    else
        FinishComplete();
}

void CSpellCheckDlg::ApplySentence()
{
    int& suppressed = CSpellSentenceEdit::SuppressionCounter();
    if (suppressed > 0) {
        --suppressed;
        return;
    }
    int& position = UndoPositionRef();
    // The record has to be taken before the write: it holds the sentence, the word's range and the
    // whole text as they were, which is what OnUndo puts back.
    UndoHistory()[size_t(position)] = {m_sentenceCopy,
                                       m_sentenceIndex,
                                       m_sentenceStart,
                                       m_sentenceLength,
                                       m_wordStart,
                                       m_wordStart + int(m_currentWord.size()),
                                       m_currentWord,
                                       m_foundWord,
                                       WholeText()};
    position = (position + 1) % kUndoDepth;
    m_undo->setEnabled(position != 0);
    const QString boxText = m_sentenceBox->toPlainText();
    WriteSentence(boxText);
    // Updated only after WriteSentence, which needs the old length to select what it replaces.
    // From here on the length and the copy describe the new sentence.
    m_sentenceLength = int(boxText.size());
    m_sentenceCopy = boxText;
}

QString CSpellCheckDlg::WholeText() const
{
    return m_target.Text();
}

void CSpellCheckDlg::WriteSentence(const QString& text)
{
    m_target.SetSel(m_sentenceStart, m_sentenceStart + m_sentenceLength);
    m_target.ScrollCaret();
    m_target.ReplaceSel(text);
}

void CSpellCheckDlg::RestoreWholeText(const QString& text)
{
    m_target.SetText(text);
}

void CSpellCheckDlg::ShowSuggestions()
{
    CBusyCursor busy(this);
    std::string typed;
    std::vector<std::string> found;
    if (m_engine.ToEnginePage(m_currentWord, typed)) {
        m_engine.CheckWord(typed, found, true);
        RankSuggestions(typed, found);
    }
    m_suggestions->clear();
    m_suggestions->setUpdatesEnabled(false);
    for (const std::string& suggestion : found)
        m_suggestions->addItem(m_engine.Page().ToUnicode(suggestion));
    if (found.empty())
        m_suggestions->addItem(HostLanguageText::Get(1830));
    else
        m_suggestions->setCurrentRow(0);
    m_suggestions->setUpdatesEnabled(true);
}

// The first match wins, so an earlier pair hides a later one for the same word. The pointer leads
// into m_changeAll and must not be kept across AddChangeAllPair, whose append may move the pairs.
const QPair<QString, QString>* CSpellCheckDlg::FindChangeAllPair(const QString& word) const
{
    const QString wanted = word.trimmed().toUpper();
    for (const QPair<QString, QString>& pair : m_changeAll) {
        if (pair.first.trimmed().toUpper() == wanted)
            return &pair;
    }
    return nullptr;
}

void CSpellCheckDlg::AddChangeAllPair(const QString& misspelling, const QString& replacement)
{
    m_changeAll.append({misspelling, replacement});
}

QString CSpellCheckDlg::SelectedSuggestion(bool& usable)
{
    usable = false;
    const QList<QListWidgetItem*> selected = m_suggestions->selectedItems();
    if (selected.isEmpty()) {
        Box(HostLanguageText::Get(1832), MB_ICONWARNING, false);
        return QString();
    }
    const QString suggestion = selected.first()->text();
    // The list can also hold a notice in place of suggestions. Text that starts with '(' is
    // treated as such and must not get into the document.
    if (suggestion.startsWith(u'(')) {
        Box(HostLanguageText::Get(1833), MB_ICONWARNING, false);
        return QString();
    }
    usable = true;
    return suggestion;
}

void CSpellCheckDlg::OnIgnore()
{
    CBusyCursor busy(this);
    UpdateCloseButton();
    // Leaves out the word and the one character that ended it; otherwise the same word would be
    // found again at once.
    ContinueFrom(m_wordStart + int(m_currentWord.size()) + 1);
}

void CSpellCheckDlg::OnIgnoreAll()
{
    std::string word;
    if (m_engine.ToEnginePage(m_currentWord, word))
        m_engine.AcceptWord(word);
    UpdateCloseButton();
    ContinueFrom(m_wordStart + int(m_currentWord.size()) + 1);
}

void CSpellCheckDlg::OnAdd()
{
    std::string word;
    CFPSDictionary* user = m_engine.GetUserDictionary();
    // Each step runs only if the one before succeeded, so the dictionary is reloaded only from a
    // file that was just saved. Checking goes on in every case.
    if (user && m_engine.ToEnginePage(m_currentWord, word) && user->AddWord(word) == 0 && user->Save())
        user->Load(user->Path());
    ContinueFrom(m_wordStart + int(m_currentWord.size()) + 1);
}

void CSpellCheckDlg::OnChange()
{
    bool usable = false;
    const QString suggestion = SelectedSuggestion(usable);
    if (!usable)
        return;
    CBusyCursor busy(this);
    ReplaceWordInBox(suggestion);
    m_sentenceBox->ensureCursorVisible();
    ApplySentence();
    UpdateCloseButton();
    // Uses the suggestion's length, since m_currentWord still holds the replaced word, which
    // ApplySentence has just put into the undo record.
    ContinueFrom(m_wordStart + int(suggestion.size()) + 1);
}

// Replaces the word from the current sentence to the end of the range, then resumes where the user
// was. The loop compares exactly, so "Teh" is not changed along with "teh"; the stored pair,
// matched without regard to case, catches it when the check gets there.
void CSpellCheckDlg::OnChangeAll()
{
    bool usable = false;
    const QString suggestion = SelectedSuggestion(usable);
    if (!usable)
        return;
    const QString replaced = m_currentWord;
    AddChangeAllPair(replaced, suggestion);
    ReplaceWordInBox(suggestion);
    const int continueAt = m_wordStart + int(suggestion.size()) + 1;

    // The loop below reuses the dialog's own search functions, which overwrite these members. They
    // are put back after it, so that ContinueFrom goes on in the sentence the user sees.
    const bool selectionMode = m_selectionMode;
    const int selectionStart = m_selectionStart;
    const int selectionEnd = m_selectionEnd;
    const int sentenceStart = m_sentenceStart;
    const int sentenceIndex = m_sentenceIndex;
    const int wordStart = m_wordStart;
    const QString currentWord = m_currentWord;
    const QString foundWord = m_foundWord;
    QString boxText = m_sentenceBox->toPlainText();

    {
        // The editor's selection follows the sentences only where the dialog stops.
        const CSpellEditTarget::BatchedSelection batch(m_target);
        for (int index = sentenceIndex - 1;; ++index) {
            int start = 0;
            QString sentence;
            if (!GetSentence(index, &start, sentence))
                break;
            // ApplySentence writes to the range these two members give, so they must follow the
            // loop from sentence to sentence.
            m_sentenceStart = start;
            m_sentenceLength = int(sentence.size());
            bool hadReplacement = false;
            int from = 0;
            while (FindMisspelledWord(sentence, from) == 0) {
                ShowWordInBox(sentence);
                if (m_currentWord == replaced) {
                    ReplaceWordInBox(suggestion);
                    sentence = m_sentenceBox->toPlainText();
                    ApplySentence();
                    from = m_wordStart + int(suggestion.size()) + 1;
                    hadReplacement = true;
                } else {
                    from = m_wordStart + int(m_currentWord.size()) + 1;
                    if (hadReplacement)
                        ApplySentence();
                }
            }
            // The first round handles the sentence in the box, and its final text is kept to be
            // shown again after later sentences have replaced it there.
            if (index == sentenceIndex - 1)
                boxText = m_sentenceCopy;
        }
    }

    m_selectionMode = selectionMode;
    m_selectionStart = selectionStart;
    m_selectionEnd = selectionEnd;
    m_sentenceStart = sentenceStart;
    m_sentenceIndex = sentenceIndex;
    m_wordStart = wordStart;
    m_currentWord = currentWord;
    m_foundWord = foundWord;
    // The current sentence now stands in the text as changed here.
    m_sentenceCopy = boxText;
    m_sentenceLength = int(boxText.size());
    m_sentenceBox->ShowText(boxText, m_wordStart, m_wordStart + int(suggestion.size()));
    ShowSuggestions();
    UpdateCloseButton();
    ContinueFrom(continueAt);
}

void CSpellCheckDlg::OnConfiguration()
{
    const CFPSDictionary* before = m_engine.GetMainDictionary();
    // Copied as a string, because the options dialog may change the dictionary that the pointer
    // leads to.
    const std::string language = before ? before->m_strLanguage : std::string();
    m_engine.ShowOptionsDialog(0);
    const CFPSDictionary* after = m_engine.GetMainDictionary();
    if ((after ? after->m_strLanguage : std::string()) != language)
        StartChecking();
}

// Steps back one record and restores the search state, the box and the whole text together. With
// the position at 5, (5 + 256 - 1) % 256 gives record 4; adding the depth keeps the value from
// going negative.
void CSpellCheckDlg::OnUndo()
{
    int& position = UndoPositionRef();
    if (position == 0)
        return;
    position = (position + kUndoDepth - 1) % kUndoDepth;
    const UndoRecord& record = UndoHistory()[size_t(position)];
    m_sentenceCopy = record.sentenceCopy;
    m_sentenceIndex = record.sentenceIndex;
    m_sentenceStart = record.sentenceStart;
    m_sentenceLength = record.sentenceLength;
    m_wordStart = record.wordStart;
    m_currentWord = record.currentWord;
    m_foundWord = record.foundWord;
    m_undo->setEnabled(position != 0);
    // Works from m_currentWord, so it has to follow the restored members above.
    ShowSuggestions();
    m_sentenceBox->ShowText(record.sentenceCopy, record.wordStart, record.wordEnd);
    RestoreWholeText(record.wholeText);
    ScrollToSentence();
}

int RunSpellCheckOnEdit(CSpellEngine& engine, QPlainTextEdit* edit, HWND owner)
{
    CSpellCheckDlg dialog(engine, edit, qobject_cast<QWidget*>(WindowObject(owner)));
    return dialog.DoModal();
}
