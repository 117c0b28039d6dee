#pragma once
// One request to the online service is one exchange: find the server in the [COMMON]
// section of the local update list, connect (up to three attempts), send the request,
// receive the response up to its end marker, close, and judge the response's type and
// status. Exchanges run quietly for background work, or behind the busy dialog, which
// lets the user cancel after a minute and leads to a Retry/Cancel question on failure.
#include "platform/Guid.h"
#include "platform/WinTypes.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

class CFrame;
class COnlineCall;
class CTimeOutSocket;

class COnlineTransport {
public:
    struct ServerSettings {
        std::string host;
        int firstPort = 1450;
        int secondPort = 1451;
    };

    struct Exchange {
        HWND messageWindow = 0;
        int requestType = 0;
        CFrame* request = nullptr;
        int expectedType = 0;
        CFrame* response = nullptr;
        std::string login;
        std::string password;
        int compressionMode = 0;
        bool showMessages = false;
        QString caption;
    };

    static constexpr int kReceiveChunk = 20480;
    static constexpr int kQuickAttemptSeconds = 10;
    static constexpr int kRefreshedAttemptSeconds = 30;
    static constexpr int kSecondPortAttemptSeconds = 40;

    // refresh: look for a newer list on the update site first; otherwise the local copy
    // serves when it exists.
    static void ReadServerSettings(ServerSettings& settings, bool refresh);
    static BOOL GetLiveUpdateFilePath(std::string& path, bool localCopy);
    // The common functions object; tells the user once per process when it cannot be made.
    static BOOL CreateCommonFunObject(REFIID iid, void** out);
    static BOOL ConnectToServer(CTimeOutSocket& socket, bool quick);
    static BOOL ExchangeFrames(const Exchange& exchange, CTimeOutSocket& socket);

    // TRUE when the expected response came with a status of 0 or below. Shows nothing but
    // the box about a response of another type.
    static BOOL ExchangeWithoutUi(COnlineCall& call, int requestType, CFrame& request, int expectedType,
                                  CFrame& response, int compressionMode);
    // The same behind the busy dialog, with the boxes for failures and for the server's
    // messages; the caller blocks until the exchange has ended.
    static BOOL ExchangeWithBusyDialog(COnlineCall& call, HWND window, int requestType, CFrame& request,
                                       int expectedType, CFrame& response, int compressionMode);

private:
    // Runs work on a worker thread while the busy dialog shows on the GUI thread; the
    // dialog's Cancel cancels the socket's waits.
    static BOOL RunBehindBusyDialog(const QString& caption, const std::shared_ptr<CTimeOutSocket>& socket,
                                    const std::function<BOOL()>& work);
    // "Error detected (code: %d)", two line ends and the server's message, expanded.
    static QString ServerErrorText(const CFrame& frame);
};
