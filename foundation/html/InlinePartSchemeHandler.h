#pragma once
// Answers a view's cid: requests from the parts its owner holds for the message; a part the
// owner does not have is answered "not found" at once, so the engine never waits for it.
// The scheme itself is known to the engine from before the application object exists.
#include <QByteArray>
#include <QWebEngineUrlSchemeHandler>

#include <functional>

class InlinePartSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    // Fills the part's content type and bytes for a content id ("part1@example"); false
    // when the owner has no such part.
    using PartSource = std::function<bool(const QString& contentId, QByteArray& contentType, QByteArray& bytes)>;

    static constexpr const char* kScheme = "cid";

    explicit InlinePartSchemeHandler(QObject* parent = nullptr);

    // Makes cid: a scheme of ours for every view; the engine takes schemes only before the
    // application object is made, so the library does this when it is loaded.
    static void RegisterScheme();

    void SetSource(PartSource source) { m_source = std::move(source); }
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    PartSource m_source;
};
