#pragma once
// Refuses, at the network layer, every load a view's page asks for that is not its own:
// only data:, the owner's scheme for inline parts (cid:), file: inside the view's folder
// and the program's resources (qrc:) load while blocking is on. With blocking off, only
// file: outside the folder stays refused.
#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

class RemoteContentInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit RemoteContentInterceptor(QObject* parent = nullptr);

    void SetBlocking(bool blocking) { m_blocking = blocking; }
    bool Blocking() const { return m_blocking; }
    // The folder whose files the page may load; empty allows none.
    void SetAllowedFolder(const QString& folder);

    // Pictures at http://server/pathPrefix... load while blocking is on; server may carry
    // a port. An empty server removes the exception.
    void SetImageException(const QString& server, const QString& pathPrefix);
    bool HasImageException() const { return !m_exception.isEmpty(); }

    // Whether a request for url may go out under the current settings (image: the request
    // is for a picture).
    bool Allows(const QUrl& url, bool image = false) const;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    bool m_blocking = true;
    QString m_folder;
    QUrl m_exception; // scheme, host, port and path prefix of the excepted pictures
};
