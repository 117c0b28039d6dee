/*
 * Decides for each request of a page whether it may load. The engine calls interceptRequest, which
 * passes the address and whether a picture is wanted to Allows and blocks on a no. The setters
 * prepare the folder and the exception that Allows compares against.
 */
#include "foundation/html/RemoteContentInterceptor.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

RemoteContentInterceptor::RemoteContentInterceptor(QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent)
{
}

void RemoteContentInterceptor::SetAllowedFolder(const QString& folder)
{
    // canonicalPath is empty for a folder that does not exist, which refuses all file loads, so
    // the folder must exist when this is called.
    m_folder = folder.isEmpty() ? QString() : QDir(folder).canonicalPath();
}

void RemoteContentInterceptor::SetImageException(const QString& server, const QString& pathPrefix)
{
    m_exception = server.isEmpty() ? QUrl() : QUrl(QStringLiteral("http://") + server + pathPrefix, QUrl::StrictMode);
    if (!m_exception.isValid() || m_exception.host().isEmpty())
        m_exception = QUrl();
}

bool RemoteContentInterceptor::Allows(const QUrl& url, bool image) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"data" || scheme == u"cid" || scheme == u"qrc")
        return true;
    if (scheme == u"file") {
        // Resolved first, so that ".." and links cannot lead out of the folder.
        const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
        // The added slash keeps siblings out: folder /tmp/view accepts /tmp/view/a.png but not
        // /tmp/view2/a.png.
        return !m_folder.isEmpty() && !path.isEmpty() && path.startsWith(m_folder + u'/');
    }
    // Comes after the file check, so that switching blocking off does not open files outside the
    // folder.
    if (!m_blocking)
        return true;
    // Compared part by part, so that user names, other ports or look-alike hosts do not pass.
    return image && !m_exception.isEmpty() && scheme == u"http" && url.userInfo().isEmpty()
        && url.host().compare(m_exception.host(), Qt::CaseInsensitive) == 0 && url.port(80) == m_exception.port(80)
        && url.path(QUrl::FullyEncoded).startsWith(m_exception.path(QUrl::FullyEncoded));
}

void RemoteContentInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (!Allows(info.requestUrl(), info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage))
        info.block(true);
}
