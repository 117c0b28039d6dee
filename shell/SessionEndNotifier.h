#pragma once
// The end of the user's session on this system: SIGTERM (the session manager or a system
// shut-down), SIGHUP (the terminal went away) and SIGINT become one call on the GUI thread,
// where the program shuts down in order as it does at the end of a session.
#include <QObject>

#include <functional>

class QSocketNotifier;

class SessionEndNotifier : public QObject {
public:
    explicit SessionEndNotifier(std::function<void()> onSessionEnd);
    ~SessionEndNotifier() override;

private:
    void OnSignal();

    std::function<void()> m_onSessionEnd;
    QSocketNotifier* m_notifier = nullptr;
};
