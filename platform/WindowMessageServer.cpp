/*
 * Answers other processes' questions about this process's windows. Open claims a tag by binding
 * the socket named after it, and the constructor starts a thread that runs Serve, which accepts
 * connections one at a time and hands each to Answer. Answer checks the peer and the request,
 * consults the WindowTable, and sends a reply or puts a message in the window's queue first. An
 * eventfd lets the destructor wake the thread out of its endless poll, so that it can be joined
 * before the descriptors are closed.
 */
#include "platform/WindowMessageServer.h"

#include "platform/RuntimeFolder.h"
#include "platform/ThreadMessageQueue.h"
#include "platform/WindowMessageWire.h"
#include "platform/WindowTable.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcWindowTable)

namespace {
// Fails when the encoded path and its terminating zero do not fit in sun_path; the address is then
// left untouched.
bool FillAddress(const QString& path, sockaddr_un* address)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() >= static_cast<qsizetype>(sizeof(address->sun_path)))
        return false;
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, encoded.constData(), encoded.size());
    return true;
}

// TRUE when a live server answers at the address (a stale socket file refuses).
bool SomeoneListens(const sockaddr_un& address)
{
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Without a probe socket nothing can be learned, so the answer is the cautious one: callers
    // unlink the file only on false.
    if (probe < 0)
        return true;
    // Only a refused connection counts as dead; another error, such as a denied permission, keeps
    // the file. errno is read here because the close below may change it.
    const bool live = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0
        || errno != ECONNREFUSED;
    close(probe);
    return live;
}

// A stream may deliver a record in pieces, so this loops until size bytes have come. End of
// stream, a timeout or an error gives false, perhaps with the buffer partly filled.
bool ReadAll(int fd, void* buffer, size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = recv(fd, bytes, size, 0);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            return false;
        }
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}
} // namespace

QString WindowMessageServer::SocketPath(UINT tag)
{
    // Pads the tag to three hex digits: 0x2A gives "windows-02a.sock".
    return RuntimeFolder::FilePath(QStringLiteral("windows-%1.sock").arg(tag, 3, 16, QLatin1Char('0')));
}

int WindowMessageServer::RemoveStaleSockets()
{
    const QString folder = RuntimeFolder::Path();
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const QStringList names = QDir(folder).entryList({QStringLiteral("windows-*.sock")}, QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString path = folder + u'/' + name;
        struct stat status {};
        sockaddr_un address {};
        // lstat looks at the entry itself, so a symbolic link does not pass as a socket.
        // FillAddress must come before SomeoneListens, which connects to the address it fills.
        if (lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISSOCK(status.st_mode)
            || status.st_uid != geteuid() || !FillAddress(path, &address) || SomeoneListens(address))
            continue;
        if (unlink(address.sun_path) == 0)
            ++removed;
    }
    return removed;
}

std::unique_ptr<WindowMessageServer> WindowMessageServer::Open(UINT* tag)
{
    if (RuntimeFolder::Path().isEmpty())
        return nullptr;
    const UINT tagCount = WindowTable::TagOf(0xFFFFFFFFu);
    for (int attempt = 0; attempt < 64; ++attempt) {
        // bounded gives 0 to tagCount - 1, so candidates run from 1 to tagCount and tag 0 is not
        // handed out.
        const UINT candidate = 1 + QRandomGenerator::global()->bounded(tagCount);
        const QString path = SocketPath(candidate);
        sockaddr_un address {};
        if (!FillAddress(path, &address)) {
            qCWarning(lcWindowTable) << "socket path too long:" << path;
            return nullptr;
        }
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0)
            return nullptr;
        // bind creates the socket file and fails if the name exists, so it also settles which
        // process gets a tag.
        int bound = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        // A leftover file is removed and the same tag tried once more. If the name is still taken,
        // the loop goes on to another random tag.
        if (bound != 0 && errno == EADDRINUSE && !SomeoneListens(address)) {
            unlink(address.sun_path);
            bound = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        }
        if (bound != 0) {
            close(listener);
            continue;
        }
        chmod(address.sun_path, 0600);
        const int wakeFd = eventfd(0, EFD_CLOEXEC);
        if (listen(listener, 16) != 0 || wakeFd < 0) {
            qCWarning(lcWindowTable) << "cannot serve" << path << std::strerror(errno);
            if (wakeFd >= 0)
                close(wakeFd);
            close(listener);
            unlink(address.sun_path);
            return nullptr;
        }
        *tag = candidate;
        // From here the object owns both descriptors and the socket file; the failure paths above
        // had to release them by hand.
        return std::unique_ptr<WindowMessageServer>(new WindowMessageServer(candidate, listener, wakeFd, path));
    }
    qCWarning(lcWindowTable) << "no free message socket name";
    return nullptr;
}

// m_thread is declared last, so the tag, descriptors and path are set before Serve starts to use
// them.
WindowMessageServer::WindowMessageServer(UINT tag, int listener, int wakeFd, QString path)
    : m_tag(tag)
    , m_listener(listener)
    , m_wakeFd(wakeFd)
    , m_path(std::move(path))
    , m_thread([this] { Serve(); })
{
}

// The order matters: wake the thread, wait for it, and only then close the descriptors it polls. A
// request being answered is finished first, so destruction can take as long as that peer's time
// limits allow.
WindowMessageServer::~WindowMessageServer()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof(one));
    m_thread.join();
    close(m_listener);
    close(m_wakeFd);
    unlink(QFile::encodeName(m_path).constData());
}

void WindowMessageServer::Serve()
{
    for (;;) {
        pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake-up is tested before the listener, so shutdown wins over connections still
        // waiting.
        if (fds[1].revents)
            return;
        if (fds[0].revents & POLLIN) {
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                Answer(client);
                close(client);
            }
        }
    }
}

// Handles one connection, which Serve closes afterwards. A refused peer or malformed request gets
// no reply at all, while a well-formed request that is turned down gets one with accepted 0.
void WindowMessageServer::Answer(int client)
{
    ucred peer {};
    socklen_t peerSize = sizeof(peer);
    if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != geteuid()) {
        qCWarning(lcWindowTable) << "refused a message socket connection from user" << peer.uid
                                 << "process" << peer.pid;
        return;
    }
    // A peer that stalls must not hold up the others for long.
    const timeval limit {2, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));

    // A peer that connects and closes without a word only asked whether this process lives.
    char first = 0;
    // MSG_PEEK leaves the byte in place for ReadAll. SomeoneListens connects in just this way, and
    // without this test its probes would be logged as malformed requests.
    if (recv(client, &first, 1, MSG_PEEK) == 0)
        return;

    WireRequest request {};
    const bool complete = ReadAll(client, &request, sizeof(request));
    const auto kind = static_cast<WireRequestKind>(request.kind);
    // The title size is limited before a buffer of that size is allocated. It must be even, as
    // UTF-16 units take two bytes, and zero for the kinds that carry no title.
    const bool wellFormed = complete && request.magic == WIRE_MAGIC && request.version == WIRE_VERSION
        && (kind == WireRequestKind::PostMessage || kind == WireRequestKind::IsWindow
            || kind == WireRequestKind::FindWindow)
        && request.titleBytes <= WIRE_MAX_TITLE_BYTES && request.titleBytes % 2 == 0
        && (request.titleBytes == 0 || kind == WireRequestKind::FindWindow);
    QString title;
    if (wellFormed && request.titleBytes > 0) {
        QByteArray bytes(request.titleBytes, '\0');
        if (!ReadAll(client, bytes.data(), bytes.size())) {
            qCWarning(lcWindowTable) << "refused a malformed message request from process" << peer.pid
                                     << "(title cut short)";
            return;
        }
        title = QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    }
    if (!wellFormed) {
        qCWarning(lcWindowTable) << "refused a malformed message request from process" << peer.pid;
        return;
    }

    WireReply reply {WIRE_MAGIC, 1, 0};
    WindowTable& table = WindowTable::Instance();
    switch (kind) {
    case WireRequestKind::IsWindow:
        // A handle with another process's tag answers 0 even if the table were to find it.
        // accepted stays 1, because the question itself was answered.
        reply.value = WindowTable::TagOf(request.hwnd) == m_tag && table.Find(request.hwnd) ? 1 : 0;
        break;
    case WireRequestKind::FindWindow:
        reply.value = table.FindByTitle(title);
        break;
    case WireRequestKind::PostMessage: {
        // The entry is held in a local while the checks run, and its queue is used only after
        // Accepts has agreed to this message number.
        const auto entry = WindowTable::TagOf(request.hwnd) == m_tag ? table.Find(request.hwnd) : nullptr;
        if (!entry) {
            reply.accepted = 0;
        } else if (!table.Accepts(request.hwnd, request.message)) {
            qCWarning(lcWindowTable) << "refused message" << Qt::hex << request.message << "for window"
                                     << Qt::dec << request.hwnd << "from process" << peer.pid;
            reply.accepted = 0;
        } else {
            MSG message;
            message.hwnd = request.hwnd;
            message.message = request.message;
            message.wParam = static_cast<WPARAM>(request.wParam);
            message.lParam = static_cast<LPARAM>(request.lParam);
            // accepted reports what the queue's Post returned, not that the window has handled the
            // message.
            reply.accepted = entry->queue->Post(message) ? 1 : 0;
        }
        break;
    }
    }
    send(client, &reply, sizeof(reply), MSG_NOSIGNAL);
}
