/*
 * Turns signals into an ordinary call from the Qt event loop: the handler writes a byte to a
 * socket pair, the read end wakes the notifier, and OnSignal runs the callback. The pair is
 * global, so only one instance may exist at a time. If the pair cannot be made, the signals keep
 * their previous handling.
 */
#include "shell/SessionEndNotifier.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The write end is touched by the signal handler only through write(2).
int g_signalPipe[2] = {-1, -1};

void OnEndSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls are allowed in a handler; write(2) is one.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

void SetHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
} // namespace

SessionEndNotifier::SessionEndNotifier(std::function<void()> onSessionEnd)
    : m_onSessionEnd(std::move(onSessionEnd))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionEndNotifier::OnSignal);
    for (int signalNumber : kSignals)
        SetHandler(signalNumber, OnEndSignal);
}

SessionEndNotifier::~SessionEndNotifier()
{
    if (!m_notifier)
        return;
    // The handlers go first, so that no signal writes to a closed descriptor.
    for (int signalNumber : kSignals)
        SetHandler(signalNumber, SIG_DFL);
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
}

void SessionEndNotifier::OnSignal()
{
    char bytes[16];
    // Empties the non-blocking socket, so that signals arriving together lead to one call and the
    // notifier falls quiet.
    while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (m_onSessionEnd)
        m_onSessionEnd();
}
