/*
 * Wraps a web engine view around a private profile and page and gives its asynchronous answers a
 * blocking form. Navigate and ReloadInCharset set m_readyState to Loading, and the page's signals
 * carry it on to Complete, which WaitUntilComplete and DocumentCharset rely on. RunScript, Print
 * and WaitUntilComplete share WaitLocally, which handles events while it waits, so callers must
 * expect other slots to run before these return. Remote access depends on both the request
 * interceptor and a page setting, which the setters keep in step.
 */
#include "foundation/html/CWebBrowser2.h"

#include "foundation/html/BrowserPage.h"
#include "foundation/html/RemoteContentInterceptor.h"
#include "foundation/CMultiLanguage.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <memory>

namespace {
// Waits for done() in a local event loop at most timeoutMs; no lock is held meanwhile.
bool WaitLocally(const std::function<bool()>& done, int timeoutMs,
                 const std::function<void(QEventLoop&)>& connect)
{
    // A condition that already holds returns at once, before a loop is built.
    if (done())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The caller ties its own event to the loop, so the wait ends when that happens rather than at
    // the time-out.
    connect(loop);
    timer.start(timeoutMs);
    // Waking up is no proof that the condition holds, so it is tested again; once the single-shot
    // timer has fired it is inactive and the wait ends.
    while (!done() && timer.isActive())
        loop.exec();
    return done();
}
} // namespace

CWebBrowser2::CWebBrowser2(QWidget* parent)
    : QWebEngineView(parent)
    , m_profile(new QWebEngineProfile(this)) // no storage name: off the record
    , m_interceptor(new RemoteContentInterceptor(this))
    , m_inlineParts(new InlinePartSchemeHandler(this))
{
    m_profile->installUrlSchemeHandler(InlinePartSchemeHandler::kScheme, m_inlineParts);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_page = new BrowserPage(m_profile, this);
    m_page->setUrlRequestInterceptor(m_interceptor);
    QWebEngineSettings* settings = m_page->settings();
    // This switches off scripts of the page's own world. RunScript uses the application world,
    // which the setting does not cover.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    setPage(m_page);
    connect(m_page, &BrowserPage::LinkClicked, this, &CWebBrowser2::LinkClicked);
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_readyState = Loading; });
    connect(m_page, &QWebEnginePage::loadProgress, this, [this](int progress) {
        // The test for Loading keeps a late progress report from turning Complete back into
        // Interactive.
        if (m_readyState == Loading && progress > 0)
            m_readyState = Interactive;
    });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // The state is set before the signal, so a waiter woken by DocumentComplete finds it
        // Complete. A failed load ends here too; ok is what tells them apart.
        m_readyState = Complete;
        emit DocumentComplete(ok);
    });
}

CWebBrowser2::~CWebBrowser2()
{
    // The page goes before its profile.
    setPage(nullptr);
    delete m_page;
}

BOOL CWebBrowser2::Create(int childId, const QRect& rect)
{
    setObjectName(QString::number(childId));
    setGeometry(rect);
    show();
    return TRUE;
}

void CWebBrowser2::Navigate(const QString& filePath)
{
    const QFileInfo file(filePath);
    // The folder is set before the load, so the first requests of the page are already judged by
    // it.
    m_interceptor->SetAllowedFolder(file.absolutePath());
    // loadStarted comes later. Without this, WaitUntilComplete right after Navigate could take the
    // previous page's Complete for the new one.
    m_readyState = Loading;
    m_page->load(QUrl::fromLocalFile(file.absoluteFilePath()));
}

BOOL CWebBrowser2::WaitUntilComplete(int timeoutMs)
{
    // TRUE means loading has ended, not that it succeeded. If nothing was navigated to, the wait
    // runs to its time-out.
    return WaitLocally([this] { return m_readyState == Complete; }, timeoutMs, [this](QEventLoop& loop) {
        connect(this, &CWebBrowser2::DocumentComplete, &loop, &QEventLoop::quit);
    });
}

void CWebBrowser2::SetRegisterAsDropTarget(BOOL on)
{
    setAcceptDrops(on);
}

void CWebBrowser2::SetBlockRemoteContent(bool blocking)
{
    m_interceptor->SetBlocking(blocking);
    AllowRemoteAccessAsTheInterceptorDoes();
}

// Has to run after each change to the interceptor's blocking or exception. Blocking without an
// exception gives false; no blocking, or blocking with an exception, gives true.
void CWebBrowser2::AllowRemoteAccessAsTheInterceptorDoes()
{
    // A local message may reach remote addresses only when the owner allows some; which ones
    // the interceptor decides.
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                                     !m_interceptor->Blocking() || m_interceptor->HasImageException());
}

void CWebBrowser2::SetRemoteImageException(const QString& server, const QString& pathPrefix)
{
    m_interceptor->SetImageException(server, pathPrefix);
    AllowRemoteAccessAsTheInterceptorDoes();
}

QString CWebBrowser2::DocumentCharset()
{
    QVariant charset;
    // Before Complete the script could still answer for the previous document.
    if (m_readyState != Complete || FAILED(RunScript(QStringLiteral("document.characterSet"), &charset)))
        return QString();
    return charset.toString();
}

BOOL CWebBrowser2::ReloadInCharset(const QString& charset)
{
    // The engine guesses the charset of a file that declares none and lets no setting
    // override its guess, so the file itself is made to say it.
    static const QByteArray utf8Mark("\xEF\xBB\xBF");
    if (!url().isLocalFile() || charset.isEmpty())
        return FALSE;
    const QString path = url().toLocalFile();
    QFile shown(path);
    if (!shown.open(QIODevice::ReadOnly))
        return FALSE;
    const QByteArray bytes = shown.readAll();
    // Closed before the rewrite, since on Windows an open handle can prevent the file from being
    // replaced.
    shown.close();
    CMultiLanguage languages;
    const int codePage = languages.CodePageFromCharset(charset);
    WideString text;
    // The conversion is checked in full before anything is written, so an unknown charset or
    // undecodable bytes leave the file as it was.
    if (bytes.startsWith(utf8Mark) || codePage <= 0 ||
        !CMultiLanguage::Decode(codePage, std::string_view(bytes.constData(), size_t(bytes.size())), text))
        return FALSE;
    QSaveFile file(path);
    // Without the fallback, a folder that allows no temporary file makes open fail instead of
    // having the original overwritten in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return FALSE;
    file.write(utf8Mark + QString::fromUtf16(text.data(), qsizetype(text.size())).toUtf8());
    // A failed write also shows up here: commit then returns false and the original file stays.
    if (!file.commit())
        return FALSE;
    m_readyState = Loading;
    m_page->triggerAction(QWebEnginePage::Reload);
    return TRUE;
}

void CWebBrowser2::SetInlinePartSource(InlinePartSchemeHandler::PartSource source)
{
    m_inlineParts->SetSource(std::move(source));
}

bool CWebBrowser2::BlockRemoteContent() const
{
    return m_interceptor->Blocking();
}

HRESULT CWebBrowser2::RunScript(const QString& script, QVariant* result)
{
    // The answer may come after we stopped waiting; it must not write into a gone frame.
    struct Answer {
        bool arrived = false;
        QVariant value;
        QEventLoop* waiting = nullptr;
    };
    // Shared with the callback, so the answer outlives this call if the engine is late.
    auto answer = std::make_shared<Answer>();
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer](const QVariant& value) {
        answer->arrived = true;
        answer->value = value;
        if (answer->waiting)
            answer->waiting->quit();
    });
    const bool arrived = WaitLocally([&] { return answer->arrived; }, m_scriptTimeoutMs,
                                     [&](QEventLoop& loop) { answer->waiting = &loop; });
    // The loop is gone by now; a late callback must not call quit on it.
    answer->waiting = nullptr;
    if (!arrived)
        return E_FAIL;
    // S_OK says that the engine answered, not that the script did its work: a script that throws
    // gives an invalid QVariant. On a time-out the caller's value is left alone.
    if (result)
        *result = answer->value;
    return S_OK;
}

BOOL CWebBrowser2::Print(QPrinter* printer)
{
    bool finished = false;
    bool ok = false;
    QEventLoop* waiting = nullptr;
    auto connection = connect(this, &QWebEngineView::printFinished, this, [&](bool success) {
        finished = true;
        ok = success;
        if (waiting)
            waiting->quit();
    });
    print(printer);
    // Gives up after 60000 ms, and ok is then still false.
    WaitLocally([&] { return finished; }, 60000, [&](QEventLoop& loop) { waiting = &loop; });
    waiting = nullptr;
    // The slot refers to local variables, so it has to be disconnected before they go out of
    // scope.
    disconnect(connection);
    return ok;
}

void CWebBrowser2::PrintPreview()
{
    QPrintPreviewDialog preview(this);
    // Print blocks until the pages are drawn, which the dialog needs, as it shows what is on the
    // printer when this slot returns.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { Print(printer); });
    preview.exec();
}
