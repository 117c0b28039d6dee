/*
 * Carries a module's text to the mobile device: Start copies the block and launches a detached
 * thread, on which Run calls Forward for the checks and the question, Forward calls Deliver for
 * the attempts, and TellSender then posts the end to the module. Each thread shares a Forwarding
 * with the set behind Running(), through which CancelAll reaches its session and its waits. Where
 * both locks are needed, the set's mutex is taken first and the Forwarding's second. The thread
 * erases its own entry at the end, which is what CancelAll waits for.
 */
#include "shell/MobileForwarder.h"

#include "foundation/BstrConversion.h"
#include "foundation/CrashHandler.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "mail/smtp/MobileForwardingServer.h"
#include "mail/smtp/ShowSmtpError.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace {
constexpr int kLangError = 45;
constexpr int kLangQuestion = 403;
constexpr int kLangInfo = 404;
constexpr int kLangDontShow = 427;
constexpr int kLangDontShowErrors = 428;
constexpr int kLangAnswerYesAlways = 429;
constexpr int kLangConfigureDevice = 486;
constexpr int kLangAboutToForward = 513;
constexpr int kLangForwarded = 514;
constexpr int kLangUnableToSend = 1279;
constexpr int kErrorBoxSeconds = 120;
constexpr int kBoxSeconds = 60;

// What the thread keeps of the module's block.
struct ForwardingTexts {
    QString body;
    QString subject;
    QString tag;
    HWND doneWindow = 0;
};

// One running forwarding, as shut-down sees it.
struct Forwarding {
    // Guards cancelled and session. Cancel calls the session while holding it, so Deliver cannot
    // detach and destroy that session meanwhile.
    std::mutex mutex;
    std::condition_variable wake;
    bool cancelled = false;
    SmtpSession* session = nullptr;

    // Waits the time unless cancelled meanwhile; false when cancelled.
    bool Wait(int ms)
    {
        std::unique_lock lock(mutex);
        // The flag is tested before sleeping and after each wake, so a cancel that came earlier
        // ends the wait at once.
        return !wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return cancelled; });
    }
    void Cancel()
    {
        std::lock_guard lock(mutex);
        cancelled = true;
        if (session)
            session->Cancel();
        wake.notify_all();
    }
    // Makes the session the one a cancel stops; false when already cancelled.
    bool Attach(SmtpSession* running)
    {
        std::lock_guard lock(mutex);
        session = running;
        return !cancelled;
    }
};

struct RunningForwardings {
    std::mutex mutex;
    std::condition_variable ended;
    std::set<std::shared_ptr<Forwarding>> running;
};

RunningForwardings& Running()
{
    static RunningForwardings running;
    return running;
}

// The optional tells text that is no number from the handle 0: " 1234 " gives 1234, "0" gives 0,
// "" or "12a" gives nothing.
std::optional<HWND> ParseHandle(BSTR text)
{
    bool ok = false;
    const uint handle = BstrToQString(text).trimmed().toUInt(&ok, 10);
    return ok ? std::optional<HWND>(HWND(handle)) : std::nullopt;
}

QString Confirmations()
{
    return QString::fromUtf16(CALVORO_MAIN_KEY u"\\Confirmations");
}

int ShowBox(const QString& value, const QString& text, const QString& caption, UINT type, const QString& checkText,
            int seconds)
{
    MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.type = type;
    request.dontShowKey = Confirmations();
    request.dontShowValue = value;
    request.dontShowText = checkText;
    request.autoCloseSeconds = seconds;
    return DialogService::MessageBox(request);
}

void TellSender(const ForwardingTexts& texts)
{
    if (!IsWindow(texts.doneWindow))
        return;
    // The string passes to the receiver with the message; only a failed post leaves it to be freed
    // here.
    BSTR tag = QStringToBstr(texts.tag);
    if (!PostMessage(texts.doneWindow, WM_FORWARD_TO_MOBILE_DONE, reinterpret_cast<WPARAM>(tag),
                     FORWARD_TO_MOBILE_DONE_CODE))
        SysFreeString(tag);
}

void Deliver(Forwarding& self, const QString& to, const QString& subject, const QString& body)
{
    const MobileForwardingServer server = MobileForwardingServer::Read();
    for (int attempt = 1; attempt <= MobileForwarder::ATTEMPTS; ++attempt) {
        // A new session for each attempt; a cancel that came before Attach ends the forwarding
        // without sending.
        SmtpSession session;
        if (!self.Attach(&session))
            return;
        const bool sent = server.Send(session, to, subject, body) == 1;
        // Detached before the session goes out of scope. A cancel during the send ends here
        // without a box, even if the text went out.
        if (!self.Attach(nullptr))
            return;
        if (sent) {
            ShowBox(QStringLiteral("DONT_SHOW_reminders_forwarding_succes_message"),
                    LangLine(kLangForwarded) + body, LangLine(kLangInfo), MB_OK | MB_ICONINFORMATION, LangLine(kLangDontShow),
                    kBoxSeconds);
            return;
        }
        if (attempt < MobileForwarder::ATTEMPTS) {
            if (!self.Wait(MobileForwarder::RetryDelayMs()))
                return;
            continue;
        }
        ShowSmtpError(session, QStringLiteral("%1\n\n-------------\n%2").arg(LangLine(kLangUnableToSend), body),
                      QString(), LangLine(kLangDontShow), kBoxSeconds);
    }
}

void Forward(Forwarding& self, const ForwardingTexts& texts)
{
    const QString to = GetRegString(u"_FORWARD_TO_MOBILE_to", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    const int limit = ReadRegInt(u"_FORWARD_TO_MOBILE_max_message_lenght", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // Cut before the boxes are shown, so the user confirms the very text that is sent.
    const QString body = MobileForwarder::CutToLimit(texts.body, limit);
    if (!to.contains(u'@')) {
        ShowBox(QStringLiteral("_Setup_mobile_DONOT_ShowErrors"), LangLine(kLangConfigureDevice), LangLine(kLangError),
                MB_OK | MB_ICONERROR, LangLine(kLangDontShowErrors), kErrorBoxSeconds);
        return;
    }
    if (ShowBox(QStringLiteral("DONT_SHOW_reminders_forwarding_ask_if_cancel"), LangLine(kLangAboutToForward) + body,
                LangLine(kLangQuestion), MB_YESNO | MB_ICONQUESTION, LangLine(kLangAnswerYesAlways), kBoxSeconds) != IDYES)
        return;
    Deliver(self, to, texts.subject, body);
}

void Run(std::shared_ptr<Forwarding> self, ForwardingTexts texts)
{
    InstallTerminateHandler();
    Forward(*self, texts);
    // Posted whatever the outcome, also after a refusal or a cancel, and before the entry is
    // erased, so CancelAll's wait covers it.
    TellSender(texts);
    RunningForwardings& running = Running();
    std::lock_guard lock(running.mutex);
    running.running.erase(self);
    running.ended.notify_all();
}
} // namespace

bool MobileForwarder::Start(FORWARD_TO_MOBILE_INFO* block)
{
    if (!block)
        return false;
    // Everything is checked before anything is taken, so each false return leaves the block whole
    // with the sender.
    for (BSTR text : block->texts) {
        if (!text)
            return false;
    }
    const std::optional<HWND> doneWindow = ParseHandle(block->texts[FORWARD_TO_MOBILE_INFO::DONE_WINDOW]);
    // The owner window only has to parse; its handle is not kept.
    if (!doneWindow || !ParseHandle(block->texts[FORWARD_TO_MOBILE_INFO::OWNER_WINDOW]))
        return false;

    ForwardingTexts texts;
    texts.body = BstrToQString(block->texts[FORWARD_TO_MOBILE_INFO::BODY]);
    texts.subject = BstrToQString(block->texts[FORWARD_TO_MOBILE_INFO::SUBJECT]);
    texts.tag = BstrToQString(block->texts[FORWARD_TO_MOBILE_INFO::TAG]);
    texts.doneWindow = *doneWindow;
    for (BSTR text : block->texts)
        SysFreeString(text);
    delete block;

    auto forwarding = std::make_shared<Forwarding>();
    {
        RunningForwardings& running = Running();
        std::lock_guard lock(running.mutex);
        // Entered before the thread starts, so that CancelAll can reach it at once and Run's erase
        // finds it.
        running.running.insert(forwarding);
    }
    std::thread(Run, forwarding, std::move(texts)).detach();
    return true;
}

void MobileForwarder::CancelAll(int waitMs)
{
    RunningForwardings& running = Running();
    std::unique_lock lock(running.mutex);
    for (const auto& forwarding : running.running)
        forwarding->Cancel();
    // Waiting releases the set's mutex, which the threads need to erase themselves; after waitMs
    // it returns even if some still run.
    running.ended.wait_for(lock, std::chrono::milliseconds(waitMs), [&running] { return running.running.empty(); });
}

QString MobileForwarder::CutToLimit(const QString& body, int limit)
{
    if (limit <= 0 || body.size() <= limit)
        return body;
    // With limit 160 and a pair in units 160 and 161, unit 160 is a high surrogate, so 159 units
    // remain.
    qsizetype length = limit;
    // A character outside the basic plane takes two units: it goes whole or not at all.
    if (body.at(length - 1).isHighSurrogate())
        --length;
    return body.left(length);
}

int MobileForwarder::RetryDelayMs()
{
    // The result lies between 0 and 19700 ms: second 20 with ticks mod 3 = 1 gives 6000 + 1000 =
    // 7000.
    const int64_t secondOfMinute = Clock::NowSeconds() % 60;
    const int64_t extraSeconds = Clock::TickMs() % 3;
    return int(secondOfMinute * 300 + extraSeconds * 1000);
}
