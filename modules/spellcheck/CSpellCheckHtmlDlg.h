#pragma once
// The spelling dialog over an HTML document (the composer's editor): it checks the visible
// text of the document's body, or of the user's selection, which it wraps in a marker span
// first. Sentences end at full stops and at block and line breaks; a corrected sentence
// is written back into the HTML of the checked element with only the changed words
// replaced, and Undo puts the body's HTML back.
#include "foundation/html/document/HtmlPtr.h"
#include "foundation/html/document/IHTMLDocument2.h"
#include "foundation/html/document/IHTMLElement.h"
#include "modules/spellcheck/CSpellCheckDlg.h"

class CSpellCheckHtmlDlg : public CSpellCheckDlg {
    Q_OBJECT
public:
    CSpellCheckHtmlDlg(CSpellEngine& engine, IHTMLDocument2* document, QWidget* owner);
    ~CSpellCheckHtmlDlg() override;

    void PrepareSelection() override;
    void RestoreSelection() override;
    BOOL GetSentence(int n, int* start, QString& sentence) override;
    void ScrollToSentence() override;

    // Depth first, parents before children: the n-th element (from 1) under root, root
    // included, whose tag name is name; counter counts the matches met.
    static HRESULT FindNthElementByTag(IHTMLElement* root, const QString& name, int n, int* counter,
                                       IHTMLElement** found);
    // The span the checked selection is wrapped in; empty while the body is checked.
    QString MarkerIdentifier() const { return m_markerId; }

protected:
    QString WholeText() const override;
    void WriteSentence(const QString& text) override;
    void RestoreWholeText(const QString& text) override;

private:
    HtmlPtr<IHTMLElement> Body() const;
    // The marker span while a selection is checked, else the body.
    HtmlPtr<IHTMLElement> CheckedElement() const;
    static QString InnerHtml(IHTMLElement* element);
    static void SetInnerHtml(IHTMLElement* element, const QString& html);
    HtmlPtr<IHTMLElement> FindMarker() const;
    // The checked element's HTML and its visible text, read once after each change the
    // dialog makes: while the dialog is up nobody else edits the document.
    const QString& CheckedHtml();
    const QString& CheckedText();
    void Changed() { m_read = false; }

    HtmlPtr<IHTMLDocument2> m_document;
    QString m_markerId;
    HtmlPtr<IHTMLElement> m_marker;
    // Where the sentence scan of the last text stopped, to go on from there.
    struct Scan {
        qsizetype position = 0;
        int ended = 0;
        int breaks = 0;
        bool address = false;
    };
    Scan m_scan;
    QString m_scanText;
    bool m_read = false;
    bool m_readSelection = false;
    QString m_html;
    QString m_text;
};

// Builds the dialog over the document, owned by the window owner (none for 0), and runs it.
int RunSpellCheckOnDocument(CSpellEngine& engine, IHTMLDocument2* document, HWND owner);
