#pragma once
// The rich-text editor of the suite: a view whose document is editable, with the editing
// commands under their command ids (carried out by the engine's execCommand), the body's
// colours and background, the whole document as HTML, image sources, pasting HTML at the
// caret and copying the selection as HTML with a plain-text twin.
#include "foundation/html/CWebBrowser2.h"
#include "foundation/html/document/HtmlPtr.h"
#include "foundation/html/document/IHTMLDocument2.h"
#include "platform/Variant.h"

#include <QStringList>

// Command states of QueryStatus.
constexpr DWORD OLECMDF_SUPPORTED = 1;
constexpr DWORD OLECMDF_ENABLED = 2;
constexpr DWORD OLECMDF_LATCHED = 4;
constexpr DWORD OLECMDEXECOPT_DODEFAULT = 0;
constexpr DWORD OLECMDEXECOPT_DONTPROMPTUSER = 2;

class CHtmlEditCtrl2 : public CWebBrowser2 {
    Q_OBJECT
public:
    explicit CHtmlEditCtrl2(QWidget* parent = nullptr);

    // Whether the page has a document to work on.
    BOOL EnsureDocument();
    // The shown document under the document interfaces, with a reference for the caller;
    // E_NOINTERFACE when there is none. It answers E_FAIL once another page is shown.
    HRESULT GetDocument(IHTMLDocument2** document);
    BOOL SetDesignMode(BOOL on);
    BOOL GetDesignMode();
    // Whether a designMode text means on: exactly "On".
    static BOOL IsDesignModeOn(const QString& mode);

    HRESULT GetBodyBgColor(QString& color);
    HRESULT GetBodyTextColor(QString& color);
    HRESULT GetBodyBackground(QString& address);
    HRESULT SetBodyBackground(const QString& address);
    HRESULT GetBodyBgProperties(QString& properties);
    HRESULT GetBodyCssText(QString& cssText);
    HRESULT GetDocumentCharset(QString& charset);
    // A loaded document keeps its charset in this engine: any other name is refused.
    HRESULT SetDocumentCharset(const QString& charset);
    HRESULT GetDocumentHTML(QString& html, BOOL clearDirty);
    // The size in bytes of the file the document was loaded from; 0 when it did not come
    // from a file.
    unsigned GetDocumentFileSize();
    HRESULT GetImageSources(QStringList& sources);
    HRESULT ReplaceImageSource(const QString& oldSource, const QString& newSource);
    HRESULT MoveCaret(int where, int count);
    HRESULT PasteHtml(const QString& html, BOOL caretBack);
    BOOL IsBold();
    BOOL IsUnderline();
    BOOL IsItalic();
    BOOL IsStrikeThrough();
    BOOL CanCut();
    BOOL CanCopy();
    BOOL CanPaste();
    HRESULT CopySelectionToClipboard(BOOL cut);

    DWORD QueryStatus(DWORD commandId);
    HRESULT ExecCommand(DWORD commandId, DWORD option, VARIANT* in, VARIANT* out);

    HRESULT SetForeColor(COLORREF color);
    HRESULT SetForeColor(const QString& color);
    HRESULT SetBackColor(COLORREF color);
    // The names SetBlockFormat takes (the block elements the engine can format), when the
    // command is enabled or latched.
    HRESULT GetBlockFormatNames(QStringList& names);
    HRESULT SetBlockFormat(const QString& format);
    HRESULT GetFontFace(QString& face);
    HRESULT SetFontFace(const QString& face);
    HRESULT GetFontSize(short& size);
    HRESULT SetFontSize(short size);
    // Without an address the user is asked for one; a cancelled dialog gives E_ABORT.
    HRESULT CreateLink(const QString& address);
    HRESULT InsertImage(const QString& address);
    HRESULT OrderList();
    HRESULT UnorderList();
    HRESULT HorizontalLine();
    // A line break (not a new paragraph) at the caret.
    HRESULT LineBreakNormal();
    HRESULT Paragraph();
    HRESULT Bold();
    HRESULT Italic();
    HRESULT Underline();
    HRESULT StrikeThrough();
    HRESULT Subscript();
    HRESULT Superscript();
    HRESULT JustifyLeft();
    HRESULT JustifyCenter();
    HRESULT JustifyRight();
    HRESULT Indent();
    HRESULT Outdent();
    HRESULT Undo();
    HRESULT Redo();
    HRESULT Copy();
    HRESULT Cut();
    HRESULT Paste();
    HRESULT SelectAll();
    HRESULT RemoveFormat();
    // The find dialog over the document (modal; it selects each match in the view).
    HRESULT Find();
    // The document's HTML in a read-only dialog.
    HRESULT ViewSource();

    HRESULT LastResult() const { return m_lastResult; }

signals:
    // The content changed (typing, a command, a paste), for the owners' toolbars.
    void ContentChanged();

private:
    // Runs the command when its state has the required flags; the text argument (null for
    // none) goes to execCommand.
    HRESULT Exec(DWORD commandId, DWORD required, const QString& argument = QString());
    HRESULT ReadText(const QString& script, QString& text);
    HRESULT Store(HRESULT result) { return m_lastResult = result; }
    BOOL QueryFlag(const char* query, const char* command);
    // Runs the link or picture command with the address, asking for one when it is empty.
    HRESULT ExecWithAddress(DWORD commandId, const QString& address, bool link);

    HRESULT m_lastResult = E_FAIL;
    HtmlPtr<IHTMLDocument2> m_document; // of the page shown now
};
