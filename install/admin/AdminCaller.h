#pragma once
// The user for whom the helper works: the one pkexec names in PKEXEC_UID, else the user the
// helper runs as. Only that user (and root) may talk to the helper, the socket lives in
// that user's runtime folder, and what the helper creates for the user is handed over.
#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

class AdminCaller {
public:
    // Nothing when PKEXEC_UID is set but names no account.
    static std::optional<AdminCaller> FromEnvironment();

    uid_t Uid() const { return m_uid; }
    gid_t Gid() const { return m_gid; }
    const QString& Name() const { return m_name; }
    // Whether the helper runs with rights the caller lacks (started through pkexec).
    bool IsElevated() const { return m_elevated; }
    // A peer with these credentials may send requests.
    bool MayAsk(uid_t peer) const { return peer == m_uid || peer == 0; }
    // The caller's runtime folder ($XDG_RUNTIME_DIR, else /run/user/<uid>) when it is a
    // real folder of the caller that no one else may write; else empty.
    QString RuntimeFolder() const;
    // Runs work in a child process that has become the caller (its groups, ids and home
    // unless the environment names a config folder of the caller); the child's exit code,
    // -1 when it could not run.
    int RunAsCaller(const std::function<int()>& work) const;

private:
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    QString m_name;
    QString m_home;
    bool m_elevated = false;
};
