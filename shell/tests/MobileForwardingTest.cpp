// A module of the program's process (a test window in the calendar's place) asks the main
// window to forward a reminder to the mobile device: the text goes through the real exim,
// the user's boxes come through the dialog service, and the module is told when it ends.
#include "foundation/BstrConversion.h"
#include "foundation/CLang.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "platform/Bstr.h"
#include "platform/Clock.h"
#include "platform/DataProtection.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "platform/WindowHandle.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "settings/CSetupEmailMorePassword.h"
#include "settings/rules/CSetupReminderMobileDevice.h"
#include "testsupport/DialogTestSupport.h"
#include "foundation/controls/GuiDialogPresenter.h"
#include "shell/MobileForwarder.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/LoopbackPort.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/SmtpTestServer.h"
#include "testsupport/TestCertificates.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {
TestCertificates g_certificates;
// One exim serves the whole run, so its delivered messages pile up from test to test. That is why
// the tests note the count before they send and compare against it.
SmtpTestServer* g_smtp = nullptr;

class SmtpServer : public testing::Environment {
public:
    void SetUp() override
    {
        TrustTestCertificates(g_certificates);
        StartTestSmtp(g_certificates, true, g_smtp);
    }
    void TearDown() override { delete g_smtp; }
};
// Initialising this constant registers the environment before main runs. GoogleTest takes
// ownership of the object and deletes it.
const auto* const g_environment = testing::AddGlobalTestEnvironment(new SmtpServer);

// A moment at the start of a minute whose millisecond count is a multiple of 3: the pause
// between two attempts is then nothing.
constexpr int64_t kMinuteStartMs = 1700000040000;

// Returns a connected descriptor that the caller must close, or -1 with nothing left open.
int Connect(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A server that refuses the first connection with 421 and hands every later one to exim
// byte for byte.
class RefuseFirstPeer {
public:
    explicit RefuseFirstPeer(uint16_t target) : m_target(target)
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is zero, so the system picks a free one and getsockname reads it
        // back. Listening starts before the thread does, which lets a client connect as soon as
        // the constructor has returned.
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        listen(m_listener, 4);
        m_thread = std::thread([this] { Serve(); });
    }
    ~RefuseFirstPeer()
    {
        // The order matters: the flag ends a relay at its next poll, the shutdown wakes a blocked
        // accept, and the descriptor is closed after the join. Closing it earlier could give its
        // number to another socket while the thread still uses it.
        m_stop = true;
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
    }
    uint16_t Port() const { return m_port; }
    int Connections() const { return m_connections; }

private:
    // Clients are served one at a time on this thread, and each one is closed here, also after a
    // relay. The counter is atomic because the test thread reads it meanwhile.
    void Serve()
    {
        while (!m_stop) {
            const int client = accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            if (++m_connections == 1) {
                // The size minus one leaves out the terminating zero, which is not part of the
                // SMTP line.
                const char refusal[] = "421 busy, try again later\r\n";
                (void)!write(client, refusal, sizeof refusal - 1);
            } else {
                Relay(client);
            }
            close(client);
        }
    }
    void Relay(int client)
    {
        const int server = Connect(m_target);
        if (server < 0)
            return;
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        char buffer[4096];
        // The 200 ms limit on each wait lets the loop notice m_stop even when neither side sends
        // anything.
        while (!m_stop && poll(fds, 2, 200) >= 0) {
            for (int i = 0; i < 2; ++i) {
                // A hang-up is read as well, so bytes sent just before the end still get across;
                // the read after them returns 0 and ends the relay.
                if (!(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
                // 1 - i is the opposite side: what comes from the client (0) goes to the server
                // (1) and the reverse. End of data, an error or a partial write ends both
                // directions. The client descriptor is left to Serve.
                if (got <= 0 || write(fds[1 - i].fd, buffer, size_t(got)) != got) {
                    close(server);
                    return;
                }
            }
        }
        close(server);
    }

    uint16_t m_target;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

class MobileForwarding : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        m_sheet = std::make_unique<CPropertyAPPLICATION>(CQuillonApp::WindowTitle());
        m_sheet->SetTrayAvailable(true);
        m_sheet->OnInitDialog();
        // With the clock fixed at this moment, repeated attempts follow each other without a pause
        // and the tests need not wait.
        Clock::SetNow(kMinuteStartMs);
        Configure(g_smtp->Port(), QStringLiteral("mobile@localhost"), 20);
        // Started after the window is up, so that strings from its set-up stay out of the count.
        BstrCheckingBegin();
    }
    void TearDown() override
    {
        // Forwarders still running hold strings of their own. They are given up to five seconds to
        // end before the count, or those strings would be reported as leaks.
        MobileForwarder::CancelAll(5000);
        const BstrCheckReport report = BstrCheckingEnd();
        EXPECT_EQ(report.leaked, 0u);
        EXPECT_EQ(report.badFrees, 0u);
        // The tests' presenters are gone by now.
        DialogService::SetPresenter(nullptr);
        m_sheet.reset();
        Clock::UseSystemTime();
        DialogService::SetClosing(false);
    }

    // Writes the settings into the registry, where the forwarder finds them at the next request,
    // so a test can call this again after SetUp to change port, recipient or limit. The server
    // address, sender and login stay the same throughout.
    static void Configure(uint16_t port, const QString& to, int limit)
    {
        const auto text = [](const char16_t* name, const QString& value) {
            WriteRegString(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        };
        text(u"_FORWARD_TO_MOBILE_SMTPserver", QStringLiteral("127.0.0.1"));
        text(u"_FORWARD_TO_MOBILE_from", QStringLiteral("sender@localhost"));
        text(u"_FORWARD_TO_MOBILE_to", to);
        text(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_user", QStringLiteral("sender"));
        // The password is stored in its protected form, the same way the settings page is expected
        // to leave it.
        text(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_password", ProtectSecretToBase64(QStringLiteral("smtp-secret")));
        WriteRegInt(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegInt(u"_FORWARD_TO_MOBILE_max_message_lenght", limit, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegDword(u"_FORWARD_TO_MOBILE_SMTPport", port, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegDword(u"_FORWARD_TO_MOBILE_SMTPssl", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }

    // Sends the request as the calendar does; the answer of the main window.
    LRESULT Forward(const QString& body)
    {
        // Ownership depends on the answer: with 1 the main window has taken over the block and its
        // strings, with anything else they still belong to the sender and are freed below. Freeing
        // in both cases would be a double free, which the string check in TearDown counts.
        auto* block = new FORWARD_TO_MOBILE_INFO;
        // The order is that of the block's slots. The fourth text comes back in the message that
        // reports the end, and the last two carry the calendar window's handle as a decimal
        // number. The third has the one letter outside ASCII, so it exercises the charset of the
        // mail.
        const QString texts[] = {QStringLiteral("calendar"), body, QStringLiteral("Zahnarzt M\u00fcller"),
                                 QStringLiteral("reminder 42"), QString::number(m_calendar.Handle()),
                                 QString::number(m_calendar.Handle())};
        for (int i = 0; i < FORWARD_TO_MOBILE_INFO::COUNT; ++i)
            block->texts[i] = QStringToBstr(texts[i]);
        const LRESULT answer = SendMessage(m_sheet->GetSafeHwnd(), WM_FORWARD_TO_MOBILE,
                                           reinterpret_cast<WPARAM>(block), FORWARD_TO_MOBILE_TEXT_COUNT);
        if (answer != 1) {
            for (BSTR text : block->texts)
                SysFreeString(text);
            delete block;
        }
        return answer;
    }
    // Events have to run during the wait, because the boxes and the closing message are handled on
    // this thread.
    bool WaitForDone() { return RunEventsUntil([this] { return !m_done.isEmpty(); }, 60000); }

    std::unique_ptr<CPropertyAPPLICATION> m_sheet;
    // Declared before the window whose handler fills it, and therefore destroyed after it.
    QStringList m_done;
    // Plays the calendar. The closing message hands over a string in wParam that the receiver has
    // to take and release; if it were left, the leak check would fail.
    WindowHandle m_calendar{[this](UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_FORWARD_TO_MOBILE_DONE && lParam == FORWARD_TO_MOBILE_DONE_CODE)
            m_done << TakeBstrText(reinterpret_cast<BSTR>(wParam));
        return LRESULT(0);
    }};
};

QString BoxesShown(const ScriptedDialogPresenter& presenter)
{
    return presenter.Shown().join(u'\n');
}
} // namespace

TEST_F(MobileForwarding, DeliversThroughTheServerAfterARefusedFirstAttempt)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    // The first connection gets 421 and the second reaches exim, so a delivery proves that the
    // forwarder tried again. The connection count of 2 shows that it stopped after the success.
    RefuseFirstPeer peer(g_smtp->Port());
    Configure(peer.Port(), QStringLiteral("mobile@localhost"), 20);
    // Yes goes to the question whether to forward, OK to the report of success.
    presenter.AnswerNextBox(IDYES);
    presenter.AnswerNextBox(IDOK);
    const size_t before = g_smtp->DeliveredMessages().size();

    ASSERT_EQ(Forward(QStringLiteral("Dentist at 9:00 with the x-rays, room 4")), 1);
    ASSERT_TRUE(WaitForDone());
    EXPECT_EQ(m_done, QStringList{QStringLiteral("reminder 42")});
    EXPECT_EQ(peer.Connections(), 2);

    const std::vector<std::string> delivered = g_smtp->DeliveredMessages(before + 1);
    ASSERT_EQ(delivered.size(), before + 1);
    const std::string& message = delivered.back();
    // Header texts are written in the language file's charset.
    EXPECT_NE(message.find("Subject: =?iso-8859-1?"), std::string::npos) << message;
    EXPECT_NE(message.find("Dentist at 9:00 with"), std::string::npos) << message;
    // "Dentist at 9:00 with" has exactly 20 characters. The space after it would be the 21st, so
    // finding it would mean that the limit was not kept.
    EXPECT_EQ(message.find("Dentist at 9:00 with "), std::string::npos) << "cut to 20 characters";
    // Exim takes recipients only from a client that logged in, and says so.
    EXPECT_NE(message.find("with esmtpa"), std::string::npos) << message;

    const QString boxes = BoxesShown(presenter);
    EXPECT_TRUE(boxes.contains(QStringLiteral("DONT_SHOW_reminders_forwarding_ask_if_cancel"))) << boxes.toStdString();
    EXPECT_TRUE(boxes.contains(QStringLiteral("DONT_SHOW_reminders_forwarding_succes_message"))) << boxes.toStdString();
    // The boxes may show details of the sending, but the password must not be among them.
    EXPECT_FALSE(boxes.contains(QStringLiteral("smtp-secret")));
    EXPECT_EQ(presenter.Unscripted(), 0);
    // The sending runs apart from the window's thread, yet its boxes have to come up on the thread
    // that owns the presenter.
    EXPECT_TRUE(presenter.AllOnOwnThread());
}

TEST_F(MobileForwarding, TheDefaultDeviceSetOnItsSettingsPageReceivesTheReminder)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    {
        // The page is gone before the reminder is sent, so the forwarder can work only from what
        // Apply has stored. The recipient and the limit differ from those written in SetUp, which
        // shows that the page's values were used.
        CSetupReminderMobileDevice page;
        page.show();
        const auto field = [&](int id) { return page.findChild<QLineEdit*>(QString::number(id)); };
        field(CSetupReminderMobileDevice::ID_TO)->setText(QStringLiteral("pocket@localhost"));
        field(CSetupReminderMobileDevice::ID_MAX_LENGTH)->setText(QStringLiteral("16"));
        field(CSetupReminderMobileDevice::ID_SERVER)->setText(QStringLiteral("127.0.0.1"));
        field(CSetupReminderMobileDevice::ID_PORT)->setText(QString::number(g_smtp->Port()));
        field(CSetupReminderMobileDevice::ID_FROM)->setText(QStringLiteral("sender@localhost"));
        // The click opens a modal sheet and returns when that is closed. The second function
        // therefore runs inside the sheet's own loop, fills it in and presses OK.
        DialogTest::WhileModal(
            [&] {
                page.findChild<QAbstractButton*>(QString::number(CSetupReminderMobileDevice::ID_AUTHENTICATION))->click();
                return 0;
            },
            [](QWidget* sheet) {
                auto* on = sheet->findChild<QCheckBox*>(QString::number(CSetupEmailMorePassword::ID_AUTHENTICATION));
                // SetUp has stored the login as switched on, so the box may already be ticked; an
                // unconditional click would then turn it off.
                if (!on->isChecked())
                    on->click();
                sheet->findChild<QLineEdit*>(QString::number(CSetupEmailMorePassword::ID_USER))->setText("sender");
                sheet->findChild<QLineEdit*>(QString::number(CSetupEmailMorePassword::ID_PASSWORD))
                    ->setText("smtp-secret");
                sheet->findChild<QAbstractButton*>(QStringLiteral("1"))->click();
            });
        // Lets events that the sheet and the fields have queued, and those that follow from them,
        // reach the page before Apply is pressed.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        page.findChild<QAbstractButton*>(QString::number(CSetupReminderMobileDevice::ID_APPLY))->click();
    }
    // The stored value must not contain the password as typed.
    EXPECT_FALSE(GetRegString(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_password", CALVORO_MAIN_KEY, HKEY_CURRENT_USER)
                     .contains(QStringLiteral("smtp-secret")));
    presenter.AnswerNextBox(IDYES);
    presenter.AnswerNextBox(IDOK);
    const size_t before = g_smtp->DeliveredMessages().size();
    ASSERT_EQ(Forward(QStringLiteral("Dentist at 9:00 with the x-rays")), 1);
    ASSERT_TRUE(WaitForDone());
    const std::vector<std::string> delivered = g_smtp->DeliveredMessages(before + 1);
    ASSERT_EQ(delivered.size(), before + 1);
    const std::string& message = delivered.back();
    EXPECT_NE(message.find("pocket@localhost"), std::string::npos) << message;
    EXPECT_NE(message.find("Dentist at 9:00"), std::string::npos) << message;
    // "Dentist at 9:00" has 15 characters and the space is the 16th, so the "w" is the first one
    // to be cut.
    EXPECT_EQ(message.find("Dentist at 9:00 w"), std::string::npos) << "cut to 16 characters";
    // Exim writes esmtpa for a session that logged in. This proves that the protected password
    // could be turned back into the right one.
    EXPECT_NE(message.find("with esmtpa"), std::string::npos) << "logged in with the stored password";
}

TEST_F(MobileForwarding, OutcomesThatSendNothing)
{
    struct Case {
        const char* name;
        QString to;
        bool serverListens;
        std::vector<int> answers;
        const char* box; // the last box shown
        int boxes;
    };
    // The first recipient has no @ and counts as not configured, which ends the request with one
    // box. In the third case nothing listens on the port, so after the Yes the attempts fail and a
    // second box reports it together with the reminder's text.
    const Case cases[] = {
        {"no device configured", QStringLiteral("mobile.localhost"), true, {IDOK},
         "Please configure your mobile device first", 1},
        {"the user cancels", QStringLiteral("mobile@localhost"), true, {IDNO}, "Press No to cancel", 1},
        {"three refused attempts", QStringLiteral("mobile@localhost"), false, {IDYES, IDOK},
         "Unable to send this message!\n\n-------------\nReminder text", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogPresenter presenter;
        DialogService::SetPresenter(&presenter);
        // A free loopback port refuses connections at once, so the failing case takes no network
        // timeout.
        Configure(c.serverListens ? g_smtp->Port() : FreeLoopbackPort(), c.to, 0);
        for (int answer : c.answers)
            presenter.AnswerNextBox(answer);
        const size_t before = g_smtp->DeliveredMessages().size();
        // A leftover entry from the previous round would satisfy the wait immediately.
        m_done.clear();

        // The answer is 1 even when nothing will be sent: it means that the request was taken, and
        // the outcome comes later. The module is told of the end in each case, so it does not wait
        // forever.
        ASSERT_EQ(Forward(QStringLiteral("Reminder text")), 1);
        ASSERT_TRUE(WaitForDone());
        EXPECT_EQ(m_done, QStringList{QStringLiteral("reminder 42")});
        const QStringList shown = presenter.Shown();
        // Checked with ASSERT because last() needs a list that is not empty.
        ASSERT_EQ(shown.size(), c.boxes) << shown.join(u'\n').toStdString();
        EXPECT_TRUE(shown.last().contains(QString::fromUtf8(c.box))) << shown.last().toStdString();
        EXPECT_EQ(g_smtp->DeliveredMessages().size(), before);
        DialogService::SetPresenter(nullptr);
    }
}

TEST_F(MobileForwarding, ShutDownEndsAWaitBetweenAttempts)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    // At second 59 the pause after a failed attempt is at least 17.7 s.
    Clock::SetNow(kMinuteStartMs + 59000);
    RefuseFirstPeer peer(g_smtp->Port());
    Configure(peer.Port(), QStringLiteral("mobile@localhost"), 0);
    presenter.AnswerNextBox(IDYES);
    ASSERT_EQ(Forward(QStringLiteral("Reminder text")), 1);
    ASSERT_TRUE(RunEventsUntil([&peer] { return peer.Connections() == 1; }, 10000));

    // The 3 seconds allowed below are far shorter than the pause of at least 17.7, so the closing
    // message can arrive in time only if the shut-down cuts the pause short. The connection count
    // then confirms that no further attempt was made.
    m_sheet->Shutdown();
    ASSERT_TRUE(RunEventsUntil([this] { return !m_done.isEmpty(); }, 3000));
    EXPECT_EQ(peer.Connections(), 1);
}

TEST_F(MobileForwarding, BoxesClickedOnScreen)
{
    struct Case {
        const char* name;
        bool serverListens;
        QStringList captions;
    };
    // The caption of the error box comes from the language file, which SetUp has loaded by the
    // time this array is built.
    const Case cases[] = {
        {"forwarding_box", true, {QStringLiteral("QUESTION"), QStringLiteral("INFO")}},
        {"forwarding_error_box", false, {QStringLiteral("QUESTION"), GetAppLang().GetText(45)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiDialogPresenter gui;
        DialogService::SetPresenter(&gui);
        Configure(c.serverListens ? g_smtp->Port() : FreeLoopbackPort(), QStringLiteral("mobile@localhost"), 0);
        m_done.clear();
        // Each box that comes up is photographed and its first button (Yes, then OK) pressed.
        QStringList photographed;
        QTimer clicker;
        // The timer goes on firing inside the loop of a modal box, which is how the box gets
        // clicked while the forwarding waits for it.
        QObject::connect(&clicker, &QTimer::timeout, [&photographed, &c] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible())
                return;
            // The number is the count of boxes so far plus one, giving forwarding_box_1 for the
            // question and forwarding_box_2 for the report.
            DialogTest::SaveScreenshot(box, QStringLiteral("%1_%2").arg(QLatin1String(c.name)).arg(photographed.size() + 1));
            photographed << box->windowTitle();
            for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
                // Check boxes are QAbstractButtons too. Clicking one would tick an option and
                // leave the box open.
                if (button->isVisible() && button->isEnabled() && !button->isCheckable()) {
                    button->click();
                    // Leaves at once, since the click closes the box and the remaining pointers in
                    // the list may no longer be valid.
                    return;
                }
            }
        });
        clicker.start(50);
        ASSERT_EQ(Forward(QStringLiteral("Reminder text")), 1);
        ASSERT_TRUE(WaitForDone());
        EXPECT_EQ(photographed, c.captions);
        // The presenter is local to the round and must be unhooked before it is destroyed.
        DialogService::SetPresenter(nullptr);
    }
}
