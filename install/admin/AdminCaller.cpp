/*
 * Finds the user on whose behalf the process runs, from PKEXEC_UID if set and otherwise from the
 * real user id, and runs work in a child process with that user's rights. FromEnvironment supplies
 * the account data that the other two methods use.
 */
#include "install/admin/AdminCaller.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// lstat does not follow links, so a symbolic link to a suitable folder is refused too.
bool IsPrivateFolderOf(const QByteArray& path, uid_t uid)
{
    struct stat info{};
    return !path.isEmpty() && lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid
        && !(info.st_mode & (S_IWGRP | S_IWOTH));
}
} // namespace

std::optional<AdminCaller> AdminCaller::FromEnvironment()
{
    AdminCaller caller;
    caller.m_uid = getuid();
    if (const char* named = std::getenv("PKEXEC_UID"); named && *named) {
        char* end = nullptr;
        const unsigned long uid = std::strtoul(named, &end, 10);
        // Trailing characters reject the value: "12x" gives no caller.
        if (*end != '\0')
            return std::nullopt;
        caller.m_uid = uid_t(uid);
        caller.m_elevated = geteuid() == 0 && caller.m_uid != 0;
    }
    const passwd* account = getpwuid(caller.m_uid);
    if (!account)
        return std::nullopt;
    caller.m_gid = account->pw_gid;
    caller.m_name = QString::fromLocal8Bit(account->pw_name);
    caller.m_home = QString::fromLocal8Bit(account->pw_dir);
    return caller;
}

QString AdminCaller::RuntimeFolder() const
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        if (IsPrivateFolderOf(runtime, m_uid))
            return QFile::decodeName(runtime);
        // A variable that is set but unsuitable gives an empty result, without trying /run/user.
        return {};
    }
    const QByteArray folder = "/run/user/" + QByteArray::number(m_uid);
    return IsPrivateFolderOf(folder, m_uid) ? QFile::decodeName(folder) : QString();
}

int AdminCaller::RunAsCaller(const std::function<int()>& work) const
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (geteuid() == 0 && m_uid != 0) {
            const QByteArray name = m_name.toLocal8Bit();
            // The order matters: after setuid the process may no longer change its groups.
            if (initgroups(name.constData(), m_gid) != 0 || setgid(m_gid) != 0 || setuid(m_uid) != 0)
                _exit(126);
            const char* config = std::getenv("XDG_CONFIG_HOME");
            if (!config || !IsPrivateFolderOf(config, m_uid)) {
                unsetenv("XDG_CONFIG_HOME");
                setenv("HOME", m_home.toLocal8Bit().constData(), 1);
            }
        }
        // _exit skips the exit handlers and stdio buffers inherited from the parent.
        _exit(work());
    }
    int status = 0;
    // A signal can interrupt the wait, so EINTR retries.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
