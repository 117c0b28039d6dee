#pragma once
// The process's end of the per-user message socket (internal to the messaging layer): a
// Unix socket "windows-<tag>.sock" in the runtime folder, served by a thread of its own.
// Only peers of the same user are answered; a request from another user or a malformed
// one is refused and logged. Posted messages reach a window only when the window accepts
// that message from other processes.
#include "platform/WinTypes.h"

#include <QString>

#include <memory>
#include <thread>

class WindowMessageServer {
public:
    // Chooses a free tag, binds its socket and starts serving; null (and *tag untouched)
    // when there is no usable runtime folder.
    static std::unique_ptr<WindowMessageServer> Open(UINT* tag);
    static QString SocketPath(UINT tag);
    // Removes this user's message sockets whose process has ended (a crash or a kill leaves
    // the file behind): a socket that still answers, or one of another user, stays. The
    // number removed.
    static int RemoveStaleSockets();

    ~WindowMessageServer();
    WindowMessageServer(const WindowMessageServer&) = delete;
    WindowMessageServer& operator=(const WindowMessageServer&) = delete;

private:
    WindowMessageServer(UINT tag, int listener, int wakeFd, QString path);
    void Serve();
    void Answer(int client);

    UINT m_tag;
    int m_listener;
    int m_wakeFd;
    QString m_path;
    std::thread m_thread;
};
