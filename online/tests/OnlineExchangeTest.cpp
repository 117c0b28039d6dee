// Exchanges with the online service on loopback: the statuses in both forms of exchange,
// the connection attempts and a hostile service.
#include "OnlineServiceFixture.h"

#include "online/CFrameEnvelope.h"
#include "online/CTestUserFrame.h"
#include "online/CTrackedEmailsFrame.h"
#include "foundation/controls/CBusyDialog.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/LoopbackPort.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <QJsonObject>

#include <atomic>
#include <dlfcn.h>
#include <thread>
#include <zlib.h>

namespace {
// Runs whole exchanges between the online library and a service on loopback, then compares the
// result, the boxes shown and the response read. Exported_DoBox works behind a busy dialog and
// Exported_DoNoBox quietly, with the same arguments, so tables of cases can drive both. A test
// first prepares the service with faults, records or ports and queues answers for the boxes,
// because the exchange does not return while a box waits. Only then does it create an account and
// make the call.
constexpr int kMessageTypeError = 0x10 | 0x0;          // MB_ICONERROR | MB_OK
constexpr int kMessageTypeRetry = 0x10 | 0x5;          // MB_ICONERROR | MB_RETRYCANCEL
constexpr int kMessageTypeInformation = 0x40;          // MB_ICONINFORMATION
constexpr int kIdCancel = 2;

// Gives the line that the scripted presenter records for a message box. The type is part of it, so
// a wrong icon or set of buttons fails the comparison as well.
QString Box(const QString& text, int type)
{
    return QStringLiteral("box|CVOnline service|%1|%2").arg(text).arg(type);
}

// Raw replies may hold bytes that do not fit into a JSON string, so faults carry them as hex: '*'
// is 0x2A and becomes "2a". The bytes are taken as unsigned, since a negative char would index
// before the digits.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

std::string Deflated(const std::string& bytes)
{
    // compressBound gives room for the worst case and compress2 then stores the real length.
    // Without the cut to that length, zero bytes would follow the zlib data.
    uLongf length = compressBound(uLong(bytes.size()));
    std::string out(length, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
              uLong(bytes.size()), 9);
    out.resize(length);
    return out;
}

class OnlineExchange : public OnlineServiceTest {};

TEST_F(OnlineExchange, ExportsAreBoundByNameForEveryOrdinal)
{
    for (const OnlineExportOrdinal& entry : kOnlineExportOrdinals)
        EXPECT_NE(dlsym(Library().handle, entry.name), nullptr) << entry.ordinal;
    // A number that no export has gives null and not some neighbouring name.
    EXPECT_EQ(OnlineExportName(6), nullptr);
    EXPECT_EQ(Library().GetVer(), 1);
}

TEST_F(OnlineExchange, StatusesInQuietAndBusyDialogExchanges)
{
    // Each row holds the outcome of both forms. A negative status is a success whose message only
    // the busy dialog form shows. A response of another type fails in both: with status 8 the
    // quiet form stays silent, while with another status it shows the type error as well. The busy
    // dialog form then goes on to the retry question.
    struct Case {
        const char* name;
        const char16_t* login;
        const char16_t* password;
        int requestType;
        QJsonObject fault;
        int quietResult;
        QStringList quietBoxes;
        int boxResult;
        QStringList boxes;
    } const cases[] = {
        {"success", u"ann", u"secret", 5, {}, TRUE, {}, TRUE, {}},
        {"negative status", u"ann", u"secret", 6, {}, TRUE, {}, TRUE,
         {Box(QStringLiteral("Server is working"), kMessageTypeInformation)}},
        {"wrong password", u"ann", u"wrong", 5, {}, FALSE, {}, FALSE,
         {Box(QStringLiteral("Error detected (code: 1)\r\n\r\n"), kMessageTypeError)}},
        {"inactive account", u"idle", u"secret", 5, {}, FALSE, {}, FALSE,
         {Box(QStringLiteral("Error detected (code: 8)\r\n\r\n"), kMessageTypeError)}},
        {"another type with status 8", u"idle", u"secret", 8, {{"reply_type", 0}}, FALSE, {}, FALSE,
         {Box(QStringLiteral("Error detected (code: 8)\r\n\r\nWrong login or password"), kMessageTypeError),
          Box(QStringLiteral("Communication error. Please try again later!"), kMessageTypeRetry)}},
        {"another type, other status", u"ann", u"secret", 8, {{"reply_type", 1}},
         FALSE, {Box(QStringLiteral("@Incomming frame different in type than expected!"), 0)}, FALSE,
         {Box(QStringLiteral("@Incomming frame different in type than expected!"), 0),
          Box(QStringLiteral("Communication error. Please try again later!"), kMessageTypeRetry)}},
    };
    for (const Case& test : cases) {
        for (const bool withBox : {false, true}) {
            if (!test.fault.isEmpty()) {
                // Added anew for each of the two runs, not once for the row.
                ASSERT_TRUE(Service().AddFault(test.fault));
            }
            // A presenter of its own for each run keeps the boxes of earlier runs out of the
            // comparison.
            ScriptedDialogPresenter presenter;
            DialogService::SetPresenter(&presenter);
            // The first box gets OK. Where a second follows, it is the retry question, and Cancel
            // ends the exchange there instead of starting another attempt.
            presenter.AnswerNextBox(IDOK);
            presenter.AnswerNextBox(kIdCancel);
            OnlineAccount account(test.login, test.password);
            CTestUserFrame request;
            CTrackedEmailsFrame listResponse;
            CFrame frameResponse;
            // The response object has to match the expected type, because the received fields are
            // read into it: type 8 asks for a list, which is type 2, and the other requests expect
            // a plain frame of type 0.
            CFrame* response = test.requestType == 8 ? &listResponse : &frameResponse;
            const int expectedType = test.requestType == 8 ? 2 : 0;
            const auto exchange = withBox ? Library().Exported_DoBox : Library().Exported_DoNoBox;
            const int result = exchange(test.requestType, &request, expectedType, response, account.Session(), FALSE,
                                        CFrameEnvelope::COMPRESS_ALWAYS);
            const std::string name = std::string(test.name) + (withBox ? " (busy dialog)" : " (quiet)");
            EXPECT_EQ(result, withBox ? test.boxResult : test.quietResult) << name;
            EXPECT_EQ(presenter.Shown(), withBox ? test.boxes : test.quietBoxes) << name;
            // The local presenter is destroyed at the end of this round, so the fixture's own must
            // be back in place before that.
            DialogService::SetPresenter(&m_presenter);
        }
    }
}

TEST_F(OnlineExchange, ConnectionAttemptsFollowTheSwitches)
{
    // The port tells which attempt reached the service, and listRefreshed whether the live update
    // file was fetched on the way. The quick attempt and the forced second port do without that
    // file; the other rows fetch it.
    struct Case {
        const char* name;
        bool withBox;
        int forceBackup;
        int noQuick;
        bool firstPortOpen;
        uint16_t port;
        bool listRefreshed;
    } const cases[] = {
        {"busy dialog: quick attempt on the first port", true, 0, 0, true, Service().FirstPort(), false},
        {"quiet: never the quick attempt", false, 0, 0, true, Service().FirstPort(), true},
        {"busy dialog without the quick attempt", true, 0, 1, true, Service().FirstPort(), true},
        {"forced to the second port", true, 1, 0, true, Service().SecondPort(), false},
        {"first port refused", false, 0, 0, false, Service().SecondPort(), true},
    };
    for (const Case& test : cases) {
        // Both switches are set in each round, zeros included, or a row would inherit those of the
        // row before.
        SetSwitch(u"CVO_force_backup", test.forceBackup);
        SetSwitch(u"CVO_disable_quick_conn", test.noQuick);
        // For the refused case a free port is published as the first one. Nothing listens there,
        // so the library has to move on to the second.
        PublishServicePorts(test.firstPortOpen ? Service().FirstPort() : FreeLoopbackPort(), Service().SecondPort());
        // Called only to discard the requests gathered so far. The fourth row expects no refresh
        // right after a row that had one, and would otherwise find the old request.
        SiteRequests();
        const int logged = int(Service().ConnectionLog().size());
        OnlineAccount account(u"ann", u"secret");
        CTestUserFrame request;
        CFrame response;
        const auto exchange = test.withBox ? Library().Exported_DoBox : Library().Exported_DoNoBox;
        EXPECT_TRUE(exchange(5, &request, 0, &response, account.Session(), FALSE, CFrameEnvelope::COMPRESS_ALWAYS))
            << test.name;
        const QStringList log = Service().ConnectionLog();
        // Exactly one new line means that one connection got through. The refused attempt of the
        // last row never reaches the service and leaves no line.
        ASSERT_EQ(log.size(), logged + 1) << test.name;
        EXPECT_TRUE(log.last().startsWith(QStringLiteral("port=%1 type=5 login=ann").arg(test.port)))
            << test.name << ": " << log.last().toStdString();
        bool refreshed = false;
        for (const std::string& line : SiteRequests())
            refreshed = refreshed || line.find("/misc/live_update/Live_update.dat") != std::string::npos;
        EXPECT_EQ(refreshed, test.listRefreshed) << test.name;
    }
}

TEST_F(OnlineExchange, AHostileServiceGivesFalseOrWhatTheDataHolds)
{
    // Ten fields make a record, so this response announces 10^9 of them and carries two.
    const std::string twoOfMany = "-2|0||0||1000000000|k1||r1|s1|f1|d|d|d|1|0|k2||r2|s2|f2|d|d|d|2|0-=EoF$";
    // The result tells whether the envelope opened and the response type matched, not whether the
    // fields made sense. A dangling escape or fields of the wrong type therefore still give true,
    // with no records, while an empty body fails because it has no type.
    struct Case {
        const char* name;
        QJsonObject fault;
        bool result;
        size_t records;
    } const cases[] = {
        {"one byte per write", {{"kind", "bytewise"}}, true, 3},
        {"end marker in two writes", {{"kind", "split_marker"}}, true, 3},
        {"closed before the end marker", {{"kind", "close_early"}}, false, 0},
        {"unknown kind byte", {{"raw", QString::fromStdString(Hex("*2|0||0||0|60-=EoF$"))}}, false, 0},
        {"damaged zlib", {{"raw", QString::fromStdString(Hex("+" + Deflated("2|0||0||0|60").substr(0, 5) + "-=EoF$"))}},
         false, 0},
        {"zlib bomb", {{"raw", QString::fromStdString(Hex("+" + Deflated(std::string(80u << 20, '7')) + "-=EoF$"))}},
         false, 0},
        {"dangling escape", {{"raw", QString::fromStdString(Hex("-2|0||0||1|k$-=EoF$"))}}, true, 0},
        {"a count of 10^9 with two records", {{"raw", QString::fromStdString(Hex(twoOfMany))}}, true, 2},
        {"fields of the wrong type", {{"raw", QString::fromStdString(Hex("-2|x|y|z|w|v-=EoF$"))}}, true, 0},
        {"no response type", {{"raw", QString::fromStdString(Hex("--=EoF$"))}}, false, 0},
    };
    // The first two rows are to bring all three of these records, however the bytes are split on
    // their way.
    ASSERT_TRUE(Service().SeedTracked(QStringLiteral("ann"), 3, true));
    for (const Case& test : cases) {
        ASSERT_TRUE(Service().AddFault(test.fault));
        // A quiet exchange can still show a box for an unexpected type, so an answer is kept ready
        // in every round.
        m_presenter.AnswerNextBox(IDOK);
        OnlineAccount account(u"ann", u"secret");
        CFrame request;
        // A new response for each round, so that records of the row before are not counted again.
        CTrackedEmailsFrame response;
        EXPECT_EQ(bool(Library().Exported_DoNoBox(20, &request, 2, &response, account.Session(), FALSE,
                                                  CFrameEnvelope::COMPRESS_ALWAYS)),
                  test.result)
            << test.name;
        EXPECT_EQ(response.m_records.size(), test.records) << test.name;
    }
}

TEST_F(OnlineExchange, AnEndMarkerInsideATextDoesNotEndTheResponse)
{
    OnlineAccount account(u"ann", u"secret");
    TRACK_EMAIL_INFO track;
    track.session = *account.Session();
    track.recipient = SysAllocString(u"to@example.org");
    // The bar is escaped on the wire, which turns the start of the subject into "-=EoF$|". Those
    // bytes contain the whole end marker in the middle of the response.
    track.subject = SysAllocString(u"-=EoF| and more");
    track.trackingKey = SysAllocString(u"marker");
    // The library frees the texts and clears the pointers, so there is nothing to free here.
    Library().AddEmailToTrack(&track);
    CFrame request;
    CTrackedEmailsFrame response;
    ASSERT_TRUE(Library().Exported_DoNoBox(8, &request, 2, &response, account.Session(), FALSE,
                                           CFrameEnvelope::COMPRESS_NEVER));
    // Must stop the test when the list is empty, since back() has no element to return then.
    ASSERT_FALSE(response.m_records.empty());
    EXPECT_EQ(response.m_records.back().subject, "-=EoF| and more");
}

TEST_F(OnlineExchange, ASilentServiceEndsInTheSocketsTimeOut)
{
    // The service answers nothing and there is no dialog to cancel, so the call can end only by
    // the time-out.
    ASSERT_TRUE(Service().AddFault({{"kind", "silence"}}));
    OnlineAccount account(u"ann", u"secret");
    CTestUserFrame request;
    CFrame response;
    EXPECT_FALSE(Library().Exported_DoNoBox(5, &request, 0, &response, account.Session(), FALSE,
                                            CFrameEnvelope::COMPRESS_ALWAYS));
}
TEST_F(OnlineExchange, CancelOnAStalledServiceLeadsToTheRetryQuestion)
{
    ASSERT_TRUE(Service().AddFault({{"kind", "silence"}}));
    const int logged = int(Service().ConnectionLog().size());
    m_presenter.AnswerNextBox(kIdCancel);
    bool cancelled = false;
    // Exported_DoBox keeps this thread until the exchange is over. The user's part must therefore
    // run from a timer, within the event loop that turns behind the dialog.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<CBusyDialog*>(window);
            // Acts once, and only when the dialog is visible and the service has logged the
            // connection. The cancel thus falls into the wait for the response and not into the
            // connecting.
            if (cancelled || !dialog || !dialog->isVisible() || Service().ConnectionLog().size() == logged)
                continue;
            // The service holds the request; the user waits out the minute and cancels.
            for (int tick = 0; tick <= CBusyDialog::kCountdownSeconds; ++tick)
                dialog->OnTimer();
            // The ticks above were given in one go, kCountdownSeconds + 1 of them, so the test
            // need not wait out the real countdown.
            DialogTest::SaveScreenshot(dialog, QStringLiteral("online_busy_dialog_cancel"));
            dialog->CancelButton()->click();
            cancelled = true;
        }
    });
    user.start(20);
    OnlineAccount account(u"ann", u"secret");
    CTestUserFrame request;
    CFrame response;
    EXPECT_FALSE(Library().Exported_DoBox(5, &request, 0, &response, account.Session(), FALSE,
                                          CFrameEnvelope::COMPRESS_ALWAYS));
    // Without this check an exchange that failed by itself, before any click, could pass for a
    // cancelled one.
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(m_presenter.Shown(),
              QStringList{Box(QStringLiteral("Communication error. Please try again later!"), kMessageTypeRetry)});
}
TEST_F(OnlineExchange, ABusyDialogExchangeFromAWorkerShowsTheWindowOnTheGuiThread)
{
    int result = FALSE;
    // Only the flag needs to be atomic, as both threads use it at the same time. The result is
    // read after the join, which orders it behind the worker's write.
    std::atomic<bool> done{false};
    bool dialogSeen = false;
    QTimer watcher;
    // The dialog exists only during the exchange, so it is looked for every 5 ms and remembered
    // once seen.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            dialogSeen = dialogSeen || qobject_cast<CBusyDialog*>(window);
    });
    watcher.start(5);
    ASSERT_TRUE(Service().AddFault({{"kind", "split_marker"}}));
    std::thread caller([&] {
        OnlineAccount account(u"ann", u"secret");
        CTestUserFrame request;
        CFrame response;
        result = Library().Exported_DoBox(5, &request, 0, &response, account.Session(), FALSE,
                                          CFrameEnvelope::COMPRESS_ALWAYS);
        done = true;
    });
    // This thread has to keep handling events while the worker waits, because the window lives
    // here. Joining at once would leave the worker waiting for a thread that is itself blocked.
    const bool finished = RunEventsUntil([&] { return done.load(); }, 60000);
    // Comes before the assertion, since leaving the test with a joinable thread would end the
    // whole program.
    caller.join();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(result);
    EXPECT_TRUE(dialogSeen);
    // The window goes once the exchange has ended.
    EXPECT_TRUE(RunEventsUntil(
        [] {
            // Looks for the object and not for its visibility: a hidden dialog that has yet to be
            // deleted still counts as present.
            for (QWidget* window : QApplication::topLevelWidgets())
                if (qobject_cast<CBusyDialog*>(window))
                    return false;
            return true;
        },
        5000));
}
} // namespace
