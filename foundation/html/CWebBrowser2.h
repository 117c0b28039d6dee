#pragma once
// The HTML view that readers, pickers and editors embed. It shows local files only: it runs
// no page script, refuses remote loads while blocking is on (the default), hands link
// clicks to its owner and keeps nothing between runs (an off-the-record profile). The
// engine answers asynchronously; RunScript waits for it in a bounded local event loop.
#include "foundation/html/InlinePartSchemeHandler.h"
#include "platform/HResult.h"

#include <QUrl>
#include <QVariant>
#include <QWebEngineView>

class BrowserPage;
class QPrinter;
class QWebEngineProfile;
class RemoteContentInterceptor;

class CWebBrowser2 : public QWebEngineView {
    Q_OBJECT
public:
    // READYSTATE_* values of GetReadyState.
    enum ReadyState : LONG { Uninitialized = 0, Loading = 1, Loaded = 2, Interactive = 3, Complete = 4 };

    explicit CWebBrowser2(QWidget* parent = nullptr);
    ~CWebBrowser2() override;

    // Places the view as a child control with that id (its object name) and rectangle.
    BOOL Create(int childId, const QRect& rect);
    // Shows a local file; the page may load files of that file's folder.
    void Navigate(const QString& filePath);
    LONG GetReadyState() const { return m_readyState; }
    // Waits, handling events, until the document is complete; FALSE after timeoutMs.
    BOOL WaitUntilComplete(int timeoutMs);
    void SetRegisterAsDropTarget(BOOL on);
    void SetBlockRemoteContent(bool blocking);
    bool BlockRemoteContent() const;
    // While blocking is on, images below http://server/pathPrefix still load (server may
    // carry a port); an empty server removes the exception.
    void SetRemoteImageException(const QString& server, const QString& pathPrefix);
    // The charset the engine read the document in; empty when there is no document.
    QString DocumentCharset();
    // Shows the local file again read in that charset: the file is written anew as UTF-8
    // behind a byte-order mark (through a temporary name) and reloaded. FALSE, with nothing
    // changed, when no local file is shown, the file has a byte-order mark already (its
    // charset is settled), the charset is unknown or the file cannot be written.
    BOOL ReloadInCharset(const QString& charset);
    // Where the message's inline parts (cid: addresses) come from; without one every cid:
    // picture is answered "not found".
    void SetInlinePartSource(InlinePartSchemeHandler::PartSource source);

    // Runs our script in the view's own isolated world and gives its result. E_FAIL when the
    // engine has not answered within the time-out (or there is no page).
    HRESULT RunScript(const QString& script, QVariant* result = nullptr);
    void SetScriptTimeout(int milliseconds) { m_scriptTimeoutMs = milliseconds; }

    // Prints the document to the printer; FALSE when it failed or took too long.
    BOOL Print(QPrinter* printer);
    // The print preview dialog of the document.
    void PrintPreview();

signals:
    // The user clicked a link in the document; the view does not follow it.
    void LinkClicked(const QUrl& url);
    void DocumentComplete(bool ok);

private:
    void AllowRemoteAccessAsTheInterceptorDoes();

    QWebEngineProfile* m_profile;
    BrowserPage* m_page;
    RemoteContentInterceptor* m_interceptor;
    InlinePartSchemeHandler* m_inlineParts;
    LONG m_readyState = Uninitialized;
    int m_scriptTimeoutMs = 10000;
};
