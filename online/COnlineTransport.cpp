/*
 * Sends one request to the server and reads its response, with or without windows.
 * ExchangeWithoutUi and ExchangeWithBusyDialog pack their arguments into an Exchange for
 * ExchangeFrames, which builds the request, connects through ConnectToServer, sends, receives,
 * closes the socket and decodes the response into the caller's frame. The server address comes
 * from the live-update list, found through a COM object, or from built-in defaults.
 * RunBehindBusyDialog moves the work to a second thread when called on the GUI thread, so that the
 * windows keep responding, and otherwise works on the calling thread.
 */
#include "online/COnlineTransport.h"

#include "foundation/BstrConversion.h"
#include "foundation/CTimeOutSocket.h"
#include "foundation/HostLanguageText.h"
#include "foundation/IniProfile.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CBusyDialog.h"
#include "modules/common/ICommonFun.h"
#include "online/CFrame.h"
#include "online/CFrameEnvelope.h"
#include "online/COnlineCall.h"
#include "platform/CodePage.h"
#include "platform/ComRuntime.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <sys/socket.h>

#include <atomic>
#include <thread>

namespace {
constexpr const char* kDefaultServerHost = CALVORO_ONLINE_SERVER;
constexpr int kServerHostBuffer = 256;
// EnsureRecentLocalCopyOfLuFile without boxes: 3 takes the local copy when there is one,
// 2 looks for a newer list first.
constexpr LONG kLocalListCopy = 3;
constexpr LONG kRefreshedList = 2;

bool RegistrySwitch(LPCWSTR name)
{
    return ReadRegInt(name, 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
}

BOOL Connect(CTimeOutSocket& socket, const std::string& host, int port, int seconds)
{
    const WideString wideHost = CodePageToWide(host);
    return socket.Connect(wideHost.c_str(), UINT(port), seconds);
}

BOOL Recreate(CTimeOutSocket& socket)
{
    socket.Close();
    return socket.Create();
}

// The whole response up to an end marker that ends the bytes received; false when the
// connection fails, ends early or sends more than a response may hold.
bool ReceiveResponse(CTimeOutSocket& socket, std::string& received)
{
    std::string chunk(COnlineTransport::kReceiveChunk, '\0');
    for (;;) {
        // The whole of received is tested, not the last chunk, since the marker may arrive split
        // over two reads.
        const bool complete = CFrameEnvelope::EndsWithMarker(received);
        // A marker may also stand inside a text that goes on; bytes already waiting
        // belong to the response.
        if (complete && socket.WaitReadable(0) != 1)
            return true;
        const int got = socket.Receive(chunk.data(), COnlineTransport::kReceiveChunk);
        // A closed connection is a proper end only behind a marker; otherwise the response was
        // cut.
        if (got == 0 && complete)
            return true;
        if (got <= 0)
            return false;
        received.append(chunk.data(), size_t(got));
        if (received.size() > CFrameEnvelope::kMaxResponseBytes)
            return false;
    }
}

QString ExpandedMessage(const CFrame& frame)
{
    return HostLanguageText::TranslateText(FromSystemCodePage(frame.m_message));
}

bool IsOnGuiThread()
{
    const auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    return application && QThread::currentThread() == application->thread();
}
} // namespace

// Initialises COM and leaves it so on failure too; the caller balances it with CoUninitialize in
// both cases, after releasing the object.
BOOL COnlineTransport::CreateCommonFunObject(REFIID iid, void** out)
{
    static std::atomic<bool> told{false};
    CoInitialize(nullptr);
    if (SUCCEEDED(CoCreateInstance(CLSID_CommonFun, nullptr, CLSCTX_INPROC_SERVER, iid, out)))
        return TRUE;
    if (!told.exchange(true))
        DialogService::MessageBox(u"ERROR: unable to create CLSID_CommonFun"_qs, QString(), MB_ICONERROR);
    return FALSE;
}

BOOL COnlineTransport::GetLiveUpdateFilePath(std::string& path, bool localCopy)
{
    ICommonFun* commonFun = nullptr;
    if (!CreateCommonFunObject(ICommonFun::Id, reinterpret_cast<void**>(&commonFun))) {
        CoUninitialize();
        return FALSE;
    }
    BSTR listPath = nullptr;
    const HRESULT result = commonFun->EnsureRecentLocalCopyOfLuFile(&listPath, localCopy ? kLocalListCopy : kRefreshedList);
    if (SUCCEEDED(result))
        path = ToSystemCodePage(BstrToQString(listPath));
    SysFreeString(listPath);
    commonFun->Release();
    CoUninitialize();
    return SUCCEEDED(result) ? TRUE : FALSE;
}

void COnlineTransport::ReadServerSettings(ServerSettings& settings, bool refresh)
{
    // The defaults go in first, so both early returns leave a complete set of settings.
    settings = ServerSettings{kDefaultServerHost, 1450, 1451};
    std::string path;
    if (!GetLiveUpdateFilePath(path, !refresh))
        return;
    const QString listPath = FromSystemCodePage(path);
    if (!QFileInfo::exists(listPath))
        return;
    const IniProfile list(listPath);
    const QString common = u"COMMON"_qs;
    settings.host = ToSystemCodePage(list.GetString(common, u"CVO_SERVER"_qs, FromSystemCodePage(settings.host)))
                        .substr(0, kServerHostBuffer - 1);
    settings.firstPort = list.GetInt(common, u"CV_PORT1"_qs, 1450);
    settings.secondPort = list.GetInt(common, u"CV_PORT2"_qs, 1451);
}

// Makes up to three attempts: the local list's server when quick is set and the registry does not
// forbid it, then the server from a refreshed list, then that server's second port.
// CVO_force_backup puts the second port into the first two attempts as well. With ports 1450 and
// 1451 and no switch set, a quick call tries 1450, 1450 and 1451.
BOOL COnlineTransport::ConnectToServer(CTimeOutSocket& socket, bool quick)
{
    ServerSettings settings;
    ReadServerSettings(settings, false);
    const int on = 1;
    setsockopt(socket.Handle(), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    const bool useSecondPort = RegistrySwitch(u"CVO_force_backup");
    int port = useSecondPort ? settings.secondPort : settings.firstPort;
    if (quick && !RegistrySwitch(u"CVO_disable_quick_conn") &&
        Connect(socket, settings.host, port, kQuickAttemptSeconds))
        return TRUE;

    ReadServerSettings(settings, true);
    port = useSecondPort ? settings.secondPort : settings.firstPort;
    // After a failed connect the state of a socket is unspecified, so each later attempt gets a
    // new one.
    if (Recreate(socket) && Connect(socket, settings.host, port, kRefreshedAttemptSeconds))
        return TRUE;
    return Recreate(socket) && Connect(socket, settings.host, settings.secondPort, kSecondPortAttemptSeconds);
}

BOOL COnlineTransport::ExchangeFrames(const Exchange& exchange, CTimeOutSocket& socket)
{
    std::string request;
    if (!CFrameEnvelope::BuildRequest(exchange.requestType, exchange.login, exchange.password, *exchange.request,
                                      exchange.compressionMode, request))
        return FALSE;
    if (socket.Handle() < 0 && !socket.Create())
        return FALSE;
    std::string received;
    // The chain stops at the first failure, and a partly sent request counts as one. showMessages
    // also asks for the quick attempt, so calls without windows go straight to the refreshed list.
    const bool exchanged = ConnectToServer(socket, exchange.showMessages) &&
        socket.Send(request.data(), int(request.size())) == int(request.size()) && ReceiveResponse(socket, received);
    socket.Close();
    std::string fieldText;
    const bool opened = exchanged && CFrameEnvelope::Open(received, fieldText);
    // Swapping with an empty string gives the memory back, up to 16 MiB, before the fields are
    // decoded; clear would usually keep it.
    std::string().swap(received);
    if (!opened)
        return FALSE;

    CFieldBuffer buffer;
    buffer.Attach(std::move(fieldText));
    const int32_t responseType = buffer.ReadInt();
    if (buffer.GetStatus() == CFieldBuffer::STATUS_OK && responseType == exchange.expectedType) {
        // TRUE says only that the expected type came; the status inside the frame is left to the
        // caller.
        exchange.response->Deserialize(buffer);
        return TRUE;
    }
    // Another type is read as a bare base frame, from behind the type number already consumed. If
    // the type itself was unreadable, the buffer's status sticks and m_status reads as 0.
    CFrame other;
    other.Deserialize(buffer);
    if (other.m_status == 1 || other.m_status == 8) {
        if (exchange.showMessages)
            DialogService::MessageBox(ServerErrorText(other), exchange.caption, MB_ICONERROR);
    } else {
        DialogService::MessageBox(u"@Incomming frame different in type than expected!"_qs, exchange.caption, MB_OK);
    }
    return FALSE;
}

BOOL COnlineTransport::ExchangeWithoutUi(COnlineCall& call, int requestType, CFrame& request, int expectedType,
                                         CFrame& response, int compressionMode)
{
    const Exchange exchange{0,           requestType,     &request, expectedType, &response,
                            call.Login(), call.Password(), compressionMode, false, call.Caption()};
    CTimeOutSocket socket;
    if (!ExchangeFrames(exchange, socket))
        return FALSE;
    // Zero and negative statuses are success: -3 gives TRUE, 5 gives FALSE.
    return response.m_status <= 0 ? TRUE : FALSE;
}

BOOL COnlineTransport::ExchangeWithBusyDialog(COnlineCall& call, HWND window, int requestType, CFrame& request,
                                              int expectedType, CFrame& response, int compressionMode)
{
    const Exchange exchange{window,       requestType,     &request, expectedType, &response,
                            call.Login(), call.Password(), compressionMode, true, call.Caption()};
    for (;;) {
        // A fresh socket for each attempt. It is shared since a dialog posted to the GUI thread
        // holds it too and may be made after the attempt is over.
        const auto socket = std::make_shared<CTimeOutSocket>();
        const BOOL exchanged =
            RunBehindBusyDialog(call.Caption(), socket, [&exchange, &socket] { return ExchangeFrames(exchange, *socket); });
        if (exchanged)
            break;
        if (DialogService::MessageBox(HostLanguageText::Get(1603), call.Caption(), MB_ICONERROR | MB_RETRYCANCEL) !=
            IDRETRY)
            return FALSE;
    }
    if (response.m_status < 0) {
        DialogService::MessageBox(ExpandedMessage(response), call.Caption(), MB_ICONINFORMATION);
        return TRUE;
    }
    if (response.m_status == 0)
        return TRUE;
    DialogService::MessageBox(ServerErrorText(response), call.Caption(), MB_ICONERROR);
    return FALSE;
}

BOOL COnlineTransport::RunBehindBusyDialog(const QString& caption, const std::shared_ptr<CTimeOutSocket>& socket,
                                           const std::function<BOOL()>& work)
{
    if (IsOnGuiThread()) {
        CBusyDialog dialog(socket, caption);
        dialog.show();
        QEventLoop loop;
        BOOL result = FALSE;
        std::thread worker([&] {
            result = work();
            // Queued, so that the quit of a worker finishing before exec starts is not lost: it
            // waits as an event until the loop runs.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        // The join ensures that result is written and that the worker no longer touches loop
        // before both go out of scope.
        worker.join();
        return result;
    }
    // On another thread the dialog is the GUI thread's, made and closed by posted calls;
    // this thread does the work itself.
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return work();
    // Both posted calls share this holder. They run in the order posted, so the closing one comes
    // after the dialog is made, and the QPointer is null if the dialog was deleted meanwhile.
    auto dialog = std::make_shared<QPointer<CBusyDialog>>();
    QMetaObject::invokeMethod(
        application,
        [dialog, socket, caption] {
            *dialog = new CBusyDialog(socket, caption);
            (*dialog)->show();
        },
        Qt::QueuedConnection);
    const BOOL result = work();
    QMetaObject::invokeMethod(
        application,
        [dialog] {
            if (*dialog)
                (*dialog)->deleteLater();
        },
        Qt::QueuedConnection);
    return result;
}

QString COnlineTransport::ServerErrorText(const CFrame& frame)
{
    // The number goes in by replacement: a language line is no format to trust.
    QString text = HostLanguageText::Get(1604);
    // With status 8 each %d becomes 8; a blank line and the server's own message follow.
    text.replace(u"%d"_qs, QString::number(frame.m_status));
    return text + u"\r\n\r\n"_qs + ExpandedMessage(frame);
}
