#pragma once
// The one way the main window opens a composer for a request that came from elsewhere
// (a mailto line from the start-up program, a text from a module). Requests are opened on
// the GUI thread; the composer window installs itself as the opener.
#include <QString>

#include <functional>

struct ComposerRequest {
    enum class Mode {
        // A new message: modal, with body and subject.
        NewMessage,
        // A modeless composer that takes an HTML body (Content-Type text/html) and subject.
        HtmlMessage,
        // A new message from a mailto line: modal.
        Mailto,
    };
    Mode mode = Mode::NewMessage;
    QString body;
    QString subject;
    QString mailto;
};

class ComposerOpener {
public:
    using Opener = std::function<void(const ComposerRequest&)>;

    // On the GUI thread; null removes the opener.
    static void Set(Opener opener);
    // On the GUI thread: hands the request to the opener. false without one.
    static bool Open(const ComposerRequest& request);
};
