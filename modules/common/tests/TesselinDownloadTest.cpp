/*
 * Drives the module's HTTP calls, GetHttpFile and GetHttpFileInfo, against local servers and
 * checks the returned data, error values and progress display. A test publishes content on the
 * shared web server, makes one call through a helper of the Download fixture, and compares the
 * outcome with the published bytes or with the server's request log. Derived fixtures swap in a
 * misbehaving peer, a parent window with its progress dialog, or a calling thread other than the
 * main one. The servers, their logs and the registry values outlive a single test, so SetUp marks
 * the log and turns the program's proxy off before each one.
 */
#include "DownloadTestServers.h"
#include "FaultyHttpPeer.h"

#include "foundation/BstrConversion.h"
#include "foundation/CLang.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "foundation/http/CDownloadProgressDlg.h"
#include "modules/common/ICommonFun.h"
#include "platform/DialogService.h"
#include "platform/WindowHandle.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/LoopbackPort.h"
#include "testsupport/ModuleObjectTest.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TlsTestPeer.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <set>
#include <thread>

using namespace DownloadTest;

namespace {
// Covers zero bytes and bytes above 127, so a body cut at the first NUL or changed by a text
// conversion no longer matches. With 40 copies the result is 40 * 256 = 10240 bytes.
std::string AllByteValues(size_t copies)
{
    std::string bytes;
    for (size_t copy = 0; copy < copies; ++copy)
        for (int value = 0; value < 256; ++value)
            bytes.push_back(char(value));
    return bytes;
}

// The answer of one GetHttpFile call.
struct Fetched {
    // The start values for hr and errorCode are ones no test expects. An output that the call
    // never wrote therefore fails its comparison instead of passing by luck.
    HRESULT hr = E_UNEXPECTED;
    bool gotData = false;
    std::string bytes;
    LONG errorCode = -1;
    QString errorMessage;
};

// The defaults describe a call without a parent window or a speed cap that does honour the
// program's proxy settings. Tests change just the field they are about; maxSpeed counts KB per
// second.
struct FetchOptions {
    LONG parent = 0;
    LONG maxSpeed = -1;
    LONG useProxySettings = 1;
    LONG timeOut = -1;
};

class Download : public ModuleObjectTest<ICommonFun, CLSID_CommonFun> {
protected:
    static void SetUpTestSuite() { DialogTest::Prepare(); }
    void SetUp() override
    {
        ModuleObjectTest::SetUp();
        // A proxy test may have left the program's proxy switched on, and Fetch asks for those
        // settings by default. The mark comes last so that Requests() and LogText() start at this
        // test's own traffic.
        WriteRegString(u"PROXY_USE", u"0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        Web().MarkLogs();
    }

    Fetched Fetch(const std::string& url, const FetchOptions& options = {})
    {
        Fetched fetched;
        BSTR data = nullptr;
        BSTR message = nullptr;
        fetched.hr = m_object->GetHttpFile(QStringToBstr(QString::fromStdString(url)), &data, nullptr, options.parent,
                                           options.maxSpeed, options.useProxySettings, options.timeOut, 1,
                                           &fetched.errorCode, &message);
        // Taken from the pointer before it is freed, because a null result and an empty file both
        // end up as an empty string in bytes. For empty.bin the test expects S_OK and a non-null
        // BSTR of length zero.
        fetched.gotData = data != nullptr;
        BstrToStdString(fetched.bytes, data);
        fetched.errorMessage = TakeBstrText(message);
        SysFreeString(data);
        return fetched;
    }

    HRESULT Info(const std::string& url, QString& lastModified, LONG& size, LONG& code)
    {
        BSTR text = nullptr;
        size = -1;
        code = -1;
        const HRESULT hr =
            m_object->GetHttpFileInfo(QStringToBstr(QString::fromStdString(url)), &text, &size, &code, nullptr, 0);
        lastModified = text ? TakeBstrText(text) : u"<none>"_qs;
        return hr;
    }
};

TEST_F(Download, BodiesArriveWholeOrFailWithTheStatus)
{
    const std::string bytes = AllByteValues(40);
    Publish("all.bin", bytes);
    Publish("empty.bin", "");
    // A CGI answer without Content-Length, sent bit by bit.
    Web().PutScript("stream.cgi",
                    "#!/usr/bin/python3 -u\nimport sys\n"
                    "sys.stdout.write('Content-Type: text/plain\\r\\n\\r\\n')\n"
                    "for i in range(300):\n    sys.stdout.write('line %05d of the stream\\n' % i)\n");
    Web().PutScript("moved.cgi", "#!/bin/sh\nprintf 'Status: 302 Found\\r\\nLocation: /all.bin\\r\\n\\r\\n'\n");
    // Rebuilds locally what the script prints. One line has 25 characters, so line[32] also holds
    // the terminating NUL, and the whole stream is 300 * 25 = 7500 bytes.
    std::string streamed;
    for (int i = 0; i < 300; ++i) {
        char line[32];
        snprintf(line, sizeof line, "line %05d of the stream\n", i);
        streamed += line;
    }
    // A redirect has to deliver the target's bytes, so moved.cgi expects the content of all.bin.
    // The two failures differ in errorCode: 1 when the server answered with an error status, 0
    // when the scheme was refused.
    const struct {
        std::string url;
        HRESULT hr;
        std::string bytes;
        LONG errorCode;
    } cases[] = {
        {Web().BaseUrl() + "/all.bin", S_OK, bytes, 0},
        {Web().HttpsBaseUrl() + "/all.bin", S_OK, bytes, 0},
        {Web().BaseUrl() + "/moved.cgi", S_OK, bytes, 0},
        {Web().BaseUrl() + "/empty.bin", S_OK, "", 0},
        {Web().BaseUrl() + "/stream.cgi", S_OK, streamed, 0},
        // An error page is no file.
        {Web().BaseUrl() + "/missing.bin", E_FAIL, "", 1},
        // Only http and https.
        {"file:///etc/hostname", E_FAIL, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const Fetched fetched = Fetch(c.url);
        EXPECT_EQ(fetched.hr, c.hr);
        EXPECT_EQ(fetched.gotData, c.hr == S_OK);
        // Compared inside EXPECT_TRUE so that a mismatch prints the received size and not
        // thousands of binary bytes.
        EXPECT_TRUE(fetched.bytes == c.bytes) << fetched.bytes.size() << " bytes";
        EXPECT_EQ(fetched.errorCode, c.errorCode);
    }
    // errorCode is just 1 for this failure, so the message text is where a caller of GetHttpFile
    // finds the status.
    EXPECT_TRUE(Fetch(Web().BaseUrl() + "/missing.bin").errorMessage.contains(u"404"_qs));
}

TEST_F(Download, SendsTheAgentAndAsksCachesForAFreshCopy)
{
    Publish("fresh.bin", "fresh");
    // Calls the object directly because Fetch passes null for the agent string. The last two
    // arguments are null as well, which shows that a caller may leave out the error outputs.
    BSTR data = nullptr;
    EXPECT_EQ(m_object->GetHttpFile(QStringToBstr(QString::fromStdString(Web().BaseUrl() + "/fresh.bin")), &data,
                                    QStringToBstr(u"CalvoroTest/1"_qs), 0, -1, 0, 5000, 1, nullptr, nullptr),
              S_OK);
    SysFreeString(data);
    // The header lines of that one request.
    const std::string log = Web().LogText();
    const size_t request = log.find("GET /fresh.bin");
    ASSERT_NE(request, std::string::npos);
    // Cuts the log from the request line to the blank line that ends its headers. If no blank line
    // follows, the computed length becomes huge and substr takes the rest of the log, which could
    // then include the headers of later requests.
    const std::string headers = log.substr(request, log.find("\n\n", request) - request);
    EXPECT_NE(headers.find("User-Agent: CalvoroTest/1"), std::string::npos) << headers;
    EXPECT_NE(headers.find("Cache-Control: no-cache"), std::string::npos) << headers;
}

TEST_F(Download, HeaderQueryGivesLastModifiedAndSize)
{
    Publish("dated.bin", std::string(1234, 'd'));
    Web().PutScript("undated.cgi", "#!/bin/sh\nprintf 'Content-Length: 5\\r\\n\\r\\nhello'\n");
    Web().PutScript("gone.cgi",
                    "#!/bin/sh\nprintf 'Status: 410 Gone\\r\\nLast-Modified: Mon, 01 Jan 2024 00:00:00 GMT\\r\\n"
                    "Content-Length: 4\\r\\n\\r\\ngone'\n");
    QString lastModified;
    LONG size = 0;
    LONG code = 0;
    EXPECT_EQ(Info(Web().BaseUrl() + "/dated.bin", lastModified, size, code), S_OK);
    EXPECT_TRUE(lastModified.endsWith(u" GMT"_qs)) << lastModified.toStdString();
    EXPECT_EQ(size, 1234);
    EXPECT_EQ(code, 0);

    EXPECT_EQ(Info(Web().BaseUrl() + "/undated.cgi", lastModified, size, code), S_OK);
    EXPECT_EQ(lastModified, u""_qs);
    EXPECT_EQ(size, 5);

    // Unlike GetHttpFile, the header query hands the HTTP status itself back in code. When no
    // connection is made, the same output carries the socket error number instead, as the closed
    // port below shows.
    EXPECT_EQ(Info(Web().BaseUrl() + "/missing.bin", lastModified, size, code), E_FAIL);
    EXPECT_EQ(code, 404);
    // An error status fails even with both headers.
    EXPECT_EQ(Info(Web().BaseUrl() + "/gone.cgi", lastModified, size, code), E_FAIL);
    EXPECT_EQ(code, 410);
    // Nothing listening: the system's error number.
    const std::string closedUrl = "http://127.0.0.1:" + std::to_string(FreeLoopbackPort()) + "/x";
    EXPECT_EQ(Info(closedUrl, lastModified, size, code), E_FAIL);
    EXPECT_EQ(code, ECONNREFUSED);
}

TEST_F(Download, ProgramProxyIsUsedOnlyWhenComplete)
{
    Publish("proxied.bin", "through the proxy");
    const std::string url = Web().BaseUrl() + "/proxied.bin";
    const auto proxied = [&] {
        const auto requests = Proxy().Requests();
        return std::count(requests.begin(), requests.end(), "GET " + url + " HTTP/1.1");
    };
    WriteRegString(u"PROXY_SERVER", u"127.0.0.1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"PROXY_PORT", QString::number(Proxy().Port()), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"PROXY_USE", u"1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    EXPECT_EQ(Fetch(url).bytes, "through the proxy");
    EXPECT_EQ(proxied(), 1) << Proxy().LogText();

    // Without the caller asking for them, or with port 0, the program's values are not used.
    FetchOptions direct;
    direct.useProxySettings = 0;
    EXPECT_EQ(Fetch(url, direct).bytes, "through the proxy");
    WriteRegString(u"PROXY_PORT", u"0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    EXPECT_EQ(Fetch(url).bytes, "through the proxy");
    EXPECT_EQ(proxied(), 1);
    // The web server sees all three fetches, since the proxy passes its one on: one proxied, one
    // with useProxySettings 0 and one with port 0. The proxy's own count must stay at 1.
    EXPECT_EQ(Web().Requests().size(), 3u);
}

TEST_F(Download, SpeedCapHoldsTheAverageRate)
{
    const std::string bytes(200 * 1024, 'c');
    Publish("capped.bin", bytes);
    FetchOptions capped;
    capped.maxSpeed = 100;
    const auto start = std::chrono::steady_clock::now();
    const Fetched fetched = Fetch(Web().BaseUrl() + "/capped.bin", capped);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(fetched.hr, S_OK);
    EXPECT_EQ(fetched.bytes.size(), bytes.size());
    // 200 KB at 100 KB/s takes about two seconds. The limit of 1.5 leaves room for an uneven
    // start, and there is no upper limit, so a slow machine cannot fail the test.
    EXPECT_GE(seconds, 1.5);
}

// The faults a real server does not make.
class DownloadFaults : public Download {
protected:
    // Hides Download::SetUpTestSuite instead of adding to it, so the dialog preparation is not run
    // from here. The tests of this fixture pass no parent window.
    static void SetUpTestSuite()
    {
        s_peer = new FaultyHttpPeer;
        ASSERT_TRUE(s_peer->Start());
    }
    static void TearDownTestSuite()
    {
        delete s_peer;
        s_peer = nullptr;
    }
    // Static because the suite's set-up runs before any fixture object exists; the tests of the
    // suite share this one peer.
    static FaultyHttpPeer* s_peer;
};

FaultyHttpPeer* DownloadFaults::s_peer = nullptr;

TEST_F(DownloadFaults, DroppedConnectionFailsAndTheNextCallFetchesAll)
{
    Fetched fetched = Fetch(s_peer->Url("/drop"));
    EXPECT_EQ(fetched.hr, E_FAIL);
    EXPECT_FALSE(fetched.gotData);
    // A lost connection gives 0 here, while an HTTP error page gives 1. The bytes that did arrive
    // are withheld, so a caller never mistakes part of a file for the whole.
    EXPECT_EQ(fetched.errorCode, 0);

    fetched = Fetch(s_peer->Url("/whole"));
    EXPECT_EQ(fetched.hr, S_OK);
    EXPECT_EQ(fetched.bytes, std::string(1000, 'w'));
    // The whole file again, not the rest of it.
    EXPECT_EQ(s_peer->Received().find("Range:"), std::string::npos);
}

TEST_F(DownloadFaults, HugeLengthIsRefusedAtOnce)
{
    const Fetched fetched = Fetch(s_peer->Url("/huge"));
    EXPECT_EQ(fetched.hr, E_FAIL);
    EXPECT_EQ(fetched.errorCode, 1);
    // The error page case also sets errorCode to 1, so it is the message that tells a refused
    // length from a bad status.
    EXPECT_EQ(fetched.errorMessage, u"Memory allocation error"_qs);
}

TEST_F(DownloadFaults, SilentServerTimesOut)
{
    FetchOptions quick;
    quick.timeOut = 300;
    const Fetched fetched = Fetch(s_peer->Url("/silent"), quick);
    EXPECT_EQ(fetched.hr, E_FAIL);
    EXPECT_TRUE(fetched.errorMessage.contains(u"timed out"_qs)) << fetched.errorMessage.toStdString();
}

TEST_F(DownloadFaults, ServersThatTheProgramDoesNotTrustAreRefused)
{
    const struct {
        const char* what;
        std::string certificate;
        std::string key;
    } cases[] = {
        {"unknown authority", Certificates().UntrustedCert(), Certificates().UntrustedKey()},
        {"another host's certificate", Certificates().OtherNameCert(), Certificates().OtherNameKey()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TlsTestPeer peer(c.certificate, c.key);
        bool answered = false;
        // answered turns true only after a finished handshake and a request that was read. It thus
        // records whether the client sent its request to a server whose certificate it should have
        // rejected.
        peer.Serve([&answered](TlsTestPeer& server) {
            if (server.Handshake() && !server.Read().empty()) {
                answered = true;
                server.Write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret");
                server.Flush();
            }
        });
        const Fetched fetched = Fetch("https://localhost:" + std::to_string(peer.Port()) + "/file.bin");
        // Join has to come before answered is read: the flag is a plain bool set by the serving
        // callback, and joining makes sure that callback has finished.
        peer.Join();
        EXPECT_EQ(fetched.hr, E_FAIL);
        EXPECT_FALSE(answered) << "the request went out";
    }
}

// The progress window, as a person sees it.
class DownloadWindow : public Download {
protected:
    void SetUp() override
    {
        Download::SetUp();
        // The program's main window, answering language lines from the English file.
        ASSERT_TRUE(m_english.Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        // The message carries the line number in wParam and, in lParam, the address of a BSTR to
        // fill. Other messages get 0 and change nothing.
        m_mainWindow = std::make_unique<WindowHandle>([this](UINT message, WPARAM line, LPARAM text) -> LRESULT {
            if (message == WM_GET_LANGUAGE_TEXT)
                *reinterpret_cast<BSTR*>(text) = QStringToBstr(m_english.GetText(int(line)));
            return 0;
        });
        // The module finds the main window through this registry value, so the window must exist
        // first. Without it the dialog's texts could not be compared with the English lines.
        WriteRegInt(u"HWND", int(m_mainWindow->Handle()), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        // GetHttpFile takes its parent as a number. This handle stands for the widget, so the call
        // can disable the widget and enable it again.
        m_parentHandle = std::make_unique<WindowHandle>([](UINT, WPARAM, LPARAM) { return LRESULT(0); });
        m_parentHandle->SetObject(&m_parent);
        m_parent.show();
    }
    void TearDown() override
    {
        // Cleared before the window goes away, so that the registry does not name a handle that no
        // longer exists when a later test runs.
        WriteRegInt(u"HWND", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        m_mainWindow.reset();
        Download::TearDown();
    }
    // Returns null unless a progress dialog is visible, which lets the timers poll it before the
    // dialog opens and after it closes. Being static, it can be called from a lambda that captures
    // nothing.
    static CDownloadProgressDlg* OpenDialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<CDownloadProgressDlg*>(widget); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }
    FetchOptions WithParent(LONG maxSpeed) const
    {
        FetchOptions options;
        options.parent = m_parentHandle->Handle();
        options.maxSpeed = maxSpeed;
        return options;
    }

    // Members are destroyed in reverse order. m_parentHandle therefore goes before the widget it
    // refers to, and m_mainWindow before the language table its callback reads.
    CLang m_english;
    std::unique_ptr<WindowHandle> m_mainWindow;
    QWidget m_parent;
    std::unique_ptr<WindowHandle> m_parentHandle;
};

TEST_F(DownloadWindow, ShowsReadLinesAndTheBarWhileTheParentWaits)
{
    Publish("shown.bin", std::string(200 * 1024, 's'));
    std::set<QString> lines;
    int bar = 0;
    bool parentDisabled = false;
    bool saved = false;
    QTimer watcher;
    // Runs while Fetch is still on the stack, because the call keeps handling events as it waits.
    // Checks on the open dialog have to be made from here, since it is gone once Fetch returns.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        CDownloadProgressDlg* dialog = OpenDialog();
        if (!dialog)
            return;
        // Boils a status text down to its first word, plus " rate" if it mentions Kb/s, so
        // changing figures do not matter. "Connecting to host..." becomes "Connecting", and a text
        // starting with "Read " that has a rate becomes "Read rate".
        lines.insert(dialog->StatusText().section(u' ', 0, 0) +
                     (dialog->StatusText().contains(u"Kb/s"_qs) ? u" rate"_qs : u""_qs));
        bar = std::max(bar, dialog->Progress());
        parentDisabled = parentDisabled || !m_parent.isEnabled();
        if (!saved && dialog->Progress() > 30) {
            DialogTest::SaveScreenshot(dialog, u"download_progress"_qs);
            saved = true;
        }
    });
    watcher.start(20);
    // At 100 KB/s the 200 KB last about two seconds, which gives the 20 ms timer roughly a hundred
    // looks at the dialog. Without the cap a local transfer could finish between two looks.
    const Fetched fetched = Fetch(Web().BaseUrl() + "/shown.bin", WithParent(100));
    watcher.stop();
    EXPECT_EQ(fetched.hr, S_OK);
    EXPECT_TRUE(lines.count(u"Read"_qs)) << "line 1098";
    EXPECT_TRUE(lines.count(u"Read rate"_qs)) << "line 1097";
    EXPECT_GT(bar, 50);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(parentDisabled);
    EXPECT_TRUE(m_parent.isEnabled());
    EXPECT_EQ(OpenDialog(), nullptr);
}

TEST_F(DownloadWindow, CancelBeforeConnectingAsksNothingOfTheServer)
{
    Publish("never.bin", "never fetched");
    // A zero timer fires as soon as Fetch first handles events, which is before the request is
    // sent. If no dialog were found, nothing would be clicked and the check for ERROR_CANCELLED
    // below would fail.
    QTimer::singleShot(0, [] {
        if (CDownloadProgressDlg* dialog = OpenDialog()) {
            EXPECT_EQ(dialog->windowTitle(), u"Please wait..."_qs);
            EXPECT_EQ(dialog->StatusText(), u"Connecting to host..."_qs);
            dialog->findChild<QPushButton*>(u"IDCANCEL"_qs)->click();
        }
    });
    const Fetched fetched = Fetch(Web().BaseUrl() + "/never.bin", WithParent(-1));
    // Cancelling has its own result, distinct from E_FAIL. It is the bare positive code, which
    // SUCCEEDED() accepts, so a caller has to compare for it explicitly.
    EXPECT_EQ(fetched.hr, HRESULT(ERROR_CANCELLED));
    EXPECT_FALSE(fetched.gotData);
    EXPECT_TRUE(Web().Requests().empty());
    EXPECT_TRUE(m_parent.isEnabled());
}

TEST_F(DownloadWindow, CancelDuringTheTransferStopsIt)
{
    Publish("slow.bin", std::string(200 * 1024, 'x'));
    QTimer clicker;
    // Waits until the bar has moved, so that the click falls within the transfer and not in the
    // connecting phase covered by the test above.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (CDownloadProgressDlg* dialog = OpenDialog(); dialog && dialog->Progress() > 0)
            dialog->findChild<QPushButton*>(u"IDCANCEL"_qs)->click();
    });
    clicker.start(20);
    const auto start = std::chrono::steady_clock::now();
    const Fetched fetched = Fetch(Web().BaseUrl() + "/slow.bin", WithParent(20));
    clicker.stop();
    EXPECT_EQ(fetched.hr, HRESULT(ERROR_CANCELLED));
    EXPECT_FALSE(fetched.gotData);
    // At 20 KB/s the whole file would take ten seconds.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 8.0);
}

// A caller on a worker thread cannot own a window: the dialog service shows the progress.
class DownloadFromWorker : public Download {
protected:
    void SetUp() override
    {
        Download::SetUp();
        DialogService::SetPresenter(&m_presenter);
    }
    void TearDown() override
    {
        // The service holds the address of a fixture member, so it must let go before the fixture
        // is destroyed.
        DialogService::SetPresenter(nullptr);
        Download::TearDown();
    }
    // GetHttpFile with a parent window on a thread of its own, while this thread serves
    // the dialog service.
    Fetched FetchOnWorker(const std::string& url, LONG maxSpeed)
    {
        // If the object cannot be created on the worker, hr stays at E_UNEXPECTED and the caller's
        // check fails.
        Fetched fetched;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            // COM is initialised per thread, so the worker creates its own object instead of
            // borrowing m_object, and releases it before CoUninitialize.
            CoInitialize(nullptr);
            ICommonFun* object = nullptr;
            if (SUCCEEDED(CoCreateInstance(CLSID_CommonFun, nullptr, CLSCTX_INPROC_SERVER, ICommonFun::Id,
                                           reinterpret_cast<void**>(&object)))) {
                BSTR data = nullptr;
                fetched.hr = object->GetHttpFile(QStringToBstr(QString::fromStdString(url)), &data, nullptr, 0x7001,
                                                 maxSpeed, 0, -1, 1, nullptr, nullptr);
                fetched.gotData = data != nullptr;
                BstrToStdString(fetched.bytes, data);
                SysFreeString(data);
                object->Release();
            }
            CoUninitialize();
            // Set last, after fetched is complete, because the waiting thread stops serving events
            // as soon as it sees this flag.
            done = true;
        });
        // Joining at once would block the thread that has to serve the worker's progress calls,
        // and both would wait forever. The check does not return on a timeout, because the worker
        // uses locals of this function and must be joined in any case.
        EXPECT_TRUE(RunEventsUntil([&] { return done.load(); }, 30000));
        worker.join();
        return fetched;
    }
    ScriptedDialogPresenter m_presenter;
};

TEST_F(DownloadFromWorker, ReportsThroughTheDialogService)
{
    const std::string bytes(200 * 1024, 'w');
    Publish("worker.bin", bytes);
    Fetched fetched = FetchOnWorker(Web().BaseUrl() + "/worker.bin", 200);
    EXPECT_EQ(fetched.hr, S_OK);
    EXPECT_EQ(fetched.bytes, bytes);
    const QStringList shown = m_presenter.Shown();
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown.first(), u"progress-open|Please wait...|"_qs);
    EXPECT_TRUE(shown.filter(u"|Read "_qs).size() > 0) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown.last().startsWith(u"progress-close|"_qs));
    EXPECT_TRUE(m_presenter.AllOnOwnThread());

    // Set only now, so the first fetch could run to its end. The lower cap of 100 stretches the
    // second one to about two seconds, leaving time for the cancel to take effect.
    m_presenter.CancelProgressAt(20);
    fetched = FetchOnWorker(Web().BaseUrl() + "/worker.bin", 100);
    EXPECT_EQ(fetched.hr, HRESULT(ERROR_CANCELLED));
    EXPECT_FALSE(fetched.gotData);
}
} // namespace
