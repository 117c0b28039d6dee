#pragma once
// The client of the elevated helper: starts it through pkexec, waits for its socket,
// checks that it has administrator rights, exchanges requests and tells it to quit.
#include "foundation/AdminRequest.h"

#include <QString>

#include <string>

#include <sys/types.h>

class CNamedPipeServer {
public:
    CNamedPipeServer() = default;
    // Stops a started helper.
    virtual ~CNamedPipeServer();
    CNamedPipeServer(const CNamedPipeServer&) = delete;
    CNamedPipeServer& operator=(const CNamedPipeServer&) = delete;

    // Starts the helper and makes sure it is usable. The helper must be a root-owned
    // program that no one else may change, since it runs with administrator rights. When
    // it answers that it lacks the rights the user chooses (IModuleRepairUi): give up,
    // retry with a new helper, or go on.
    virtual BOOL Start(HWND owner);
    // Tells a started helper to quit.
    virtual void Stop();
    // Up to 30 passes of about 300 ms for the socket to appear (about 10 s); FALSE when it
    // never does or the started helper ended.
    virtual BOOL WaitForPipe();
    // One request over its own connection, answered by a server running as root or as
    // this user. The reply, or in its place: ERROR_BAD_LENGTH for a short reply,
    // ERROR_ACCESS_DENIED for a server of another user, or the error of the failed step.
    virtual int Transact(const AdminRequest& request);

    // The resolved path of a program that may run with administrator rights, else empty:
    // the path itself is no symbolic link, and the file and every folder above it belong
    // to root and are not writable by group or others.
    static std::string TrustedProgramPath(const std::string& path);

    // Where the helper listens; AdminPipePath() unless changed.
    void SetPipePath(const std::string& path) { m_pipePath = path; }

protected:
    int m_started = 0;
    QString m_programPath;

private:
    bool LaunchHelper();
    bool HelperEnded();
    void ReapHelper();

    std::string m_pipePath = AdminPipePath();
    pid_t m_helper = -1;
};
