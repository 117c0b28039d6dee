#pragma once
// One POP3 dialogue (RFC 1939) over the suite's blocking sockets: plain, TLS from the
// first byte, or a plain start upgraded with STLS. Belongs to one thread; only Cancel may
// be called from another.
#include "foundation/HostMessages.h"
#include "mail/accounts/CEmailRawMessage.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "platform/WinTypes.h"
#include "platform/WindowMessages.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

class CTimeOutSocket;


class CPop3Connection {
public:
    // Results of ReadResponse and ReadMultiLineReply.
    enum Reply { ReplyOk = 0, ReplyRefused = 1, ReplyFailed = 2 };

    // A server's reply never grows beyond these: a status line, a LIST or UIDL answer
    // (room for about a million messages), and a message. The first buffer of a message is
    // capped as well, whatever size the server listed.
    static constexpr size_t kMaxLineBytes = 64 * 1024;
    static constexpr size_t kMaxListBytes = 64 * 1024 * 1024;
    static constexpr size_t kMaxReplyBytes = 256 * 1024 * 1024;
    // What is kept of a reply as the server's last reply (shown to the user): its start.
    static constexpr size_t kMaxKeptReplyBytes = 4 * 1024;
    static constexpr size_t kMaxFirstBuffer = 4 * 1024 * 1024;

    explicit CPop3Connection(int timeoutMs = 10000);
    virtual ~CPop3Connection();
    CPop3Connection(const CPop3Connection&) = delete;
    CPop3Connection& operator=(const CPop3Connection&) = delete;

    // security: POP3_SECURITY_NONE, POP3_SECURITY_TLS (any other non-zero value) or
    // POP3_SECURITY_STLS (the upgrade happens in Login, after the greeting).
    BOOL Connect(LPCWSTR host, UINT port, int security);
    BOOL ConnectAccount(const EmailAccountSettings& account);
    BOOL Login(const QString& user, const QString& password);
    BOOL LoginAccount(const EmailAccountSettings& account);
    BOOL ConnectAndLogin(const EmailAccountSettings& account);

    BOOL Stat(int* count, int* size);
    BOOL List();
    BOOL ListUids();
    // 1 found, -1 not in the map, 0 the map cannot be read.
    int GetMessageSize(int number, int* size);
    int GetMessageUid(int number, std::string& uid);
    // The lowest message number with exactly this identifier; 0 when none.
    int FindMessageByUid(const std::string& uid);
    int CountUid(const std::string& uid);
    int MakeUidUnique(const std::string& uid);
    void MakeUidsUnique();

    BOOL Retrieve(int number, CEmailRawMessage& message);
    int TopHeader(int number, CEmailRawMessage& message);
    BOOL Delete(int number);
    BOOL IsMarkedDeleted(int number) const;
    BOOL Noop();
    BOOL Disconnect(BOOL bUpdateReply, BOOL bAbort);

    // The window receives (message, 0, bytes) for every receive of a RETR.
    void SetProgressWindow(HWND window, UINT message = WM_MAILCHECK_PROGRESS);
    void PostProgress(int bytes);
    // Any thread: ends the running and every later wait of this connection with WSAEINTR,
    // also of a connection still being made or made later, until ResetCancel.
    void Cancel();
    void ResetCancel();
    QString GetServerReply() const { return m_lastReply; }
    void SetTimeout(int timeoutMs) { m_timeoutMs = timeoutMs; }
    int GetMessageCount() const { return m_messageCount; }
    bool IsConnected() const { return m_socket != nullptr; }

    // LIST and UIDL lines: "%15s %1000s" per line, up to the first line without two fields.
    static void ParsePop3ListLines(const std::string& text, std::map<int, std::string>& map);

protected:
    virtual BOOL BuildUidsFromHeaders();
    virtual BOOL ReadStatReply(int* count, int* size);
    virtual BOOL ReadReply();
    virtual int ReadListReply();
    virtual int ReadUidlReply();
    virtual int ReadMultiLineReply(std::map<int, std::string>& map);
    virtual BOOL ReadMessage(CEmailRawMessage& message, int size, bool progress);
    // expectedSize sizes the first buffer (capped) and the receive chunks.
    virtual int ReadResponse(std::string& text, size_t expectedSize, const char* terminator,
                             const char* errorTerminator, size_t maxSize, bool progress);

private:
    BOOL SendCommand(const std::string& command);
    BOOL StartTls();
    // The reply, cut to its first kMaxKeptReplyBytes, becomes the last reply.
    void KeepReply(const std::string& text);
    void IndexUids();
    // Appends "_<ordinal>_<size>" to every identifier of the set, in ascending message order.
    int AppendOrdinals(const std::unordered_set<std::string>& duplicates);

    HWND m_progressWindow = 0;
    UINT m_progressMessage = WM_MAILCHECK_PROGRESS;
    std::unique_ptr<CTimeOutSocket> m_socket;
    mutable std::mutex m_socketLock; // guards the pointers and the flag against Cancel from another thread
    CTimeOutSocket* m_connecting = nullptr; // the socket while Connect makes it
    bool m_cancelled = false;
    QString m_host;
    bool m_stlsPending = false;
    int m_messageCount = 0;
    bool m_listDone = false;
    bool m_uidlDone = false;
    QString m_lastReply;
    int m_timeoutMs;
    std::unordered_set<int> m_deleted;
    std::map<int, std::string> m_list;
    std::map<int, std::string> m_uidl;
    std::unordered_map<std::string, int> m_firstByUid;
    std::unordered_map<std::string, int> m_uidCount;
};
