#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

// A server or tool that a test starts, with its output in a log file.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program with its arguments; stdout and stderr go to logPath.
    bool Start(const std::vector<std::string>& argv, const std::string& logPath);
    // SIGTERM, then SIGKILL when it has not ended within two seconds.
    void Stop();
    bool Running() const;

    // Runs a command to its end; its exit status, -1 when it could not run.
    static int Run(const std::vector<std::string>& argv, const std::string& logPath);

private:
    pid_t m_pid = -1;
};
