/*
 * Sets up a throwaway installation under /tmp, starts the real helper program from it and talks to
 * the helper's socket in raw bytes. The constructor builds the folders and points XDG_RUNTIME_DIR
 * at the test user's one, and Start passes that environment on to the helper. Start hands back a
 * pid that the test must give to WaitForExit, which also reaps the process. The destructor removes
 * the folders but stops no helper. Changing owners needs root.
 */
#include "install/admin/tests/HelperFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace HelperFixture {
namespace {
// The record is copied on first use because later account lookups may overwrite the buffer
// getpwnam returns.
const passwd& TestAccount()
{
    static const passwd account = *getpwnam("nobody");
    return account;
}
} // namespace

uid_t TestUserId()
{
    return TestAccount().pw_uid;
}

gid_t TestGroupId()
{
    return TestAccount().pw_gid;
}

InstalledHelper::InstalledHelper()
    : m_callerUid(TestUserId())
{
    QByteArray pattern = "/tmp/calvoro-admin-XXXXXX";
    EXPECT_TRUE(mkdtemp(pattern.data()));
    m_root = QFile::decodeName(pattern);
    // mkdtemp creates the folder with mode 0700, which would keep the unprivileged user out of
    // everything below it.
    chmod(pattern.constData(), 0755);
    EXPECT_TRUE(QDir().mkpath(Install()));
    chmod(QFile::encodeName(Install()).constData(), 0755);
    EXPECT_TRUE(QFile::copy(QStringLiteral(CALVORO_ADMIN_PROGRAM), Program()));
    chmod(QFile::encodeName(Program()).constData(), 0755);
    EXPECT_TRUE(QDir().mkpath(Runtime()));
    chown(QFile::encodeName(Runtime()).constData(), TestUserId(), TestGroupId());
    chmod(QFile::encodeName(Runtime()).constData(), 0700);
    setenv("XDG_RUNTIME_DIR", QFile::encodeName(Runtime()).constData(), 1);
}

InstalledHelper::~InstalledHelper()
{
    QDir(m_root).removeRecursively();
}

pid_t InstalledHelper::Start(const std::vector<std::string>& arguments, bool waitForSocket)
{
    // The spawned process takes its environment from this one, so the variable is set just before
    // the spawn and removed right after it.
    if (m_callerUid)
        setenv("PKEXEC_UID", std::to_string(*m_callerUid).c_str(), 1);
    else
        unsetenv("PKEXEC_UID");
    const std::string program = QFile::encodeName(Program()).toStdString();
    // These pointers refer to the strings in program and arguments, which must stay alive and
    // unchanged until the spawn.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = QFile::encodeName(m_root + u"/helper.log"_qs).toStdString();
    // Standard error is appended, so Log returns the output of all starts of this fixture
    // together.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("PKEXEC_UID");
    const QByteArray socket = QFile::encodeName(AdminPipePath().c_str());
    // Waits at most 200 times 50 ms, which is 10 seconds. When the socket never appears the pid is
    // returned all the same, and the failure shows at the first Send.
    for (int wait = 0; waitForSocket && wait < 200; ++wait) {
        struct stat info{};
        if (lstat(socket.constData(), &info) == 0 && S_ISSOCK(info.st_mode))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pid;
}

int InstalledHelper::WaitForExit(pid_t pid, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        int status = 0;
        // A signal is reported the way shells do it: SIGKILL gives 128 + 9 = 137.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // After the timeout the process is killed and reaped, so no helper outlives the wait.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

std::string InstalledHelper::Log() const
{
    return ReadFile(m_root + u"/helper.log"_qs).toStdString();
}

AdminRequest Request(int32_t command, const QString& textA, const QString& textB, int32_t arg)
{
    // The zero fill matters: a text left empty is never set and stays all zeros.
    AdminRequest request{};
    request.command = command;
    request.arg = arg;
    if (!textA.isEmpty()) {
        EXPECT_TRUE(SetAdminRequestText(request.textA, textA));
    }
    if (!textB.isEmpty()) {
        EXPECT_TRUE(SetAdminRequestText(request.textB, textB));
    }
    return request;
}

std::optional<int32_t> Send(const AdminRequest& request, size_t size)
{
    const std::string path = AdminPipePath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return std::nullopt;
    }
    // A smaller size sends a cut-off request. MSG_NOSIGNAL turns a connection the server has
    // already closed into an error instead of a signal that would end the test program.
    send(fd, &request, size, MSG_NOSIGNAL);
    // Closes just the sending half, so the server sees the end of the request while its reply can
    // still arrive.
    shutdown(fd, SHUT_WR);
    int32_t reply = 0;
    size_t got = 0;
    // A stream may deliver the 4 bytes in pieces, such as 1 and then 3; an end before the fourth
    // counts as no reply.
    while (got < sizeof(reply)) {
        const ssize_t n = recv(fd, reinterpret_cast<char*>(&reply) + got, sizeof(reply) - got, 0);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    close(fd);
    if (got != sizeof(reply))
        return std::nullopt;
    return reply;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A file that can't be opened and an empty one give the same result, so absence has to be
    // tested with exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace HelperFixture
