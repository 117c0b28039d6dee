/*
 * Runs an elevated helper through pkexec and talks to it over a Unix socket, with one fixed-size
 * request and one 32-bit answer per connection. Start launches the helper, waits for its socket
 * file and asks whether it has the rights; Transact carries that question, the requests of derived
 * classes and the final quit. Stop sends the quit only if m_started is set, then collects the
 * child. A negative m_helper means there is no child left to wait for.
 */
#include "modules/clients/CNamedPipeServer.h"

#include "modules/clients/IModuleRepairUi.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {
constexpr LONG ERROR_BROKEN_PIPE = 109;
constexpr const char* kPkexec = "/usr/bin/pkexec";

// Translates errno to Windows error codes. The result is never 0, so a failure cannot be mistaken
// for the success value of Transact.
LONG ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ECONNREFUSED:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case EPIPE:
    case ECONNRESET:
        return ERROR_BROKEN_PIPE;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

bool RootOwnedAndClosed(const struct stat& info)
{
    return info.st_uid == 0 && !(info.st_mode & (S_IWGRP | S_IWOTH));
}

// lstat does not follow links, so a link that leads to a socket does not count.
bool IsSocket(const std::string& path)
{
    struct stat info{};
    return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

class Connection {
public:
    ~Connection()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int Open(const std::string& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // With >= one byte stays free for the terminating zero, which the copy below includes.
        if (path.size() >= sizeof(address.sun_path))
            return ERROR_FILENAME_EXCED_RANGE;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return ErrorFromErrno(errno);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            return ErrorFromErrno(errno);
        // Anyone of this user could have made a socket there; only root or the user
        // itself may answer.
        ucred peer{};
        socklen_t length = sizeof(peer);
        if (getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
            return ErrorFromErrno(errno);
        if (peer.uid != 0 && peer.uid != getuid())
            return ERROR_ACCESS_DENIED;
        return ERROR_SUCCESS;
    }
    int SendAll(const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*>(data);
        while (size) {
            // MSG_NOSIGNAL turns a closed peer into EPIPE; without it SIGPIPE could end the whole
            // program.
            const ssize_t sent = send(m_fd, bytes, size, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return ErrorFromErrno(errno);
            bytes += sent;
            size -= size_t(sent);
        }
        return ERROR_SUCCESS;
    }
    // Reads until size bytes came or the peer closed; gives the count or -1.
    ssize_t ReceiveUpTo(void* data, size_t size, int& error)
    {
        auto* bytes = static_cast<char*>(data);
        size_t got = 0;
        while (got < size) {
            const ssize_t n = recv(m_fd, bytes + got, size - got, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = ErrorFromErrno(errno);
                return -1;
            }
            if (n == 0)
                break;
            got += size_t(n);
        }
        return ssize_t(got);
    }

private:
    int m_fd = -1;
};

AdminRequest Command(int32_t command)
{
    AdminRequest request{};
    request.command = command;
    return request;
}
} // namespace

CNamedPipeServer::~CNamedPipeServer()
{
    Stop();
}

// Gives the resolved path of the program, or an empty string if a check fails. A path that is
// itself a link is refused before realpath; links among its folders are resolved, and the checks
// then apply to the real location.
std::string CNamedPipeServer::TrustedProgramPath(const std::string& path)
{
    struct stat info{};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    const std::string program = resolved;
    free(resolved);
    // Whoever may change the file or any folder above it could swap the program.
    if (lstat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !RootOwnedAndClosed(info)
        || !(info.st_mode & S_IXUSR))
        return {};
    // Goes up one folder per pass: "/opt/app/prog" leads to "/opt/app", "/opt" and "/". The
    // minimum of 1 keeps the leading slash, so the root folder is checked too before the loop
    // ends.
    for (std::string folder = program; folder != "/";) {
        folder.erase(std::max<size_t>(folder.rfind('/'), 1));
        if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !RootOwnedAndClosed(info))
            return {};
    }
    return program;
}

bool CNamedPipeServer::LaunchHelper()
{
    const std::string program = TrustedProgramPath(m_programPath.toStdString());
    if (program.empty() || access(kPkexec, X_OK) != 0)
        return false;
    const char* argv[] = {"pkexec", program.c_str(), "/pipeServer", nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, kPkexec, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    m_helper = pid;
    return true;
}

bool CNamedPipeServer::HelperEnded()
{
    if (m_helper < 0)
        return false;
    int status = 0;
    // With WNOHANG a running child gives 0 and counts as not ended. Once collected, its number is
    // forgotten, because the system may give it to another process.
    if (waitpid(m_helper, &status, WNOHANG) != m_helper)
        return false;
    m_helper = -1;
    return true;
}

void CNamedPipeServer::ReapHelper()
{
    // Waits at most 20 times 100 ms, about two seconds. A helper still running then keeps its
    // number in m_helper.
    for (int i = 0; i < 20 && m_helper >= 0 && !HelperEnded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

BOOL CNamedPipeServer::Start(HWND owner)
{
    if (m_programPath.isEmpty())
        return FALSE;
    for (;;) {
        if (!LaunchHelper())
            return FALSE;
        m_started = WaitForPipe();
        if (!m_started)
            return FALSE;
        if (Transact(Command(ADMIN_CHECK_RIGHTS)) == 0)
            return TRUE;
        IModuleRepairUi* ui = ModuleRepairUi();
        // Without a repair UI the answer is abort. Ignore goes on with the helper as it is, and
        // retry stops it and launches a new one.
        const int choice = ui ? ui->AskAboutAdminRights(owner) : IDABORT;
        if (choice == IDIGNORE)
            return TRUE;
        if (choice != IDRETRY)
            return FALSE;
        Stop();
    }
}

void CNamedPipeServer::Stop()
{
    // Transact waits for the socket, so a quit to a helper that never came up would only cost
    // time.
    if (m_started)
        Transact(Command(ADMIN_QUIT));
    m_started = 0;
    ReapHelper();
}

BOOL CNamedPipeServer::WaitForPipe()
{
    // Only the socket file is looked at: the helper serves one request per connection,
    // so a trial connection would use up its turn.
    for (int pass = 0; pass < 30; ++pass) {
        std::this_thread::yield();
        if (IsSocket(m_pipePath))
            return TRUE;
        // A helper that ended without making its socket stops the wait at once instead of after 30
        // passes of 300 ms, about nine seconds.
        if (HelperEnded())
            return FALSE;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return FALSE;
}

int CNamedPipeServer::Transact(const AdminRequest& request)
{
    // The result is not needed: if the socket is still missing, Open fails and gives the error
    // code.
    WaitForPipe();
    Connection connection;
    if (const int error = connection.Open(m_pipePath))
        return error;
    if (const int error = connection.SendAll(&request, sizeof(request)))
        return error;
    int32_t reply = ERROR_GEN_FAILURE;
    int error = ERROR_GEN_FAILURE;
    const ssize_t got = connection.ReceiveUpTo(&reply, sizeof(reply), error);
    if (got < 0)
        return error;
    // A helper that closes early, even without sending a byte, gives ERROR_BAD_LENGTH. Callers get
    // local errors and the helper's answer through the same number, and 0 comes only from the
    // helper.
    return got == sizeof(reply) ? reply : ERROR_BAD_LENGTH;
}
