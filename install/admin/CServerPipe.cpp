/*
 * Holds three descriptors, the lock, the listener and the current client, and carries bytes for
 * one client at a time. Create takes the lock before it touches the socket path, Connect fills
 * m_client, Read and Write need it, and Disconnect must come before the next Connect, which would
 * otherwise overwrite the descriptor. A field of -1 means not open, so Close can be called
 * repeatedly and after a Create that threw halfway.
 */
#include "install/admin/CServerPipe.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr int kBacklog = 4;

void Require(bool succeeded)
{
    if (!succeeded)
        throw PipeError();
}
} // namespace

CServerPipe::CServerPipe(const AdminCaller& caller)
    : m_caller(caller)
{
}

CServerPipe::~CServerPipe()
{
    Close();
}

void CServerPipe::Create(const QString& name)
{
    const QString folder = m_caller.RuntimeFolder();
    Require(!folder.isEmpty());
    const QByteArray lockPath = QFile::encodeName(folder + u'/' + name + u".lock"_qs);
    m_lock = open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    Require(m_lock >= 0);
    if (flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        close(m_lock);
        m_lock = -1;
        throw PipeError();
    }
    // The folder is the caller's: the file handed over must be the one made here, not a
    // link to someone else's.
    struct stat lockInfo{};
    Require(fstat(m_lock, &lockInfo) == 0 && S_ISREG(lockInfo.st_mode) && lockInfo.st_nlink == 1
            && (lockInfo.st_uid == 0 || lockInfo.st_uid == m_caller.Uid()));
    Require(fchown(m_lock, m_caller.Uid(), m_caller.Gid()) == 0);

    const QByteArray socketPath = QFile::encodeName(folder + u'/' + name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit with its closing zero: where sun_path has 108 bytes, as on Linux, 107 are
    // the most.
    Require(size_t(socketPath.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()) + 1);
    // The lock is ours, so a socket left there belongs to a server that has ended.
    struct stat info{};
    if (lstat(socketPath.constData(), &info) == 0 && S_ISSOCK(info.st_mode))
        unlink(socketPath.constData());
    m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Require(m_listener >= 0);
    // bind makes the socket file with the mask applied, 0777 without 0177 leaving 0600, so there
    // is no moment with wider rights. The mask belongs to the whole process and is put back before
    // a failure can throw.
    const mode_t previous = umask(0177);
    const int bound = bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    umask(previous);
    Require(bound == 0);
    // Remembered only once bind has made the file, so that Close after an earlier failure removes
    // no entry this server did not make.
    m_socketPath = QFile::decodeName(socketPath);
    Require(lchown(socketPath.constData(), m_caller.Uid(), m_caller.Gid()) == 0);
    Require(listen(m_listener, kBacklog) == 0);
}

void CServerPipe::Connect()
{
    Require(m_listener >= 0);
    for (;;) {
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0 && errno == EINTR)
            continue;
        Require(client >= 0);
        ucred peer{};
        socklen_t length = sizeof(peer);
        // The kernel supplies these credentials; the client does not state them itself.
        if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && m_caller.MayAsk(peer.uid)) {
            m_client = client;
            return;
        }
        close(client);
    }
}

size_t CServerPipe::Read(void* buffer, size_t count)
{
    Require(m_client >= 0);
    auto* bytes = static_cast<char*>(buffer);
    size_t got = 0;
    while (got < count) {
        const ssize_t n = recv(m_client, bytes + got, count - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        Require(n >= 0);
        if (n == 0)
            break;
        got += size_t(n);
    }
    return got;
}

size_t CServerPipe::Write(const void* buffer, size_t count)
{
    Require(m_client >= 0);
    const auto* bytes = static_cast<const char*>(buffer);
    size_t sent = 0;
    while (sent < count) {
        // Without MSG_NOSIGNAL a client that has gone would end the helper by SIGPIPE instead of
        // giving an error to throw.
        const ssize_t n = send(m_client, bytes + sent, count - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        Require(n > 0);
        sent += size_t(n);
    }
    return sent;
}

void CServerPipe::Flush()
{
    // A stream socket hands every byte to the peer as it is written.
    Require(m_client >= 0);
}

void CServerPipe::Disconnect()
{
    if (m_client >= 0)
        close(m_client);
    m_client = -1;
}

void CServerPipe::Close()
{
    Disconnect();
    if (m_listener >= 0) {
        close(m_listener);
        unlink(QFile::encodeName(m_socketPath).constData());
    }
    m_listener = -1;
    // The lock goes last: if it were given up before the unlink, another server could make its
    // socket and lose it to this call.
    if (m_lock >= 0)
        close(m_lock);
    m_lock = -1;
}
