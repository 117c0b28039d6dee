#include "foundation/html/InlinePartSchemeHandler.h"

#include <QBuffer>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

InlinePartSchemeHandler::InlinePartSchemeHandler(QObject* parent)
    : QWebEngineUrlSchemeHandler(parent)
{
}

void InlinePartSchemeHandler::RegisterScheme()
{
    if (QWebEngineUrlScheme::schemeByName(kScheme).name() == kScheme)
        return;
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // A message's parts are its own local content; remote pages may not reach them.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

namespace {
// The engine reads its schemes once, when it starts; the library's static initialisation
// runs before any application object can be made.
const bool kSchemeRegistered = (InlinePartSchemeHandler::RegisterScheme(), true);
} // namespace

void InlinePartSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    // "cid:" addresses carry the content id percent-encoded (RFC 2392).
    const QString contentId = QUrl::fromPercentEncoding(job->requestUrl().path(QUrl::FullyEncoded).toUtf8());
    QByteArray contentType;
    QByteArray bytes;
    if (contentId.isEmpty() || !m_source || !m_source(contentId, contentType, bytes)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* buffer = new QBuffer(job);
    buffer->setData(bytes);
    job->reply(contentType.isEmpty() ? QByteArrayLiteral("application/octet-stream") : contentType, buffer);
}
