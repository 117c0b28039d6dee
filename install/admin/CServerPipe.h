#pragma once
// The server end of the helper's socket: a stream socket "CalvoroSetupPipe" in the caller's
// runtime folder, owned by the caller with mode 0600, held by one server per user through
// a lock file beside it. Each failing system call throws PipeError ("Pipe Error").
#include "install/admin/AdminCaller.h"

#include <QString>

#include <cstddef>
#include <stdexcept>

class PipeError : public std::runtime_error {
public:
    PipeError()
        : std::runtime_error("Pipe Error")
    {
    }
};

class CServerPipe {
public:
    explicit CServerPipe(const AdminCaller& caller);
    ~CServerPipe();
    CServerPipe(const CServerPipe&) = delete;
    CServerPipe& operator=(const CServerPipe&) = delete;

    // Takes the lock and listens on "<runtime folder>/<name>"; throws when another server
    // holds the lock or the socket cannot be made.
    void Create(const QString& name);
    // Waits for a client that the caller's rules allow; other peers are turned away.
    void Connect();
    // Reads until count bytes came or the client stopped sending; the bytes read.
    size_t Read(void* buffer, size_t count);
    size_t Write(const void* buffer, size_t count);
    void Flush();
    void Disconnect();
    // Removes the socket and gives up the lock.
    void Close();

private:
    const AdminCaller& m_caller;
    QString m_socketPath;
    int m_lock = -1;
    int m_listener = -1;
    int m_client = -1;
};
