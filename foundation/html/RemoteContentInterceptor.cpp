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
    m_folder = folder.isEmpty() ? QString() : QDir(folder).canonicalPath();
}

bool RemoteContentInterceptor::Allows(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"data" || scheme == u"cid" || scheme == u"qrc")
        return true;
    if (scheme == u"file") {
        // Resolved first, so that ".." and links cannot lead out of the folder.
        const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
        return !m_folder.isEmpty() && !path.isEmpty() && path.startsWith(m_folder + u'/');
    }
    return !m_blocking;
}

void RemoteContentInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (!Allows(info.requestUrl()))
        info.block(true);
}
