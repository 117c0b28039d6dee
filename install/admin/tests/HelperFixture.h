#pragma once
// The installed helper for the tests: a copy of CalvoroAdmin in an install folder
// "<root>/Calvoro" that only root may change, a runtime folder of the unprivileged user
// the tests act for (as pkexec names it in PKEXEC_UID), and raw requests on its socket.
#include "foundation/AdminRequest.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace HelperFixture {

// The account "nobody".
uid_t TestUserId();
gid_t TestGroupId();

class InstalledHelper {
public:
    InstalledHelper();
    ~InstalledHelper();
    InstalledHelper(const InstalledHelper&) = delete;
    InstalledHelper& operator=(const InstalledHelper&) = delete;

    // The world-readable folder that holds the install folder.
    const QString& Root() const { return m_root; }
    QString Install() const { return m_root + u"/Calvoro"_qs; }
    QString Program() const { return Install() + u"/CalvoroAdmin"_qs; }
    // The test user's runtime folder; XDG_RUNTIME_DIR of this program names it.
    QString Runtime() const { return m_root + u"/run"_qs; }

    // Starts the helper as root with PKEXEC_UID naming the test user (or no PKEXEC_UID
    // when asCaller is 0 and root); with pipeServer, waits until its socket is there.
    pid_t Start(const std::vector<std::string>& arguments, bool waitForSocket);
    pid_t StartServer() { return Start({"/pipeServer"}, true); }
    // The exit code, or -1 when it did not end within the time.
    static int WaitForExit(pid_t pid, int timeoutMs = 10000);
    std::string Log() const;
    void SetCallerUid(std::optional<uid_t> uid) { m_callerUid = uid; }

private:
    QString m_root;
    std::optional<uid_t> m_callerUid;
};

AdminRequest Request(int32_t command, const QString& textA = {}, const QString& textB = {}, int32_t arg = 0);
// Sends the first size bytes of the request over a new connection and then stops sending;
// the 4-byte reply, or nothing when the server closed without one.
std::optional<int32_t> Send(const AdminRequest& request, size_t size = sizeof(AdminRequest));

void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

} // namespace HelperFixture
