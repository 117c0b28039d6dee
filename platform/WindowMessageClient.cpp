/*
 * Puts a question to another process about its windows and waits for the answer over that
 * process's Unix socket. Each public call builds a request, and Ask opens a new connection for it,
 * checks the peer's user, sends, and reads one reply. Post and IsWindow find the socket from the
 * tag in the handle, while FindWindow tries the sockets in the runtime folder in turn. A failed
 * exchange looks the same to the caller as a refusal: false or 0.
 */
#include "platform/WindowMessageClient.h"

#include "platform/RuntimeFolder.h"
#include "platform/WindowMessageServer.h"
#include "platform/WindowMessageWire.h"
#include "platform/WindowTable.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcWindowTable)

namespace {
// Returns an empty result when no valid reply arrived, for instance with no server, a foreign peer
// or a timeout. A refusal by the server is still a reply, with accepted 0, so callers must test
// both.
std::optional<WireReply> Ask(const QString& socketPath, const WireRequest& request, const QString& title = {})
{
    if (socketPath.isEmpty())
        return std::nullopt;
    const QByteArray encoded = QFile::encodeName(socketPath);
    sockaddr_un address {};
    // A length equal to the array is rejected too, which leaves room for the terminating zero.
    if (encoded.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    const timeval limit {2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    std::optional<WireReply> result;
    ucred peer {};
    socklen_t peerSize = sizeof(peer);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) == 0) {
        // The peer's user is checked before anything is sent, so the message does not reach a
        // process of another user.
        if (peer.uid != geteuid()) {
            qCWarning(lcWindowTable) << "ignoring message socket" << socketPath << "of user" << peer.uid;
        } else {
            QByteArray packet(reinterpret_cast<const char*>(&request), sizeof(request));
            packet.append(reinterpret_cast<const char*>(title.utf16()), title.size() * 2);
            WireReply reply {};
            // MSG_NOSIGNAL turns a peer that has already closed into a failed send instead of a
            // SIGPIPE, and MSG_WAITALL asks for the whole reply rather than its first bytes.
            if (send(fd, packet.constData(), packet.size(), MSG_NOSIGNAL) == packet.size()
                && recv(fd, &reply, sizeof(reply), MSG_WAITALL) == sizeof(reply) && reply.magic == WIRE_MAGIC)
                result = reply;
        }
    }
    close(fd);
    return result;
}

WireRequest MakeRequest(WireRequestKind kind, HWND hwnd)
{
    WireRequest request {};
    request.magic = WIRE_MAGIC;
    request.version = WIRE_VERSION;
    request.kind = static_cast<uint16_t>(kind);
    request.hwnd = hwnd;
    return request;
}
} // namespace

bool WindowMessageClient::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WireRequest request = MakeRequest(WireRequestKind::PostMessage, hwnd);
    request.message = message;
    request.wParam = static_cast<int64_t>(wParam);
    request.lParam = static_cast<int64_t>(lParam);
    const auto reply = Ask(WindowMessageServer::SocketPath(WindowTable::TagOf(hwnd)), request);
    return reply && reply->accepted == 1;
}

bool WindowMessageClient::IsWindow(HWND hwnd)
{
    const auto reply = Ask(WindowMessageServer::SocketPath(WindowTable::TagOf(hwnd)),
                           MakeRequest(WireRequestKind::IsWindow, hwnd));
    return reply && reply->accepted == 1 && reply->value == 1;
}

HWND WindowMessageClient::FindWindow(const QString& title, UINT ownTag)
{
    const QString folder = RuntimeFolder::Path();
    // The limit is in bytes, two for each UTF-16 unit, so a title of 512 units still fits and one
    // of 513 gives 0 without asking.
    if (folder.isEmpty() || title.size() * 2 > static_cast<qsizetype>(WIRE_MAX_TITLE_BYTES))
        return 0;
    WireRequest request = MakeRequest(WireRequestKind::FindWindow, 0);
    request.titleBytes = static_cast<uint32_t>(title.size() * 2);
    const QStringList sockets = QDir(folder).entryList({QStringLiteral("windows-*.sock")}, QDir::System, QDir::Name);
    for (const QString& name : sockets) {
        const QString path = folder + u'/' + name;
        if (path == WindowMessageServer::SocketPath(ownTag))
            continue;
        // Sockets are asked in name order and the first match wins; one that fails to answer is
        // passed over.
        const auto reply = Ask(path, request, title);
        if (reply && reply->accepted == 1 && reply->value != 0)
            return static_cast<HWND>(reply->value);
    }
    return 0;
}
