/*
 * Runs a program as a child process by fork and exec, with its output appended to a log file. The
 * process id is the state the methods share: a positive value means a child is held, -1 means
 * none, and Stop() and the destructor act only on a held one. Run() starts the same way but waits
 * for the end itself.
 */
#include "testsupport/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& logPath)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0)
        return false;
    m_pid = fork();
    if (m_pid == 0) {
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        dup2(log, 1);
        dup2(log, 2);
        execvp(args[0], args.data());
        // Reached only when exec fails. Start() still returns true then, and through Run() a
        // missing program shows as exit status 127.
        _exit(127);
    }
    close(log);
    return m_pid > 0;
}

bool ChildProcess::Running() const
{
    return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0;
}

void ChildProcess::Stop()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) != 0) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

int ChildProcess::Run(const std::vector<std::string>& argv, const std::string& logPath)
{
    ChildProcess child;
    if (!child.Start(argv, logPath))
        return -1;
    int status = 0;
    const pid_t pid = child.m_pid;
    // Takes the id away so that the destructor does not signal a process that was already waited
    // for.
    child.m_pid = -1;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
